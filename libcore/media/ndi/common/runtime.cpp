#include "libcore/media/ndi/common/runtime.h"

#include "libcore/log/log_wrapper.h"

#include <QByteArray>
#include <QTextStream>

#include <dlfcn.h>

#include <map>
#include <mutex>
#include <string>

#include "platform/ndi/runtime_location.h"

namespace core::media::ndi {

namespace {

QString defaultLibraryPath()
{
    std::string const path = platform::ndi::defaultRuntimePath();
    // Without a place that holds it, the loader's search path may still know the library.
    return path.empty() ? QString::fromUtf8(platform::ndi::RuntimeFileName) : QString::fromStdString(path);
}

// Every member the engine calls must be there; a table with a hole would crash on first use.
bool isComplete(platform::ndi::Runtime const& table)
{
    void const* const calls[] = {
        reinterpret_cast<void const*>(table.NDIlib_initialize),
        reinterpret_cast<void const*>(table.NDIlib_destroy),
        reinterpret_cast<void const*>(table.NDIlib_find_create_v2),
        reinterpret_cast<void const*>(table.NDIlib_find_get_current_sources),
        reinterpret_cast<void const*>(table.NDIlib_find_destroy),
        reinterpret_cast<void const*>(table.NDIlib_recv_create_v3),
        reinterpret_cast<void const*>(table.NDIlib_recv_get_no_connections),
        reinterpret_cast<void const*>(table.NDIlib_recv_destroy),
        reinterpret_cast<void const*>(table.NDIlib_framesync_create),
        reinterpret_cast<void const*>(table.NDIlib_framesync_capture_video),
        reinterpret_cast<void const*>(table.NDIlib_framesync_free_video),
        reinterpret_cast<void const*>(table.NDIlib_framesync_capture_audio),
        reinterpret_cast<void const*>(table.NDIlib_framesync_free_audio),
        reinterpret_cast<void const*>(table.NDIlib_framesync_destroy),
        reinterpret_cast<void const*>(table.NDIlib_util_audio_to_interleaved_16s_v2),
        reinterpret_cast<void const*>(table.NDIlib_send_create),
        reinterpret_cast<void const*>(table.NDIlib_send_add_connection_metadata),
        reinterpret_cast<void const*>(table.NDIlib_send_get_no_connections),
        reinterpret_cast<void const*>(table.NDIlib_send_send_video_async_v2),
        reinterpret_cast<void const*>(table.NDIlib_util_send_send_audio_interleaved_32f),
        reinterpret_cast<void const*>(table.NDIlib_send_destroy),
    };
    for (void const* call : calls) {
        if (!call)
            return false;
    }
    return true;
}

platform::ndi::Runtime const* load(QString const& path)
{
    QByteArray const file = path.toLocal8Bit();
    void* const library = dlopen(file.constData(), RTLD_NOW | RTLD_LOCAL);
    if (!library) {
        char const* const reason = dlerror();
        VZ_LOG(P7::Warning, vz::log::Channel::Ndi)
            << "No NDI runtime at " << path << ": " << (reason ? reason : "unknown reason");
        return nullptr;
    }
    using Entry = platform::ndi::Runtime const* (*)(std::uint32_t);
    auto const entry = reinterpret_cast<Entry>(dlsym(library, "vz_ndi_runtime"));
    platform::ndi::Runtime const* const table = entry ? entry(platform::ndi::RuntimeVersion) : nullptr;
    if (!table || table->version != platform::ndi::RuntimeVersion || !isComplete(*table)) {
        VZ_LOG(P7::Warning, vz::log::Channel::Ndi)
            << "The library " << path << " serves no NDI runtime of version " << platform::ndi::RuntimeVersion;
        // Nothing of it is in use yet, so it can go.
        dlclose(library);
        return nullptr;
    }
    VZ_LOG(P7::Info, vz::log::Channel::Ndi) << "NDI runtime loaded from " << path;
    return table;
}

} // namespace

QString runtimeLibraryPath()
{
    QByteArray const configured = qgetenv("VEZMORA_NDI_RUNTIME");
    return configured.isEmpty() ? defaultLibraryPath() : QString::fromLocal8Bit(configured);
}

platform::ndi::Runtime const* runtime()
{
    static std::mutex mutex;
    // Each path is tried once; a failed one stays failed.
    static std::map<QString, platform::ndi::Runtime const*> loaded;
    QString const path = runtimeLibraryPath();
    {
        std::lock_guard<std::mutex> lock(mutex);
        auto const found = loaded.find(path);
        if (found != loaded.end())
            return found->second;
    }
    // Loaded without the lock, since it reads the disk; two threads that race here get the same library from the
    // loader, and the first answer stored is the one everyone keeps.
    platform::ndi::Runtime const* const table = load(path);
    std::lock_guard<std::mutex> lock(mutex);
    return loaded.emplace(path, table).first->second;
}

} // namespace core::media::ndi

/*
 * Loads the P2P plug-in at run time and forwards each call to a function pointer looked up in it
 * by name. Loading is all or nothing: the constructor either fills the whole table or leaves it
 * null, and the table does not change afterwards. With a null table the calls do nothing or return
 * a fixed fallback, so callers can use the object without a plug-in and ask isLoaded() when the
 * difference matters.
 */
#include "libcore/media/p2p/channel/api.h"

#include "libcore/log/log_wrapper.h"

#include <QByteArray>
#include <QLibrary>
#include <QTextStream>
#include <QtDebug>

#include <unistd.h>

#include <array>
#include <string>

#ifndef VZ_P2P_PLUGIN_BUILD_FOLDER
#define VZ_P2P_PLUGIN_BUILD_FOLDER ""
#endif

namespace core::media::p2p::channel {

namespace {

constexpr auto Log = vz::log::Channel::Network;

// The folder of the running program, with its closing '/'; empty when the system does not say.
std::string programFolder()
{
    char self[4096] = {};
    // readlink writes no terminating zero, so the string below is built from the returned length.
    ssize_t const length = ::readlink("/proc/self/exe", self, sizeof self - 1);
    if (length <= 0)
        return {};
    std::string folder(self, std::size_t(length));
    // Keeps the slash: "/opt/app/bin/tool" becomes "/opt/app/bin/". Without any slash, npos + 1
    // wraps to 0 and the whole string is erased.
    folder.erase(folder.find_last_of('/') + 1);
    return folder;
}

} // namespace

struct API::Impl
{
    QLibrary library;
    // In the order of platform::p2p::EntryPointNames.
    std::array<QFunctionPointer, platform::p2p::EntryPointCount> entries{};

    // The index and the function type must belong to the same name in the plug-in's list; the cast
    // hides a mismatch from the compiler. A missing entry stays null through the cast, which is
    // what the callers test.
    template <typename Function> Function entry(int index) const
    {
        return reinterpret_cast<Function>(entries[std::size_t(index)]);
    }

    // Returns true only with every entry filled. After false the table may be partly filled, and
    // the caller has to clear it.
    bool resolveModuleFrom(QString const& path);
};

bool API::Impl::resolveModuleFrom(QString const& path)
{
    VZ_LOG(P7::Trace, Log) << "Loading p2p from: " << path;
    library.setFileName(path);
    if (!library.load()) {
        VZ_LOG(P7::Warning, Log) << "Failure to load " << path << ": " << library.errorString();
        return false;
    }
    // Unloads the library again unless every name resolves.
    struct UnloadGuard
    {
        QLibrary& library;
        bool armed = true;
        ~UnloadGuard()
        {
            if (armed)
                library.unload();
        }
    } guard{library};

    VZ_LOG(P7::Trace, Log) << "Resolving plug-in functions";
    for (int i = 0; i < platform::p2p::EntryPointCount; ++i) {
        char const* name = platform::p2p::EntryPointNames[i];
        entries[std::size_t(i)] = library.resolve(name);
        if (!entries[std::size_t(i)]) {
            // The function that found the hole names itself: the name after it is what is missing.
            P7::LogWrapper(P7::Warning, Log, __LINE__, __FILE__, "resolveAPI").textStream()
                << name << " was not resolved. Plug-In has invalid interface!";
            return false;
        }
    }
    // Reached only when every name was found; from here on the library stays loaded, and the
    // destructor unloads it.
    guard.armed = false;
    VZ_LOG(P7::Trace, Log) << "Plug-In API resolved";
    return true;
}

// Tries the program's own folder, then the lib folder beside it, then the build folder, and takes
// the first readable file.
QString API::pluginPath()
{
    std::string const folder = programFolder();
    std::string candidates[] = {folder + platform::p2p::PluginFileName,
                                folder + "../lib/" + platform::p2p::PluginFileName,
                                std::string(VZ_P2P_PLUGIN_BUILD_FOLDER) + "/" + platform::p2p::PluginFileName};
    for (std::string const& candidate : candidates) {
        // Relative candidates are skipped, as they would depend on the working directory; the
        // first two are relative when the program's folder is unknown.
        if (candidate.front() == '/' && ::access(candidate.c_str(), R_OK) == 0)
            return QString::fromStdString(candidate);
    }
    // Nothing readable was found, yet a path is still returned, so a result here does not prove
    // that the plug-in exists. The failure shows when the library is loaded.
    return QString::fromStdString(candidates[0]);
}

API::API() : API(pluginPath()) {}

API::API(QString const& path) : d(std::make_unique<Impl>())
{
    VZ_LOG(P7::Info, Log) << "Init P2P channel's API";
    if (d->resolveModuleFrom(path)) {
        VZ_LOG(P7::Info, Log) << "P2P channel's API initialized";
    } else {
        VZ_LOG(P7::Error, Log) << "P2P channel's API failed initialization";
        // Entries found before the missing one point into a library that is unloaded by now. If
        // index 5 was missing, 0 to 4 would still be set and calling them would jump into unmapped
        // code.
        d->entries.fill(nullptr);
    }
}

API::~API()
{
    if (d->library.isLoaded())
        d->library.unload();
}

bool API::isLoaded() const
{
    // The last entry speaks for all: names are resolved in order up to the first missing one, and
    // a failed load clears the table.
    return d->entries.back() != nullptr;
}

void API::initializeFactory()
{
    if (auto const call = d->entry<PocketStageInitializeFactoryFunc>(0)) {
        VZ_LOG(P7::Info, Log) << "Initialize Pocket Stage Factory";
        call();
    }
}

void API::deinitializeFactory()
{
    if (auto const call = d->entry<PocketStageDeinitializeFactoryFunc>(1)) {
        VZ_LOG(P7::Info, Log) << "Uninitialize Pocket Stage Factory";
        call();
    }
}

bool API::needICEServers()
{
    auto const call = d->entry<PocketStageNeedICEServersFunc>(2);
    // False also when there is no plug-in, so it does not by itself mean that the plug-in
    // answered.
    return call ? call() : false;
}

void API::setStunHost(QString const& host)
{
    // The UTF-8 bytes are temporaries that live until the call returns; the pointer is valid no
    // longer than that. The same holds for the three strings of setTurnHost().
    if (auto const call = d->entry<PocketStageSetStunHostFunc>(3))
        call(host.toUtf8().constData());
}

void API::setTurnHost(QString const& host, QString const& user, QString const& password)
{
    if (auto const call = d->entry<PocketStageSetTurnHostFunc>(4))
        call(host.toUtf8().constData(), user.toUtf8().constData(), password.toUtf8().constData());
}

int API::createChannel(PocketStageChannelContext* context, PocketStageChannelMode mode, int value)
{
    auto const call = d->entry<PocketStageCreateChannelFunc>(5);
    // -1 stands for a missing plug-in here and in createChannelWithConfig(), whereas
    // setRemoteSDP() uses 1; otherwise the plug-in's own result is passed on unchanged.
    return call ? call(context, mode, value) : -1;
}

int API::createChannelWithConfig(PocketStageChannelContext* context, PocketStageChannelConfig* config)
{
    auto const call = d->entry<PocketStageCreateChannelWithConfigFunc>(6);
    return call ? call(context, config) : -1;
}

void API::deleteChannel(PocketStageChannelContext* context)
{
    if (auto const call = d->entry<PocketStageDeleteChannelFunc>(7))
        call(context);
}

int API::setRemoteSDP(PocketStageChannelContext* context, PocketStageSessionDescription description)
{
    auto const call = d->entry<PocketStageSetRemoteSDPFunc>(8);
    return call ? call(context, description) : 1;
}

PocketStageSessionDescription API::getLocalSDP(PocketStageChannelContext* context)
{
    if (auto const call = d->entry<PocketStageGetLocalSDPFunc>(9))
        return call(context);
    qDebug() << "Error: unable to get _getLocalSDPFunc";
    // Without the plug-in both pointers are null, so check them before reading the description.
    return {nullptr, nullptr};
}

bool API::setRemoteICECandidate(PocketStageChannelContext* context, PocketStageICECandidate* candidate)
{
    auto const call = d->entry<PocketStageSetRemoteICECandidateFunc>(10);
    return call ? call(context, candidate) : false;
}

void API::getStats(PocketStageChannelContext* context)
{
    if (auto const call = d->entry<PocketStageGetStatsFunc>(11))
        call(context);
}

void API::readAudio(PocketStageChannelContext* context, unsigned samples)
{
    if (auto const call = d->entry<PocketStageReadAudioFunc>(12))
        call(context, samples);
}

void API::sendVideo(PocketStageChannelContext* context, PocketStageVideoFrame const* frame)
{
    if (auto const call = d->entry<PocketStageSendVideoFunc>(13))
        call(context, frame);
}

void API::sendAudio(PocketStageChannelContext* context, PocketStageAudioFrame const* frame)
{
    if (auto const call = d->entry<PocketStageSendAudioFunc>(14))
        call(context, frame);
}

} // namespace core::media::p2p::channel

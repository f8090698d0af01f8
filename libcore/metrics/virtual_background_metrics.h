#pragma once

#include <QObject>
#include <QString>

#include <map>
#include <memory>
#include <mutex>

namespace core {
class Core;
}

namespace core::network {
class DownloadTask;
}

namespace core::video::virtual_background {
class ICore;
class InstanceRegister;
class IVirtualBackground;
} // namespace core::video::virtual_background

namespace core::metrics {

class VirtualBackgroundUsage;

// The usage of the virtual backgrounds: one VirtualBackgroundUsage per virtual background in the video core's
// register, made as it appears and ended as it goes, and a "DownloadBackground" invoke action with the
// background's name for every background download that finishes well (failed and aborted ones record nothing).
//
// Threads: the register's signals are connected directly, so the two instance slots run on the thread that
// registers or unregisters (any thread); the mutex guards the map of usages only. A usage is made and deleted
// outside the mutex, since ending one records its duration into the metrics store (disk I/O). The download slots
// and the map of downloads are the UI thread's (the download manager's and its tasks' thread). Built on the thread
// the instances are made and destroyed on, so that none goes between the register's list and its usage.
class VirtualBackgroundMetrics : public QObject
{
    Q_OBJECT

public:
    // Watches the root's register and background library; the root must outlive this object. Defined in
    // vz_virtual_background_metrics_root, which links the engine root.
    explicit VirtualBackgroundMetrics(Core* core, QObject* parent = nullptr);
    // The same over the parts themselves; either may be null (then that half watches nothing). The library must
    // outlive this object.
    VirtualBackgroundMetrics(std::shared_ptr<core::video::virtual_background::InstanceRegister> instances,
                             core::video::virtual_background::ICore* library, QObject* parent = nullptr);
    // Stops watching, then ends every running usage, which records its duration.
    ~VirtualBackgroundMetrics() override;

    VirtualBackgroundMetrics(VirtualBackgroundMetrics const&) = delete;
    VirtualBackgroundMetrics& operator=(VirtualBackgroundMetrics const&) = delete;

public slots:
    void onInstaceRegistered(core::video::virtual_background::IVirtualBackground* vbInstance);
    void onInstaceUnregistered(core::video::virtual_background::IVirtualBackground* vbInstance);
    void onDownloadStarted(QString const& id);
    void onDownloadFinished(QString const& id);

private:
    void watch();

    Core* m_core = nullptr;
    std::shared_ptr<core::video::virtual_background::InstanceRegister> m_register;
    core::video::virtual_background::ICore* m_library = nullptr;
    std::mutex m_mutex;
    std::map<core::video::virtual_background::IVirtualBackground*, std::unique_ptr<VirtualBackgroundUsage>> m_usages;
    std::map<QString, std::shared_ptr<core::network::DownloadTask>> m_downloads;
};

} // namespace core::metrics

#include "core/video/driver/extension_driver.h"

#include "core/video/driver/system_extension_connection.h"
#include "libcore/feature/feature_manager.h"
#include "libcore/feature/feature_video_device.h"
#include "libcore/log/log_wrapper.h"
#include "libcore/media/image_sample.h"
#include "libcore/video/i_core.h"

#include <QMutexLocker>
#include <QTextStream>

namespace core::video::driver {

struct ExtensionDriver::Impl
{
    ICore* videoCore = nullptr;
    std::unique_ptr<SystemExtensionConnection> connection;
    QString deviceName;
    // False once a write to the extension failed: the sink is gone (the extension program ended or was
    // restarted), and the next client poll starts the connection anew.
    bool sinkRunning = false;
};

ExtensionDriver::ExtensionDriver(bool logFailure) : d(std::make_unique<Impl>())
{
    d->deviceName = QString::fromStdString(feature::manager()->videoDevice()->cameraExtensionDeviceFriendlyName());
    d->connection = std::make_unique<SystemExtensionConnection>(d->deviceName);
    if (!d->connection->start()) {
        if (logFailure)
            VZ_LOG(P7::Info, "SysExt") << d->deviceName << " connection hasn't been started";
        d->connection.reset();
        throw ExtensionDriverException();
    }
    d->sinkRunning = true;
    VZ_LOG(P7::Info, "SysExt") << d->deviceName << " connection has been started";
}

ExtensionDriver::~ExtensionDriver()
{
    QMutexLocker locker(&m_mutex);
    d->connection.reset();
}

void ExtensionDriver::setVideoCore(ICore* core)
{
    QMutexLocker locker(&m_mutex);
    d->videoCore = core;
}

std::vector<int> ExtensionDriver::clients()
{
    return {};
}

std::vector<ClientInfo> ExtensionDriver::clientsInfo()
{
    QMutexLocker locker(&m_mutex);
    if (!d->connection)
        return {};
    if (!d->sinkRunning) {
        d->connection->stop();
        d->sinkRunning = d->connection->start();
        if (d->sinkRunning)
            VZ_LOG(P7::Info, "SysExt") << d->deviceName << " connection has been started";
    }
    return d->connection->clientsInfo();
}

void ExtensionDriver::push(std::shared_ptr<media::ImageSample> const& sample)
{
    QMutexLocker locker(&m_mutex);
    // Once a write failed, frames wait for the next client poll to start the connection anew: an extension that
    // hangs without closing its socket would otherwise cost every frame the link's whole time-out.
    if (!d->connection || !sample || !d->sinkRunning)
        return;
    bool const force = d->videoCore ? d->videoCore->isForceDriverOutputResolution() : false;
    if (!d->connection->forceOutputResolution(static_cast<unsigned>(sample->width()),
                                              static_cast<unsigned>(sample->height()), force)) {
        d->sinkRunning = false;
        return;
    }
    d->connection->sendImage(sample);
}

} // namespace core::video::driver

#include "core/video/driver/system_extension_installer.h"

#include "core/video/driver/request_delegate.h"
#include "libcore/feature/feature_manager.h"
#include "libcore/feature/feature_video_device.h"
#include "libcore/log/log_wrapper.h"
#include "platform/sysext/extension_manager.h"

#include <QEventLoop>
#include <QTextStream>

#include <cstdlib>

namespace core::video::driver {

namespace sysext = platform::sysext;

QString cameraExtensionBundleId()
{
    if (char const* given = std::getenv("VZ_CAMERA_EXTENSION_ID"); given && *given)
        return QString::fromLocal8Bit(given);
    return QString::fromStdString(feature::manager()->videoDevice()->cameraExtensionBundleId());
}

EventLoopQuitSystemExtensionInstallerCallback::EventLoopQuitSystemExtensionInstallerCallback(QEventLoop* loop)
    : m_loop(loop)
{}

void EventLoopQuitSystemExtensionInstallerCallback::onExtensionRequestSuccess()
{
    VZ_LOG(P7::Info, vz::log::Channel::VirtualCamera) << "On request success";
    m_loop->quit();
}

void EventLoopQuitSystemExtensionInstallerCallback::onExtensionRequestError()
{
    VZ_LOG(P7::Info, vz::log::Channel::VirtualCamera) << "On request error";
    m_loop->quit();
}

void EventLoopQuitSystemExtensionInstallerCallback::onExtensionRequestEnabledResult(std::vector<ExtensionStatus> const&)
{}

void EventLoopQuitSystemExtensionInstallerCallback::onExtensionInstallationInProgress() {}

struct SystemExtensionInstaller::Impl
{
    QString bundleId;
    ISystemExtensionInstallerCallback* callback = nullptr;
    std::shared_ptr<RequestDelegate> delegate;

    void submit(sysext::RequestKind kind)
    {
        sysext::Request request;
        request.kind = kind;
        request.identifier = bundleId.toStdString();
        request.delegate = delegate;
        sysext::submitRequest(std::move(request));
    }
};

SystemExtensionInstaller::SystemExtensionInstaller(QString const& bundleId, ISystemExtensionInstallerCallback* callback)
    : d(std::make_unique<Impl>())
{
    d->bundleId = bundleId;
    d->callback = callback;
    d->delegate = std::make_shared<RequestDelegate>(callback);
}

SystemExtensionInstaller::~SystemExtensionInstaller()
{
    // A pending request keeps the delegate and may still answer: to nobody.
    d->delegate->setCallback(nullptr);
}

void SystemExtensionInstaller::install()
{
    d->submit(sysext::RequestKind::Activation);
}

void SystemExtensionInstaller::uninstall()
{
    VZ_LOG(P7::Info, vz::log::Channel::VirtualCamera) << "Uninstall extension request: " << d->bundleId;
    d->submit(sysext::RequestKind::Deactivation);
}

bool SystemExtensionInstaller::checkIsRunning()
{
    VZ_LOG(P7::Info, vz::log::Channel::VirtualCamera) << "Is extension running request: " << d->bundleId;
    d->submit(sysext::RequestKind::Properties);
    return true;
}

void SystemExtensionInstaller::uninstallWaitComplete()
{
    auto* loop = new QEventLoop;
    EventLoopQuitSystemExtensionInstallerCallback quitter(loop);
    d->delegate->setCallback(&quitter);
    uninstall();
    loop->exec();
    d->delegate->setCallback(nullptr);
    delete loop;
}

} // namespace core::video::driver

#include "core/virtual_device/virtual_device_environment.h"

#if !defined(__linux__)
#include "core/video/driver/driver.h"
#endif
#include "core/video/driver/extension_driver.h"
#include "core/video/driver/system_extension_installer.h"
#include "libcore/settings/general.h"
#include "libcore/settings/settings.h"

namespace core {

namespace {

class InstallerRequests : public IExtensionRequests
{
public:
    explicit InstallerRequests(video::driver::ISystemExtensionInstallerCallback* callback)
        : m_installer(video::driver::cameraExtensionBundleId(), callback)
    {}
    void install() override { m_installer.install(); }
    bool checkIsRunning() override { return m_installer.checkIsRunning(); }

private:
    video::driver::SystemExtensionInstaller m_installer;
};

} // namespace

VirtualDevice::Environment VirtualDevice::Environment::standard()
{
    Environment environment;
    environment.clock = [] {
        return std::chrono::duration_cast<std::chrono::milliseconds>(
            std::chrono::steady_clock::now().time_since_epoch());
    };
#if !defined(__linux__)
    // The older camera daemon exists only where it was installed with the system; Linux has none, and offering
    // its driver would only log a failure at every start.
    environment.makeOlderDriver = [] { return std::make_unique<video::driver::Driver>(); };
#endif
    environment.makeExtensionDriver = [](bool logFailure) {
        return std::make_unique<video::driver::ExtensionDriver>(logFailure);
    };
    environment.makeInstaller = [](video::driver::ISystemExtensionInstallerCallback* callback) {
        return std::make_unique<InstallerRequests>(callback);
    };
    return environment;
}

VirtualDevice::VirtualDevice() : VirtualDevice(Environment::standard())
{
    // The program's own camera carries the name the user gave it, and follows each change.
    settings::General* const general = settings::globalSettings()->general();
    setCameraName(general->virtualWebcamName());
    connect(general, &settings::General::virtualWebcamNameChanged, this,
            [this, general] { setCameraName(general->virtualWebcamName()); });
}

} // namespace core

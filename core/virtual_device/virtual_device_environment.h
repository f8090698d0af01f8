#pragma once

#include "core/virtual_device/virtual_device.h"

#include <chrono>
#include <functional>
#include <memory>

namespace core::video::driver {
class IDriver;
class ISystemExtensionInstallerCallback;
} // namespace core::video::driver

namespace core {

// The requests the virtual device makes of the extension installer.
class IExtensionRequests
{
public:
    virtual ~IExtensionRequests() = default;
    virtual void install() = 0;
    // True when a properties request was submitted.
    virtual bool checkIsRunning() = 0;
};

struct VirtualDevice::Environment
{
    // A monotonic clock; the one-frame-a-second admission counts on it.
    std::function<std::chrono::milliseconds()> clock;
    std::chrono::milliseconds pollInterval{1000};
    // The one delayed retry of the extension driver.
    std::chrono::milliseconds retryDelay{5000};
    // The older daemon's driver; throws a std::exception when the daemon cannot be reached. Empty: none.
    std::function<std::unique_ptr<video::driver::IDriver>()> makeOlderDriver;
    // The camera extension's driver; throws ExtensionDriver::ExtensionDriverException when its connection cannot
    // be started. logFailure false: the same failure was already logged.
    std::function<std::unique_ptr<video::driver::IDriver>(bool logFailure)> makeExtensionDriver;
    // The extension installer, answering to the given callback.
    std::function<std::unique_ptr<IExtensionRequests>(video::driver::ISystemExtensionInstallerCallback*)> makeInstaller;

    // The program's own: the steady clock, the extension's driver, the installer for the configured bundle
    // identifier, and the daemon's driver where such a daemon can exist (not on Linux).
    static Environment standard();
};

} // namespace core

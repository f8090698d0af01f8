#pragma once

#include <QString>

#include <memory>
#include <vector>

class QEventLoop;

namespace core::video::driver {

class RequestDelegate;

// The camera extension's bundle identifier: the build's configured one, or the environment variable
// VZ_CAMERA_EXTENSION_ID when it is set (tests run extensions of their own side by side).
QString cameraExtensionBundleId();

// One installed instance of the camera extension, as a properties request reports it.
struct ExtensionStatus
{
    bool enabled = false;
    bool awaitingUserApproval = false;
    bool uninstalling = false;
};

// The answers to the installer's requests, on the UI thread.
class ISystemExtensionInstallerCallback
{
public:
    virtual ~ISystemExtensionInstallerCallback() = default;
    // An activation or deactivation request completed.
    virtual void onExtensionRequestSuccess() = 0;
    virtual void onExtensionRequestError() = 0;
    // The answer to a properties request: one entry per installed instance.
    virtual void onExtensionRequestEnabledResult(std::vector<ExtensionStatus> const& statuses) = 0;
    // The system waits for the user to approve the extension.
    virtual void onExtensionInstallationInProgress() = 0;
};

// Ends a local event loop when a request succeeds or fails; for the one-shot deactivation from the command line.
class EventLoopQuitSystemExtensionInstallerCallback : public ISystemExtensionInstallerCallback
{
public:
    explicit EventLoopQuitSystemExtensionInstallerCallback(QEventLoop* loop);

    void onExtensionRequestSuccess() override;
    void onExtensionRequestError() override;
    void onExtensionRequestEnabledResult(std::vector<ExtensionStatus> const& statuses) override;
    void onExtensionInstallationInProgress() override;

private:
    QEventLoop* m_loop;
};

// Activates, deactivates and asks after the camera extension with the given bundle identifier. Requests are
// submitted on the UI thread and answered there, later, through the callback.
class SystemExtensionInstaller
{
public:
    // The callback is not owned and may be null.
    SystemExtensionInstaller(QString const& bundleId, ISystemExtensionInstallerCallback* callback);
    // A request still pending may answer later: it then reaches no callback.
    ~SystemExtensionInstaller();

    SystemExtensionInstaller(SystemExtensionInstaller const&) = delete;
    SystemExtensionInstaller& operator=(SystemExtensionInstaller const&) = delete;

    void install();
    void uninstall();
    // Submits a properties request; true when one was submitted.
    bool checkIsRunning();
    // Submits a deactivation request and runs a local event loop until it succeeds or fails.
    void uninstallWaitComplete();

private:
    struct Impl;
    std::unique_ptr<Impl> d;
};

} // namespace core::video::driver

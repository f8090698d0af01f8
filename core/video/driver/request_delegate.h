#pragma once

#include "platform/sysext/extension_manager.h"

#include <QString>

namespace core::video::driver {

class ISystemExtensionInstallerCallback;

// Turns the answers of the system-extension requests into calls on the installer's callback, logging each. Lives
// on the UI thread, where every answer arrives.
class RequestDelegate : public platform::sysext::IRequestDelegate
{
public:
    explicit RequestDelegate(ISystemExtensionInstallerCallback* callback);

    // Not owned; null leaves the answers logged only.
    void setCallback(ISystemExtensionInstallerCallback* callback);

    platform::sysext::ReplacementAction
    actionForReplacingExtension(platform::sysext::ExtensionProperties const& existing,
                                platform::sysext::ExtensionProperties const& extension) override;
    void requestNeedsUserApproval() override;
    void requestDidFinishWithResult(platform::sysext::RequestResult result) override;
    void requestDidFailWithError(platform::sysext::Error const& error) override;
    void requestFoundProperties(std::vector<platform::sysext::ExtensionProperties> const& properties) override;

    // The short text of an error of the system-extension domain, else the error's own description.
    static QString stringForError(platform::sysext::Error const& error);

private:
    ISystemExtensionInstallerCallback* _callback;
};

} // namespace core::video::driver

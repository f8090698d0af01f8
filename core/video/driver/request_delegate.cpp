#include "core/video/driver/request_delegate.h"

#include "core/video/driver/system_extension_installer.h"
#include "libcore/log/log_wrapper.h"

#include <QTextStream>

#include <map>

namespace core::video::driver {

namespace sysext = platform::sysext;

RequestDelegate::RequestDelegate(ISystemExtensionInstallerCallback* callback) : _callback(callback) {}

void RequestDelegate::setCallback(ISystemExtensionInstallerCallback* callback)
{
    _callback = callback;
}

sysext::ReplacementAction RequestDelegate::actionForReplacingExtension(sysext::ExtensionProperties const&,
                                                                       sysext::ExtensionProperties const&)
{
    VZ_LOG(P7::Info, vz::log::Channel::VirtualCamera) << "System actionForReplacingExtension";
    return sysext::ReplacementAction::Replace;
}

void RequestDelegate::requestNeedsUserApproval()
{
    VZ_LOG(P7::Info, vz::log::Channel::VirtualCamera) << "System extension needs user approval";
    if (_callback)
        _callback->onExtensionInstallationInProgress();
}

void RequestDelegate::requestDidFinishWithResult(sysext::RequestResult result)
{
    VZ_LOG(result == sysext::RequestResult::Completed ? P7::Info : P7::Warning, vz::log::Channel::VirtualCamera)
        << "System extension request result: " << static_cast<int>(result);
    // A result that completes only after a reboot is no success yet.
    if (result == sysext::RequestResult::Completed && _callback) {
        VZ_LOG(P7::Info, vz::log::Channel::VirtualCamera) << "Calling callback";
        _callback->onExtensionRequestSuccess();
    }
}

void RequestDelegate::requestDidFailWithError(sysext::Error const& error)
{
    VZ_LOG(P7::Error, vz::log::Channel::VirtualCamera) << "System extension error: " << stringForError(error) << " "
                                                       << QString::fromStdString(error.localizedDescription)
                                                       << QString::fromStdString(error.localizedRecoverySuggestion)
                                                       << QString::fromStdString(error.localizedFailureReason);
    if (_callback) {
        VZ_LOG(P7::Info, vz::log::Channel::VirtualCamera) << "Calling callback";
        _callback->onExtensionRequestError();
    }
}

void RequestDelegate::requestFoundProperties(std::vector<sysext::ExtensionProperties> const& properties)
{
    VZ_LOG(P7::Info, vz::log::Channel::VirtualCamera) << "System extension properties request has found a result: ";
    std::vector<ExtensionStatus> statuses;
    for (auto const& instance : properties) {
        VZ_LOG(P7::Info, vz::log::Channel::VirtualCamera)
            << "Extension: " << QString::fromStdString(instance.bundleIdentifier) << " is enabled "
            << (instance.enabled ? 1 : 0) << ", is awaiting user approval " << (instance.awaitingUserApproval ? 1 : 0)
            << ", is uninstalling " << (instance.uninstalling ? 1 : 0);
        statuses.push_back({instance.enabled, instance.awaitingUserApproval, instance.uninstalling});
    }
    if (_callback) {
        VZ_LOG(P7::Info, vz::log::Channel::VirtualCamera) << "Calling callback";
        _callback->onExtensionRequestEnabledResult(statuses);
    } else {
        VZ_LOG(P7::Info, vz::log::Channel::VirtualCamera) << "Callback is nullptr";
    }
}

QString RequestDelegate::stringForError(sysext::Error const& error)
{
    static std::map<int, char const*> const texts = {
        {2, "Error: Missing Entitlements"},          {3, "Error: Unsupported Parent Bundle Location"},
        {4, "Error: Extension Not Found"},           {5, "Error: Extension Missing Identifier"},
        {6, "Error: Duplicate Extension Identifer"}, {7, "Error: Unknown Extension Category"},
        {8, "Error: Code Signature Invalid"},        {9, "Error: Validation Failed"},
        {10, "Error: Forbidden By System Policy"},   {11, "Error: Error Request Canceled"},
        {12, "Error: Error Request Superseded"},     {13, "Error: Error Authorization Required"},
    };
    if (error.domain == sysext::errorDomain) {
        auto const found = texts.find(error.code);
        if (found != texts.end())
            return QString::fromLatin1(found->second);
    }
    return QString::fromStdString(error.localizedDescription);
}

} // namespace core::video::driver

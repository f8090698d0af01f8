#pragma once

#include <memory>
#include <string>
#include <vector>

// Activation, deactivation and the state of the program's system extension (the camera-extension program) for the
// user: activating writes an XDG autostart entry for the extension program and starts it now, deactivating stops
// it and removes the entry. Requests run on a thread of their own; their answers reach the delegate on the thread
// of the Qt application object (the UI thread), queued, as the event loop gets to them.
namespace platform::sysext {

// The domain of the errors the manager reports, and its codes.
extern char const* const errorDomain;
enum ErrorCode : int
{
    UnknownError = 1,
    MissingEntitlementError = 2,
    UnsupportedParentBundleLocationError = 3,
    ExtensionNotFoundError = 4,
    ExtensionMissingIdentifierError = 5,
    DuplicateExtensionIdentiferError = 6,
    UnknownExtensionCategoryError = 7,
    CodeSignatureInvalidError = 8,
    ValidationFailedError = 9,
    ForbiddenBySystemPolicyError = 10,
    RequestCanceledError = 11,
    RequestSupersededError = 12,
    AuthorizationRequiredError = 13,
};

struct Error
{
    std::string domain;
    int code = 0;
    std::string localizedDescription;
    std::string localizedRecoverySuggestion;
    std::string localizedFailureReason;
};

// One installed instance of an extension.
struct ExtensionProperties
{
    std::string bundleIdentifier;
    bool enabled = false;
    bool awaitingUserApproval = false;
    bool uninstalling = false;
};

enum class RequestResult : int
{
    Completed = 0,
    WillCompleteAfterReboot = 1,
};

enum class ReplacementAction : int
{
    Cancel = 0,
    Replace = 1,
};

// The answers to a request. Called on the UI thread.
class IRequestDelegate
{
public:
    virtual ~IRequestDelegate() = default;
    // An activation finds the extension installed already.
    virtual ReplacementAction actionForReplacingExtension(ExtensionProperties const& existing,
                                                          ExtensionProperties const& extension) = 0;
    virtual void requestNeedsUserApproval() = 0;
    virtual void requestDidFinishWithResult(RequestResult result) = 0;
    virtual void requestDidFailWithError(Error const& error) = 0;
    // The answer to a properties request.
    virtual void requestFoundProperties(std::vector<ExtensionProperties> const& properties) = 0;
};

enum class RequestKind
{
    Activation,
    Deactivation,
    Properties,
};

struct Request
{
    RequestKind kind = RequestKind::Properties;
    std::string identifier;
    // Kept by the request until its last answer.
    std::shared_ptr<IRequestDelegate> delegate;
};

// Starts the request; every answer comes later, queued to the UI thread. Needs the Qt application object.
void submitRequest(Request request);

// The extension program: VZ_CAMERA_EXTENSION_PROGRAM when set, else "vezmora-camera-extension" next to the
// running program. Never a path taken from anything else. The program is started with this program's executable in
// VZ_CAMERA_MAIN_PROGRAM, the main program it then serves (platform/cmio/other_producer.h).
std::string extensionProgram();
// The autostart entry of the extension: <autostart folder>/<identifier>.desktop.
std::string autostartEntry(std::string const& identifier);
// The process that serves the extension's socket, checked to be this user's; 0 when none answers.
int runningExtensionProcess(std::string const& identifier);

} // namespace platform::sysext

#pragma once

#include <memory>

namespace core::facade {
class Calls;
}
namespace core::im {
class Contact;
}

namespace ui::im::video_call {

class FullscreenVideoCall;

// Keeps the call windows that a running call can be moved into: at most one window per call line, keyed by the
// contact's id. Asking again for an open call's window brings it to the front; closing a window deletes it later
// without ending the call. The windows still open are deleted with the manager.
//
// UI thread only.
class FullscreenManager
{
public:
    // The calls facade is not owned and must outlive the manager.
    explicit FullscreenManager(core::facade::Calls* calls);
    ~FullscreenManager();

    FullscreenManager(FullscreenManager const&) = delete;
    FullscreenManager& operator=(FullscreenManager const&) = delete;

    // Shows the window of the contact's call line, creating it when there is none; the contact gives the window its
    // title. Nothing for a contact id of 0 or less, or when the facade cannot attach to the line.
    void showInFullscreenWindow(int contactId, std::shared_ptr<core::im::Contact> const& contact);

    // How many windows are open, and the one of a contact's call line (null when none is).
    int windowCount() const;
    FullscreenVideoCall* window(int contactId) const;

private:
    class Impl;
    std::unique_ptr<Impl> d;
};

} // namespace ui::im::video_call

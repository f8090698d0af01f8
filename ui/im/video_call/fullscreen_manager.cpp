#include "ui/im/video_call/fullscreen_manager.h"

#include "core/facade/calls.h"
#include "libcore/im/contact.h"
#include "ui/common/types/dpi.h"
#include "ui/im/video_call/fullscreen_video_call.h"

#include <QObject>
#include <QPointer>

#include <map>

namespace ui::im::video_call {

namespace {

// The windows pull the call's latest frame twenty times a second.
constexpr int kFullscreenFrameRate = 20;

} // namespace

class FullscreenManager::Impl : public QObject
{
public:
    explicit Impl(core::facade::Calls* calls) : calls(calls) {}

    ~Impl() override
    {
        // Taken out of the map first, so that a window's closed() during its deletion finds nothing to remove.
        std::map<int, QPointer<FullscreenVideoCall>> open;
        open.swap(windows);
        for (auto& entry : open)
            delete entry.second.data();
    }

    void onClosed(FullscreenVideoCall* window)
    {
        for (auto it = windows.begin(); it != windows.end(); ++it) {
            if (it->second != window)
                continue;
            windows.erase(it);
            window->deleteLater();
            return;
        }
    }

    core::facade::Calls* const calls;
    // The open windows by the contact id of their call line.
    std::map<int, QPointer<FullscreenVideoCall>> windows;
};

FullscreenManager::FullscreenManager(core::facade::Calls* calls) : d(std::make_unique<Impl>(calls)) {}

FullscreenManager::~FullscreenManager() = default;

void FullscreenManager::showInFullscreenWindow(int contactId, std::shared_ptr<core::im::Contact> const& contact)
{
    if (contactId <= 0 || !d->calls)
        return;
    auto const found = d->windows.find(contactId);
    if (found != d->windows.end() && found->second) {
        found->second->showNormal();
        found->second->raise();
        found->second->activateWindow();
        return;
    }

    auto* const window = new FullscreenVideoCall(d->calls, contactId, kFullscreenFrameRate);
    if (!window->hasCall()) {
        delete window;
        return;
    }
    window->setContact(contact);
    Impl* const impl = d.get();
    QObject::connect(window, &FullscreenVideoCall::closed, impl, [impl, window] { impl->onClosed(window); });
    // The window's title bar is drawn by the window system outside the widget, so these are the sizes of the
    // picture area itself; the header comes on top of them.
    window->setMinimumSize(static_cast<int>(common::types::DPIX(336)), static_cast<int>(common::types::DPIY(189)));
    QSize const previewOn(static_cast<int>(common::types::DPIX(704)), static_cast<int>(common::types::DPIY(396)));
    window->resize(previewOn);
    window->setPreviewOnSize(previewOn);
    d->windows[contactId] = window;
    window->showNormal();
    window->activateWindow();
}

int FullscreenManager::windowCount() const
{
    return static_cast<int>(d->windows.size());
}

FullscreenVideoCall* FullscreenManager::window(int contactId) const
{
    auto const found = d->windows.find(contactId);
    return found == d->windows.end() ? nullptr : found->second.data();
}

} // namespace ui::im::video_call

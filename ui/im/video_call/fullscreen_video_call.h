#pragma once

#include "ui/window/base_window.h"

#include <QSize>

#include <memory>

class QCloseEvent;
class QEvent;
class QKeyEvent;
class QMouseEvent;

namespace core::facade {
class Calls;
class CallView;
} // namespace core::facade
namespace core::im {
class Contact;
}
namespace ui::controls7 {
class ISampleRenderer;
}

namespace ui::im::video_call {

class ControlPanel;

// The window a running call is moved into: the peer's video fitted into it, the program's own composed picture in
// the bottom-left corner while the window is large enough, and the call's control bar (full screen, mute, hang up)
// over both. It attaches its own view of the contact's call line, repaints at a fixed frame rate, toggles full
// screen by the bar's button, a double click or the platform's full-screen key, and closes itself when the call's
// state returns to no call. Closing it leaves the call running.
//
// UI thread only; the program's picture is handed over from the video thread by the calls facade.
class FullscreenVideoCall : public ui::window::BaseWindow
{
    Q_OBJECT

public:
    // Attaches to the contact's call line and keeps the program's picture coming while the window exists; the
    // facade is not owned and must outlive the window. frameRate is the number of repaints a second.
    FullscreenVideoCall(core::facade::Calls* calls, int contactId, int frameRate);
    ~FullscreenVideoCall() override;

    // Whether the facade gave the window a view of the call line; a window without one shows nothing.
    bool hasCall() const;
    int contactId() const;

    // The header shows the contact's name and follows its renames; null leaves the header's title empty.
    void setContact(std::shared_ptr<core::im::Contact> const& contact);
    // The own picture is drawn only while the picture area is at least this wide and this high; never until set.
    void setPreviewOnSize(QSize const& size);

    // The renderer that draws the pictures and the bar over it (null without a call view).
    ui::controls7::ISampleRenderer* renderer() const;
    ControlPanel* controlPanel() const;

signals:
    // The window got a close event (the user's, or the call's end).
    void closed();

protected:
    void mouseDoubleClickEvent(QMouseEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;
    void closeEvent(QCloseEvent* event) override;
    void changeEvent(QEvent* event) override;

private:
    class Impl;
    std::unique_ptr<Impl> d;
};

} // namespace ui::im::video_call

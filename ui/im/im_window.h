#pragma once

#include <QObject>

#include <functional>
#include <memory>

class QWidget;

namespace core::facade {
class Facades;
}

namespace core::im {
class Contact;
}

namespace ui::im {

class MainWidget;

// The controller of the messaging window, the one top-level window in which the user chats with contacts and holds
// video calls. The window is made on the first request that needs it and kept until the controller goes, which
// saves its geometry and whether its contact list is collapsed first (settings tree: "ui_root" /
// "im_window_settings", keys "window_geometry" and "left_panel_is_minimized"). It is shown only to a signed-in user:
// show() offers the sign-in first, and a sign-out while it is shown hides it and offers the sign-in again.
//
// The facades are not owned and outlive the controller. The sign-in offer is run by show() while the account is not
// signed in and returns once the user has answered it (or at once when it shows nothing modal); show() then goes on
// only when the account is signed in.
//
// UI thread only.
class ImWindow : public QObject
{
    Q_OBJECT

public:
    using SignInOffer = std::function<void()>;

    ImWindow(core::facade::Facades* facades, SignInOffer offerSignIn, QObject* parent = nullptr);
    ~ImWindow() override;

public slots:
    // Offers the sign-in when needed, then shows the window, activates it, asks for the account details that are
    // missing (which may hide it again) and emits windowShowed. Nothing is made or shown when the account is still
    // not signed in after the offer. A slot, so that the main menu reaches it without linking the window.
    void show();

public:
    // Hides the window when it exists.
    void hide();
    // Makes the window when needed, without showing it, and selects the contact in its list.
    void selectContact(std::shared_ptr<core::im::Contact> const& contact);
    // Makes the window when needed; a hidden or minimised window goes through show(), a shown one is activated;
    // then the contact's chat opens.
    void passToChat(std::shared_ptr<core::im::Contact> const& contact);

    // The window exists, is shown and is not minimised.
    bool isVisible() const;
    // The window, or null before it is made.
    QWidget* widget() const;
    // The window's content, or null before the window is made.
    MainWidget* mainWidget() const;

signals:
    // At the end of every show() that showed the window.
    void windowShowed();
    // The window got a hide or a close event.
    void windowHidded();

private:
    class Impl;
    Impl* ensureWindow();

    core::facade::Facades* const m_facades;
    SignInOffer const m_offerSignIn;
    std::unique_ptr<Impl> m_window;
};

} // namespace ui::im

#pragma once

#include <QWidget>

#include <memory>

namespace core::facade {
class Calls;
class Messaging;
} // namespace core::facade

namespace core::im {
class Contact;
}

namespace ui::im {

class ChatArea;
class ComeOutText;
class ContactBar;
class ContactList;
class ContactListResizeWidget;
class SendTextMessage;
class TopPanelWidget;
class VideoPreview;

// The whole content of the messaging window: the contact bar over the contact list on the left, and on the right
// the chat of the selected contact with its top panel, the call-outcome banner, the call above the chat, the
// call-link panel, the chat area and the send box. The selected contact drives every panel of the chat column; text
// sent from the send box goes to the messaging facade; the top panel's call button starts or ends the call with that
// contact. The messaging dialogs (contact menu, contact book, add and edit contact, the required account details) are
// shown modally inside the widget over a layered background, each in a nested event loop during which the other slots
// may run.
//
// Neither facade is owned; both outlive the widget. A widget made without them shows its panels and drives nothing.
//
// UI thread only.
class MainWidget : public QWidget
{
    Q_OBJECT

public:
    MainWidget(core::facade::Messaging* messaging, core::facade::Calls* calls, QWidget* parent = nullptr);
    ~MainWidget() override;

    // Selects the contact in the list, whose selection then opens its chat; a contact the list does not hold (or
    // none) clears the selection, which closes the chat.
    void selectContact(std::shared_ptr<core::im::Contact> const& contact);
    // Selects the contact, opens its chat also when the list does not hold it, and scrolls the list so that the
    // selection is at the top.
    void passToChat(std::shared_ptr<core::im::Contact> const& contact);
    // The contact whose chat is open, or an empty pointer.
    std::shared_ptr<core::im::Contact> currentContact() const;

    // While the messaging connection is up and the widget is shown, asks for the account details that are missing
    // (an e-mail address, both names, a user name, a confirmed address); a dialog that is not completed emits
    // requiredCloseWindow. Nothing while such a dialog is already open.
    void showRequiredInfoDialog();

    // The contact list collapsed to its avatars, with the contact bar narrowed to match.
    bool isLeftPanelMinimized() const;
    void setLeftPanelMinimized(bool minimized);

    // The width of the handle at the chat column's left edge, in pixels (not scaled): the in-chat call preview
    // leaves twice this width beside the picture.
    static int resizeBorderWidth();

    // The parts, for the window's tests and pictures.
    ContactBar* contactBar() const;
    ContactList* contactList() const;
    ContactListResizeWidget* resizeHandle() const;
    TopPanelWidget* topPanel() const;
    ChatArea* chatArea() const;
    SendTextMessage* sendBox() const;
    ComeOutText* callOutcomeBanner() const;
    VideoPreview* videoPreview() const;

signals:
    // The user may not use the messaging window now (the account details were not completed): the window hides.
    void requiredCloseWindow();

protected:
    // Asks the messaging socket to connect now.
    void showEvent(QShowEvent* event) override;

private:
    class Impl;
    std::unique_ptr<Impl> d;
};

} // namespace ui::im

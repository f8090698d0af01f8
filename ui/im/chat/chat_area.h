#pragma once

#include "libcore/im/contact.h"
#include "libcore/im/message.h"

#include <QList>
#include <QWidget>

#include <memory>

namespace core::facade {
class Messaging;
}

namespace ui::im {

class ChatModel;
class ChatView;

// The conversation pane: the chat of the chosen contact, a notice banner that says why no message can be sent
// (an invitation not yet answered or declined, a blocked contact, a contact request), the buttons that resolve
// those states (UNBLOCK; ACCEPT and DECLINE) and the overlays for no chosen contact and an empty contact list. It
// follows the facade's received, sent and older messages of the shown channel, asks for older ones when the view
// wants them, and marks the newest painted message read.
class ChatArea : public QWidget
{
    Q_OBJECT

public:
    // A null facade shows the widgets and drives nothing.
    explicit ChatArea(core::facade::Messaging* messaging, QWidget* parent = nullptr);
    ~ChatArea() override;

    // Shows another contact's state (null: none). The rows are the caller's: it clears and fills them.
    void setContact(std::shared_ptr<core::im::Contact> const& contact);
    std::shared_ptr<core::im::Contact> contact() const;

    void clear();
    // Newer messages; the view scrolls to the bottom (for one message only when it is the user's own).
    void addRangeMessageBack(QList<std::shared_ptr<core::im::Message>> const& messages);
    void addMessageBack(std::shared_ptr<core::im::Message> const& message);
    // Older messages, without scrolling.
    void addRangeMessageFront(QList<std::shared_ptr<core::im::Message>> const& messages);
    void addMessageFront(std::shared_ptr<core::im::Message> const& message);
    void scrollToBottom();

    // With true only the empty-list panel shows; with false the select-chat bubble shows while no contact is.
    void setEmptyContactlistNotification(bool empty);
    // "This user is offline, you can't start a call." for 5 s from the last call.
    void showCantCallOfflineText();

    ChatView* view() const;
    ChatModel* model() const;
    // The banner's current text (empty while it is away).
    QString noticeText() const;

signals:
    void renderedLastUnreadMsg(QString const& channelId, qulonglong messageId);

private:
    class Impl;
    std::unique_ptr<Impl> d;
};

} // namespace ui::im

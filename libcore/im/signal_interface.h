#pragma once

#include "libcore/im/contact.h"
#include "libcore/im/message.h"

#include <QList>
#include <QObject>
#include <QString>

#include <memory>

namespace core::im {

// What a finished or failed contact operation was.
enum class ContactOperation : int
{
    None = -1, // a word the messaging core does not know
    Add = 0,
    Approve = 1,
    Ban = 2,
    Change = 3,
    Decline = 4,
    Delete = 5,
    Unban = 6,
    ContactList = 7, // the contact-list request
};

// How the contact list changed.
enum class ContactEvent : int
{
    Initial = 0, // a contact of the first list after the list was empty
    Added = 1,
    Removed = 2,
    Changed = 3,
    Cleared = 4, // the whole list was emptied; the contact pointer is empty
};

// The signals of the messaging core, on which the message storage, the contact views and the video calls listen.
// Everything on the UI thread.
class ISignalInterface : public QObject
{
    Q_OBJECT

public:
    using QObject::QObject;

signals:
    void operationFinished(core::im::ContactOperation operation);
    void operationError(core::im::ContactOperation operation, QString const& text);
    void contactListChanged(core::im::ContactEvent event, std::shared_ptr<core::im::Contact> const& contact);
    void myContactChanged(std::shared_ptr<core::im::Contact> const& contact);
    void contactOnlineChanged(int contactId, bool online);
    void newOutgoingMessage(std::shared_ptr<core::im::Message> const& message);
    void messageSent(bool success, std::shared_ptr<core::im::Message> const& message);
    void messageReceived(QString const& channelId, std::shared_ptr<core::im::Message> const& message);
    void messageReaded(bool success, QString const& channelId, unsigned long long messageId);
    void messagesHistoryGot(bool success, QString const& channelId,
                            QList<std::shared_ptr<core::im::Message>> const& msgs, bool theEnd);
    // totalUndead carries the total count of unread messages.
    void messagesNewGot(bool success, QString const& channelId, QList<std::shared_ptr<core::im::Message>> const& msgs,
                        int totalNew, int totalUndead);
    void onVideoCallInvitation(QString const& channelId, QString const& userIdFrom);
    void onLeaveChannel(QString const& channelId);
    void onUserLeftChannel(QString const& channelId, QString const& userId, QString const& reason);
};

} // namespace core::im

Q_DECLARE_METATYPE(core::im::ContactOperation)
Q_DECLARE_METATYPE(core::im::ContactEvent)

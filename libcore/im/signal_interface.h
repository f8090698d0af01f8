#pragma once

#include "libcore/im/contact.h"
#include "libcore/im/contact_events.h"
#include "libcore/im/message.h"

#include <QList>
#include <QObject>
#include <QString>

#include <memory>

namespace core::im {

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


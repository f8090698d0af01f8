#pragma once

#include "libcore/im/my_contact.h"
#include "libcore/im/signal_interface.h"

#include <QList>
#include <QMap>
#include <QString>

#include <limits>
#include <memory>

namespace core::im {

// What the message storage and the message factory need of the messaging core: its signals, the signed-in user,
// the contact list, and the three server requests behind paging, new messages and read marks. The messaging core
// implements it; the storage and the factory hold it without owning it. UI thread only.
class IMessageCore : public ISignalInterface
{
    Q_OBJECT

public:
    // The before-id that asks for the newest page of a conversation.
    static constexpr unsigned long long kNewestPage = std::numeric_limits<unsigned long long>::max();

    using ISignalInterface::ISignalInterface;

    // The signed-in user; its contact has id -1 while nobody is signed in.
    virtual MyContact const& myContact() const = 0;
    // The contact ids in ascending order, and a contact by id (an empty pointer for an unknown one).
    virtual QList<int> getContactIds() const = 0;
    virtual std::shared_ptr<Contact> getContact(int contactId) const = 0;
    // Per contact id, the id of the latest message on the server as the last contact list reported it; contacts
    // without one are absent.
    virtual QMap<int, unsigned long long> getLastContactMessageIds() const = 0;
    // Asks the server for the messages before messageId (kNewestPage: the newest ones); the answer comes as
    // messagesHistoryGot.
    virtual void getHistory(QString const& channelId, unsigned long long messageId) = 0;
    // Asks the server for the messages after messageId; the answer comes as messagesNewGot.
    virtual void getNewMessages(QString const& channelId, unsigned long long messageId) = 0;
    // Tells the server the message has been read; the answer comes as messageReaded.
    virtual void messageRead(QString const& channelId, unsigned long long messageId) = 0;
};

} // namespace core::im

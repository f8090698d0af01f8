#pragma once

#include "libcore/im/message_core.h"
#include "libcore/network/webSocket/i_channel_provider.h"

#include <QDateTime>
#include <QList>
#include <QMap>
#include <QString>

#include <memory>

namespace core::network::web::api {
class Client;
}
namespace core::network::web_socket {
class Client;
class IChannelClient;
} // namespace core::network::web_socket

namespace core::im {

class Contact;
class MessageStorage;

// The engine's messaging service: the signed-in user's contact list and own contact, presence, contact
// operations, sending, acknowledging and fetching chat messages through the web API, the message storage, and
// channel membership over the messaging socket for video calls. Every operation that sends a web API command
// does nothing while the web API client is not signed in (sendMessage reports the message failed). The engine
// root makes the one instance after the web API client and the messaging socket, which outlive it. UI thread
// only.
class Core : public IMessageCore, public core::network::web_socket::IChannelProvider
{
    Q_OBJECT

public:
    // How many user ids reported online are remembered for contacts that are not (yet) in the list; past that
    // the ones reported longest ago are forgotten.
    static constexpr int kOnlineUserIdLimit = 10000;

    Core(core::network::web::api::Client* apiClient, core::network::web_socket::Client* socketClient);
    ~Core() override;

    // -1 before the first status reaction, 0 offline, 1 online (signed in and the socket authorized).
    int getStatus() const;

    QList<int> getContactIds() const override;
    std::shared_ptr<Contact> getContact(int contactId) const override;
    // The own contact when its id is known and the user id is its own; else the listed contact of the lowest
    // contact id with that user id; else an empty pointer.
    std::shared_ptr<Contact> getContactByUserId(QString const& userId) const;
    MyContact& myContact();
    MyContact const& myContact() const override;
    MessageStorage* getMessageStorage() const;
    QMap<int, unsigned long long> getLastContactMessageIds() const override;
    // The later of the contact's creation time and its channel's last message time.
    QDateTime lastContactActivity(std::shared_ptr<Contact> const& contact) const;
    // How many user ids are remembered as online.
    int onlineUserIdCount() const;

    // Asks the service for the contact list again (nothing while signed out); it arrives as after sign-in, the own
    // contact with it, and ends with operationFinished of the list.
    void refreshContactList();

    void contactAdd(QString const& username, QString const& email, QString const& name);
    void contactChange(int contactId, QString const& username, QString const& email, QString const& name);
    void contactApprove(std::shared_ptr<Contact> const& contact);
    void contactBan(std::shared_ptr<Contact> const& contact);
    void contactUnban(std::shared_ptr<Contact> const& contact);
    void contactDelete(std::shared_ptr<Contact> const& contact);
    void contactDecline(std::shared_ptr<Contact> const& contact);

    // Sends a chat message (a call record goes as the end-of-call command): its status turns 1, then 2 or 4, and
    // messageSent follows. While signed out it fails at once: status 4 and messageSent(false, message).
    void sendMessage(std::shared_ptr<Message> const& message);
    void messageRead(QString const& channelId, unsigned long long messageId) override;
    void getHistory(QString const& channelId, unsigned long long messageId) override;
    void getNewMessages(QString const& channelId, unsigned long long messageId) override;

    void joinChannel(QString channel, core::network::web_socket::IChannelClient* client) override;
    void leaveChannel(QString channel) override;
    void sendMessage(QString channel, QString const& message) override;

signals:
    void statusChanged();

private:
    class Impl;
    std::unique_ptr<Impl> d;
};

} // namespace core::im

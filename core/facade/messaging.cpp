/*
 * Puts one QObject in front of the messaging core, its message storage, the web and socket clients
 * and the video call factory. The constructor ties the signals of the first two to the facade's
 * own. The methods ask the engine root for the part they need on each call, and a missing part
 * gives a neutral answer or does nothing. A contact's call is followed only once callState() has
 * found it. Account requests go through pushWebCommand, and their callbacks turn the finished
 * command into an AccountInfoReply that a signal carries.
 */
#include "core/facade/messaging.h"

#include "core/core/core.h"
#include "core/facade/web_command_p.h"
#include "libcore/im/core.h"
#include "libcore/im/message_storage.h"
#include "libcore/media/video_call/factory.h"
#include "libcore/media/video_call/handler.h"
#include "libcore/network/web/api/client.h"
#include "libcore/network/web/api/resend_activation_link_command.h"
#include "libcore/network/web/api/update_account_info_command.h"
#include "libcore/network/webSocket/client.h"

#include <QSet>

namespace core::facade {

namespace web = core::network::web::api;
namespace calls = core::media::video_call;

class Messaging::Impl
{
public:
    explicit Impl(core::Core& engineRoot) : root(engineRoot) {}

    core::im::Core* im() const { return root.imCore(); }
    // The storage is reached through the messaging core, so without that core there is none
    // either; callers check for null.
    core::im::MessageStorage* storage() const { return im() ? im()->getMessageStorage() : nullptr; }

    QSharedPointer<calls::Handler> call(int contactId) const
    {
        calls::Factory* const factory = calls::Factory::getInstance();
        // The factory is asked by contact, not by ID, so an unknown ID ends as an empty pointer,
        // which callState() reads as NoCall and callDuration() as 0.
        std::shared_ptr<core::im::Contact> const contact = im() ? im()->getContact(contactId) : nullptr;
        if (!factory || !contact)
            return {};
        return factory->getCallForContact(contact);
    }

    core::Core& root;
    // The contacts whose call's state changes are relayed.
    QSet<int> watchedCalls;
    // Answers for the own contact while there is no messaging core. myContact() returns a
    // reference, so this value has to live as long as the facade; a local one would dangle.
    core::im::MyContact signedOut;
};

Messaging::Messaging(core::Core& root, QObject* parent) : QObject(parent), d(std::make_unique<Impl>(root))
{
    // Lets the reply type travel through queued connections, which need it registered at run time.
    qRegisterMetaType<core::facade::AccountInfoReply>();
    // The relays are made once, here, so the messaging core must already exist for its signals to
    // pass on; the methods look it up anew on each call.
    core::im::Core* const im = d->im();
    if (!im)
        return;
    connect(im, &core::im::Core::statusChanged, this, &Messaging::statusChanged);
    connect(im, &core::im::ISignalInterface::contactListChanged, this, &Messaging::contactListChanged);
    connect(im, &core::im::ISignalInterface::contactOnlineChanged, this, &Messaging::contactOnlineChanged);
    connect(im, &core::im::ISignalInterface::operationFinished, this, &Messaging::operationFinished);
    connect(im, &core::im::ISignalInterface::operationError, this, &Messaging::operationError);
    connect(im, &core::im::ISignalInterface::myContactChanged, this, &Messaging::myContactChanged);
    connect(im, &core::im::ISignalInterface::newOutgoingMessage, this, &Messaging::newOutgoingMessage);
    // Checked on its own: without a storage the contact signals above are still relayed.
    if (core::im::MessageStorage* const storage = d->storage()) {
        connect(storage, &core::im::MessageStorage::messageReceived, this, &Messaging::messageReceived);
        connect(storage, &core::im::MessageStorage::messagesResponse, this, &Messaging::messagesResponse);
        connect(storage, &core::im::MessageStorage::lastMessageChanged, this, &Messaging::lastMessageChanged);
        connect(storage, &core::im::MessageStorage::unreadCountChanged, this, &Messaging::unreadCountChanged);
    }
}

// Impl is incomplete in the header and unique_ptr needs the full type to delete it, so the
// destructor is defined here.
Messaging::~Messaging() = default;

int Messaging::status() const
{
    return d->im() ? d->im()->getStatus() : -1;
}

bool Messaging::isSignedIn() const
{
    // This asks the web client, not the messaging core, so it can be true while status() still
    // tells that the channel is down.
    web::Client* const client = d->root.webClient();
    return client && client->status() == web::Client::Authorized;
}

void Messaging::connectSocketNow()
{
    core::network::web_socket::Client* const socket = d->root.webSocketClient();
    if (socket && !socket->isReady())
        socket->forceConnection();
}

QList<int> Messaging::contactIds() const
{
    return d->im() ? d->im()->getContactIds() : QList<int>();
}

std::shared_ptr<core::im::Contact> Messaging::contact(int contactId) const
{
    return d->im() ? d->im()->getContact(contactId) : nullptr;
}

std::shared_ptr<core::im::Contact> Messaging::contactByUserId(QString const& userId) const
{
    return d->im() ? d->im()->getContactByUserId(userId) : nullptr;
}

QDateTime Messaging::lastContactActivity(std::shared_ptr<core::im::Contact> const& contact) const
{
    // No contact gives an invalid QDateTime; without the messaging core the contact's own creation
    // time is all there is to go by.
    if (!contact)
        return {};
    return d->im() ? d->im()->lastContactActivity(contact) : contact->creationTime();
}

core::im::MyContact const& Messaging::myContact() const
{
    core::im::Core const* const im = d->im();
    return im ? im->myContact() : d->signedOut;
}

void Messaging::contactAdd(QString const& username, QString const& email, QString const& name)
{
    if (d->im())
        d->im()->contactAdd(username, email, name);
}

void Messaging::contactChange(int contactId, QString const& username, QString const& email, QString const& name)
{
    if (d->im())
        d->im()->contactChange(contactId, username, email, name);
}

void Messaging::contactApprove(std::shared_ptr<core::im::Contact> const& contact)
{
    // An empty pointer, as contact() gives for an unknown ID, is dropped here, so callers may pass
    // that result on unchecked. The four operations below do the same.
    if (d->im() && contact)
        d->im()->contactApprove(contact);
}

void Messaging::contactBan(std::shared_ptr<core::im::Contact> const& contact)
{
    if (d->im() && contact)
        d->im()->contactBan(contact);
}

void Messaging::contactUnban(std::shared_ptr<core::im::Contact> const& contact)
{
    if (d->im() && contact)
        d->im()->contactUnban(contact);
}

void Messaging::contactDelete(std::shared_ptr<core::im::Contact> const& contact)
{
    if (d->im() && contact)
        d->im()->contactDelete(contact);
}

void Messaging::contactDecline(std::shared_ptr<core::im::Contact> const& contact)
{
    if (d->im() && contact)
        d->im()->contactDecline(contact);
}

void Messaging::sendText(QString const& channel, QString const& text)
{
    core::im::Core* const im = d->im();
    if (!im || channel.isEmpty())
        return;
    core::im::MessageFactory const factory(im);
    // Each piece is a message of its own, sent in the factory's order: a text cut into three means
    // three sendMessage calls. No pieces means that nothing is sent.
    for (std::shared_ptr<core::im::Message> const& piece : factory.createOutgoingTextMessages(text, channel))
        im->sendMessage(piece);
}

QList<std::shared_ptr<core::im::Message>> Messaging::cachedMessages(QString const& channel) const
{
    core::im::MessageStorage* const storage = d->storage();
    // An empty list can mean that there is no storage or that nothing is loaded yet.
    return storage ? storage->getLastMessagesForChannelFast(channel) : QList<std::shared_ptr<core::im::Message>>();
}

void Messaging::requestMessagesForContact(QString const& channel)
{
    if (core::im::MessageStorage* const storage = d->storage())
        storage->requestMessagesForContact(channel);
}

std::shared_ptr<core::im::Message> Messaging::lastMessage(QString const& channel) const
{
    core::im::MessageStorage* const storage = d->storage();
    return storage ? storage->getLastMessage(channel) : nullptr;
}

int Messaging::unreadCount(QString const& channel) const
{
    core::im::MessageStorage* const storage = d->storage();
    return storage ? storage->countUnreadMessages(channel) : 0;
}

void Messaging::markMessageRead(QString const& channel, unsigned long long messageId)
{
    if (core::im::MessageStorage* const storage = d->storage())
        storage->markMessageRead(channel, messageId);
}

int Messaging::callState(int contactId) const
{
    QSharedPointer<calls::Handler> const call = d->call(contactId);
    // A contact without a call is not marked as watched, so the first question asked while a call
    // exists still makes the connection.
    if (!call)
        return NoCall;
    if (!d->watchedCalls.contains(contactId)) {
        // The mark keeps it to one connection per contact. Without it, three calls of this method
        // would have one state change emitted three times.
        d->watchedCalls.insert(contactId);
        // The method is const for its callers, but callStateChanged is not a const signal, so
        // emitting it takes a non-const object.
        auto* const self = const_cast<Messaging*>(this);
        connect(call.data(), &calls::Handler::stateChanged, self,
                [self, contactId](calls::State state) { emit self->callStateChanged(contactId, int(state)); });
    }
    return int(call->state());
}

unsigned int Messaging::callDuration(int contactId) const
{
    // This only reads: unlike callState(), it does not start the relay of the call's changes.
    QSharedPointer<calls::Handler> const call = d->call(contactId);
    return call ? call->duration() : 0;
}

bool Messaging::updateAccountInfo(QString const& firstName, QString const& lastName, QString const& email,
                                  QString const& username)
{
    web::Client* const client = d->root.webClient();
    if (!client)
        return false;
    return pushWebCommand(
        client, this, new web::UpdateAccountInfoCommand(firstName, lastName, email, username, client->accessToken()),
        [this](web::UpdateAccountInfoCommand const& command) {
            // An accepted update reaches the own contact with the next contact list: it is asked for now, so that
            // what the account's forms show follows what the service keeps.
            if (command.error() == 0 && d->im())
                d->im()->refreshContactList();
            // The values are copied out of the command, so receivers of the signal do not depend
            // on how long the command lives. The message field stays empty, as this command's
            // texts come per field.
            AccountInfoReply reply;
            reply.error = int(command.error());
            reply.firstNameError = command.firstNameError();
            reply.lastNameError = command.lastNameError();
            reply.emailError = command.emailError();
            reply.usernameError = command.usernameError();
            emit accountInfoUpdated(reply);
        });
}

bool Messaging::resendActivationLink()
{
    web::Client* const client = d->root.webClient();
    if (!client)
        return false;
    return pushWebCommand(client, this, new web::ResendActivationLinkCommand(client->accessToken()),
                          [this](web::ResendActivationLinkCommand const& command) {
                              // Here the answer is one text for the whole request, so the
                              // per-field texts stay empty.
                              AccountInfoReply reply;
                              reply.error = int(command.error());
                              reply.message = command.errorMessage();
                              emit activationLinkResent(reply);
                          });
}

} // namespace core::facade

#include "moc_messaging.cpp"

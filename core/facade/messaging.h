#pragma once

#include "libcore/im/contact.h"
#include "libcore/im/contact_events.h"
#include "libcore/im/message.h"
#include "libcore/im/my_contact.h"

#include <QList>
#include <QLocale>
#include <QObject>
#include <QString>

#include <memory>

namespace core {
class Core;
}

namespace core::facade {

// How an account request of the messaging windows ended.
struct AccountInfoReply
{
    // The request's error code, 0 when the service accepted it.
    int error = 0;
    // The service's words, per field and as a whole; empty when it had none. Plain text, never markup.
    QString firstNameError;
    QString lastNameError;
    QString emailError;
    QString usernameError;
    QString message;
};

// The interface's way to messaging: the signed-in user's contact list, contact operations, the conversations'
// messages and the state of each contact's call. Contacts and messages are the messaging core's own records,
// shared; the interface reads them and follows their change signals, and changes them only through this facade.
//
// Interface thread only: every signal comes on it, emitted by the engine's messaging core, its message storage
// and its call manager as they happen.
class Messaging : public QObject
{
    Q_OBJECT

public:
    // The call states as the messaging windows read them.
    enum CallState
    {
        NoCall = 0,
        CallWaiting = 1,
        CallConnected = 2,
        CallFinished = 4,
    };
    Q_ENUM(CallState)

    explicit Messaging(core::Core& root, QObject* parent = nullptr);
    ~Messaging() override;

    // -1 before the messaging core first reported, 0 while its channel is down, 1 while connected and authorised.
    int status() const;
    // Whether the web account is signed in.
    bool isSignedIn() const;
    // Has the messaging socket take its next step now instead of after the wait it is in (the messaging window
    // asks for it when it is shown); nothing while it is connected.
    void connectSocketNow();

    // The contact list, ascending by id; an empty pointer for an unknown id.
    QList<int> contactIds() const;
    std::shared_ptr<core::im::Contact> contact(int contactId) const;
    // The own contact for its user id, else the listed contact with that user id, else an empty pointer.
    std::shared_ptr<core::im::Contact> contactByUserId(QString const& userId) const;
    // The later of the contact's creation time and its channel's last message time.
    QDateTime lastContactActivity(std::shared_ptr<core::im::Contact> const& contact) const;
    // The signed-in user; it changes in place when a contact-list refresh brings new values.
    core::im::MyContact const& myContact() const;

    // Contact operations: each does nothing while signed out; the outcome comes as operationFinished, a change of
    // the contact or operationError.
    void contactAdd(QString const& username, QString const& email, QString const& name);
    void contactChange(int contactId, QString const& username, QString const& email, QString const& name);
    void contactApprove(std::shared_ptr<core::im::Contact> const& contact);
    void contactBan(std::shared_ptr<core::im::Contact> const& contact);
    void contactUnban(std::shared_ptr<core::im::Contact> const& contact);
    void contactDelete(std::shared_ptr<core::im::Contact> const& contact);
    void contactDecline(std::shared_ptr<core::im::Contact> const& contact);

    // Sends the text to the channel as outgoing messages, cut into pieces as the messaging core sends them; blank
    // text sends nothing. Each piece is reported by newOutgoingMessage.
    void sendText(QString const& channel, QString const& text);

    // The conversation's messages loaded so far, oldest first; no disk access.
    QList<std::shared_ptr<core::im::Message>> cachedMessages(QString const& channel) const;
    // Asks for the next older page, answered by messagesResponse (at once with an empty list when the history is
    // complete).
    void requestMessagesForContact(QString const& channel);
    std::shared_ptr<core::im::Message> lastMessage(QString const& channel) const;
    int unreadCount(QString const& channel) const;
    // Marks the message and every older one of the channel read; nothing when it is not loaded.
    void markMessageRead(QString const& channel, unsigned long long messageId);

    // The contact's call: its state (CallState, or another value for a call past its connection) and its whole
    // seconds from the connection to now, or to its end once finished; NoCall and 0 without one.
    int callState(int contactId) const;
    unsigned int callDuration(int contactId) const;

    // Changes the signed-in user's names and e-mail (an accepted change has the contact list read again, which
    // brings the own contact as the service keeps it), or asks for another activation e-mail. Each answers false
    // when the web client refuses it now (nothing is sent, no signal follows); otherwise its signal tells the
    // outcome once, by the request's deadline at the latest.
    bool updateAccountInfo(QString const& firstName, QString const& lastName, QString const& email,
                           QString const& username);
    bool resendActivationLink();

    // The chat's message rows (messaging_locale.cpp): the locale of the interface language chosen in the settings,
    // in which date rows name their day; the system's where the language table names no locale.
    QLocale interfaceLocale() const;

signals:
    void statusChanged();
    void contactListChanged(core::im::ContactEvent event, std::shared_ptr<core::im::Contact> const& contact);
    void contactOnlineChanged(int contactId, bool online);
    void operationFinished(core::im::ContactOperation operation);
    void operationError(core::im::ContactOperation operation, QString const& text);
    void myContactChanged(std::shared_ptr<core::im::Contact> const& contact);
    void newOutgoingMessage(std::shared_ptr<core::im::Message> const& message);

    void messageReceived(QString const& channel, std::shared_ptr<core::im::Message> const& message);
    void messagesResponse(QString const& channel, QList<std::shared_ptr<core::im::Message>> const& messages);
    void lastMessageChanged(QString const& channel);
    void unreadCountChanged(QString const& channel, int count);

    // A contact's call changed its state (see callState). Relayed for each contact from the first callState asked
    // for it on.
    void callStateChanged(int contactId, int state);

    void accountInfoUpdated(core::facade::AccountInfoReply const& reply);
    void activationLinkResent(core::facade::AccountInfoReply const& reply);

private:
    class Impl;
    std::unique_ptr<Impl> d;
};

} // namespace core::facade

Q_DECLARE_METATYPE(core::facade::AccountInfoReply)

#pragma once

#include "libcore/im/message.h"
#include "libcore/im/message_extension.h"

#include <QList>
#include <QObject>
#include <QString>

#include <memory>

namespace core::im {

class Contact;
class IMessageCore;
class MessageDatabase;

// What the chat windows read messages from: per conversation channel, the messages loaded so far (oldest first),
// kept in step with the history database; older pages come from the database first and from the server only when
// the database has nothing older. It follows the messaging core as the user signs in and out and counts unread
// messages. The messaging core creates and owns the one instance; UI thread only.
class MessageStorage : public QObject
{
    Q_OBJECT

public:
    // Opens the history database and follows the core's signals; the core must outlive the storage.
    explicit MessageStorage(IMessageCore* core);
    ~MessageStorage() override;

    // Appends the message to its channel's messages, writes it to the history and reports the channel's last
    // message and unread count.
    void addMessage(std::shared_ptr<Message> const& message);
    // Asks for the next older page of the conversation, answered by messagesResponse (a failed server fetch
    // brings none). False when the history is already complete (an empty response is emitted at once).
    bool requestMessagesForContact(QString const& channel);
    // The channel's messages loaded so far, oldest first; an empty list when there are none. No disk access.
    MessageList const& getLastMessagesForChannelFast(QString const& channel) const;
    // The channel's latest message; null when nobody is signed in or nothing is loaded.
    std::shared_ptr<Message> getLastMessage(QString const& channel) const;
    // The messages after the newest read one (outgoing or not) among those loaded.
    int countUnreadMessages(QString const& channel) const;
    // Whether the latest loaded message of some channel is unread.
    bool hasUnreadMessages() const;
    // Marks the message and every older loaded one read, stores that and tells the server; nothing when the
    // message is not loaded.
    void markMessageRead(QString const& channel, unsigned long long messageId);
    // Forgets the channel's messages, here and in the history.
    void clearHistory(QString const& channel);

signals:
    // A page of history, oldest first.
    void messagesResponse(QString const& channel, QList<std::shared_ptr<core::im::Message>> const& messages);
    void messageReceived(QString const& channel, std::shared_ptr<core::im::Message> const& message);
    void lastMessageChanged(QString const& channel);
    void unreadCountChanged(QString const& channel, int count);

private:
    class Impl;
    std::unique_ptr<Impl> d;
};

// Builds the messages the chat window and the video calls hand to the messaging core; it sends nothing.
class MessageFactory
{
public:
    // The longest piece of a text in one message, in UTF-16 code units.
    static constexpr int kPieceLength = 1024;

    // core must outlive the factory.
    explicit MessageFactory(IMessageCore const* core);

    // A new outgoing message of the signed-in user: read, id 0, status new, time now.
    std::shared_ptr<Message> createOutgoingTextMessage(QString const& text, QString const& channel) const;
    // The text cut into pieces of at most kPieceLength code units, each trimmed; blank pieces are left out. A
    // piece that would end inside a word ends after the last white space in it instead; one without white space
    // is cut where it is full, never between the two halves of a surrogate pair.
    MessageList createOutgoingTextMessages(QString const& text, QString const& channel) const;
    // The record of an outgoing call that ended, with its text and the call's status and duration.
    std::shared_ptr<Message> createVideoCallEndedMessage(MessageCallInfo::Status status, unsigned int duration,
                                                         QString const& channel) const;
    // A shared contact: "name (username)", the email standing in for an empty username.
    std::shared_ptr<Message> createOutgoingContactCardMessage(QString const& channel, QString const& name,
                                                              QString const& username, QString const& email) const;

private:
    IMessageCore const* m_core;
};

} // namespace core::im

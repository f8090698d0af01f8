#pragma once

#include "libcore/im/message_extension.h"

#include <QDateTime>
#include <QList>
#include <QMetaType>
#include <QObject>
#include <QString>

#include <memory>

namespace core::im {

// ISO 8601 text as a time in UTC; text without an offset is taken as UTC already. Anything else gives an invalid
// time.
QDateTime utcTimeFromText(QString const& text);

class Contact;

// One chat message. Messages are shared by std::shared_ptr among the storage, the history database and the
// commands that send or fetch them; all on the UI thread.
class Message : public QObject
{
    Q_OBJECT

public:
    // Delivery state.
    enum Status : int
    {
        New = 0,      // built, not yet handed to the server
        Sending = 1,  // being sent
        Sent = 2,     // the server accepted it
        Received = 3, // came from the server: history, new-message fetch or the messaging socket
        Failed = 4,   // sending failed
    };

    Message();
    // A copy takes id, id text, time, status, text, channel, sender user id, read and outgoing; not the sender
    // contact and not the extensions, which stay with the message they were made for.
    Message(Message const& other);
    Message& operator=(Message const& other);
    ~Message() override;

    // The body: "message" in answers, "text" when sending.
    QString text() const { return m_text; }
    void setText(QString const& text) { m_text = text; }

    // The conversation's channel (the contact's channel).
    QString channel() const { return m_channel; }
    void setChannel(QString const& channel) { m_channel = channel; }

    QString senderUserId() const { return m_senderUserId; }
    void setSenderUserId(QString const& userId) { m_senderUserId = userId; }

    // The signed-in user has seen it.
    bool isRead() const { return m_read; }
    void setRead(bool read) { m_read = read; }

    // The signed-in user wrote it.
    bool isOutgoing() const { return m_outgoing; }
    void setOutgoing(bool outgoing) { m_outgoing = outgoing; }

    // The server's id, 0 until it gave one; within a channel a higher id is a newer message. The server sends it
    // as decimal text, kept beside the number.
    quint64 id() const { return m_id; }
    QString idText() const { return m_idText; }
    // The id from the server's text (text that is no unsigned decimal number gives id 0 and is kept as it is), or
    // from a number (its text is the decimal form). Emits idChanged() when either changed.
    void setId(QString const& idText);
    void setId(quint64 id);

    // Creation time, kept in UTC. Emits timeChanged() after a change.
    QDateTime time() const { return m_time; }
    void setTime(QDateTime const& time);

    // Emits statusChanged() after a change.
    Status status() const { return m_status; }
    void setStatus(Status status);

    // The author's contact: the own contact, on outgoing messages only.
    std::shared_ptr<Contact> senderContact() const { return m_senderContact; }
    void setSenderContact(std::shared_ptr<Contact> const& contact) { m_senderContact = contact; }

    MessageExtensions const& extensions() const { return m_extensions; }
    void setExtensions(MessageExtensions const& extensions);
    // Puts an extension in the place of its type (replacing the one there); a null one is ignored.
    void setExtension(std::shared_ptr<IMessageExtension> const& extension);
    // The extension of a type, or null.
    std::shared_ptr<IMessageExtension> extension(IMessageExtension::Type type) const;

signals:
    void idChanged();
    void timeChanged();
    void statusChanged();

private:
    void assignId(quint64 id, QString const& idText);

    QString m_text;
    QString m_channel;
    QString m_senderUserId;
    bool m_read = false;
    bool m_outgoing = false;
    quint64 m_id = 0;
    QString m_idText;
    QDateTime m_time;
    Status m_status = New;
    std::shared_ptr<Contact> m_senderContact;
    MessageExtensions m_extensions;
};

using MessageList = QList<std::shared_ptr<Message>>;

// Registers the message and the shared pointer and list that carry messages in signals.
void registerMessageMetaTypes();

} // namespace core::im

Q_DECLARE_METATYPE(core::im::Message)
Q_DECLARE_METATYPE(std::shared_ptr<core::im::Message>)
Q_DECLARE_METATYPE(QList<std::shared_ptr<core::im::Message>>)

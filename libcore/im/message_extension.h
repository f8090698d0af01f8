#pragma once

#include <QJsonObject>
#include <QMap>
#include <QString>

#include <memory>

namespace core::im {

// A typed addition to a message: the record of a finished video call or a shared contact card. A message holds at
// most one of each type.
class IMessageExtension
{
public:
    enum Type : int
    {
        CallInfo = 0,
        ContactCard = 1,
    };

    virtual ~IMessageExtension();

    // Set by the derived class; never changes.
    Type type() const { return m_type; }

protected:
    explicit IMessageExtension(Type type) : m_type(type) {}

private:
    Type const m_type;
};

using MessageExtensions = QMap<IMessageExtension::Type, std::shared_ptr<IMessageExtension>>;

// The record of a finished video call.
class MessageCallInfo : public IMessageExtension
{
public:
    enum Status : int
    {
        Ended = 0,    // ended normally
        Rejected = 1, // rejected by the callee
        NoReply = 2,  // not answered
        Unknown = 3,
    };

    MessageCallInfo() : IMessageExtension(CallInfo) {}
    MessageCallInfo(int duration, Status status) : IMessageExtension(CallInfo), m_duration(duration), m_status(status)
    {}

    // Whole seconds.
    int duration() const { return m_duration; }
    void setDuration(int seconds) { m_duration = seconds; }

    Status status() const { return m_status; }
    void setStatus(Status status) { m_status = status; }

private:
    int m_duration = 0;
    Status m_status = Ended;
};

// A contact shared into a conversation.
class MessageContactCard : public IMessageExtension
{
public:
    MessageContactCard() : IMessageExtension(ContactCard) {}
    MessageContactCard(QString const& name, QString const& username, QString const& email)
        : IMessageExtension(ContactCard), m_name(name), m_username(username), m_email(email)
    {}

    QString name() const { return m_name; }
    void setName(QString const& name) { m_name = name; }
    QString username() const { return m_username; }
    void setUsername(QString const& username) { m_username = username; }
    QString email() const { return m_email; }
    void setEmail(QString const& email) { m_email = email; }

private:
    QString m_name;
    QString m_username;
    QString m_email;
};

// The wire word of a call status: "ended", "rejected", "no_reply"; any other value "unknown". Every place that
// writes a call status to JSON uses it.
QString callStatusToString(MessageCallInfo::Status status);
// The status of a wire word, matched case-sensitively; any other word, "unknown" included, is Ended. So Unknown
// does not survive a write and a read.
MessageCallInfo::Status callInfoStatus(QString const& word);

// The JSON form of a message's extensions, one member per extension named by its type ("call", "contact_card").
// The same shape is stored in the message history and travels in the web API's and the messaging socket's
// messages.
class MessageExtensionsSerializer
{
public:
    // Members in ascending type order; an extension of another type is left out. An empty map gives {}.
    QJsonObject serializeMessageExtensions(MessageExtensions const& extensions) const;
    // {"status": word, "duration": seconds} for a call, {"name", "username", "email"} for a card, else {}.
    QJsonObject serializeMessageExtension(std::shared_ptr<IMessageExtension> const& extension) const;
    // The extensions of an object; unknown keys (compared case-sensitively) are ignored, and a member that is not
    // an object reads as an empty one.
    MessageExtensions deserializeMessageExtensions(QJsonObject const& object) const;
};

} // namespace core::im

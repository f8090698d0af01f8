#include "libcore/network/web/api/im/messages_get_command.h"

#include "libcore/log/log_wrapper.h"
#include "libcore/network/web/api/im/answer_fields.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QTextStream>

namespace core::network::web::api::im {

namespace {

// The data of a message answer is an object, or a text holding that object's JSON.
QJsonObject answerObject(QJsonValue const& data)
{
    if (data.isObject())
        return data.toObject();
    if (data.isString()) {
        QJsonDocument const document = QJsonDocument::fromJson(data.toString().toUtf8());
        if (document.isObject())
            return document.object();
    }
    return QJsonObject();
}

} // namespace

struct MessagesGetCommand::Impl
{
    QString accessToken;
    QString channel;
    bool isNew = false;
    quint64 messageId = kNoMessageId;

    core::im::MessageList messages;
    int totalNew = -1;
    int totalUnread = -1;
    bool end = false;
};

MessagesGetCommand::MessagesGetCommand(QString const& accessToken, QString const& channel, bool isNew,
                                       quint64 messageId)
    : BaseCommand(MessagesGet), d(std::make_unique<Impl>())
{
    d->accessToken = accessToken;
    d->channel = channel;
    d->isNew = isNew;
    d->messageId = messageId;
}

MessagesGetCommand::~MessagesGetCommand() = default;

core::im::MessageList MessagesGetCommand::getMessages() const
{
    return d->messages;
}

int MessagesGetCommand::getTotalNewCount() const
{
    return d->totalNew;
}

int MessagesGetCommand::getTotalUnreadCount() const
{
    return d->totalUnread;
}

bool MessagesGetCommand::isEndMessages() const
{
    return d->end;
}

bool MessagesGetCommand::getIsNew() const
{
    return d->isNew;
}

QString MessagesGetCommand::getChannelId() const
{
    return d->channel;
}

QJsonObject MessagesGetCommand::generateRequestBody() const
{
    QJsonObject data{{QStringLiteral("channel"), d->channel}};
    // Ids are sent as text: a JSON number would lose the low digits of a large one.
    if (d->messageId != kNoMessageId)
        data.insert(QStringLiteral("message_id"), QString::number(d->messageId));
    QString const word = d->isNew ? QStringLiteral("get_new_messages") : QStringLiteral("get_messages_history");
    return QJsonObject{{QStringLiteral("access_token"), d->accessToken},
                       {QStringLiteral("command"), commandObject(word, data)}};
}

void MessagesGetCommand::parseReplyData(QJsonValue const& data)
{
    QJsonObject const answer = answerObject(data);
    d->totalNew = answer::countFromText(answer.value(QStringLiteral("total_new")));
    d->totalUnread = answer::countFromText(answer.value(QStringLiteral("total_unread")));
    d->end = answer.value(QStringLiteral("end")).toBool();

    core::im::MessageExtensionsSerializer const serializer;
    core::im::MessageList messages;
    for (QJsonValue const& entry : answer.value(QStringLiteral("messages")).toArray()) {
        // An entry that is no object describes no message; taken, it would be stored as one without id.
        if (!entry.isObject())
            continue;
        QJsonObject const object = entry.toObject();
        auto message = std::make_shared<core::im::Message>();
        message->setId(object.value(QStringLiteral("id")).toString());
        message->setTime(answer::utcTime(object.value(QStringLiteral("time"))));
        message->setText(object.value(QStringLiteral("message")).toString());
        message->setSenderUserId(
            object.value(QStringLiteral("from")).toObject().value(QStringLiteral("user_id")).toString());
        message->setRead(object.value(QStringLiteral("read")).toBool());
        if (object.contains(QStringLiteral("extensions")))
            message->setExtensions(
                serializer.deserializeMessageExtensions(object.value(QStringLiteral("extensions")).toObject()));
        message->setChannel(d->channel);
        message->setStatus(core::im::Message::Received);
        messages.prepend(std::move(message));
    }
    d->messages = std::move(messages);
    // The count and the channel only: the texts are the user's conversation.
    VZ_LOG(P7::Info, vz::log::Channel::WebApi)
        << (d->isNew ? "New messages: " : "Message history: ") << d->messages.size() << " for channel " << d->channel;
}

} // namespace core::network::web::api::im

#include "moc_messages_get_command.cpp"

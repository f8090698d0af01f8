#include "libcore/network/web/api/im/action_message_command.h"

namespace core::network::web::api::im {

namespace {

QString actionWord(MessageAction action)
{
    switch (action) {
    case MarkRead:
    default:
        return QStringLiteral("mark_read");
    }
}

} // namespace

struct ActionMessageCommand::Impl
{
    QString accessToken;
    QString channel;
    quint64 messageId = 0;
    MessageAction action = MarkRead;
};

ActionMessageCommand::ActionMessageCommand(QString const& accessToken, QString const& channel, quint64 messageId,
                                           MessageAction action)
    : BaseCommand(ActionMessage), d(std::make_unique<Impl>())
{
    d->accessToken = accessToken;
    d->channel = channel;
    d->messageId = messageId;
    d->action = action;
}

ActionMessageCommand::~ActionMessageCommand() = default;

QString ActionMessageCommand::getChannel() const
{
    return d->channel;
}

quint64 ActionMessageCommand::getMessageId() const
{
    return d->messageId;
}

QJsonObject ActionMessageCommand::generateRequestBody() const
{
    // The server takes this id as a JSON number (exact up to 2^53, far beyond the ids it hands out).
    QJsonObject const data{{QStringLiteral("action"), actionWord(d->action)},
                           {QStringLiteral("id"), double(d->messageId)},
                           {QStringLiteral("channel"), d->channel}};
    return QJsonObject{{QStringLiteral("access_token"), d->accessToken},
                       {QStringLiteral("command"), commandObject(QStringLiteral("update_message"), data)}};
}

void ActionMessageCommand::parseReplyData(QJsonValue const& data)
{
    Q_UNUSED(data);
}

} // namespace core::network::web::api::im

#include "moc_action_message_command.cpp"

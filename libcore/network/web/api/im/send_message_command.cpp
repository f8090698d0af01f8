#include "libcore/network/web/api/im/send_message_command.h"

#include "libcore/im/message.h"
#include "libcore/log/log_wrapper.h"
#include "libcore/network/web/api/im/answer_fields.h"

#include <QTextStream>

#include <stdexcept>

namespace core::network::web::api::im {

struct SendMessageCommand::Impl
{
    QString accessToken;
    std::shared_ptr<core::im::Message> message;
};

SendMessageCommand::SendMessageCommand(QString const& accessToken, std::shared_ptr<core::im::Message> const& message,
                                       CommandType type)
    : BaseCommand(type), d(std::make_unique<Impl>())
{
    if (!message)
        throw std::invalid_argument("A message command needs a message.");
    d->accessToken = accessToken;
    d->message = message;
}

SendMessageCommand::~SendMessageCommand() = default;

std::shared_ptr<core::im::Message> SendMessageCommand::message() const
{
    return d->message;
}

QString SendMessageCommand::token() const
{
    return d->accessToken;
}

QJsonObject SendMessageCommand::envelope(QString const& word, QJsonObject const& data) const
{
    return QJsonObject{{QStringLiteral("access_token"), d->accessToken},
                       {QStringLiteral("command"), commandObject(word, data)}};
}

QJsonObject SendMessageCommand::generateRequestBody() const
{
    return envelope(
        QStringLiteral("send_message_to_channel"),
        QJsonObject{{QStringLiteral("channel"), d->message->channel()}, {QStringLiteral("text"), d->message->text()}});
}

void SendMessageCommand::parseReplyData(QJsonValue const& data)
{
    QJsonObject const answer = data.toObject();
    // Ids come as decimal text; any other form of "id" is not taken, so that no id is made up.
    QJsonValue const id = answer.value(QStringLiteral("id"));
    if (id.isString())
        d->message->setId(id.toString());
    if (answer.contains(QStringLiteral("time")))
        d->message->setTime(answer::utcTime(answer.value(QStringLiteral("time"))));
    VZ_LOG(P7::Info, vz::log::Channel::WebApi)
        << "Message sent to channel " << d->message->channel() << ": id " << d->message->idText();
}

} // namespace core::network::web::api::im

#include "moc_send_message_command.cpp"

#include "libcore/network/web/api/create_channel_command.h"

namespace core::network::web::api {

CreateChannelCommand::CreateChannelCommand(QString const& accessToken, QString const& secondDeviceId)
    : BaseCommand(CreateChannel), m_accessToken(accessToken), m_secondDeviceId(secondDeviceId)
{}

QString CreateChannelCommand::accessToken() const
{
    return m_accessToken;
}

QString CreateChannelCommand::secondDeviceId() const
{
    return m_secondDeviceId;
}

QString CreateChannelCommand::hostForWebSocket() const
{
    return m_host;
}

QString CreateChannelCommand::channel() const
{
    return m_channel;
}

int CreateChannelCommand::number() const
{
    return m_number;
}

QJsonObject CreateChannelCommand::generateRequestBody() const
{
    return QJsonObject{
        {QStringLiteral("access_token"), m_accessToken},
        {QStringLiteral("command"), commandObject(QStringLiteral("create_channel"),
                                                  QJsonObject{{QStringLiteral("device_id"), m_secondDeviceId}})}};
}

void CreateChannelCommand::parseReplyData(QJsonValue const& data)
{
    QJsonObject const reply = data.toObject();
    m_host = reply.value(QStringLiteral("host")).toString();
    m_channel = reply.value(QStringLiteral("channel")).toString();
    m_number = reply.value(QStringLiteral("number")).toInt();
}

} // namespace core::network::web::api

#include "moc_create_channel_command.cpp"

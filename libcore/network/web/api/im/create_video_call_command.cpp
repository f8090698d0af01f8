#include "libcore/network/web/api/im/create_video_call_command.h"

namespace core::network::web::api::im {

CreateVideoCallCommand::CreateVideoCallCommand(QString const& accessToken, QString const& remoteUserId)
    : BaseCommand(CreateVideoCall), m_accessToken(accessToken), m_remoteUserId(remoteUserId)
{}

CreateVideoCallCommand::~CreateVideoCallCommand() = default;

QJsonObject CreateVideoCallCommand::generateRequestBody() const
{
    QJsonObject const data{{QStringLiteral("user_to"), m_remoteUserId},
                           {QStringLiteral("type"), QStringLiteral("contact")}};
    return QJsonObject{{QStringLiteral("access_token"), m_accessToken},
                       {QStringLiteral("command"), commandObject(QStringLiteral("create_video_call"), data)}};
}

void CreateVideoCallCommand::parseReplyData(QJsonValue const& data)
{
    m_channelId = data.toObject().value(QStringLiteral("channel")).toString();
}

} // namespace core::network::web::api::im

#include "moc_create_video_call_command.cpp"

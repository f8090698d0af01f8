#include "libcore/network/web/api/get_twitch_server_list_command.h"

#include "libcore/network/web/api/streaming_command_body.h"

namespace core::network::web::api {

GetTwitchServerListCommand::GetTwitchServerListCommand(QString const& token)
    : BaseCommand(GetTwitchServerList), m_token(token)
{}

GetTwitchServerListCommand::~GetTwitchServerListCommand() = default;

QMap<QString, QString> GetTwitchServerListCommand::getServerList() const
{
    return m_servers;
}

QJsonObject GetTwitchServerListCommand::generateRequestBody() const
{
    QJsonObject const data{{QStringLiteral("token"), m_token}};
    return streaming::requestBody(commandObject(QStringLiteral("get_list_servers_from_twitch"), data));
}

void GetTwitchServerListCommand::parseReplyData(QJsonValue const& data)
{
    m_servers = streaming::readMap(data.toObject().value(QStringLiteral("servers")), QStringLiteral("name"),
                                   QStringLiteral("url"));
}

} // namespace core::network::web::api

#include "moc_get_twitch_server_list_command.cpp"

#include "libcore/network/web/api/get_twitch_game_name_list.h"

#include "libcore/network/web/api/streaming_command_body.h"

namespace core::network::web::api {

GetTwitchGameNameListCommand::GetTwitchGameNameList(QString const& token, QString const& gameNamePart)
    : BaseCommand(CommandType::GetTwitchGameNameList), m_token(token), m_gameNamePart(gameNamePart)
{}

GetTwitchGameNameListCommand::~GetTwitchGameNameList() = default;

QString GetTwitchGameNameListCommand::gameNamePart() const
{
    return m_gameNamePart;
}

QStringList GetTwitchGameNameListCommand::games() const
{
    return m_games;
}

QJsonObject GetTwitchGameNameListCommand::generateRequestBody() const
{
    QJsonObject const data{{QStringLiteral("token"), m_token}, {QStringLiteral("game"), m_gameNamePart}};
    return streaming::requestBody(commandObject(QStringLiteral("get_game_from_twitch"), data));
}

void GetTwitchGameNameListCommand::parseReplyData(QJsonValue const& data)
{
    m_games.clear();
    for (QJsonValue const& element : data.toObject().value(QStringLiteral("games")).toArray()) {
        QString const name = element.toString();
        if (!name.isEmpty())
            m_games.append(name);
    }
}

} // namespace core::network::web::api

#include "moc_get_twitch_game_name_list.cpp"

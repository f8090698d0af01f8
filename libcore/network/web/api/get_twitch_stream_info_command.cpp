#include "libcore/network/web/api/get_twitch_stream_info_command.h"

#include "libcore/network/web/api/streaming_command_body.h"

namespace core::network::web::api {

GetTwitchStreamInfoCommand::GetTwitchStreamInfoCommand(QString const& token)
    : BaseServiceCommand(GetTwitchStreamInfo), m_token(token)
{}

GetTwitchStreamInfoCommand::~GetTwitchStreamInfoCommand() = default;

void GetTwitchStreamInfoCommand::setTitle(QString const& title)
{
    m_title = title;
}

void GetTwitchStreamInfoCommand::setGame(QString const& game)
{
    m_game = game;
}

QString GetTwitchStreamInfoCommand::id() const
{
    return m_id;
}

QString GetTwitchStreamInfoCommand::streamUrl() const
{
    return m_streamUrl;
}

QString GetTwitchStreamInfoCommand::streamKey() const
{
    return m_streamKey;
}

QMap<QString, QString> GetTwitchStreamInfoCommand::serverList() const
{
    return m_servers;
}

QJsonObject GetTwitchStreamInfoCommand::generateRequestBody() const
{
    // No "streaming_service": the command type alone names Twitch.
    QJsonObject data{{QStringLiteral("token"), m_token}};
    // A text set to empty is still sent: it clears the title or game on the channel.
    if (m_title)
        data.insert(QStringLiteral("title"), m_title->isNull() ? QLatin1String("") : *m_title);
    if (m_game)
        data.insert(QStringLiteral("game"), m_game->isNull() ? QLatin1String("") : *m_game);
    return streaming::requestBody(commandObject(QStringLiteral("get_stream_info"), data));
}

void GetTwitchStreamInfoCommand::parseReplyData(QJsonValue const& data)
{
    QJsonObject const answer = data.toObject();
    m_id = answer.value(QStringLiteral("id")).toString();
    m_streamUrl = answer.value(QStringLiteral("stream_url")).toString();
    m_streamKey = answer.value(QStringLiteral("stream_key")).toString();
    m_servers = streaming::readMap(answer.value(QStringLiteral("list_stream_url")), QStringLiteral("name"),
                                   QStringLiteral("url"));
}

} // namespace core::network::web::api

#include "moc_get_twitch_stream_info_command.cpp"

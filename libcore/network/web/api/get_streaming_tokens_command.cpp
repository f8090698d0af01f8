#include "libcore/network/web/api/get_streaming_tokens_command.h"

#include "libcore/misc/identity.h"

namespace core::network::web::api {

GetStreamingTokensCommand::GetStreamingTokensCommand(QString const& service)
    : BaseCommand(GetStreamingTokens), m_service(service)
{}

QString GetStreamingTokensCommand::service() const
{
    return m_service;
}

QString GetStreamingTokensCommand::loginToken() const
{
    return m_loginToken;
}

QString GetStreamingTokensCommand::token() const
{
    return m_token;
}

QJsonObject GetStreamingTokensCommand::generateRequestBody() const
{
    QJsonObject const data{{QStringLiteral("uid"), core::misc::userId()},
                           {QStringLiteral("streaming_service"), m_service}};
    return QJsonObject{{QStringLiteral("access_token"), QString()},
                       {QStringLiteral("command"), commandObject(QStringLiteral("get_streaming_tokens"), data)}};
}

void GetStreamingTokensCommand::parseReplyData(QJsonValue const& data)
{
    QJsonObject const reply = data.toObject();
    m_loginToken = reply.value(QStringLiteral("login_token")).toString();
    m_token = reply.value(QStringLiteral("token")).toString();
}

} // namespace core::network::web::api

#include "moc_get_streaming_tokens_command.cpp"

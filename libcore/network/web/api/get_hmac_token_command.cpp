#include "libcore/network/web/api/get_hmac_token_command.h"

#include "libcore/misc/identity.h"

#include <QJsonDocument>

namespace core::network::web::api {

GetHMACTokenCommand::GetHMACTokenCommand(QString const& accessToken)
    : BaseCommand(GetHMACToken), m_accessToken(accessToken)
{}

QString GetHMACTokenCommand::accessToken() const
{
    return m_accessToken;
}

QString GetHMACTokenCommand::hmacTokenData() const
{
    return m_hmacTokenData;
}

QJsonObject GetHMACTokenCommand::generateRequestBody() const
{
    return QJsonObject{
        {QStringLiteral("access_token"), m_accessToken},
        {QStringLiteral("command"),
         commandObject(QStringLiteral("get_hmac_token"), QJsonObject{{QStringLiteral("uid"), core::misc::userId()}})}};
}

void GetHMACTokenCommand::parseReplyData(QJsonValue const& data)
{
    // QJsonObject keeps its keys sorted, so the compact form is the ordered one.
    m_hmacTokenData = QString::fromUtf8(QJsonDocument(data.toObject()).toJson(QJsonDocument::Compact));
}

} // namespace core::network::web::api

#include "moc_get_hmac_token_command.cpp"

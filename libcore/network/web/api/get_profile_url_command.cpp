#include "libcore/network/web/api/get_profile_url_command.h"

namespace core::network::web::api {

GetProfileUrlCommand::GetProfileUrlCommand(QString const& accessToken)
    : BaseCommand(GetProfileUrl), m_accessToken(accessToken)
{}

QString GetProfileUrlCommand::accessToken() const
{
    return m_accessToken;
}

QString GetProfileUrlCommand::url() const
{
    return m_url;
}

QJsonObject GetProfileUrlCommand::generateRequestBody() const
{
    return QJsonObject{{QStringLiteral("access_token"), m_accessToken},
                       {QStringLiteral("command"), commandObject(QStringLiteral("get_profile_url"))}};
}

void GetProfileUrlCommand::parseReplyData(QJsonValue const& data)
{
    m_url = data.toObject().value(QStringLiteral("url")).toString();
    if (m_url.isEmpty())
        setError(InvalidServerResponse);
}

} // namespace core::network::web::api

#include "moc_get_profile_url_command.cpp"

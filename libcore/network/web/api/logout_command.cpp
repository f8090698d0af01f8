#include "libcore/network/web/api/logout_command.h"

namespace core::network::web::api {

LogoutCommand::LogoutCommand(QString const& accessToken) : BaseCommand(Logout), m_accessToken(accessToken) {}

QString LogoutCommand::accessToken() const
{
    return m_accessToken;
}

QJsonObject LogoutCommand::generateRequestBody() const
{
    return QJsonObject{{QStringLiteral("access_token"), m_accessToken},
                       {QStringLiteral("command"), commandObject(QStringLiteral("deauthorize"))}};
}

void LogoutCommand::parseReplyData(QJsonValue const& data)
{
    Q_UNUSED(data);
}

} // namespace core::network::web::api

#include "moc_logout_command.cpp"

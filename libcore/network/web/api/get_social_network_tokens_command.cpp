#include "libcore/network/web/api/get_social_network_tokens_command.h"

#include "libcore/misc/identity.h"

namespace core::network::web::api {

namespace {

// The service's word; empty for a value outside the three, which then sends no "social_service" at all.
QString serviceWord(SocialNetwork socialNetwork)
{
    switch (socialNetwork) {
    case SocialNetwork::Facebook:
        return QStringLiteral("facebook");
    case SocialNetwork::Twitter:
        return QStringLiteral("twitter");
    case SocialNetwork::GooglePlus:
        return QStringLiteral("googleplus");
    }
    return QString();
}

} // namespace

GetSocialNetworkTokensCommand::GetSocialNetworkTokensCommand(SocialNetwork socialNetwork)
    : BaseCommand(GetSocialNetworkTokens), m_socialNetwork(socialNetwork)
{}

SocialNetwork GetSocialNetworkTokensCommand::socialNetwork() const
{
    return m_socialNetwork;
}

QString GetSocialNetworkTokensCommand::loginToken() const
{
    return m_loginToken;
}

QString GetSocialNetworkTokensCommand::token() const
{
    return m_token;
}

QJsonObject GetSocialNetworkTokensCommand::generateRequestBody() const
{
    QJsonObject data{{QStringLiteral("uid"), core::misc::userId()}};
    QString const word = serviceWord(m_socialNetwork);
    if (!word.isEmpty())
        data.insert(QStringLiteral("social_service"), word);
    return QJsonObject{{QStringLiteral("access_token"), QString()},
                       {QStringLiteral("command"), commandObject(QStringLiteral("get_social_authorize_tokens"), data)}};
}

void GetSocialNetworkTokensCommand::parseReplyData(QJsonValue const& data)
{
    if (error() != Success)
        return;
    QJsonObject const reply = data.toObject();
    m_loginToken = reply.value(QStringLiteral("login_token")).toString();
    m_token = reply.value(QStringLiteral("token")).toString();
}

} // namespace core::network::web::api

#include "moc_get_social_network_tokens_command.cpp"

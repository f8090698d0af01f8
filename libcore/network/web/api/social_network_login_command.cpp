#include "libcore/network/web/api/social_network_login_command.h"

#include "libcore/network/web/api/sign_in_device.h"

namespace core::network::web::api {

struct SocialNetworkLoginCommand::Impl
{
    QString token;
    SocialNetwork socialNetwork = SocialNetwork::Facebook;
    QString accessToken;
};

SocialNetworkLoginCommand::SocialNetworkLoginCommand(QString const& token, SocialNetwork socialNetwork)
    : BaseCommand(SocialNetworkLogin), d(std::make_unique<Impl>())
{
    d->token = token;
    d->socialNetwork = socialNetwork;
}

SocialNetworkLoginCommand::~SocialNetworkLoginCommand() = default;

QString SocialNetworkLoginCommand::token() const
{
    return d->token;
}

SocialNetwork SocialNetworkLoginCommand::socialNetwork() const
{
    return d->socialNetwork;
}

QString SocialNetworkLoginCommand::accessToken() const
{
    return d->accessToken;
}

QJsonObject SocialNetworkLoginCommand::generateRequestBody() const
{
    QJsonObject data = signInDeviceFields();
    data.insert(QStringLiteral("token"), d->token);
    // The social token inside "data" speaks for the user; there is no access token yet.
    return QJsonObject{{QStringLiteral("access_token"), QString()},
                       {QStringLiteral("command"), commandObject(QStringLiteral("social_authorize"), data)}};
}

void SocialNetworkLoginCommand::parseReplyData(QJsonValue const& data)
{
    // An empty token is no error here: the client then simply stays signed out.
    d->accessToken = data.toObject().value(QStringLiteral("access_token")).toString();
}

} // namespace core::network::web::api

#include "moc_social_network_login_command.cpp"

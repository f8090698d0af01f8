#include "libcore/network/web/api/login_command.h"

#include "libcore/network/web/api/sign_in_device.h"

namespace core::network::web::api {

struct LoginCommand::Impl
{
    QString username;
    QString password;
    QString accessToken;
    QString replyNickname;
    QString replyEmail;
    AuthorizationType authorizationType = AuthorizationType::Password;
};

LoginCommand::LoginCommand(QString const& username, QString const& password)
    : BaseCommand(Login), d(std::make_unique<Impl>())
{
    d->username = username;
    d->password = password;
}

LoginCommand::LoginCommand(QString const& accessToken) : BaseCommand(Login), d(std::make_unique<Impl>())
{
    d->accessToken = accessToken;
    d->authorizationType = AuthorizationType::Token;
}

LoginCommand::~LoginCommand() = default;

QString LoginCommand::username() const
{
    return d->username;
}

QString LoginCommand::password() const
{
    return d->password;
}

QString LoginCommand::accessToken() const
{
    return d->accessToken;
}

QString LoginCommand::replyNickname() const
{
    return d->replyNickname;
}

QString LoginCommand::replyEmail() const
{
    return d->replyEmail;
}

AuthorizationType LoginCommand::authorizationType() const
{
    return d->authorizationType;
}

QJsonObject LoginCommand::generateRequestBody() const
{
    QJsonObject data = signInDeviceFields();
    data.insert(QStringLiteral("login"), d->username);
    data.insert(QStringLiteral("password"), d->password);
    // The token form sends its token here; the user-name form sends the empty text.
    return QJsonObject{{QStringLiteral("access_token"), d->accessToken},
                       {QStringLiteral("command"), commandObject(QStringLiteral("authorize"), data)}};
}

void LoginCommand::parseReplyData(QJsonValue const& data)
{
    QJsonObject const reply = data.toObject();
    d->accessToken = reply.value(QStringLiteral("access_token")).toString();
    d->replyNickname = reply.value(QStringLiteral("nickname")).toString();
    d->replyEmail = reply.value(QStringLiteral("email")).toString();

    QJsonValue const service = reply.value(QStringLiteral("social_service"));
    if (service.isUndefined()) {
        d->authorizationType = AuthorizationType::Password;
    } else {
        QString const word = service.toString();
        if (word == QLatin1String("facebook"))
            d->authorizationType = AuthorizationType::Facebook;
        else if (word == QLatin1String("twitter"))
            d->authorizationType = AuthorizationType::Twitter;
        else if (word == QLatin1String("googleplus"))
            d->authorizationType = AuthorizationType::GooglePlus;
        else
            d->authorizationType = AuthorizationType::Token;
    }

    if (d->accessToken.isEmpty())
        setError(InvalidServerResponse);
}

} // namespace core::network::web::api

#include "moc_login_command.cpp"

#include "libcore/network/web/api/client.h"

#include "libcore/auto_login/storage.h"
#include "libcore/data_storing/app_settings_object.h"
#include "libcore/log/log_wrapper.h"
#include "libcore/network/web/api/command_queue.h"
#include "libcore/network/web/api/get_social_network_tokens_command.h"
#include "libcore/network/web/api/login_command.h"
#include "libcore/network/web/api/logout_command.h"
#include "libcore/network/web/api/social_network_login_command.h"
#include "libcore/settings/secrets.h"

#include <QTextStream>

namespace core::network::web::api {

namespace {

AuthorizationType authorizationOf(SocialNetwork network)
{
    switch (network) {
    case SocialNetwork::Facebook:
        return AuthorizationType::Facebook;
    case SocialNetwork::Twitter:
        return AuthorizationType::Twitter;
    case SocialNetwork::GooglePlus:
        return AuthorizationType::GooglePlus;
    }
    return AuthorizationType::Token;
}

// Commands taken whatever the status: those that need no signed-in user.
bool isAlwaysAccepted(CommandType type)
{
    switch (type) {
    case SignUp:
    case GetSocialNetworkTokens:
    case GetProfileUrl:
    case GetHMACToken:
    case GetStreamingTokens:
    case WebSocketAuth:
        return true;
    default:
        return type >= GetFacebookStreamInfo && type <= GetVBBackgrounds;
    }
}

} // namespace

struct Client::Impl : public core::AppSettingsObject
{
    struct settings_fields
    {
        static inline QString const network = QStringLiteral("network");
        static inline QString const web = QStringLiteral("web");
        static inline QString const apiClient = QStringLiteral("api_client");
        static inline QString const accessToken = QStringLiteral("access_token");
        static inline QString const lastUserNameUsedToLogin = QStringLiteral("last_user_name_used_to_login");
        static inline QString const authorizationType = QStringLiteral("authorization_type");
        static inline QString const facebookToken = QStringLiteral("facebook_token");
        static inline QString const twitterToken = QStringLiteral("twitter_token");
        static inline QString const googlePlusToken = QStringLiteral("google_plus_token");
    };

    Impl(Client* q, core::network::Manager* manager) : q(q), manager(manager), queue(manager) {}

    Client* const q;
    core::network::Manager* const manager;
    Status status = Unauthorized;
    AuthorizationType authorizationType = AuthorizationType::Token;
    QString accessToken;
    QString facebookToken;
    QString twitterToken;
    QString googlePlusToken;
    QString lastUserName;
    CommandQueue queue;

    void loadFromSettings() override
    {
        accessToken = readSecret(settings_fields::accessToken);
        lastUserName = getValue(settings_fields::lastUserNameUsedToLogin, QString()).toString();
        int const type = getValue(settings_fields::authorizationType, 0).toInt();
        authorizationType = type >= 0 && type <= int(AuthorizationType::GooglePlus) ? AuthorizationType(type)
                                                                                    : AuthorizationType::Token;
        facebookToken = readSecret(settings_fields::facebookToken);
        twitterToken = readSecret(settings_fields::twitterToken);
        googlePlusToken = readSecret(settings_fields::googlePlusToken);
        status = accessToken.isEmpty() ? Unauthorized : Authorized;
    }

    // Every value is written when it changes; there is nothing left to save in bulk.
    bool saveToSettings(bool) override { return true; }

    // A protected value is unprotected; a plain text written by an earlier version is taken as it is (and is
    // replaced by the protected form when the value next changes).
    QString readSecret(QString const& key) const
    {
        if (auto secret = core::settings::storedSecret(getValue(key, QString())))
            return *secret;
        VZ_LOG(P7::Error, vz::log::Channel::WebApi) << "A stored web API token cannot be read: " << key;
        return QString();
    }

    void writeSecret(QString const& key, QString const& value)
    {
        if (value.isEmpty()) {
            setValue(key, QByteArray());
            return;
        }
        QByteArray const protectedValue = core::settings::protectSecret(value);
        // Never the clear text: a token that cannot be protected is not kept across runs.
        if (protectedValue.isEmpty()) {
            VZ_LOG(P7::Error, vz::log::Channel::WebApi) << "A web API token cannot be stored protected: " << key;
            deleteValue(key);
            return;
        }
        setValue(key, protectedValue);
    }

    void setStatus(Status value)
    {
        if (status == value)
            return;
        status = value;
        emit q->statusChanged();
    }

    void setAccessToken(QString const& token)
    {
        if (accessToken == token)
            return;
        accessToken = token;
        writeSecret(settings_fields::accessToken, token);
        core::auto_login::Storage().saveSharedAuthToken(token);
    }

    void setLastUserName(QString const& name)
    {
        if (lastUserName == name)
            return;
        lastUserName = name;
        setValue(settings_fields::lastUserNameUsedToLogin, name);
    }

    void setAuthorizationType(AuthorizationType type)
    {
        if (authorizationType == type)
            return;
        authorizationType = type;
        setValue(settings_fields::authorizationType, int(type));
    }

    void setSocialToken(QString& field, QString const& key, QString const& token)
    {
        if (field == token)
            return;
        field = token;
        writeSecret(key, token);
    }

    void clearTokens()
    {
        setAccessToken(QString());
        setSocialToken(facebookToken, settings_fields::facebookToken, QString());
        setSocialToken(twitterToken, settings_fields::twitterToken, QString());
        setSocialToken(googlePlusToken, settings_fields::googlePlusToken, QString());
    }

    void signOut()
    {
        clearTokens();
        setStatus(Unauthorized);
    }

    // A command the client makes itself; refused ones are deleted here.
    void pushOwn(BaseCommand* command)
    {
        if (!q->pushCommand(command))
            delete command;
    }

    bool loginWithAutologinCredentials()
    {
        core::auto_login::Credentials const credentials = core::auto_login::Storage().loadCredentials();
        if (credentials.account.isEmpty())
            return false;
        if (status == Authorized) {
            if (lastUserName == credentials.account)
                return false;
            pushOwn(new LogoutCommand(accessToken));
        }
        VZ_LOG(P7::Info, vz::log::Channel::WebApi) << "Auto-login with stored credentials";
        pushOwn(new LoginCommand(credentials.account, credentials.password));
        return true;
    }

    void loginWithSharedAutologinToken()
    {
        if (status == Authorized)
            return;
        QString const token = core::auto_login::Storage().loadSharedAuthToken();
        if (token.isEmpty())
            return;
        VZ_LOG(P7::Info, vz::log::Channel::WebApi) << "Auto-login with shared token";
        pushOwn(new LoginCommand(token));
    }

    void signInAtStart()
    {
        if (status == Authorized) {
            core::auto_login::Storage storage;
            if (storage.loadSharedAuthToken().isEmpty())
                storage.saveSharedAuthToken(accessToken);
        }
        if (!loginWithAutologinCredentials())
            loginWithSharedAutologinToken();
    }
};

Client::Client(core::network::Manager* manager) : d(std::make_unique<Impl>(this, manager))
{
    registerMetaTypes();
    connect(&d->queue, &CommandQueue::commandFinished, this, &Client::onCommandFinished);
    d->initFromRootTree({Impl::settings_fields::network, Impl::settings_fields::web, Impl::settings_fields::apiClient});
    d->signInAtStart();
}

Client::~Client() = default;

core::network::Manager* Client::manager() const
{
    return d->manager;
}

Client::Status Client::status() const
{
    return d->status;
}

AuthorizationType Client::authorizationType() const
{
    return d->authorizationType;
}

QString Client::accessToken() const
{
    return d->accessToken;
}

QString Client::lastFacebookToken() const
{
    return d->facebookToken;
}

QString Client::lastTwitterToken() const
{
    return d->twitterToken;
}

QString Client::lastGooglePlusToken() const
{
    return d->googlePlusToken;
}

QString Client::lastUsernameUsedToLogin() const
{
    return d->lastUserName;
}

CommandQueue* Client::queue() const
{
    return &d->queue;
}

bool Client::pushCommand(BaseCommand* command)
{
    if (!command)
        return false;
    CommandType const type = command->type();
    if (isAlwaysAccepted(type)) {
        d->queue.pushCommand(command);
        return true;
    }
    switch (type) {
    case Login:
    case SocialNetworkLogin:
        if (d->status != Unauthorized)
            return false;
        if (type == Login)
            d->setLastUserName(static_cast<LoginCommand*>(command)->username());
        d->queue.pushCommand(command);
        d->setStatus(Authorizing);
        return true;
    case Logout:
        if (d->status != Authorized)
            return false;
        d->queue.pushCommand(command);
        // Signed out at once: the answer to the sign-out changes nothing.
        d->signOut();
        return true;
    default:
        if (d->status == Unauthorized)
            return false;
        d->queue.pushCommand(command);
        return true;
    }
}

void Client::onCommandFinished()
{
    BaseCommand* const command = d->queue.executingCommand();
    if (!command)
        return;
    CommandType const type = command->type();
    Error const error = command->error();
    if (type == Login || type == SocialNetworkLogin) {
        if (error != Success) {
            d->signOut();
            return;
        }
        if (type == Login) {
            auto* const login = static_cast<LoginCommand*>(command);
            d->setAuthorizationType(login->authorizationType());
            if (d->lastUserName.isEmpty()) {
                QString const nickname = login->replyNickname();
                d->setLastUserName(nickname.isEmpty() ? login->replyEmail() : nickname);
            }
            d->setAccessToken(login->accessToken());
        } else {
            auto* const login = static_cast<SocialNetworkLoginCommand*>(command);
            d->setAuthorizationType(authorizationOf(login->socialNetwork()));
            d->setAccessToken(login->accessToken());
        }
        d->setStatus(Authorized);
        return;
    }
    if (type == GetSocialNetworkTokens) {
        if (error != Success)
            return;
        auto* const tokens = static_cast<GetSocialNetworkTokensCommand*>(command);
        SocialNetwork const network = tokens->socialNetwork();
        d->setAuthorizationType(authorizationOf(network));
        switch (network) {
        case SocialNetwork::Facebook:
            d->setSocialToken(d->facebookToken, Impl::settings_fields::facebookToken, tokens->token());
            break;
        case SocialNetwork::Twitter:
            d->setSocialToken(d->twitterToken, Impl::settings_fields::twitterToken, tokens->token());
            break;
        case SocialNetwork::GooglePlus:
            d->setSocialToken(d->googlePlusToken, Impl::settings_fields::googlePlusToken, tokens->token());
            break;
        }
        return;
    }
    if (error == AccessDenied) {
        VZ_LOG(P7::Error, vz::log::Channel::WebApi) << "Web API Access Denied reply for command type " << int(type);
        if (command->suberror() == NotAuthorized) {
            VZ_LOG(P7::Info, vz::log::Channel::WebApi) << "Unauthorize";
            d->signOut();
        }
    }
}

} // namespace core::network::web::api

#include "moc_client.cpp"

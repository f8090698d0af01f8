/*
 * Asks the web API, under the user's access token, for what is needed to open the messaging
 * socket. parseReplyData() fills the cookie and the address, which are null before that.
 */
#include "libcore/network/web/api/web_socket_auth_command.h"

#include "libcore/misc/identity.h"

namespace core::network::web::api {

struct WebSocketAuthCommand::Impl
{
    QString accessToken;
    QString cookie;
    QString url;
};

WebSocketAuthCommand::WebSocketAuthCommand(QString const& accessToken)
    : BaseCommand(WebSocketAuth), d(std::make_unique<Impl>())
{
    d->accessToken = accessToken;
}

WebSocketAuthCommand::~WebSocketAuthCommand() = default;

QString WebSocketAuthCommand::accessToken() const
{
    return d->accessToken;
}

// The reference points into the Impl: it dies with the command, and a parsed answer changes the
// text behind it.
QString const& WebSocketAuthCommand::cookie() const
{
    return d->cookie;
}

QString const& WebSocketAuthCommand::url() const
{
    return d->url;
}

QJsonObject WebSocketAuthCommand::generateRequestBody() const
{
    return QJsonObject{
        {QStringLiteral("access_token"), d->accessToken},
        {QStringLiteral("command"), commandObject(QStringLiteral("ws_authorize"),
                                                  QJsonObject{{QStringLiteral("device_id"), core::misc::userId()}})}};
}

void WebSocketAuthCommand::parseReplyData(QJsonValue const& data)
{
    // An answer that is no object reads as an empty one, which clears both texts.
    QJsonObject const reply = data.toObject();
    d->cookie = reply.value(QStringLiteral("cookie")).toString();
    d->url = reply.value(QStringLiteral("url")).toString();
}

} // namespace core::network::web::api

#include "moc_web_socket_auth_command.cpp"

#include "libcore/network/web/api/get_auth_invite_qr_command.h"

namespace core::network::web::api {

struct GetAuthInviteQrCommand::Impl
{
    QString accessToken;
    QString expirationDate;
    QString inviteGuid;
};

GetAuthInviteQrCommand::GetAuthInviteQrCommand(QString const& accessToken)
    : BaseCommand(GetAuthInviteQr), d(std::make_unique<Impl>())
{
    d->accessToken = accessToken;
}

GetAuthInviteQrCommand::~GetAuthInviteQrCommand() = default;

QString GetAuthInviteQrCommand::accessToken() const
{
    return d->accessToken;
}

QString GetAuthInviteQrCommand::expirationDate() const
{
    return d->expirationDate;
}

QString GetAuthInviteQrCommand::inviteGuid() const
{
    return d->inviteGuid;
}

QJsonObject GetAuthInviteQrCommand::generateRequestBody() const
{
    return QJsonObject{{QStringLiteral("access_token"), d->accessToken},
                       {QStringLiteral("command"), commandObject(QStringLiteral("get_auth_invite_qr"))}};
}

void GetAuthInviteQrCommand::parseReplyData(QJsonValue const& data)
{
    QJsonObject const reply = data.toObject();
    d->expirationDate = reply.value(QStringLiteral("expires")).toString();
    d->inviteGuid = reply.value(QStringLiteral("invite_token")).toString();
}

} // namespace core::network::web::api

#include "moc_get_auth_invite_qr_command.cpp"

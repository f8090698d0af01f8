#pragma once

#include "libcore/network/web/api/base_command.h"

#include <memory>

namespace core::network::web::api {

// "get_auth_invite_qr": an invitation with which a phone signs in by QR code: its GUID and its expiry.
class GetAuthInviteQrCommand : public BaseCommand
{
    Q_OBJECT

public:
    explicit GetAuthInviteQrCommand(QString const& accessToken);
    ~GetAuthInviteQrCommand() override;

    QString accessToken() const;
    // The answer's "expires", as the server wrote it.
    QString expirationDate() const;
    QString inviteGuid() const;

protected:
    QJsonObject generateRequestBody() const override;
    void parseReplyData(QJsonValue const& data) override;

private:
    struct Impl;
    std::unique_ptr<Impl> d;
};

} // namespace core::network::web::api

#pragma once

#include "libcore/network/web/api/base_command.h"

namespace core::network::web::api {

// "get_hmac_token": the token record with which the push-notification socket identifies this installation.
class GetHMACTokenCommand : public BaseCommand
{
    Q_OBJECT

public:
    explicit GetHMACTokenCommand(QString const& accessToken);

    QString accessToken() const;
    // The answer's "data" object as compact JSON with its keys in order ("{}" for an answer without one); empty
    // until an answer was read.
    QString hmacTokenData() const;

protected:
    QJsonObject generateRequestBody() const override;
    void parseReplyData(QJsonValue const& data) override;

private:
    QString m_accessToken;
    QString m_hmacTokenData;
};

} // namespace core::network::web::api

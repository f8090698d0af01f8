#pragma once

#include "libcore/network/web/api/base_command.h"

namespace core::network::web::api {

// "resend_email_confirmation": asks for another activation e-mail; a refusal carries the server's message.
class ResendActivationLinkCommand : public BaseCommand
{
    Q_OBJECT

public:
    explicit ResendActivationLinkCommand(QString const& accessToken);

    QString accessToken() const;
    QString errorMessage() const;

protected:
    QJsonObject generateRequestBody() const override;
    void parseReplyData(QJsonValue const& data) override;
    void parseErrorData(QJsonValue const& result) override;

private:
    QString m_accessToken;
    QString m_errorMessage;
};

} // namespace core::network::web::api

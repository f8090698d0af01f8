#pragma once

#include "libcore/network/web/api/base_command.h"

namespace core::network::web::api {

// "deauthorize": ends the session of the access token.
class LogoutCommand : public BaseCommand
{
    Q_OBJECT

public:
    explicit LogoutCommand(QString const& accessToken);

    QString accessToken() const;

protected:
    QJsonObject generateRequestBody() const override;
    void parseReplyData(QJsonValue const& data) override;

private:
    QString m_accessToken;
};

} // namespace core::network::web::api

#pragma once

#include "libcore/network/web/api/base_command.h"

namespace core::network::web::api {

// "get_profile_url": the address of the account's profile page; an answer without one ends with
// InvalidServerResponse.
class GetProfileUrlCommand : public BaseCommand
{
    Q_OBJECT

public:
    explicit GetProfileUrlCommand(QString const& accessToken);

    QString accessToken() const;
    QString url() const;

protected:
    QJsonObject generateRequestBody() const override;
    void parseReplyData(QJsonValue const& data) override;

private:
    QString m_accessToken;
    QString m_url;
};

} // namespace core::network::web::api

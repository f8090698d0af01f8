#pragma once

#include "libcore/network/web/api/base_command.h"
#include "libcore/network/web/api/client_types.h"

namespace core::network::web::api {

// "get_social_authorize_tokens": starts a browser-assisted social sign-in. loginToken() goes into the web page
// the user signs in on; token() is what SocialNetworkLoginCommand sends afterwards.
class GetSocialNetworkTokensCommand : public BaseCommand
{
    Q_OBJECT

public:
    explicit GetSocialNetworkTokensCommand(SocialNetwork socialNetwork);

    SocialNetwork socialNetwork() const;
    // Both empty unless the answer was a success.
    QString loginToken() const;
    QString token() const;

protected:
    QJsonObject generateRequestBody() const override;
    void parseReplyData(QJsonValue const& data) override;

private:
    SocialNetwork m_socialNetwork;
    QString m_loginToken;
    QString m_token;
};

} // namespace core::network::web::api

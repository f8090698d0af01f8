#pragma once

#include "libcore/network/web/api/base_command.h"
#include "libcore/network/web/api/client_types.h"

#include <memory>

namespace core::network::web::api {

// "social_authorize": signs in with the token of a browser-assisted social sign-in (see
// GetSocialNetworkTokensCommand), once the user finished it on the web page.
class SocialNetworkLoginCommand : public BaseCommand
{
    Q_OBJECT

public:
    SocialNetworkLoginCommand(QString const& token, SocialNetwork socialNetwork);
    ~SocialNetworkLoginCommand() override;

    // The social token sent.
    QString token() const;
    SocialNetwork socialNetwork() const;
    // The answer's access token; empty until it arrived.
    QString accessToken() const;

protected:
    QJsonObject generateRequestBody() const override;
    void parseReplyData(QJsonValue const& data) override;

private:
    struct Impl;
    std::unique_ptr<Impl> d;
};

} // namespace core::network::web::api

#pragma once

#include "libcore/network/web/api/base_command.h"
#include "libcore/network/web/api/client_types.h"

#include <memory>

namespace core::network::web::api {

// "authorize": signs in with a user name and password, or with an access token kept from an earlier session.
// A successful answer must carry a new access token; without one the command ends with InvalidServerResponse.
class LoginCommand : public BaseCommand
{
    Q_OBJECT

public:
    LoginCommand(QString const& username, QString const& password);
    explicit LoginCommand(QString const& accessToken);
    ~LoginCommand() override;

    QString username() const;
    QString password() const;
    // The token sent, replaced by the answer's once it arrived.
    QString accessToken() const;
    QString replyNickname() const;
    QString replyEmail() const;
    // Password or Token from the constructor; after an answer, the social service it names, or Password.
    AuthorizationType authorizationType() const;

protected:
    QJsonObject generateRequestBody() const override;
    void parseReplyData(QJsonValue const& data) override;

private:
    struct Impl;
    std::unique_ptr<Impl> d;
};

} // namespace core::network::web::api

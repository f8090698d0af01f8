#pragma once

#include "libcore/network/web/api/base_command.h"

#include <memory>

namespace core::network::web::api {

// "update_account_info": changes the account's names and e-mail. An accepted update answers with the user name
// as the server stored it; a refused one carries the server's words per field.
class UpdateAccountInfoCommand : public BaseCommand
{
    Q_OBJECT

public:
    UpdateAccountInfoCommand(QString const& firstName, QString const& lastName, QString const& email,
                             QString const& username, QString const& accessToken);
    ~UpdateAccountInfoCommand() override;

    QString firstName() const;
    QString lastName() const;
    QString email() const;
    // The name sent, replaced by the stored one after an accepted update.
    QString username() const;
    QString firstNameError() const;
    QString lastNameError() const;
    QString emailError() const;
    QString usernameError() const;

protected:
    QJsonObject generateRequestBody() const override;
    void parseReplyData(QJsonValue const& data) override;
    void parseErrorData(QJsonValue const& result) override;

private:
    struct Impl;
    std::unique_ptr<Impl> d;
};

} // namespace core::network::web::api

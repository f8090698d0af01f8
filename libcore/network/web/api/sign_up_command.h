#pragma once

#include "libcore/network/web/api/base_command.h"

#include <memory>

namespace core::network::web::api {

// "signup": registers a new account. It acts for nobody, so its envelope has no "access_token" at all. A refused
// sign-up carries the server's words on the e-mail and the password.
class SignUpCommand : public BaseCommand
{
    Q_OBJECT

public:
    SignUpCommand(QString const& firstName, QString const& lastName, QString const& mail, QString const& password,
                  bool newsletter);
    ~SignUpCommand() override;

    QString firstName() const;
    QString lastName() const;
    QString mail() const;
    QString password() const;
    bool newsletter() const;
    // Empty unless a failed answer complained about the field.
    QString mailError() const;
    QString passwordError() const;

protected:
    QJsonObject generateRequestBody() const override;
    void parseReplyData(QJsonValue const& data) override;
    void parseErrorData(QJsonValue const& result) override;

private:
    struct Impl;
    std::unique_ptr<Impl> d;
};

} // namespace core::network::web::api

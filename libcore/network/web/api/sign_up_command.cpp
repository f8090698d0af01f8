/*
 * Turns the entered account details into a sign-up request and keeps the server's complaints about
 * them. The constructor fills the Impl, generateRequestBody() reads it, and parseErrorData() later
 * writes the two error texts, the only state that changes after construction.
 */
#include "libcore/network/web/api/sign_up_command.h"

#include "libcore/misc/identity.h"
#include "libcore/network/web/api/field_errors.h"

namespace core::network::web::api {

struct SignUpCommand::Impl
{
    QString firstName;
    QString lastName;
    QString mail;
    QString password;
    bool newsletter = false;
    // Null until parseErrorData() runs; the constructor leaves both error texts alone.
    QString mailError;
    QString passwordError;
};

SignUpCommand::SignUpCommand(QString const& firstName, QString const& lastName, QString const& mail,
                             QString const& password, bool newsletter)
    : BaseCommand(SignUp), d(std::make_unique<Impl>())
{
    d->firstName = firstName;
    d->lastName = lastName;
    d->mail = mail;
    d->password = password;
    d->newsletter = newsletter;
}

// Defined here because unique_ptr can delete Impl only where the type is complete.
SignUpCommand::~SignUpCommand() = default;

QString SignUpCommand::firstName() const
{
    return d->firstName;
}

QString SignUpCommand::lastName() const
{
    return d->lastName;
}

QString SignUpCommand::mail() const
{
    return d->mail;
}

QString SignUpCommand::password() const
{
    return d->password;
}

bool SignUpCommand::newsletter() const
{
    return d->newsletter;
}

QString SignUpCommand::mailError() const
{
    return d->mailError;
}

QString SignUpCommand::passwordError() const
{
    return d->passwordError;
}

QJsonObject SignUpCommand::generateRequestBody() const
{
    QJsonObject const data{
        {QStringLiteral("device_id"), core::misc::userId()}, {QStringLiteral("first_name"), d->firstName},
        {QStringLiteral("last_name"), d->lastName},          {QStringLiteral("email"), d->mail},
        {QStringLiteral("password"), d->password},           {QStringLiteral("newsletter"), d->newsletter},
    };
    return QJsonObject{{QStringLiteral("command"), commandObject(QStringLiteral("signup"), data)}};
}

void SignUpCommand::parseReplyData(QJsonValue const& data)
{
    // Nothing is read from an accepted answer, so no shape of "data" turns it into an error here.
    Q_UNUSED(data);
}

void SignUpCommand::parseErrorData(QJsonValue const& result)
{
    // The keys are the member names used in the request's "data"; a renamed member has to change
    // in both places. Both texts are overwritten together, so they always describe the same
    // answer.
    d->mailError = firstFieldError(result, QStringLiteral("email"));
    d->passwordError = firstFieldError(result, QStringLiteral("password"));
}

} // namespace core::network::web::api

#include "moc_sign_up_command.cpp"

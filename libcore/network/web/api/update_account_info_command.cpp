/*
 * Sends changed account details under the user's access token and keeps what the server made of
 * them. generateRequestBody() reads the values given to the constructor; an accepted answer then
 * goes through parseReplyData(), which replaces the user name, and a refused one through
 * parseErrorData(), which fills one error text per field. First name, last name and e-mail stay as
 * they were sent in either case.
 */
#include "libcore/network/web/api/update_account_info_command.h"

#include "libcore/network/web/api/field_errors.h"

namespace core::network::web::api {

struct UpdateAccountInfoCommand::Impl
{
    QString firstName;
    QString lastName;
    QString email;
    QString username;
    QString accessToken;
    // The error texts start null and are written by parseErrorData() alone.
    QString firstNameError;
    QString lastNameError;
    QString emailError;
    QString usernameError;
};

UpdateAccountInfoCommand::UpdateAccountInfoCommand(QString const& firstName, QString const& lastName,
                                                   QString const& email, QString const& username,
                                                   QString const& accessToken)
    : BaseCommand(UpdateAccountInfo), d(std::make_unique<Impl>())
{
    d->firstName = firstName;
    d->lastName = lastName;
    d->email = email;
    d->username = username;
    d->accessToken = accessToken;
}

// Impl is complete at this point, as unique_ptr needs in order to delete it.
UpdateAccountInfoCommand::~UpdateAccountInfoCommand() = default;

QString UpdateAccountInfoCommand::firstName() const
{
    return d->firstName;
}

QString UpdateAccountInfoCommand::lastName() const
{
    return d->lastName;
}

QString UpdateAccountInfoCommand::email() const
{
    return d->email;
}

QString UpdateAccountInfoCommand::username() const
{
    return d->username;
}

QString UpdateAccountInfoCommand::firstNameError() const
{
    return d->firstNameError;
}

QString UpdateAccountInfoCommand::lastNameError() const
{
    return d->lastNameError;
}

QString UpdateAccountInfoCommand::emailError() const
{
    return d->emailError;
}

QString UpdateAccountInfoCommand::usernameError() const
{
    return d->usernameError;
}

QJsonObject UpdateAccountInfoCommand::generateRequestBody() const
{
    // All four members are sent on each update, an empty text included, with no check of what
    // changed.
    QJsonObject const data{
        {QStringLiteral("first_name"), d->firstName},
        {QStringLiteral("last_name"), d->lastName},
        {QStringLiteral("email"), d->email},
        {QStringLiteral("username"), d->username},
    };
    return QJsonObject{{QStringLiteral("access_token"), d->accessToken},
                       {QStringLiteral("command"), commandObject(QStringLiteral("update_account_info"), data)}};
}

void UpdateAccountInfoCommand::parseReplyData(QJsonValue const& data)
{
    // A missing or wrongly typed level needs no check of its own: toObject() then gives an empty
    // object and toString() a null text. {"my_contact": {"username": "user7"}} gives "user7",
    // {"my_contact": null} gives an empty text.
    QString const stored =
        data.toObject().value(QStringLiteral("my_contact")).toObject().value(QStringLiteral("username")).toString();
    // An accepted update without a stored name counts as a broken answer. Returning before the
    // assignment leaves username() with the name that was sent.
    if (stored.isEmpty()) {
        setError(InvalidServerResponse);
        return;
    }
    d->username = stored;
}

void UpdateAccountInfoCommand::parseErrorData(QJsonValue const& result)
{
    // All four are assigned in one go, so texts from an earlier answer are not mixed with those of
    // this one.
    d->firstNameError = firstFieldError(result, QStringLiteral("first_name"));
    d->lastNameError = firstFieldError(result, QStringLiteral("last_name"));
    d->emailError = firstFieldError(result, QStringLiteral("email"));
    d->usernameError = firstFieldError(result, QStringLiteral("username"));
}

} // namespace core::network::web::api

#include "moc_update_account_info_command.cpp"

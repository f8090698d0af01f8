#include "libcore/network/web/api/im/contactlist_common_command.h"

#include "libcore/im/contact.h"
#include "libcore/log/log_wrapper.h"
#include "libcore/network/web/api/im/answer_fields.h"

#include <QTextStream>

namespace core::network::web::api::im {

struct ContactlistCommonCommand::Impl
{
    QString operation;
    QString accessToken;
    int contactId = -1;
    QString username;
    QString name;
    QString email;

    std::shared_ptr<core::im::Contact> contact;
    int revision = 0;
    QString error;
};

ContactlistCommonCommand::ContactlistCommonCommand(QString const& operation, QString const& accessToken, int contactId,
                                                   QString const& username, QString const& name, QString const& email)
    : BaseCommand(ContactlistCommon), d(std::make_unique<Impl>())
{
    d->operation = operation;
    d->accessToken = accessToken;
    d->contactId = contactId;
    d->username = username;
    d->name = name;
    d->email = email;
}

ContactlistCommonCommand::~ContactlistCommonCommand() = default;

QString ContactlistCommonCommand::getOperation() const
{
    return d->operation;
}

int ContactlistCommonCommand::contactId() const
{
    return d->contactId;
}

std::shared_ptr<core::im::Contact> ContactlistCommonCommand::contact() const
{
    return d->contact;
}

int ContactlistCommonCommand::contactlistRevision() const
{
    return d->revision;
}

QString ContactlistCommonCommand::getError() const
{
    return d->error;
}

QJsonObject ContactlistCommonCommand::generateRequestBody() const
{
    QJsonObject data{{QStringLiteral("operation_type"), d->operation}};
    if (!d->name.isEmpty())
        data.insert(QStringLiteral("name"), d->name);
    // The server finds the person by one of the two, the username first.
    if (!d->username.isEmpty())
        data.insert(QStringLiteral("username"), d->username);
    else if (!d->email.isEmpty())
        data.insert(QStringLiteral("email"), d->email);
    if (d->contactId >= 0)
        data.insert(QStringLiteral("contact_id"), d->contactId);
    return QJsonObject{{QStringLiteral("access_token"), d->accessToken},
                       {QStringLiteral("command"), commandObject(QStringLiteral("contact_operation"), data)}};
}

void ContactlistCommonCommand::parseReplyData(QJsonValue const& data)
{
    QJsonObject const answer = data.toObject();
    d->revision = answer.value(QStringLiteral("revision")).toInt();

    QJsonObject const object = answer.value(QStringLiteral("contact")).toObject();
    if (object.isEmpty())
        return;
    auto contact = std::make_shared<core::im::Contact>();
    QJsonValue const id = object.value(QStringLiteral("contact_id"));
    bool ok = false;
    int const contactId = id.isString() ? id.toString().toInt(&ok, 10) : id.toInt(-1);
    contact->setId(id.isString() && !ok ? -1 : contactId);
    contact->setName(object.value(QStringLiteral("name")).toString());
    contact->setUserId(object.value(QStringLiteral("user_id")).toString());
    contact->setStatus(core::im::contactStatusFromString(object.value(QStringLiteral("status")).toString()));
    contact->setCreationTime(answer::utcTime(object.value(QStringLiteral("creation_date"))));
    // The server leaves out what it was just told; the contact keeps what was sent.
    QString const username = object.value(QStringLiteral("username")).toString();
    contact->setUsername(username.isEmpty() ? d->username : username);
    QString const email = object.value(QStringLiteral("email")).toString();
    contact->setEmail(email.isEmpty() ? d->email : email);
    QJsonObject const im = object.value(QStringLiteral("im")).toObject();
    if (!im.isEmpty())
        contact->setChannel(im.value(QStringLiteral("channel")).toString());
    d->contact = std::move(contact);
    VZ_LOG(P7::Info, vz::log::Channel::WebApi)
        << "Contact operation " << d->operation << ": contact id " << d->contact->id() << ", revision " << d->revision;
}

void ContactlistCommonCommand::parseErrorData(QJsonValue const& result)
{
    QJsonObject const object = result.toObject();
    if (object.value(QStringLiteral("status")).toString() != QLatin1String("error"))
        return;
    d->error = object.value(QStringLiteral("data")).toObject().value(QStringLiteral("message")).toString();
}

} // namespace core::network::web::api::im

#include "moc_contactlist_common_command.cpp"

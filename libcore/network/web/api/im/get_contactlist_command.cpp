#include "libcore/network/web/api/im/get_contactlist_command.h"

#include "libcore/im/contact.h"
#include "libcore/im/my_contact.h"
#include "libcore/log/log_wrapper.h"
#include "libcore/network/web/api/im/answer_fields.h"

#include <QJsonArray>
#include <QTextStream>

namespace core::network::web::api::im {

struct GetContactlistCommand::Impl
{
    QString accessToken;
    std::shared_ptr<core::im::MyContact> myContact;
    QMap<int, std::shared_ptr<core::im::Contact>> contacts;
    QMap<int, quint64> lastMessageIds;
    int revision = 0;
};

GetContactlistCommand::GetContactlistCommand(QString const& accessToken)
    : BaseCommand(GetContactlist), d(std::make_unique<Impl>())
{
    d->accessToken = accessToken;
}

GetContactlistCommand::~GetContactlistCommand() = default;

std::shared_ptr<core::im::MyContact> GetContactlistCommand::getMyContact() const
{
    return d->myContact;
}

QMap<int, std::shared_ptr<core::im::Contact>> GetContactlistCommand::getContacts() const
{
    return d->contacts;
}

QMap<int, quint64> GetContactlistCommand::getLastMessageIds() const
{
    return d->lastMessageIds;
}

int GetContactlistCommand::contactlistRevision() const
{
    return d->revision;
}

QJsonObject GetContactlistCommand::generateRequestBody() const
{
    return QJsonObject{{QStringLiteral("access_token"), d->accessToken},
                       {QStringLiteral("command"), commandObject(QStringLiteral("get_contact_list"), QJsonObject())}};
}

void GetContactlistCommand::parseReplyData(QJsonValue const& data)
{
    if (!data.isObject()) {
        // Without its data object the answer says nothing, not even that the list is empty.
        setError(InvalidServerResponse);
        return;
    }
    QJsonObject const answer = data.toObject();

    QJsonObject const mine = answer.value(QStringLiteral("my_contact")).toObject();
    auto myContact = std::make_shared<core::im::MyContact>(answer::listContact(mine, nullptr));
    myContact->setNames(mine.value(QStringLiteral("first_name")).toString(),
                        mine.value(QStringLiteral("last_name")).toString());
    myContact->contact()->setUsername(mine.value(QStringLiteral("username")).toString());
    myContact->setConfirmedEmail(mine.value(QStringLiteral("confirmed_email")).toBool());

    QMap<int, std::shared_ptr<core::im::Contact>> contacts;
    QMap<int, quint64> lastMessageIds;
    QJsonArray const list = answer.value(QStringLiteral("contact_list")).toArray();
    for (QJsonValue const& entry : list) {
        // An entry that is no object describes no contact.
        if (!entry.isObject())
            continue;
        QJsonObject const object = entry.toObject();
        quint64 lastMessageId = 0;
        auto const contact = answer::listContact(object, &lastMessageId);
        contacts.insert(contact->id(), contact);
        if (lastMessageId != 0)
            lastMessageIds.insert(contact->id(), lastMessageId);
        else
            lastMessageIds.remove(contact->id());
        // Ids only: names and e-mail addresses are the user's contacts' own and stay out of the log.
        VZ_LOG(P7::Info, vz::log::Channel::WebApi) << "*** id: " << contact->id() << " user id: " << contact->userId()
                                                   << " status: " << object.value(QStringLiteral("status")).toString()
                                                   << " im channel id: " << contact->channel();
    }
    VZ_LOG(P7::Info, vz::log::Channel::WebApi)
        << "Contact list: " << list.size() << " entries, " << contacts.size() << " contacts";

    d->revision = answer.value(QStringLiteral("revision")).toInt();
    d->myContact = std::move(myContact);
    d->contacts = std::move(contacts);
    d->lastMessageIds = std::move(lastMessageIds);
}

} // namespace core::network::web::api::im

#include "moc_get_contactlist_command.cpp"

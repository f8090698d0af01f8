#pragma once

#include "libcore/network/web/api/base_command.h"

#include <QMap>
#include <QString>

#include <memory>

namespace core::im {
class Contact;
class MyContact;
} // namespace core::im

namespace core::network::web::api::im {

// Fetches the signed-in user's own contact, the contact list and the id of the latest message of each
// conversation. Results are read after finished(); after a failure they stay empty.
class GetContactlistCommand : public BaseCommand
{
    Q_OBJECT

public:
    explicit GetContactlistCommand(QString const& accessToken);
    ~GetContactlistCommand() override;

    // Null before a successful answer.
    std::shared_ptr<core::im::MyContact> getMyContact() const;
    // By contact id; of two entries with one id the later one is kept.
    QMap<int, std::shared_ptr<core::im::Contact>> getContacts() const;
    // The id of the latest message on the server, by contact id; contacts without one are absent.
    QMap<int, quint64> getLastMessageIds() const;
    // The answer's "revision" of the list (0 when it gave none); read only after a successful answer.
    int contactlistRevision() const;

protected:
    QJsonObject generateRequestBody() const override;
    void parseReplyData(QJsonValue const& data) override;

private:
    struct Impl;
    std::unique_ptr<Impl> d;
};

} // namespace core::network::web::api::im

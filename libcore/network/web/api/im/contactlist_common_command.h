#pragma once

#include "libcore/network/web/api/base_command.h"

#include <QString>

#include <memory>

namespace core::im {
class Contact;
}

namespace core::network::web::api::im {

// One operation on the contact list: "add" (username, name and email, contact id -1), "change" (the contact id
// with the three texts), or "approve", "ban", "unban", "delete", "decline" (the contact id only). The answer gives
// the list's new revision and, for most operations, the contact as it now stands.
class ContactlistCommonCommand : public BaseCommand
{
    Q_OBJECT

public:
    ContactlistCommonCommand(QString const& operation, QString const& accessToken, int contactId,
                             QString const& username, QString const& name, QString const& email);
    ~ContactlistCommonCommand() override;

    QString getOperation() const;
    int contactId() const;
    // The contact of the answer; null when it had none.
    std::shared_ptr<core::im::Contact> contact() const;
    // The answer's "revision"; read only after a successful answer.
    int contactlistRevision() const;
    // The server's message for a failed operation (an answer whose status is "error"); empty otherwise.
    QString getError() const;

protected:
    QJsonObject generateRequestBody() const override;
    void parseReplyData(QJsonValue const& data) override;
    void parseErrorData(QJsonValue const& result) override;

private:
    struct Impl;
    std::unique_ptr<Impl> d;
};

} // namespace core::network::web::api::im

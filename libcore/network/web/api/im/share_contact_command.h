#pragma once

#include "libcore/network/web/api/im/send_message_command.h"

namespace core::network::web::api::im {

// Shares one of the user's contacts into the message's conversation; the server makes the card from the contact
// id. The answer is read as for any sent message.
class ShareContactCommand : public SendMessageCommand
{
    Q_OBJECT

public:
    ShareContactCommand(QString const& accessToken, int contactId, std::shared_ptr<core::im::Message> const& message);
    ~ShareContactCommand() override;

    int contactId() const { return m_contactId; }

protected:
    QJsonObject generateRequestBody() const override;

private:
    int const m_contactId;
};

} // namespace core::network::web::api::im

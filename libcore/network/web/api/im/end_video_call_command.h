#pragma once

#include "libcore/network/web/api/im/send_message_command.h"

namespace core::network::web::api::im {

// Posts the record of a finished video call into the conversation: the message's channel with the duration and
// the status word of its call record. The answer is read as for any sent message.
class EndVideoCallCommand : public SendMessageCommand
{
    Q_OBJECT

public:
    // Throws std::invalid_argument for a message without a call record.
    EndVideoCallCommand(QString const& accessToken, std::shared_ptr<core::im::Message> const& message);
    ~EndVideoCallCommand() override;

protected:
    QJsonObject generateRequestBody() const override;
};

} // namespace core::network::web::api::im

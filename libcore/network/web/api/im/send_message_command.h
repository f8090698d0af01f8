#pragma once

#include "libcore/network/web/api/base_command.h"

#include <QString>

#include <memory>

namespace core::im {
class Message;
}

namespace core::network::web::api::im {

// Sends a message into its channel. The answer's id and time go into the message given, so that whoever holds it
// sees them (idChanged(), timeChanged()). The messaging core builds it with type SendMessage for text messages; the
// commands for a call record and a contact card derive from it with types of their own.
class SendMessageCommand : public BaseCommand
{
    Q_OBJECT

public:
    // Throws std::invalid_argument for a null message.
    SendMessageCommand(QString const& accessToken, std::shared_ptr<core::im::Message> const& message,
                       CommandType type = SendMessage);
    ~SendMessageCommand() override;

    std::shared_ptr<core::im::Message> message() const;
    QString token() const;

protected:
    QJsonObject generateRequestBody() const override;
    void parseReplyData(QJsonValue const& data) override;

    // The envelope of this command with the given word and request data.
    QJsonObject envelope(QString const& word, QJsonObject const& data) const;

private:
    struct Impl;
    std::unique_ptr<Impl> d;
};

} // namespace core::network::web::api::im

#pragma once

#include "libcore/network/web/api/base_command.h"

#include <QString>

#include <memory>

namespace core::network::web::api::im {

// What an update of a message does.
enum MessageAction : int
{
    MarkRead = 0, // "mark_read"
};

// Tells the server what became of a message: so far only that the user has read it. The answer carries nothing.
class ActionMessageCommand : public BaseCommand
{
    Q_OBJECT

public:
    ActionMessageCommand(QString const& accessToken, QString const& channel, quint64 messageId,
                         MessageAction action = MarkRead);
    ~ActionMessageCommand() override;

    QString getChannel() const;
    quint64 getMessageId() const;

protected:
    QJsonObject generateRequestBody() const override;
    void parseReplyData(QJsonValue const& data) override;

private:
    struct Impl;
    std::unique_ptr<Impl> d;
};

} // namespace core::network::web::api::im

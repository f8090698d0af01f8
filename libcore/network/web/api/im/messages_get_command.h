#pragma once

#include "libcore/im/message.h"
#include "libcore/network/web/api/base_command.h"

#include <QString>

#include <limits>
#include <memory>

namespace core::network::web::api::im {

// Fetches messages of one conversation: the new ones after a message ("get_new_messages") or the history before
// it ("get_messages_history"). The message id kNoMessageId asks from the newest end, without an id.
class MessagesGetCommand : public BaseCommand
{
    Q_OBJECT

public:
    static constexpr quint64 kNoMessageId = std::numeric_limits<quint64>::max();

    MessagesGetCommand(QString const& accessToken, QString const& channel, bool isNew, quint64 messageId);
    ~MessagesGetCommand() override;

    // The messages of the answer, each of the command's channel and received; opposite to the server's order.
    core::im::MessageList getMessages() const;
    // The server's totals; -1 when the answer gave none as decimal text.
    int getTotalNewCount() const;
    int getTotalUnreadCount() const;
    // The server has nothing older.
    bool isEndMessages() const;
    bool getIsNew() const;
    QString getChannelId() const;

protected:
    QJsonObject generateRequestBody() const override;
    void parseReplyData(QJsonValue const& data) override;

private:
    struct Impl;
    std::unique_ptr<Impl> d;
};

} // namespace core::network::web::api::im

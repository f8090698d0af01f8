#pragma once

// Messages made by hand for the conversation's tests: texts on given days, read or not, from B or the user.

#include "libcore/im/message.h"

#include <QDateTime>
#include <QList>
#include <QString>

#include <memory>

namespace chat_test {

using MessagePointer = std::shared_ptr<core::im::Message>;
using MessageList = QList<MessagePointer>;

inline QDateTime chatTime(int day, int hour, int minute = 0)
{
    return QDateTime(QDate(2026, 6, 1).addDays(day), QTime(hour, minute), Qt::UTC);
}

inline MessagePointer chatMessage(quint64 id, QDateTime const& time, QString const& text, bool read = true,
                                  bool outgoing = false, QString const& channel = QStringLiteral("chat-7"))
{
    auto message = std::make_shared<core::im::Message>();
    if (id != 0)
        message->setId(id);
    message->setTime(time);
    message->setText(text);
    message->setChannel(channel);
    message->setRead(read);
    message->setOutgoing(outgoing);
    message->setSenderUserId(outgoing ? QStringLiteral("me") : QStringLiteral("u7"));
    message->setStatus(outgoing ? core::im::Message::Sent : core::im::Message::Received);
    return message;
}

// `count` read messages from B and the user in turn, ids from `firstId` up, a few an hour over the days from
// `firstDay` on, with texts of one to four lines.
inline MessageList chatHistory(quint64 firstId, int count, int firstDay = 0)
{
    static QString const texts[] = {
        QStringLiteral("Morning! Are we still on for the rehearsal?"),
        QStringLiteral("Yes, see you at ten."),
        QStringLiteral("I'll bring the second camera and the long cable, the one from the studio. We could try "
                       "the wide shot from the balcony this time, if the light allows it."),
        QStringLiteral("ok"),
        QStringLiteral("Could you send me the overlay files before?\nThe titles and the clock skin."),
    };
    MessageList messages;
    for (int i = 0; i < count; ++i) {
        quint64 const id = firstId + quint64(i);
        QDateTime const time = chatTime(firstDay + i / 6, 8 + (i % 6) * 2, int(id % 50));
        messages << chatMessage(id, time, texts[id % 5], true, id % 3 == 0);
    }
    return messages;
}

} // namespace chat_test

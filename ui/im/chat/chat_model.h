#pragma once

#include "libcore/im/message.h"

#include <QAbstractListModel>
#include <QDate>
#include <QList>

#include <memory>

namespace ui::im {

// The rows of one conversation, oldest first, with a date row before the first message of each day. Days are the
// user's local calendar days, as the date rows show them. Each message is held once: a message given again (the
// same object, or another with the same server id) is left out, and messages given out of order go to their place
// by time, so history pages that overlap, come unsorted or arrive late still give each message once under the
// right date row.
//
// Qt::DisplayRole gives a row's message as std::shared_ptr<core::im::Message> ("pMessage"), Qt::UserRole its
// ui::im::MessageType. A date row is a message made by the model: no id, no text, the time of the day's first
// message, read.
class ChatModel : public QAbstractListModel
{
    Q_OBJECT

public:
    using MessagePointer = std::shared_ptr<core::im::Message>;
    using MessageList = QList<MessagePointer>;

    explicit ChatModel(QObject* parent = nullptr);
    ~ChatModel() override;

    int rowCount(QModelIndex const& parent = QModelIndex()) const override;
    QVariant data(QModelIndex const& index, int role = Qt::DisplayRole) const override;
    Qt::ItemFlags flags(QModelIndex const& index) const override;

    // Newer messages, oldest first; null pointers are skipped.
    void addMessageBack(MessagePointer const& message);
    void addRangeMessasgeBack(MessageList const& messages);
    // Older messages (a history page), oldest first. An empty page, or one whose messages are all held already,
    // changes nothing and signals nothing.
    void addRangeMessageFront(MessageList const& messages);
    void addMessageFront(MessagePointer const& message);

    // No rows; views hear modelReset.
    void clear();

    // The first row that is a message, not a date row; null when there is none.
    MessagePointer frontMessage() const;
    // Puts a date row for the first row's day at row 0 when the first row is a message.
    void setFrontTimestamp();

    // The message of a row, a date row's included; null outside the rows.
    MessagePointer messageAt(int row) const;
    bool isDateRow(int row) const;

    // The local calendar day of a message time, by which rows are grouped.
    static QDate chatDay(QDateTime const& time);

private:
    class Impl;
    std::unique_ptr<Impl> d;
};

} // namespace ui::im

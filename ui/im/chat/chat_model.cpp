#include "ui/im/chat/chat_model.h"

#include "ui/im/message_type.h"

#include <QSet>

#include <algorithm>
#include <deque>
#include <tuple>
#include <vector>

namespace ui::im {

namespace {

struct ChatRow
{
    ChatModel::MessagePointer message;
    bool date = false;
    // Kept from the insertion: a view asks for the type on every layout of every row, and the local day costs a
    // time zone lookup each time it is worked out.
    MessageType type = MessageType::Text;
    QDate day;
};

// Only the model makes date rows: a message of its own without an id yet (an outgoing one the server has not
// numbered) is still text.
ChatRow chatMessageRow(ChatModel::MessagePointer const& message)
{
    MessageType const type = messageTypeOf(message);
    return {message, false, type == MessageType::Date ? MessageType::Text : type, ChatModel::chatDay(message->time())};
}

// Rows sort by time (an invalid time first), a date row before the messages of its time, then by server id.
auto chatRowKey(core::im::Message const& message, bool date)
{
    QDateTime const time = message.time();
    return std::make_tuple(time.isValid(), time.isValid() ? time.toMSecsSinceEpoch() : 0, !date, message.id());
}

bool chatRowBefore(ChatRow const& a, ChatRow const& b)
{
    return chatRowKey(*a.message, a.date) < chatRowKey(*b.message, b.date);
}

} // namespace

class ChatModel::Impl
{
public:
    explicit Impl(ChatModel* model) : model(model) {}

    static MessagePointer dateRowFor(core::im::Message const& first)
    {
        auto date = std::make_shared<core::im::Message>();
        date->setTime(first.time());
        date->setRead(true);
        return date;
    }

    static QDate dayOf(ChatRow const& row) { return row.day; }

    // A date row for the day of a message row.
    static ChatRow dateRowBefore(ChatRow const& first)
    {
        return {dateRowFor(*first.message), true, MessageType::Date, first.day};
    }

    bool holds(core::im::Message const* message) const
    {
        return objects.contains(message) || (message->id() != 0 && ids.contains(message->id()));
    }

    void remember(core::im::Message const* message)
    {
        objects.insert(message);
        if (message->id() != 0)
            ids.insert(message->id());
    }

    // The messages not held yet, each once, in row order.
    std::vector<ChatRow> newRows(MessageList const& messages) const
    {
        std::vector<ChatRow> fresh;
        fresh.reserve(size_t(messages.size()));
        QSet<core::im::Message const*> seen;
        QSet<quint64> seenIds;
        for (MessagePointer const& message : messages) {
            if (!message || holds(message.get()) || seen.contains(message.get()) ||
                (message->id() != 0 && seenIds.contains(message->id())))
                continue;
            seen.insert(message.get());
            if (message->id() != 0)
                seenIds.insert(message->id());
            fresh.push_back(chatMessageRow(message));
        }
        // Pages normally come sorted; a stable sort then costs one pass.
        std::stable_sort(fresh.begin(), fresh.end(), chatRowBefore);
        return fresh;
    }

    // Puts sorted new messages that all belong between the same two rows at `position`, with the date rows their
    // days need; a date row below them that now follows a message of its own day goes.
    void insertGroup(int position, std::vector<ChatRow>::const_iterator begin, std::vector<ChatRow>::const_iterator end)
    {
        bool hasPrevious = position > 0;
        QDate previousDay = hasPrevious ? dayOf(rows[size_t(position - 1)]) : QDate();
        std::vector<ChatRow> block;
        block.reserve(size_t(2 * (end - begin)));
        for (auto it = begin; it != end; ++it) {
            QDate const day = dayOf(*it);
            if (!hasPrevious || day != previousDay)
                block.push_back(dateRowBefore(*it));
            block.push_back(*it);
            hasPrevious = true;
            previousDay = day;
        }
        if (size_t(position) < rows.size()) {
            ChatRow const& next = rows[size_t(position)];
            if (next.date && dayOf(next) == previousDay) {
                // The older messages now start that day: its date row moves up above them.
                model->beginRemoveRows(QModelIndex(), position, position);
                rows.erase(rows.begin() + position);
                model->endRemoveRows();
            } else if (!next.date && dayOf(next) != previousDay) {
                block.push_back(dateRowBefore(next));
            }
        }
        model->beginInsertRows(QModelIndex(), position, position + int(block.size()) - 1);
        rows.insert(rows.begin() + position, block.begin(), block.end());
        for (auto it = begin; it != end; ++it)
            remember(it->message.get());
        model->endInsertRows();
    }

    void add(MessageList const& messages)
    {
        std::vector<ChatRow> const fresh = newRows(messages);
        if (fresh.empty())
            return;
        // Each new message's place among the rows; new messages with the same place go in together, the last
        // place first, so that the places found stay right.
        std::vector<int> places;
        places.reserve(fresh.size());
        for (ChatRow const& row : fresh)
            places.push_back(int(std::upper_bound(rows.begin(), rows.end(), row, chatRowBefore) - rows.begin()));
        size_t groupEnd = fresh.size();
        while (groupEnd > 0) {
            size_t groupBegin = groupEnd - 1;
            while (groupBegin > 0 && places[groupBegin - 1] == places[groupEnd - 1])
                --groupBegin;
            insertGroup(places[groupEnd - 1], fresh.begin() + long(groupBegin), fresh.begin() + long(groupEnd));
            groupEnd = groupBegin;
        }
    }

    ChatModel* const model;
    std::deque<ChatRow> rows;
    QSet<core::im::Message const*> objects;
    QSet<quint64> ids;
};

ChatModel::ChatModel(QObject* parent) : QAbstractListModel(parent), d(std::make_unique<Impl>(this))
{
    registerMessageTypes();
}

ChatModel::~ChatModel() = default;

int ChatModel::rowCount(QModelIndex const& parent) const
{
    return parent.isValid() ? 0 : int(d->rows.size());
}

QVariant ChatModel::data(QModelIndex const& index, int role) const
{
    if (!index.isValid() || index.row() < 0 || size_t(index.row()) >= d->rows.size())
        return QVariant();
    ChatRow const& row = d->rows[size_t(index.row())];
    if (!row.message)
        return QVariant();
    if (role == Qt::DisplayRole)
        return QVariant::fromValue(row.message);
    if (role == Qt::UserRole)
        return QVariant::fromValue(row.type);
    return QVariant();
}

Qt::ItemFlags ChatModel::flags(QModelIndex const& index) const
{
    if (!index.isValid())
        return Qt::ItemIsEnabled;
    return Qt::ItemIsSelectable | Qt::ItemIsEditable | Qt::ItemIsEnabled;
}

void ChatModel::addMessageBack(MessagePointer const& message)
{
    d->add({message});
}

void ChatModel::addRangeMessasgeBack(MessageList const& messages)
{
    d->add(messages);
}

void ChatModel::addRangeMessageFront(MessageList const& messages)
{
    d->add(messages);
}

void ChatModel::addMessageFront(MessagePointer const& message)
{
    d->add({message});
}

void ChatModel::clear()
{
    beginResetModel();
    d->rows.clear();
    d->objects.clear();
    d->ids.clear();
    endResetModel();
}

ChatModel::MessagePointer ChatModel::frontMessage() const
{
    for (ChatRow const& row : d->rows)
        if (!row.date)
            return row.message;
    return nullptr;
}

void ChatModel::setFrontTimestamp()
{
    if (d->rows.empty() || d->rows.front().date)
        return;
    beginInsertRows(QModelIndex(), 0, 0);
    d->rows.push_front(Impl::dateRowBefore(d->rows.front()));
    endInsertRows();
}

ChatModel::MessagePointer ChatModel::messageAt(int row) const
{
    if (row < 0 || size_t(row) >= d->rows.size())
        return nullptr;
    return d->rows[size_t(row)].message;
}

bool ChatModel::isDateRow(int row) const
{
    return row >= 0 && size_t(row) < d->rows.size() && d->rows[size_t(row)].date;
}

QDate ChatModel::chatDay(QDateTime const& time)
{
    return time.isValid() ? time.toLocalTime().date() : QDate();
}

} // namespace ui::im

#include "moc_chat_model.cpp"

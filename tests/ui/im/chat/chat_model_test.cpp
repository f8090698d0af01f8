/*
 * Feeds messages to the chat model from the front and the back and checks the rows that come out:
 * messages in time order, each id once, and a date row before the first message of a local day.
 * Small cases write the rows as a short string and compare it exactly, while expectConsistent
 * checks the same rules on row sets of any size. The expected days hold only in the time zone
 * named below, which has to be set for the process before it starts.
 */
#include "tests/support/test_main.h"
#include "ui/im/chat/chat_model.h"
#include "ui/im/message_type.h"

#include <QSignalSpy>

#include <gtest/gtest.h>

#include <random>

VZ_USE_TEST_MAIN(interface_application);

// These tests run with TZ=Pacific/Kiritimati (UTC+14), so that a local day and a UTC day are far apart.
namespace chat_model_test {

using ui::im::ChatModel;
using ui::im::MessageType;
using Pointer = std::shared_ptr<core::im::Message>;

// Text without a zone is parsed as local time. setTimeSpec keeps the digits and only relabels
// them, so "2027-01-01T09:00:00" becomes 09:00Z; a conversion would subtract 14 hours and give
// 19:00Z on the day before.
QDateTime utc(QString const& text)
{
    QDateTime time = QDateTime::fromString(text, Qt::ISODate);
    time.setTimeSpec(Qt::UTC);
    return time;
}

Pointer message(quint64 id, QDateTime const& time, QString const& text = QStringLiteral("hi"))
{
    auto m = std::make_shared<core::im::Message>();
    m->setId(id);
    m->setTime(time);
    m->setText(text);
    m->setChannel(QStringLiteral("channel-1"));
    return m;
}

Pointer message(quint64 id, QString const& time)
{
    return message(id, utc(time));
}

MessageType typeAt(ChatModel const& model, int row)
{
    // A variant that holds no MessageType would turn into a default value here without an error;
    // RolesTypesAndFlags checks the stored type itself.
    return model.data(model.index(row), Qt::UserRole).value<MessageType>();
}

// The rows as a short text: "D" for a date row with its local date, else the message's id.
QString rowsOf(ChatModel const& model)
{
    QStringList parts;
    for (int row = 0; row < model.rowCount(); ++row) {
        // A date row carries a message too, and its time gives the day to print. A model with
        // message 5 on 5 March reads "D0305 5".
        Pointer const m = model.data(model.index(row), Qt::DisplayRole).value<Pointer>();
        if (typeAt(model, row) == MessageType::Date)
            parts << QStringLiteral("D") + ChatModel::chatDay(m->time()).toString(QStringLiteral("MMdd"));
        else
            parts << QString::number(m->id());
    }
    return parts.join(QLatin1Char(' '));
}

// Date rows stand directly before the first message of each local day and only there; messages are in time order
// and each is held once.
void expectConsistent(ChatModel const& model)
{
    QSet<quint64> ids;
    QDate day;
    QDateTime last;
    // Until a message has been seen, day and last are null and must not be compared with.
    bool first = true;
    for (int row = 0; row < model.rowCount(); ++row) {
        Pointer const m = model.messageAt(row);
        // A failed ASSERT leaves this helper only; the calling test is marked as failed but goes
        // on.
        ASSERT_TRUE(m);
        if (model.isDateRow(row)) {
            // Has to come before the lines that read row + 1.
            ASSERT_LT(row + 1, model.rowCount()) << "a date row at the end";
            ASSERT_FALSE(model.isDateRow(row + 1)) << "two date rows at " << row;
            Pointer const next = model.messageAt(row + 1);
            ASSERT_EQ(m->time(), next->time()) << "a date row carries its first message's time";
            // Here day is still that of the last message above the date row, so an equal day would
            // mean a second date row within one day.
            ASSERT_TRUE(first || ChatModel::chatDay(next->time()) != day) << "a second date row for a day at " << row;
            ASSERT_TRUE(m->isRead());
            // Date rows take no part in the checks of ids and order, and leave day and last as
            // they are.
            continue;
        }
        QDate const thisDay = ChatModel::chatDay(m->time());
        // A message of the same day as the one before must follow a message directly, and the
        // first message of a day must follow a date row. In "D0305 8 9" row 1 needs the date row
        // above it, and row 2 must not have one. The test of row > 0 keeps row - 1 valid and
        // refuses a message in row 0.
        ASSERT_TRUE(row > 0 && (!first && thisDay == day ? !model.isDateRow(row - 1) : model.isDateRow(row - 1)))
            << "date row missing or misplaced before row " << row;
        // Equal times are allowed; only a step back in time fails.
        ASSERT_TRUE(first || last <= m->time()) << "out of order at row " << row;
        ASSERT_FALSE(ids.contains(m->id())) << "message " << m->id() << " twice";
        ids.insert(m->id());
        day = thisDay;
        last = m->time();
        first = false;
    }
}

TEST(ChatModelDays, LocalDaysNotUtcDays)
{
    // The cases mean nothing in another zone: in UTC the first would give "D0101 1 2", with both
    // messages on one day.
    ASSERT_EQ(qgetenv("TZ"), QByteArray("Pacific/Kiritimati"));
    struct Case
    {
        char const* what;
        char const* first;
        char const* second;
        char const* rows;
    };
    Case const cases[] = {
        // 09:00Z and 11:00Z are 23:00 on the 1st and 01:00 on the 2nd at +14.
        {"one UTC day, two local days", "2027-01-01T09:00:00", "2027-01-01T11:00:00", "D0101 1 D0102 2"},
        // 10:30Z on 31 December and 09:00Z on 1 January are both on the 1st at +14.
        {"two UTC days, one local day", "2026-12-31T10:30:00", "2027-01-01T09:00:00", "D0101 1 2"},
        {"later local day", "2027-01-01T00:00:00", "2027-01-03T00:00:00", "D0101 1 D0103 2"},
    };
    for (auto const& c : cases) {
        SCOPED_TRACE(c.what);
        ChatModel model;
        model.addMessageBack(message(1, QLatin1String(c.first)));
        // The first seven characters are the date row, a space and the one-digit id, as in "D0101
        // 1".
        EXPECT_EQ(rowsOf(model), QString::fromLatin1(c.rows).left(7)) << "the first message has its date row";
        model.addMessageBack(message(2, QLatin1String(c.second)));
        EXPECT_EQ(rowsOf(model), QLatin1String(c.rows));
    }
}

TEST(ChatModelPages, PrependedPagesKeepOneDateRowPerDay)
{
    struct Case
    {
        char const* what;
        std::vector<std::pair<quint64, char const*>> shown;
        std::vector<std::pair<quint64, char const*>> page;
        char const* rows;
    };
    // The times lie between 00:00Z and 05:00Z, which is 14:00 to 19:00 at +14, so the local date
    // equals the written one and the rows can be read off the table.
    Case const cases[] = {
        {"same day: the day's date row moves above the page",
         {{10, "2027-03-05T02:00:00"}, {11, "2027-03-05T03:00:00"}},
         {{8, "2027-03-05T00:00:00"}, {9, "2027-03-05T01:00:00"}},
         "D0305 8 9 10 11"},
        {"earlier day: the old date row stays between the pages",
         {{10, "2027-03-05T02:00:00"}},
         {{8, "2027-03-02T00:00:00"}, {9, "2027-03-03T01:00:00"}},
         "D0302 8 D0303 9 D0305 10"},
        {"a page ending on the shown day and starting before it",
         {{10, "2027-03-05T02:00:00"}},
         {{8, "2027-03-04T00:00:00"}, {9, "2027-03-05T01:00:00"}},
         "D0304 8 D0305 9 10"},
        {"duplicates, copies with the same id and an unsorted page: each message once, in time order",
         {{10, "2027-03-05T02:00:00"}, {11, "2027-03-06T02:00:00"}},
         {{9, "2027-03-04T01:00:00"},
          {7, "2027-03-03T00:00:00"},
          {10, "2027-03-05T02:00:00"},
          {9, "2027-03-04T01:00:00"},
          {8, "2027-03-03T05:00:00"}},
         "D0303 7 8 D0304 9 D0305 10 D0306 11"},
        {"a late page reaching into the shown messages: new ones go to their place",
         {{10, "2027-03-05T02:00:00"}, {12, "2027-03-07T02:00:00"}},
         {{9, "2027-03-04T01:00:00"},
          {10, "2027-03-05T02:00:00"},
          {11, "2027-03-06T02:00:00"},
          {12, "2027-03-07T02:00:00"},
          {13, "2027-03-07T05:00:00"}},
         "D0304 9 D0305 10 D0306 11 D0307 12 13"},
    };
    for (auto const& c : cases) {
        SCOPED_TRACE(c.what);
        ChatModel model;
        ChatModel::MessageList shown;
        for (auto const& [id, time] : c.shown)
            shown << message(id, QLatin1String(time));
        // The shown messages go in as one page before the tested page comes to the front, as when
        // older history is loaded above an open chat.
        model.addRangeMessasgeBack(shown);
        ChatModel::MessageList page;
        for (auto const& [id, time] : c.page)
            page << message(id, QLatin1String(time));
        model.addRangeMessageFront(page);
        // In the last case 10 and 12 are already held, so 9, 11 and 13 are new. 11 lands between
        // the two with a date row of its own, and 13 goes behind 12 under the date row that is
        // there, although the page was added at the front.
        EXPECT_EQ(rowsOf(model), QLatin1String(c.rows));
        expectConsistent(model);
    }
}

TEST(ChatModelPages, EmptyOrKnownPageSignalsNothing)
{
    ChatModel model;
    Pointer const held = message(5, "2027-03-05T02:00:00");
    model.addMessageBack(held);
    // The spies are made after the first message went in, so its rows are not counted.
    QSignalSpy inserted(&model, &QAbstractItemModel::rowsInserted);
    QSignalSpy removed(&model, &QAbstractItemModel::rowsRemoved);
    QSignalSpy reset(&model, &QAbstractItemModel::modelReset);
    model.addRangeMessageFront({});
    // The page holds the same object, another object with the same id and a null pointer. Messages
    // are told apart by id, not by address, and a null is passed over.
    model.addRangeMessageFront({held, message(5, "2027-03-05T02:00:00"), nullptr});
    model.addRangeMessasgeBack({});
    EXPECT_EQ(inserted.count() + removed.count() + reset.count(), 0);
    EXPECT_EQ(rowsOf(model), QStringLiteral("D0305 5"));
}

TEST(ChatModelPages, ShuffledOverlappingPagesGiveEachMessageOnce)
{
    // 3,000 messages over 60 days, handed over in pages of random sizes and order, each page repeating some
    // messages of the one before: whatever the order, the rows come out the same.
    std::mt19937 random(97);
    std::vector<Pointer> all;
    QDateTime time = utc("2027-01-01T00:00:00");
    for (quint64 id = 1; id <= 3000; ++id) {
        // Steps of at least 60 seconds give no two messages the same time, so there is exactly one
        // right order to compare with.
        time = time.addSecs(std::uniform_int_distribution<int>(60, 3600)(random));
        all.push_back(message(id, time));
    }
    // The yardstick for the shuffled run: one sorted page in one call, itself checked against the
    // rules before it is used.
    ChatModel sorted;
    sorted.addRangeMessasgeBack(ChatModel::MessageList(all.begin(), all.end()));
    expectConsistent(sorted);

    ChatModel model;
    std::vector<Pointer> order = all;
    std::shuffle(order.begin(), order.end(), random);
    size_t at = 0;
    while (at < order.size()) {
        size_t const size = std::uniform_int_distribution<size_t>(1, 150)(random);
        // With at = 100 and size = 50 the page covers positions 80 to 149: 20 messages handed over
        // before and 50 new ones. Near the start the subtraction would wrap around, as size_t has
        // no negative values, so the page starts at 0.
        size_t const from = at > 20 ? at - 20 : 0;
        ChatModel::MessageList page(order.begin() + long(from),
                                    order.begin() + long(std::min(order.size(), at + size)));
        // A copy of a held message comes back with the page too.
        page << message(order[from]->id(), order[from]->time());
        // Odd sizes go to the front and even ones to the back. As the order is shuffled, both
        // calls get messages that belong in the middle of the rows.
        if (size % 2)
            model.addRangeMessageFront(page);
        else
            model.addRangeMessasgeBack(page);
        // Moves on by the new messages only, without the repeats. The size is at least 1, so the
        // loop ends, and the last step may pass the end because the page itself was cut to the
        // messages left.
        at += size;
    }
    expectConsistent(model);
    EXPECT_EQ(rowsOf(model), rowsOf(sorted));
}

TEST(ChatModelRows, RolesTypesAndFlags)
{
    ChatModel model;
    Pointer const text = message(1, "2027-03-05T02:00:00");
    Pointer const call = message(2, utc("2027-03-05T03:00:00"), QStringLiteral("Call ended"));
    // Of the three messages only this one has an extension, and only its row must report Call.
    call->setExtension(std::make_shared<core::im::MessageCallInfo>(61, core::im::MessageCallInfo::Ended));
    // An outgoing message the server has not numbered yet has no id text; it is still a text row.
    Pointer const outgoing = message(0, utc("2027-03-05T04:00:00"), QStringLiteral("mine"));
    outgoing->setOutgoing(true);
    model.addRangeMessasgeBack({text, call, outgoing});
    // The three messages fall at 16:00, 17:00 and 18:00 local time on one day, so they share a
    // single date row.
    ASSERT_EQ(model.rowCount(), 4);

    struct Case
    {
        int row;
        MessageType type;
    };
    Case const cases[] = {
        {0, MessageType::Date}, {1, MessageType::Text}, {2, MessageType::Call}, {3, MessageType::Text}};
    for (auto const& c : cases) {
        SCOPED_TRACE(c.row);
        QVariant const type = model.data(model.index(c.row), Qt::UserRole);
        // Checks the stored type before the value, because value() on another type could give a
        // default that happens to match. The lookup by name also needs the type to be registered
        // under exactly this name.
        EXPECT_EQ(type.userType(), QMetaType::type("ui::im::MessageType"));
        EXPECT_EQ(type.value<MessageType>(), c.type);
        QVariant const shown = model.data(model.index(c.row), Qt::DisplayRole);
        EXPECT_EQ(shown.userType(), QMetaType::type("pMessage"));
        EXPECT_EQ(model.flags(model.index(c.row)), Qt::ItemIsSelectable | Qt::ItemIsEditable | Qt::ItemIsEnabled);
    }
    Pointer const date = model.messageAt(0);
    EXPECT_TRUE(date->isRead()) << "a date row never counts as unread";
    EXPECT_TRUE(date->idText().isEmpty());
    EXPECT_EQ(date->time(), text->time());

    EXPECT_FALSE(model.data(model.index(1), Qt::ToolTipRole).isValid());
    EXPECT_FALSE(model.data(QModelIndex(), Qt::DisplayRole).isValid());
    // The last row is 3, so this index points one past the end.
    EXPECT_FALSE(model.data(model.index(4), Qt::DisplayRole).isValid());
    EXPECT_EQ(model.flags(QModelIndex()), Qt::ItemIsEnabled);
    // Row 0 is a date row, so the front message is the one in row 1.
    EXPECT_EQ(model.frontMessage(), text);

    QSignalSpy reset(&model, &QAbstractItemModel::modelReset);
    model.clear();
    // Clearing has to reach the views as one reset.
    EXPECT_EQ(reset.count(), 1);
    EXPECT_EQ(model.rowCount(), 0);
    EXPECT_EQ(model.frontMessage(), nullptr);
    model.addMessageBack(text);
    // The date row and the message. The ids already seen must be forgotten along with the rows,
    // otherwise the message would be refused as a duplicate and the count would stay 0.
    EXPECT_EQ(model.rowCount(), 2) << "a cleared model takes the same message again";
}

} // namespace chat_model_test

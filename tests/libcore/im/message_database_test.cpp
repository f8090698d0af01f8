/*
 * Runs MessageDatabase against real SQLite files in temporary folders and checks both what it
 * hands back and what it leaves on disk. The earlier tests insert messages for an owner and a
 * channel, then compare pages, border ids and deletions; some close the database and read the same
 * file with the sqlite3 shell, so a mistake in writing cannot hide behind a matching one in
 * reading. The later tests put a damaged, locked, read-only or differently versioned file in place
 * first, then look at the captured log, the file's bytes and the .damaged file beside it. Scopes
 * matter: a MessageDatabase holds its file locked while it lives, so it has to be destroyed before
 * outside programs touch the file.
 */
#include "libcore/im/message_database.h"

#include "libcore/im/message_extension.h"
#include "libcore/misc/storage_location.h"
#include "tests/libcore/im/history_fixtures.h"
#include "tests/support/log_capture.h"
#include "tests/support/sqlite_cli.h"
#include "tests/support/temp_folder.h"
#include "tests/support/test_main.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QSqlDatabase>
#include <QSqlQuery>

#include <gtest/gtest.h>

#include <sys/stat.h>

#include <algorithm>
#include <functional>
#include <limits>
#include <string>
#include <vector>

VZ_USE_TEST_MAIN(core_application);

namespace {

using core::im::Message;
using core::im::MessageCallInfo;
using core::im::MessageDatabase;
using core::im::MessageList;
using history_test::ids;
using history_test::message;
using history_test::range;
using history_test::rows;

// Given as the id to read before, this asks for the newest page. The limit is ignored then: the
// paging test passes 5 and 1000 and expects 100 messages both times.
constexpr unsigned long long kFirst = MessageDatabase::kFirstPage;

// Records at warning level or above.
std::vector<test_support::LogRecord> complaints(std::vector<test_support::LogRecord> const& records)
{
    // The order of logging is kept, so callers can take the first element as the complaint made at
    // opening.
    std::vector<test_support::LogRecord> result;
    for (auto const& record : records) {
        if (record.level == "WARNING" || record.level == "ERROR" || record.level == "CRITICAL")
            result.push_back(record);
    }
    return result;
}

// One record per line, level first. It serves as the explanation printed with a failed check and
// as a text to search when the position of a record does not matter.
std::string joined(std::vector<test_support::LogRecord> const& records)
{
    std::string text;
    for (auto const& record : records)
        text += record.level + " " + record.text + "\n";
    return text;
}

// GoogleTest builds a new fixture object for each test, so no test sees a history that another one
// wrote through path().
class MessageHistory : public ::testing::Test
{
protected:
    // In a data folder that does not exist yet.
    QString path() const { return QString::fromStdString((folder_.path() / "data" / "messages").string()); }
    // The parent of path(), for tests that change the folder's mode or list what was left in it.
    QString folder() const { return QString::fromStdString((folder_.path() / "data").string()); }

    // A history of version 6 holding the messages, closed again.
    void storeFile(std::vector<std::shared_ptr<Message>> const& messages, QString const& owner = "me")
    {
        MessageDatabase database(path());
        for (auto const& m : messages)
            database.insert(owner, m);
    }

    // Destroyed with the fixture, thus after a database local to the test body has closed its
    // file.
    test_support::TempFolder folder_;
};

TEST_F(MessageHistory, ANewFileHoldsExactlyTheSchemaOfVersionSix)
{
    {
        MessageDatabase database(path());
        EXPECT_TRUE(database.isOpen());
        database.insert("me", message("ch", 1));
    }
    // Compared character by character, spacing included, because .schema prints the CREATE
    // statements as SQLite stored them. The unique index forbids two rows with the same owner,
    // channel and id; equal ids in different channels or for different owners are allowed.
    EXPECT_EQ(rows(path(), ".schema").toStdString(),
              "CREATE TABLE message (user_id TEXT NOT NULL, channel_id TEXT NOT NULL, message_id INTEGER NOT NULL, "
              "time TEXT NOT NULL, status INTEGER default 0, msg TEXT, user_from_id TEXT, flags INTEGER default 0, "
              "extensions TEXT );\n"
              "CREATE INDEX idx_user_channel ON message(user_id, channel_id);\n"
              "CREATE UNIQUE INDEX idx_user_channel_msg ON message(user_id, channel_id, message_id);");
    EXPECT_EQ(rows(path(), "PRAGMA user_version;"), "6");
    EXPECT_EQ(rows(path(), "PRAGMA integrity_check;"), "ok");
    // Apart from owner, channel and id, the values are the defaults of the message() fixture. The
    // final 1 says that a message without extensions stores NULL there, not an empty text.
    EXPECT_EQ(rows(path(), "SELECT user_id, channel_id, message_id, time, status, msg, user_from_id, flags, "
                           "extensions IS NULL FROM message;"),
              "me|ch|1|2026-03-04T05:06:08Z|3|hi|peer|0|1");
}

TEST_F(MessageHistory, TheDefaultFileIsMessagesInTheDataFolder)
{
    // This path is not built from the fixture's folder, so a file left there by an earlier run
    // could change the count below. It is removed again at the end for the same reason.
    QFile::remove(core::misc::messageDatabasePath());
    {
        MessageDatabase database;
        EXPECT_EQ(database.path(), core::misc::messageDatabasePath());
        database.insert("me", message("ch", 1));
    }
    EXPECT_EQ(rows(core::misc::messageDatabasePath(), "SELECT count(*) FROM message;"), "1");
    QFile::remove(core::misc::messageDatabasePath());
}

TEST_F(MessageHistory, PagesRunOldestFirstBelowTheirId)
{
    MessageDatabase database(path());
    for (unsigned long long id = 1; id <= 250; ++id)
        database.insert("me", message("ch", id));
    // Two decoys with ids above 250: were select to ignore the channel or the owner, 900 or 901
    // would show up at the end of the newest page.
    database.insert("me", message("other", 900));
    database.insert("you", message("ch", 901));

    struct Case
    {
        char const* name;
        unsigned long long before;
        unsigned int limit;
        std::vector<unsigned long long> expected;
    };
    // The bound is exclusive and the limit counts down from it, yet the result ascends: before 100
    // with a limit of 3 gives 97, 98, 99. The number 9223372036854775808 is 2^63, one more than
    // SQLite's signed integers hold; wrapped to a negative number it would match no row, so the
    // expected 247 to 250 show that it counts as above every stored id.
    Case const cases[] = {
        {"first page: the newest 100 whatever the limit", kFirst, 5, range(151, 250)},
        {"first page with a larger limit", kFirst, 1000, range(151, 250)},
        {"the page before 151", 151, 100, range(51, 150)},
        {"a short page at the start", 51, 100, range(1, 50)},
        {"before the oldest: nothing", 1, 100, {}},
        {"a limit of 3", 100, 3, range(97, 99)},
        {"before an id above SQLite's integers", 9223372036854775808ull, 4, range(247, 250)},
        {"before the largest id but one", kFirst - 1, 2, range(249, 250)},
    };
    for (Case const& c : cases) {
        MessageList const page = database.select("me", "ch", c.before, c.limit);
        // Compares the order as well as the set of ids, so a page sorted newest first would fail.
        EXPECT_EQ(ids(page), c.expected) << c.name;
        for (auto const& m : page)
            EXPECT_EQ(m->channel(), "ch") << c.name;
    }
    EXPECT_TRUE(database.select("me", "none", kFirst, 100).isEmpty());
}

TEST_F(MessageHistory, ASecondInsertOfTheSameIdReplacesTheRow)
{
    {
        MessageDatabase database(path());
        database.insert("me", message("ch", 7, "first"));
        // The two last arguments mark the message as outgoing and read, which is stored as flags 1
        // + 2 = 3.
        database.insert("me", message("ch", 7, "second", true, true));
        // Same channel and id but another owner: this has to add a row, not replace the one of
        // "me".
        database.insert("you", message("ch", 7, "another owner's"));
        MessageList const page = database.select("me", "ch", kFirst, 100);
        ASSERT_EQ(page.size(), 1);
        EXPECT_EQ(page[0]->text(), "second");
        EXPECT_TRUE(page[0]->isOutgoing());
    }
    // Read from the closed file, this shows that the replaced row is really gone and not just left
    // out by select.
    EXPECT_EQ(rows(path(), "SELECT user_id, msg, flags FROM message ORDER BY user_id;"),
              "me|second|3\nyou|another owner's|0");
}

TEST_F(MessageHistory, FlagsAndExtensionsReadBackAsStored)
{
    struct Case
    {
        bool outgoing;
        bool read;
        int flags;
    };
    // Outgoing is worth 1 and read is worth 2, so the four combinations give the numbers 0 to 3
    // without overlap.
    Case const cases[] = {{false, false, 0}, {true, false, 1}, {false, true, 2}, {true, true, 3}};
    {
        MessageDatabase database(path());
        // The ids become 10 to 13 in the order of the cases. That lets the loop further down use
        // one index for both the page and the table, and keeps these rows apart from ids 1 to 3 of
        // the channel "ext".
        for (Case const& c : cases)
            database.insert("me", message("flags", 10 + c.flags, "f", c.outgoing, c.read));
        auto call = message("ext", 1);
        call->setExtension(std::make_shared<MessageCallInfo>(75, MessageCallInfo::Ended));
        database.insert("me", call);
        database.insert("me", message("ext", 2));
        database.insert("me", message("ext", 3));
    }
    EXPECT_EQ(rows(path(), "SELECT flags FROM message WHERE channel_id = 'flags' ORDER BY message_id;"), "0\n1\n2\n3");
    // Only the "ext" channel has a message 1 in this file. The cast yields text whichever storage
    // class the value was written with.
    EXPECT_EQ(rows(path(), "SELECT CAST(extensions AS TEXT) FROM message WHERE message_id = 1;"),
              R"({"call":{"duration":75,"status":"ended"}})");
    EXPECT_EQ(rows(path(), "SELECT extensions IS NULL FROM message WHERE channel_id = 'ext' ORDER BY message_id;"),
              "0\n1\n1");
    // Text in the column that is no JSON object reads back as no extensions.
    test_support::sqlite3Cli(path().toStdString(), "UPDATE message SET extensions = '[1,2]' WHERE message_id = 2;"
                                                   "UPDATE message SET extensions = 'not json' WHERE message_id = 3;");

    // Opened only after the shell has changed the rows; the first database had to be closed by
    // then, or its lock would have kept the shell out.
    MessageDatabase database(path());
    MessageList const flagged = database.select("me", "flags", kFirst, 100);
    ASSERT_EQ(flagged.size(), 4);
    for (int i = 0; i < 4; ++i) {
        EXPECT_EQ(flagged[i]->isOutgoing(), cases[i].outgoing) << cases[i].flags;
        EXPECT_EQ(flagged[i]->isRead(), cases[i].read) << cases[i].flags;
    }
    MessageList const extended = database.select("me", "ext", kFirst, 100);
    ASSERT_EQ(extended.size(), 3);
    // The cast gives null when the extension is missing or of another type, so the check on info
    // has to come before it is dereferenced.
    auto const info =
        std::dynamic_pointer_cast<MessageCallInfo>(extended[0]->extension(core::im::IMessageExtension::CallInfo));
    ASSERT_TRUE(info);
    EXPECT_EQ(info->duration(), 75);
    EXPECT_TRUE(extended[1]->extensions().isEmpty());
    EXPECT_TRUE(extended[2]->extensions().isEmpty());
    EXPECT_EQ(extended[0]->status(), Message::Received);
    EXPECT_EQ(extended[0]->senderUserId(), "peer");
    EXPECT_EQ(extended[0]->idText(), "1");
}

TEST_F(MessageHistory, HostileChannelsAndTextsAreKeptWhole)
{
    // Each of these 1048573 characters takes two bytes in UTF-8, so the stored text is 2097146
    // bytes long, about twice the number of characters.
    QString const nearMiB(1024 * 1024 - 3, QChar(u'\u00e9'));
    // Three characters: a, NUL, b. Code that handled the text as a C string would keep only the a.
    QString withNul = QStringLiteral("a");
    withNul.append(QChar(u'\0'));
    withNul.append(QStringLiteral("b"));
    struct Case
    {
        char const* name;
        QString channel;
        QString text;
    };
    Case const cases[] = {
        {"double quote", "ch\"1", "say \"hi\""},
        {"apostrophe", "ch'1", "it's"},
        {"SQL in the channel", "x'); DROP TABLE message; --", "--"},
        {"percent and placeholders", "%1 :cid ?", ":uid"},
        {"NUL inside the text", "nul", withNul},
        {"a text near 1 MiB", "big", nearMiB},
        {"characters outside the basic plane", "emoji", QString::fromUtf8("\xF0\x9F\x98\x80 ok")},
    };
    MessageDatabase database(path());
    // One message per channel, numbered from 1 in table order. The second loop starts at 1 again
    // and so expects the same id for the same case.
    unsigned long long id = 1;
    for (Case const& c : cases)
        database.insert("me", message(c.channel, id++, c.text));
    id = 1;
    for (Case const& c : cases) {
        MessageList const page = database.select("me", c.channel, kFirst, 100);
        ASSERT_EQ(page.size(), 1) << c.name;
        EXPECT_EQ(page[0]->id(), id++) << c.name;
        // A plain comparison inside EXPECT_TRUE keeps a failure short: EXPECT_EQ would print both
        // texts, which for the big one means about a million characters each.
        EXPECT_TRUE(page[0]->text() == c.text) << c.name << ": " << page[0]->text().size() << " units read back";
        unsigned long long newest = 0;
        unsigned long long oldest = 0;
        EXPECT_TRUE(database.getBorderMessageIdsForChannel("me", c.channel, &newest, &oldest)) << c.name;
    }
    // The list names the channels to keep, so the quotes in them must reach the SQL as data. "nul"
    // is not listed and loses its row, while the three listed ones keep theirs, which also proves
    // that the table still exists.
    database.cleanHistory("me", {"ch\"1", "ch'1", "x'); DROP TABLE message; --"});
    EXPECT_EQ(database.select("me", "ch\"1", kFirst, 100).size(), 1);
    EXPECT_EQ(database.select("me", "ch'1", kFirst, 100).size(), 1);
    EXPECT_EQ(database.select("me", "x'); DROP TABLE message; --", kFirst, 100).size(), 1);
    EXPECT_TRUE(database.select("me", "nul", kFirst, 100).isEmpty());
    // Drops a single conversation; the channel that differs from it only in the kind of quote must
    // stay.
    database.dropHistory("me", "ch'1");
    EXPECT_TRUE(database.select("me", "ch'1", kFirst, 100).isEmpty());
    EXPECT_EQ(database.select("me", "ch\"1", kFirst, 100).size(), 1);
}

// A UTF-16 surrogate has meaning only as half of a pair, and here one half stands alone in the
// middle of a text and one at the end. The expected literal is split before the b because C++
// would otherwise read that letter as a further digit of the hexadecimal escape.
TEST_F(MessageHistory, UnpairedSurrogatesDoNotDisturbTheRowsAround)
{
    QString lone = QStringLiteral("a");
    // A leading half followed by an ordinary letter: a converter that took the next unit as its
    // partner would swallow the b.
    lone.append(QChar(0xD800));
    lone.append(QStringLiteral("b"));
    QString trailing = QStringLiteral("z");
    trailing.append(QChar(0xDC00));
    MessageDatabase database(path());
    database.insert("me", message("ch", 1, lone));
    database.insert("me", message("ch", 2, trailing));
    // An ordinary row after the two odd ones, to show that reading goes on past them.
    database.insert("me", message("ch", 3, "after"));
    MessageList const page = database.select("me", "ch", kFirst, 100);
    ASSERT_EQ(ids(page), range(1, 3));
    // UTF-8 has no form for half a pair: it comes back as U+FFFD, and the character after it stays.
    EXPECT_EQ(page[0]->text(), QString::fromUtf8("a\xEF\xBF\xBD"
                                                 "b"));
    EXPECT_EQ(page[1]->text(), QString::fromUtf8("z\xEF\xBF\xBD"));
    EXPECT_EQ(page[2]->text(), "after");
}

TEST_F(MessageHistory, IdsTheHistoryCannotOrderAreNotWritten)
{
    struct Case
    {
        char const* name;
        QString idText;
        bool stored;
        unsigned long long readBack;
    };
    // What can be stored is 1 to 2^63 - 1, the positive range of SQLite's signed integers.
    // 9223372036854775808 still fits an unsigned 64-bit number but would turn negative in the
    // column and sort before message 1. 18446744073709551616 is 2^64 and fits no 64-bit type.
    Case const cases[] = {
        {"zero", "0", false, 0},
        {"not a number", "abc", false, 0},
        {"negative", "-5", false, 0},
        {"the largest SQLite integer", "9223372036854775807", true, 9223372036854775807ull},
        {"one above it", "9223372036854775808", false, 0},
        {"the largest unsigned number", "18446744073709551615", false, 0},
        {"above every 64-bit number", "18446744073709551616", false, 0},
        {"one", "1", true, 1},
    };
    for (Case const& c : cases) {
        // A folder of its own for each case, so the page holds the row of this case or nothing.
        test_support::TempFolder folder;
        QString const file = QString::fromStdString((folder.path() / "messages").string());
        std::vector<test_support::LogRecord> logged;
        // Declared outside the lambda because it is checked after the database in there has been
        // destroyed.
        MessageList page;
        logged = test_support::recordsLoggedBy([&] {
            MessageDatabase database(file);
            // The id is set as text afterwards, since "abc", "-5" or 2^64 could not be passed as a
            // number.
            auto m = message("ch", 0);
            m->setId(c.idText);
            database.insert("me", m);
            page = database.select("me", "ch", kFirst, 100);
        });
        EXPECT_EQ(page.size(), c.stored ? 1 : 0) << c.name;
        if (c.stored && page.size() == 1) {
            EXPECT_EQ(page[0]->id(), c.readBack) << c.name;
        }
        // Works both ways: a refused id must leave a complaint in the log, and an accepted one
        // must leave none.
        EXPECT_EQ(complaints(logged).empty(), c.stored) << c.name << "\n" << joined(logged);
    }
}

TEST_F(MessageHistory, TimesAreKeptInWholeSecondsOfUtc)
{
    QDateTime const plain(QDate(2026, 12, 31), QTime(23, 59, 58), Qt::UTC);
    struct Case
    {
        char const* name;
        QDateTime time;
        char const* stored;
        QDateTime readBack;
    };
    // Fractions are cut, not rounded: 23:59:58.999 stays at second 58. The offset of 7200 seconds
    // moves 01:59:58 on 1 January 2027 back to 23:59:58 on 31 December 2026, so day and year
    // change too. A time that has no text form is stored as empty text and reads back as invalid.
    Case const cases[] = {
        {"UTC", plain, "2026-12-31T23:59:58Z", plain},
        {"milliseconds dropped", plain.addMSecs(999), "2026-12-31T23:59:58Z", plain},
        {"an offset of two hours", QDateTime(QDate(2027, 1, 1), QTime(1, 59, 58), Qt::OffsetFromUTC, 7200),
         "2026-12-31T23:59:58Z", plain},
        {"invalid: empty text", QDateTime(), "", QDateTime()},
        {"year 1", QDateTime(QDate(1, 1, 1), QTime(0, 0), Qt::UTC), "0001-01-01T00:00:00Z",
         QDateTime(QDate(1, 1, 1), QTime(0, 0), Qt::UTC)},
        {"beyond year 9999: no ISO text", QDateTime(QDate(12000, 1, 1), QTime(0, 0), Qt::UTC), "", QDateTime()},
    };
    // Ids follow the table from 1 on, so the queries, and later the page sorted by id, line up
    // with the cases.
    unsigned long long id = 1;
    {
        MessageDatabase database(path());
        for (Case const& c : cases) {
            auto m = message("t", id++);
            m->setTime(c.time);
            database.insert("me", m);
        }
    }
    id = 1;
    for (Case const& c : cases)
        EXPECT_EQ(rows(path(), QStringLiteral("SELECT time FROM message WHERE message_id = %1;").arg(id++)), c.stored)
            << c.name;
    // Times other programs wrote: without a zone (read as UTC), with an offset, and no time at all.
    test_support::sqlite3Cli(
        path().toStdString(),
        "INSERT INTO message (user_id, channel_id, message_id, time) VALUES ('me', 'w', 1, '2026-05-06T07:08:09');"
        "INSERT INTO message (user_id, channel_id, message_id, time) VALUES ('me', 'w', 2, "
        "'2026-05-06T09:08:09+02:00');"
        "INSERT INTO message (user_id, channel_id, message_id, time) VALUES ('me', 'w', 3, 'yesterday');");
    // The shell's rows gave no text, sender or flags, so select meets NULL and column defaults
    // here as well as odd times.
    MessageDatabase database(path());
    MessageList const page = database.select("me", "t", kFirst, 100);
    ASSERT_EQ(page.size(), static_cast<int>(std::size(cases)));
    for (int i = 0; i < page.size(); ++i) {
        EXPECT_EQ(page[i]->time(), cases[i].readBack) << cases[i].name;
        EXPECT_EQ(page[i]->time().isValid(), cases[i].readBack.isValid()) << cases[i].name;
    }
    MessageList const written = database.select("me", "w", kFirst, 100);
    ASSERT_EQ(written.size(), 3);
    // Both usable times mean this instant: 07:08:09 without a zone is taken as UTC, and 09:08:09
    // at +02:00 is two hours ahead of it.
    QDateTime const seven(QDate(2026, 5, 6), QTime(7, 8, 9), Qt::UTC);
    EXPECT_EQ(written[0]->time(), seven);
    // Qt compares the instant and not the zone, so the equality above would also accept a local
    // time; the zone needs its own check.
    EXPECT_EQ(written[0]->time().timeSpec(), Qt::UTC);
    EXPECT_EQ(written[1]->time(), seven);
    // A time that cannot be read costs only the time: the message is still part of the page.
    EXPECT_FALSE(written[2]->time().isValid());
}

TEST_F(MessageHistory, BorderIdsOfAConversation)
{
    MessageDatabase database(path());
    // Both start at 9 so that the zeros expected below must have been written by the call, even
    // though it returns false.
    unsigned long long newest = 9;
    unsigned long long oldest = 9;
    std::vector<test_support::LogRecord> const logged = test_support::recordsLoggedBy(
        [&] { EXPECT_FALSE(database.getBorderMessageIdsForChannel("me", "ch", &newest, &oldest)); });
    EXPECT_EQ(newest, 0u);
    EXPECT_EQ(oldest, 0u);
    ASSERT_EQ(logged.size(), 1u) << joined(logged);
    EXPECT_EQ(logged[0].text, "Empty messages for channel with ID = ch");

    // Inserted out of order, so newest and oldest must come from comparing ids and not from the
    // order of the rows.
    for (unsigned long long id : {40ull, 7ull, 300ull})
        database.insert("me", message("ch", id));
    // This row and the next would widen the range at either end, to 1000 or to 1, if the channel
    // or the owner were not compared.
    database.insert("me", message("ch2", 1000));
    database.insert("you", message("ch", 1));
    EXPECT_TRUE(database.getBorderMessageIdsForChannel("me", "ch", &newest, &oldest));
    EXPECT_EQ(newest, 300u);
    EXPECT_EQ(oldest, 7u);
}

TEST_F(MessageHistory, UpdateRewritesOnlyTheOwnersRow)
{
    MessageDatabase database(path());
    database.insert("me", message("ch", 5, "old"));
    database.insert("you", message("ch", 5, "theirs"));
    auto changed = message("ch", 5, "new", false, true);
    changed->setStatus(Message::Sent);
    database.update("me", changed);
    // No message 6 exists, and update must not create one; the page size of 1 below proves that.
    database.update("me", message("ch", 6, "never stored"));
    MessageList const mine = database.select("me", "ch", kFirst, 100);
    ASSERT_EQ(mine.size(), 1);
    EXPECT_EQ(mine[0]->text(), "new");
    EXPECT_TRUE(mine[0]->isRead());
    EXPECT_EQ(mine[0]->status(), Message::Sent);
    // The same channel and id under the other owner keeps its old text, so update has to match on
    // the owner too.
    EXPECT_EQ(database.select("you", "ch", kFirst, 100)[0]->text(), "theirs");
}

TEST_F(MessageHistory, CleaningKeepsTheListedChannelsAndOtherOwners)
{
    MessageDatabase database(path());
    // Six rows that share the message id 1, which the unique index allows because owner or channel
    // differs.
    for (QString const& owner : {"me", "you"}) {
        for (QString const& channel : {"a", "b", "c"})
            database.insert(owner, message(channel, 1));
    }
    // Taken literally, an empty list of channels to keep would clear the whole history. It is a
    // call without effect instead.
    database.cleanHistory("me", {});
    for (QString const& channel : {"a", "b", "c"})
        EXPECT_EQ(database.select("me", channel, kFirst, 100).size(), 1) << "an empty list deletes nothing";

    // With only "b" to keep, "a" and "c" go, but just for "me".
    database.cleanHistory("me", {"b"});
    EXPECT_TRUE(database.select("me", "a", kFirst, 100).isEmpty());
    EXPECT_EQ(database.select("me", "b", kFirst, 100).size(), 1);
    EXPECT_TRUE(database.select("me", "c", kFirst, 100).isEmpty());
    for (QString const& channel : {"a", "b", "c"})
        EXPECT_EQ(database.select("you", channel, kFirst, 100).size(), 1) << "another owner's rows stay";
}

TEST_F(MessageHistory, ASecondHistoryOnTheFileLeavesTheFirstItsConnection)
{
    MessageDatabase first(path());
    // In exclusive locking mode SQLite does not give the lock back after a write, so from here on
    // the file is closed to other connections.
    first.insert("me", message("ch", 1));
    std::vector<test_support::LogRecord> const logged = test_support::recordsLoggedBy([&] {
        MessageDatabase second(path());
        // The first keeps the file's lock (exclusive locking mode): the second sees it locked and lets it be.
        EXPECT_TRUE(second.select("me", "ch", kFirst, 100).isEmpty());
        // Written while the second object is still alive, to show that its failed opening did not
        // disturb the first.
        first.insert("me", message("ch", 2));
    });
    EXPECT_EQ(ids(first.select("me", "ch", kFirst, 100)), range(1, 2));
    // By now the second object has been destroyed. If the two shared a connection, its end would
    // have closed this one, and message 3 would be missing.
    first.insert("me", message("ch", 3));
    EXPECT_EQ(ids(first.select("me", "ch", kFirst, 100)), range(1, 3));
    EXPECT_NE(joined(logged).find("locked by another program"), std::string::npos) << joined(logged);
    // A locked file must not be mistaken for a damaged one: moving it aside would take it away
    // from the program that is using it.
    EXPECT_FALSE(QFileInfo::exists(path() + ".damaged"));
}

// What a bad file does at opening: one clear record, the file moved aside only when it is damaged or of another
// version, and nothing else lost.
struct BadFile
{
    char const* name;
    // Makes the bad file (or folder) at the path; the test's folder is given too.
    std::function<void(QString const& path)> make;
    char const* logged;      // the text of the one complaint at opening
    bool movedAside;         // the original's bytes are in messages.damaged and a new history is usable
    bool needsModes = false; // a file or folder mode must bind (root is held to them)
    // Gives back the mode that make took away, so the file can be read and the folder changed
    // again. It stays empty where make changed no mode.
    std::function<void(QString const& path)> undo = {};
};

// Creates the folders on the way, as path() lies in one that does not exist yet, and replaces
// earlier contents. The file is closed on return, so the bytes are on disk before a database opens
// it. A failed ASSERT leaves only this helper, not the test that called it.
void writeBytes(QString const& path, QByteArray const& bytes)
{
    QDir().mkpath(QFileInfo(path).absolutePath());
    QFile file(path);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    file.write(bytes);
}

// Built with the shell, since MessageDatabase itself creates version 6. SQLite makes the file but
// not its folder, hence the mkpath. The user_version is the number that the complaint about the
// schema quotes.
void makeVersionFive(QString const& path)
{
    QDir().mkpath(QFileInfo(path).absolutePath());
    test_support::sqlite3Cli(path.toStdString(),
                             "CREATE TABLE message (user_id TEXT, channel_id TEXT, message_id INTEGER, msg TEXT);"
                             "CREATE TABLE call (id INTEGER);"
                             "INSERT INTO message VALUES ('me', 'ch', 1, 'old');"
                             "PRAGMA user_version = 5;");
}

// The database closes on return, which frees the file for the shell, chmod or resize. With 200
// characters in each message, 400 of them make more than 80000 bytes, so cutting such a file in
// half removes pages that are in use.
void makeSoundFile(QString const& path, int count = 3)
{
    MessageDatabase database(path);
    for (int id = 1; id <= count; ++id)
        database.insert("me", message("ch", id, QString(200, 'x')));
}

TEST_F(MessageHistory, BadFilesAtOpeningTellOnceAndLoseNothingElse)
{
    // Versions below and above 6 are treated alike, both moved aside. The last three cases are
    // those where nothing may be moved: a folder, a sound file without write permission, and a
    // damaged file whose folder refuses the renaming.
    BadFile const cases[] = {
        {"schema version 5", makeVersionFive, "its schema version is 5, not 6", true},
        {"schema version 7",
         [](QString const& p) {
             makeSoundFile(p);
             test_support::sqlite3Cli(p.toStdString(), "PRAGMA user_version = 7;");
         },
         "its schema version is 7, not 6", true},
        {"not an SQLite file", [](QString const& p) { writeBytes(p, QByteArray(4096, 'z')); }, "moved aside", true},
        {"truncated to half",
         [](QString const& p) {
             makeSoundFile(p, 400);
             QFile file(p);
             file.resize(file.size() / 2);
         },
         "moved aside", true},
        {"a folder in its place",
         [](QString const& p) {
             QDir().mkpath(p);
             writeBytes(p + "/keep.txt", "mine");
         },
         "is a folder", false},
        {"read-only",
         [](QString const& p) {
             makeSoundFile(p);
             ::chmod(p.toLocal8Bit().constData(), 0444);
         },
         "is read-only", false, true, [](QString const& p) { ::chmod(p.toLocal8Bit().constData(), 0644); }},
        {"a damaged file in a folder that takes no change",
         [](QString const& p) {
             writeBytes(p, QByteArray(4096, 'z'));
             ::chmod(QFileInfo(p).absolutePath().toLocal8Bit().constData(), 0555);
         },
         "cannot be moved aside", false, true,
         [](QString const& p) { ::chmod(QFileInfo(p).absolutePath().toLocal8Bit().constData(), 0755); }},
    };
    for (BadFile const& c : cases) {
        test_support::TempFolder folder;
        QString const file = QString::fromStdString((folder.path() / "messages").string());
        c.make(file);
        QByteArray const before = QFileInfo(file).isFile() ? test_support::fileBytes(file.toStdString()).c_str() : "";
        // Taken before the database sees the file, as the measure for the comparisons at the end.
        // A folder has no bytes, and for it the comparison is left out.
        std::string const original = QFileInfo(file).isFile() ? test_support::fileBytes(file.toStdString()) : "";
        {
            history_test::HeldToModes modes;
            // If modes did not bind, the opening would succeed and the case would prove nothing,
            // so this counts as a failure instead of passing silently.
            if (c.needsModes && !modes.binds()) {
                ADD_FAILURE() << c.name << ": file modes cannot be made to bind";
                continue;
            }
            bool usable = false;
            std::vector<test_support::LogRecord> const logged = test_support::recordsLoggedBy([&] {
                MessageDatabase database(file);
                // None of the prepared files has a channel "new". One row in it therefore means
                // that both writing and reading work, even if the file held other messages before.
                database.insert("me", message("new", 50));
                usable = database.select("me", "new", kFirst, 100).size() == 1;
            });
            // The first complaint has to give the reason and the path. Later ones may only report
            // failed statements; the search for "nable to" leaves out the first letter so that it
            // finds the word with a capital or a small u.
            std::vector<test_support::LogRecord> const opening = complaints(logged);
            ASSERT_FALSE(opening.empty()) << c.name;
            EXPECT_NE(opening.front().text.find(c.logged), std::string::npos) << c.name << "\n" << joined(logged);
            EXPECT_NE(opening.front().text.find(file.toStdString()), std::string::npos) << c.name;
            // After the one record at opening, only the statements that failed speak.
            for (size_t i = 1; i < opening.size(); ++i)
                EXPECT_TRUE(opening[i].text.find("nable to") != std::string::npos ||
                            opening[i].text.find("Error in inserting") != std::string::npos)
                    << c.name << "\n"
                    << joined(logged);
            // Moving the file aside makes room for a new, working history. A file left in place
            // means that there is none for as long as this object lives.
            EXPECT_EQ(usable, c.movedAside) << c.name;
            if (c.undo)
                c.undo(file);
        }
        // The old bytes must survive under the new name, and the file now at the original path
        // must be a fresh one of version 6.
        if (c.movedAside) {
            EXPECT_EQ(test_support::fileBytes((file + ".damaged").toStdString()), original) << c.name;
            EXPECT_EQ(rows(file, "PRAGMA user_version;"), "6") << c.name;
        } else {
            EXPECT_FALSE(QFileInfo::exists(file + ".damaged")) << c.name;
            if (QFileInfo(file).isFile())
                EXPECT_EQ(test_support::fileBytes(file.toStdString()), original) << c.name;
        }
    }
}

TEST_F(MessageHistory, ALaterDamagedFileReplacesTheOneSetAside)
{
    writeBytes(path(), "first damage, padded to look like a file........");
    {
        // Opening alone sets the file aside; no statement is needed for it.
        MessageDatabase database(path());
    }
    EXPECT_EQ(test_support::fileBytes((path() + ".damaged").toStdString()),
              "first damage, padded to look like a file........");
    // Removes the new history that the first opening created. Otherwise the next helper would try
    // to create its tables in a file that already has one named message.
    QFile::remove(path());
    makeVersionFive(path());
    std::string const second = test_support::fileBytes(path().toStdString());
    {
        MessageDatabase database(path());
    }
    // The second bad file has taken the name, and the bytes of the first are gone: one set-aside
    // file is kept, not a series.
    EXPECT_EQ(test_support::fileBytes((path() + ".damaged").toStdString()), second);
    // Exactly two files, so no journal or temporary file of SQLite is left lying in the folder
    // either.
    QStringList const left = QDir(folder()).entryList(QDir::Files);
    EXPECT_EQ(left, (QStringList{"messages", "messages.damaged"})) << left.join(", ").toStdString();
    EXPECT_EQ(rows(path(), "PRAGMA integrity_check;"), "ok");
}

TEST_F(MessageHistory, AnEmptyFileIsTakenAsNewWithoutSettingItAside)
{
    // Would be overwritten if the empty file were set aside, so its unchanged text at the end
    // shows that this did not happen.
    writeBytes(path() + ".damaged", "an older damaged history");
    // SQLite takes a file of zero bytes as a database without tables, so there is nothing to
    // rescue and nothing to complain about.
    writeBytes(path(), "");
    std::vector<test_support::LogRecord> const logged = test_support::recordsLoggedBy([&] {
        MessageDatabase database(path());
        database.insert("me", message("ch", 1));
    });
    EXPECT_TRUE(complaints(logged).empty()) << joined(logged);
    EXPECT_EQ(test_support::fileBytes((path() + ".damaged").toStdString()), "an older damaged history");
    EXPECT_EQ(rows(path(), "SELECT count(*) FROM message;"), "1");
}

TEST_F(MessageHistory, AFolderThatTakesNoFileTellsOnce)
{
    // The folder is made beforehand and then loses its write permission: it can be entered and
    // listed, but no file can be created in it.
    QDir().mkpath(folder());
    ::chmod(folder().toLocal8Bit().constData(), 0555);
    std::vector<test_support::LogRecord> logged;
    {
        history_test::HeldToModes modes;
        ASSERT_TRUE(modes.binds());
        logged = test_support::recordsLoggedBy([&] {
            MessageDatabase database(path());
            // Without a usable file, select gives an empty page and the caller needs no special
            // case.
            EXPECT_TRUE(database.select("me", "ch", kFirst, 100).isEmpty());
        });
    }
    ::chmod(folder().toLocal8Bit().constData(), 0755);
    std::vector<test_support::LogRecord> const said = complaints(logged);
    ASSERT_FALSE(said.empty());
    EXPECT_NE(said[0].text.find("cannot be"), std::string::npos) << joined(logged);
    EXPECT_FALSE(QFileInfo::exists(path()));
}

// Another program's lock: the file is left as it is, and once the lock is gone its rows are all there.
TEST_F(MessageHistory, AFileLockedElsewhereIsLeftWhole)
{
    struct Case
    {
        char const* name;
        std::function<std::function<void()>(QString const&)> hold; // returns the release
    };
    // Both kinds of holder are tried because POSIX file locks work between processes and do not
    // stop a second connection in the same one; SQLite has to track that case itself.
    Case const cases[] = {
        {"a sqlite3 process in an exclusive transaction",
         [](QString const& p) {
             auto lock = std::make_shared<history_test::SqliteShellLock>(p, "BEGIN EXCLUSIVE");
             EXPECT_TRUE(lock->held());
             // The release shares ownership of the lock, so the lock outlives the function that
             // took it and ends when release is called.
             return [lock]() mutable { lock.reset(); };
         }},
        {"a second connection of this process with BEGIN EXCLUSIVE",
         [](QString const& p) {
             auto db = std::make_shared<QSqlDatabase>(QSqlDatabase::addDatabase("QSQLITE", "holder"));
             db->setDatabaseName(p);
             EXPECT_TRUE(db->open());
             QSqlQuery(*db).exec("BEGIN EXCLUSIVE;");
             // The order counts: the transaction ends first, then the connection closes, then the
             // last handle goes. Qt warns that a connection is still in use if removeDatabase is
             // called while a handle to it exists.
             return [db]() mutable {
                 QSqlQuery(*db).exec("ROLLBACK;");
                 db->close();
                 db.reset();
                 QSqlDatabase::removeDatabase("holder");
             };
         }},
    };
    for (Case const& c : cases) {
        test_support::TempFolder folder;
        QString const file = QString::fromStdString((folder.path() / "messages").string());
        makeSoundFile(file, 3);
        std::string const original = test_support::fileBytes(file.toStdString());
        std::function<void()> release = c.hold(file);
        std::vector<test_support::LogRecord> const logged = test_support::recordsLoggedBy([&] {
            MessageDatabase database(file);
            EXPECT_TRUE(database.select("me", "ch", kFirst, 100).isEmpty()) << c.name;
            // This message is lost, not kept for later: after the release only 1 to 3 are found.
            database.insert("me", message("ch", 4));
        });
        release();
        std::vector<test_support::LogRecord> const said = complaints(logged);
        ASSERT_FALSE(said.empty()) << c.name;
        EXPECT_NE(said[0].text.find("locked by another program"), std::string::npos) << c.name << "\n"
                                                                                     << joined(logged);
        EXPECT_FALSE(QFileInfo::exists(file + ".damaged")) << c.name;
        // Equal bytes show that neither the refused opening nor the failed insert touched the
        // file.
        EXPECT_EQ(test_support::fileBytes(file.toStdString()), original) << c.name;
        // A new object is opened now that the lock is gone, and it must find the rows as they
        // were.
        MessageDatabase after(file);
        EXPECT_EQ(ids(after.select("me", "ch", kFirst, 100)), range(1, 3)) << c.name;
    }
}

TEST_F(MessageHistory, AWriteLockElsewhereFailsOnlyTheWrites)
{
    makeSoundFile(path(), 2);
    std::vector<test_support::LogRecord> logged;
    {
        // BEGIN IMMEDIATE reserves the right to write but still lets others read. Opening and
        // select therefore succeed, and only the insert meets the lock.
        history_test::SqliteShellLock lock(path(), "BEGIN IMMEDIATE");
        ASSERT_TRUE(lock.held());
        logged = test_support::recordsLoggedBy([&] {
            MessageDatabase database(path());
            EXPECT_EQ(ids(database.select("me", "ch", kFirst, 100)), range(1, 2));
            database.insert("me", message("ch", 3));
        });
    }
    std::vector<test_support::LogRecord> const said = complaints(logged);
    // Exactly two complaints, both from the insert: SQLite's own error first, then the message of
    // the method. Opening and reading add none.
    ASSERT_EQ(said.size(), 2u) << joined(logged);
    EXPECT_NE(said[0].text.find("database is locked"), std::string::npos) << joined(logged);
    EXPECT_EQ(said[1].text, "Unable to insert message to database");
    // Opened after the block has released the shell's lock; message 3 was not written later on.
    MessageDatabase after(path());
    EXPECT_EQ(ids(after.select("me", "ch", kFirst, 100)), range(1, 2));
}

} // namespace

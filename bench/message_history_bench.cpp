// The message history against the sqlite3 shell, in one run: 10,000 messages written one statement at a time (each
// committed on its own, as the message storage writes them) and the whole conversation read back as 100 pages of
// 100, newest first, through MessageDatabase; then the sqlite3 program runs the same schema, pragmas and statements
// from a file on a file of its own (values written into the statements, since the shell binds none). The shell's
// times have its start-up (an empty run) taken off. Each side's best of the repetitions counts.
//
//     vz_message_history_bench [repetitions, default 3]

#include "libcore/im/message_database.h"
#include "libcore/im/message_extension.h"

#include <QCoreApplication>
#include <QDateTime>
#include <QFile>
#include <QJsonDocument>
#include <QProcess>
#include <QTemporaryDir>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <functional>
#include <memory>
#include <vector>

namespace {

using Clock = std::chrono::steady_clock;
using core::im::Message;
using core::im::MessageDatabase;

// Must equal kPages times kPageSize (100 * 100): main reads exactly that many pages and ends the
// run unless they add up to this count, and shellPages works out its id bounds from all three.
constexpr int kMessages = 10000;
constexpr int kPages = 100;
constexpr int kPageSize = 100;

[[noreturn]] void fail(char const* what)
{
    std::fprintf(stderr, "vz_message_history_bench: %s\n", what);
    std::exit(1);
}

QDateTime timeOf(int i)
{
    // Seven seconds between neighbours keep time order equal to id order; the last message, i =
    // 9999, falls 69,993 s in, at 19:26:33 of the same day.
    return QDateTime(QDate(2026, 1, 1), QTime(0, 0), Qt::UTC).addSecs(i * 7);
}

QString textOf(int i)
{
    return QStringLiteral("message %1: ").arg(i) + QStringLiteral("some words of a chat ").repeated(4);
}

std::shared_ptr<Message> messageOf(int i)
{
    auto message = std::make_shared<Message>();
    message->setChannel(QStringLiteral("channel-1"));
    // Ids run from 1 to kMessages without gaps, which the bounds computed in shellPages rely on.
    message->setId(static_cast<quint64>(i + 1));
    message->setTime(timeOf(i));
    message->setStatus(Message::Received);
    message->setText(textOf(i));
    message->setSenderUserId(i % 2 ? QStringLiteral("me") : QStringLiteral("peer"));
    message->setOutgoing(i % 2);
    message->setRead(true);
    // Every tenth message carries an extension, 1,000 in all, so both sides also write and read
    // rows whose extensions column is filled.
    if (i % 10 == 0)
        message->setExtension(std::make_shared<core::im::MessageCallInfo>(i % 600, core::im::MessageCallInfo::Ended));
    return message;
}

// Makes an SQL string literal by doubling each inner quote: it's becomes 'it''s'. The text is
// taken by value because replace changes it in place.
QString quoted(QString text)
{
    return QLatin1Char('\'') + text.replace(QLatin1Char('\''), QLatin1String("''")) + QLatin1Char('\'');
}

// The statements MessageDatabase runs, with the values of the same messages written in.
QByteArray shellInserts()
{
    // No BEGIN is written anywhere in this script, so SQLite commits each REPLACE as a transaction
    // of its own.
    QString sql = QStringLiteral(
        "CREATE TABLE message (user_id TEXT NOT NULL, channel_id TEXT NOT NULL, message_id INTEGER NOT NULL, time "
        "TEXT NOT NULL, status INTEGER default 0, msg TEXT, user_from_id TEXT, flags INTEGER default 0, extensions "
        "TEXT );\n"
        "CREATE INDEX idx_user_channel ON message(user_id, channel_id);\n"
        "CREATE UNIQUE INDEX idx_user_channel_msg ON message(user_id, channel_id, message_id);\n"
        "PRAGMA user_version = 6;\nPRAGMA journal_mode = PERSIST;\nPRAGMA locking_mode = EXCLUSIVE;\n");
    core::im::MessageExtensionsSerializer const serializer;
    for (int i = 0; i < kMessages; ++i) {
        std::shared_ptr<Message> const m = messageOf(i);
        // NULL stays outside quoted(), otherwise the column would hold the four-letter text
        // instead of no value.
        QString extensions = QStringLiteral("NULL");
        if (!m->extensions().isEmpty())
            extensions =
                QStringLiteral("CAST(%1 AS BLOB)")
                    .arg(quoted(QString::fromUtf8(QJsonDocument(serializer.serializeMessageExtensions(m->extensions()))
                                                      .toJson(QJsonDocument::Compact))));
        // Each further arg call scans the text already filled in, so a message text holding a
        // percent sign and a digit would be taken for a placeholder; textOf makes none. The
        // extensions go in last, so their JSON is not scanned again. The flags come out as 3 for
        // an outgoing message and 2 for an incoming one.
        sql += QStringLiteral("REPLACE INTO message (user_id, channel_id, message_id, time, status, msg, user_from_id, "
                              "flags, extensions) VALUES ('me', 'channel-1', %1, %2, 3, %3, %4, %5, %6);\n")
                   .arg(m->id())
                   .arg(quoted(m->time().toString(Qt::ISODate)), quoted(m->text()), quoted(m->senderUserId()))
                   .arg((m->isOutgoing() ? 1 : 0) | 2)
                   .arg(extensions);
    }
    return sql.toUtf8();
}

QByteArray shellPages()
{
    // The locking mode belongs to a connection and is not stored in the file, so this second shell
    // process has to set it again. The newest page needs no upper bound on the id.
    QString sql =
        QStringLiteral("PRAGMA locking_mode = EXCLUSIVE;\n"
                       "SELECT message.message_id, time, message.status, msg, user_from_id, flags, extensions "
                       "FROM message WHERE message.user_id = 'me' AND message.channel_id = 'channel-1' ORDER "
                       "BY message.message_id DESC LIMIT 100;\n");
    // The bound is exclusive: page 1 asks for ids below 9901 and gets 9900 to 9801, page 99 asks
    // for ids below 101 and gets 100 to 1.
    for (int page = 1; page < kPages; ++page)
        sql += QStringLiteral("SELECT message.message_id, time, message.status, msg, user_from_id, flags, extensions "
                              "FROM message WHERE message.user_id = 'me' AND message.channel_id = 'channel-1' AND "
                              "message.message_id < %1 ORDER BY message.message_id DESC LIMIT %2;\n")
                   .arg(kMessages - page * kPageSize + 1)
                   .arg(kPageSize);
    return sql.toUtf8();
}

// Milliseconds of `sqlite3 file` reading the statements on its standard input.
double shellRun(QString const& file, QByteArray const& statements)
{
    QProcess shell;
    // The rows are still formatted and written by the shell, but no pipe has to be drained here
    // while it runs.
    shell.setStandardOutputFile(QProcess::nullDevice());
    // The clock starts before the process does, so start-up is part of every result, and main can
    // take it off with the time of an empty run.
    auto const start = Clock::now();
    shell.start(QStringLiteral("sqlite3"), {QStringLiteral("-batch"), file});
    if (!shell.waitForStarted(10000))
        fail("sqlite3 did not start");
    shell.write(statements);
    // The end of input is what makes the shell quit; without it waitForFinished would run into its
    // timeout.
    shell.closeWriteChannel();
    if (!shell.waitForFinished(600000) || shell.exitCode() != 0)
        fail("sqlite3 failed");
    return std::chrono::duration<double, std::milli>(Clock::now() - start).count();
}

double elapsedMs(std::function<void()> const& work)
{
    auto const start = Clock::now();
    work();
    return std::chrono::duration<double, std::milli>(Clock::now() - start).count();
}

} // namespace

int main(int argc, char** argv)
{
    QCoreApplication application(argc, argv);
    // atoi gives 0 for text that is no number, and max lifts that to one repetition.
    int const repetitions = argc > 1 ? std::max(1, std::atoi(argv[1])) : 3;
    // Both scripts are built once, outside any timing, and reused by every repetition.
    QByteArray const inserts = shellInserts();
    QByteArray const pages = shellPages();

    double ourInsert = 1e300, ourPages = 1e300, shellInsert = 1e300, shellPage = 1e300, shellStart = 1e300;
    for (int r = 0; r < repetitions; ++r) {
        // A new folder each time gives both sides an empty file; the script's CREATE TABLE would
        // fail on one already filled.
        QTemporaryDir folder;
        if (!folder.isValid())
            fail("no temporary folder");
        QString const ours = folder.filePath(QStringLiteral("messages"));
        QString const theirs = folder.filePath(QStringLiteral("shell"));
        {
            MessageDatabase database(ours);
            if (!database.isOpen())
                fail("the history did not open");
            // Built ahead so that the timed loop holds only the inserts.
            std::vector<std::shared_ptr<Message>> messages;
            for (int i = 0; i < kMessages; ++i)
                messages.push_back(messageOf(i));
            ourInsert = std::min(ourInsert, elapsedMs([&] {
                                     for (auto const& m : messages)
                                         database.insert(QStringLiteral("me"), m);
                                 }));
            int read = 0;
            ourPages = std::min(ourPages, elapsedMs([&] {
                                    unsigned long long before = MessageDatabase::kFirstPage;
                                    for (int page = 0; page < kPages; ++page) {
                                        core::im::MessageList const& got = database.select(
                                            QStringLiteral("me"), QStringLiteral("channel-1"), before, kPageSize);
                                        // Stopping early leaves read below kMessages, which the
                                        // check after the timing reports.
                                        if (got.isEmpty())
                                            break;
                                        read += got.size();
                                        // The first entry has to be the lowest id of its page for
                                        // the walk to move back a whole page: after 9901 to 10000
                                        // the next bound is 9901.
                                        before = got.first()->id();
                                    }
                                }));
            if (read != kMessages)
                fail("the pages did not hold every message");
        }
        shellStart = std::min(shellStart, shellRun(folder.filePath(QStringLiteral("empty")), QByteArray()));
        // Has to come before the page run, which reads the table this one fills.
        shellInsert = std::min(shellInsert, shellRun(theirs, inserts));
        shellPage = std::min(shellPage, shellRun(theirs, pages));
    }
    // Taken off once, after the loop, from the best times; the three minima may come from
    // different repetitions.
    shellInsert -= shellStart;
    shellPage -= shellStart;
    std::printf("%-44s %14s %14s %8s\n", "work", "MessageDatabase", "sqlite3 shell", "ratio");
    // Milliseconds times 1000 over the count give microseconds each: 250 ms for 10,000 inserts is
    // 25 us. A ratio below 1 means MessageDatabase took less time than the shell.
    std::printf("%-44s %11.1f us %11.1f us %8.2f\n", "insert, each committed on its own (per message)",
                ourInsert * 1000 / kMessages, shellInsert * 1000 / kMessages, ourInsert / shellInsert);
    std::printf("%-44s %11.1f us %11.1f us %8.2f\n", "page of 100, newest first (per page)", ourPages * 1000 / kPages,
                shellPage * 1000 / kPages, ourPages / shellPage);
    std::printf("(sqlite3 start-up taken off: %.1f ms; best of %d)\n", shellStart, repetitions);
    return 0;
}

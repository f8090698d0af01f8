#include "libcore/network/network_files_downloader.h"
#include "libcore/network/timeouts.h"

#include "tests/support/child_process.h"
#include "tests/support/cut_body_server.h"
#include "tests/support/http_servers.h"
#include "tests/support/log_capture.h"
#include "tests/support/peak_memory.h"
#include "tests/support/temp_folder.h"
#include "tests/support/test_files.h"
#include "tests/support/test_main.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QObject>
#include <QProcess>
#include <QTest>
#include <QTimer>
#include <QUrl>

#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <cstdlib>
#include <cstring>
#include <string>

// Bodies far larger than the memory a download may take: each arrives in a child process of its own, whose peak
// memory is measured from the start of the run, and must end whole in the folder or leave nothing of it there.

// Named, so that its helpers stay apart from those of the other tests built into the same unit.
namespace streamed_download_test {

using core::network::ArchiveType;
using core::network::NetworkFilesDownloader;

constexpr qint64 MiB = qint64(1) << 20;
// What a file of the same name as a download holds before the run.
QByteArray const anOlderDownload("an older download");
// What a download may add to the process's peak, whatever the size of its body.
constexpr long long peakGrowthLimitKiB = 64 * 1024;

enum class Server
{
    Scripted, // tests/support/scripted_http_server.py
    Cut,      // cut_body_server.py beside this file
};

struct StreamCase
{
    char const* what;
    Server server;
    std::string path;
    ArchiveType kind;
    // 0 for the downloader's default.
    qint64 limit;
    int code;
    // On success: the file that must arrive whole, of `size` bytes of `fill`. On failure: a file of that name is
    // there before the run and must stay as it was.
    char const* file;
    qint64 size;
    char fill;
    // Part of what the run logs; nullptr for none in particular.
    char const* logged;
    bool stallsAfterSomeBytes;
};

std::string sizePath(char const* route, qint64 bytes)
{
    return std::string(route) + std::to_string(bytes);
}

StreamCase const largeBodies[] = {
    {"announced 300 MiB", Server::Scripted, sizePath("/sized/", 300 * MiB), ArchiveType::NoPacked, 0, 0, "314572800",
     300 * MiB, 's', nullptr, false},
    {"chunked 200 MiB without a length", Server::Scripted, sizePath("/chunked/", 200 * MiB), ArchiveType::NoPacked, 0,
     0, "209715200", 200 * MiB, 'e', nullptr, false},
    // Made by the fixture: one stored entry "big.bin" of 100 MiB of 'z' and a small "note.txt".
    {"archive of 100 MiB", Server::Scripted, "/file/large.zip", ArchiveType::Zip, 0, 0, "big.bin", 100 * MiB, 'z',
     nullptr, false},
};

StreamCase const brokenBodies[] = {
    {"chunked body over the limit", Server::Scripted, sizePath("/chunked/", 300 * MiB), ArchiveType::NoPacked,
     200 * MiB, 2, "314572800", 0, 0, "larger than the limit of 209715200 bytes", false},
    {"chunked archive over the limit", Server::Scripted, sizePath("/chunked/", 300 * MiB), ArchiveType::Zip, 200 * MiB,
     2, "314572800", 0, 0, "larger than the limit of 209715200 bytes", false},
    {"connection cut after 160 of 300 MiB", Server::Cut, "/cut/167772160/314572800/cut.bin", ArchiveType::NoPacked, 0,
     2, "cut.bin", 0, 0, "Downloading failed", false},
    {"stalled after 100 MiB", Server::Scripted, sizePath("/stall/", 100 * MiB), ArchiveType::NoPacked, 0, 2,
     "104857600", 0, 0, "Downloading failed", true},
};

// Where the file first differs from `size` bytes of `fill`: -1 when it holds exactly those, its size when it is
// shorter or longer (or unreadable: 0). Compared byte for byte, which is what a hash of both would tell, for a
// fraction of the processor time a hash of hundreds of MiB takes.
qint64 firstDifference(QString const& path, char fill, qint64 size)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return 0;
    QByteArray const block(int(MiB), fill);
    qint64 offset = 0;
    while (!file.atEnd()) {
        QByteArray const piece = file.read(MiB);
        if (piece.isEmpty())
            return offset;
        if (std::memcmp(piece.constData(), block.constData(), size_t(piece.size())) != 0) {
            for (int i = 0; i < piece.size(); ++i) {
                if (piece.at(i) != fill)
                    return offset + i;
            }
        }
        offset += piece.size();
    }
    return offset == size ? -1 : offset;
}

QStringList folderEntries(QString const& folder)
{
    QStringList names = QDir(folder).entryList(QDir::AllEntries | QDir::NoDotAndDotDot | QDir::Hidden | QDir::System);
    names.sort();
    return names;
}

using test_support::CutBodyServer;

class StreamingServers : public ::testing::Test
{
protected:
    static void SetUpTestSuite()
    {
        scripted = new test_support::ScriptedHttpServer;
        cut = new CutBodyServer;
        QProcess python;
        python.start(QStringLiteral("python3"),
                     {QStringLiteral("-c"),
                      QStringLiteral("import sys, zipfile\n"
                                     "with zipfile.ZipFile(sys.argv[1], 'w', zipfile.ZIP_STORED) as z:\n"
                                     "    with z.open('big.bin', 'w') as f:\n"
                                     "        for _ in range(100): f.write(b'z' * (1 << 20))\n"
                                     "    z.writestr('note.txt', 'small')\n"),
                      QString::fromStdString((scripted->folder() / "large.zip").string())});
        python.waitForFinished(30000);
    }
    static void TearDownTestSuite()
    {
        delete cut;
        cut = nullptr;
        delete scripted;
        scripted = nullptr;
    }

    std::string url(StreamCase const& c) const
    {
        return c.server == Server::Cut ? cut->url(c.path) : scripted->url(c.path);
    }

    // Runs the case in a child and gives the folder it downloaded into.
    QString runCase(char const* table, int index, StreamCase const& c, QString const& olderFile = {})
    {
        QString const dest = QString::fromStdString(temp.str()) + QStringLiteral("/%1-%2/").arg(table).arg(index);
        EXPECT_TRUE(test_support::writeFile(dest + "keep.txt", "the user's own"));
        if (!olderFile.isEmpty()) {
            EXPECT_TRUE(test_support::writeFile(dest + olderFile, anOlderDownload));
        }
        QProcess child;
        test_support::startChild(child, "StreamedDownloadChild.DISABLED_RunsOneCase",
                                 {{QStringLiteral("VZ_STREAM_TABLE"), QString::fromUtf8(table)},
                                  {QStringLiteral("VZ_STREAM_CASE"), QString::number(index)},
                                  {QStringLiteral("VZ_STREAM_URL"), QString::fromStdString(url(c))},
                                  {QStringLiteral("VZ_STREAM_DEST"), dest}});
        test_support::expectChildPassed(child, "StreamedDownloadChild.DISABLED_RunsOneCase", 50000);
        EXPECT_EQ(test_support::readFile(dest + "keep.txt"), "the user's own");
        return dest;
    }

    test_support::TempFolder temp;
    static test_support::ScriptedHttpServer* scripted;
    static CutBodyServer* cut;
};

test_support::ScriptedHttpServer* StreamingServers::scripted = nullptr;
CutBodyServer* StreamingServers::cut = nullptr;

// Two suites, so that each stays within its own time limit.
class StreamedDownloadTest : public StreamingServers
{
};
class StreamedDownloadFailureTest : public StreamingServers
{
};

TEST_F(StreamedDownloadTest, LargeBodiesArriveWholeWithLittleMemory)
{
    ASSERT_GT(cut->port(), 0);
    ASSERT_TRUE(QFile::exists(QString::fromStdString((scripted->folder() / "large.zip").string())));
    int index = 0;
    for (StreamCase const& c : largeBodies) {
        SCOPED_TRACE(c.what);
        QString const dest = runCase("large", index++, c);
        QStringList expected{QString::fromUtf8(c.file), QStringLiteral("keep.txt")};
        if (c.kind == ArchiveType::Zip) {
            expected << QStringLiteral("note.txt");
            EXPECT_EQ(test_support::readFile(dest + "note.txt"), "small");
        }
        expected.sort();
        EXPECT_EQ(folderEntries(dest), expected) << folderEntries(dest).join(' ').toStdString();
    }
}

// The run fails as it always did, nothing of the body is left (no temporary file either), and a file of the same
// name from an earlier download stays as it was.
TEST_F(StreamedDownloadFailureTest, BrokenOrOversizedBodiesLeaveNothingBehind)
{
    ASSERT_GT(cut->port(), 0);
    int index = 0;
    for (StreamCase const& c : brokenBodies) {
        SCOPED_TRACE(c.what);
        QString const older = QString::fromUtf8(c.file);
        QString const dest = runCase("broken", index++, c, older);
        QStringList expected{older, QStringLiteral("keep.txt")};
        expected.sort();
        EXPECT_EQ(folderEntries(dest), expected) << folderEntries(dest).join(' ').toStdString();
        EXPECT_EQ(test_support::readFile(dest + older), anOlderDownload);
    }
}

TEST(StreamedDownloadChild, DISABLED_RunsOneCase)
{
    bool const large = std::string(std::getenv("VZ_STREAM_TABLE")) == "large";
    StreamCase const& c = (large ? largeBodies : brokenBodies)[std::atoi(std::getenv("VZ_STREAM_CASE"))];
    SCOPED_TRACE(c.what);
    QUrl const address(QString::fromUtf8(std::getenv("VZ_STREAM_URL")));
    QString const dest = QString::fromUtf8(std::getenv("VZ_STREAM_DEST"));
    if (c.stallsAfterSomeBytes)
        core::network::setRequestTimeouts({std::chrono::milliseconds(10000), std::chrono::milliseconds(1000)});

    NetworkFilesDownloader downloader;
    if (c.limit > 0) {
        downloader.setMaxBodySize(c.limit);
        ASSERT_EQ(downloader.maxBodySize(), c.limit);
    }
    ASSERT_TRUE(downloader.PushToDownload(address, dest, c.kind));
    test_support::resetPeakResident();
    long long const before = test_support::peakResidentKiB();
    ASSERT_GT(before, 0);

    int successes = 0;
    int failures = 0;
    long long growthKb = 0;
    qint64 mostOnDisk = 0;
    std::string const logged = test_support::textLoggedBy([&] {
        QObject context;
        // What the download's files take in the folder while it runs, looked at every few milliseconds.
        QTimer watch;
        QObject::connect(&watch, &QTimer::timeout, &context, [&] {
            qint64 taken = 0;
            for (QFileInfo const& info : QDir(dest).entryInfoList(QDir::Files | QDir::Hidden | QDir::System)) {
                bool const older = c.code != 0 && info.fileName() == QString::fromUtf8(c.file);
                if (info.fileName() != QLatin1String("keep.txt") && !older)
                    taken += info.size();
            }
            mostOnDisk = std::max(mostOnDisk, taken);
        });
        watch.start(10);
        QObject::connect(&downloader, &NetworkFilesDownloader::downloadingFinishedSuccessfully, &context,
                         [&] { ++successes; });
        QObject::connect(&downloader, &NetworkFilesDownloader::downloadingFinishedIncorrectly, &context,
                         [&] { ++failures; });
        downloader.downloadUnpackAndSave();
        (void)QTest::qWaitFor([&] { return successes + failures > 0; }, 40000);
        QTest::qWait(30);
        growthKb = test_support::peakResidentKiB() - before;
    });

    EXPECT_EQ(successes + failures, 1);
    EXPECT_EQ(failures, c.code != 0 ? 1 : 0);
    EXPECT_EQ(downloader.lastError(), c.code);
    EXPECT_LT(growthKb, peakGrowthLimitKiB) << "peak memory grew by " << growthKb << " KiB";
    if (c.logged) {
        EXPECT_NE(logged.find(c.logged), std::string::npos) << logged;
    }
    // The body went to disk as it arrived, and never beyond the limit. An archive's file has no name in the folder
    // until it is whole where the system offers unnamed files, so only its bound is seen here.
    if (c.kind == ArchiveType::NoPacked) {
        EXPECT_GT(mostOnDisk, 64 * MiB);
    }
    EXPECT_LE(mostOnDisk, c.limit > 0 ? c.limit : NetworkFilesDownloader::defaultMaxBodySize);
    if (c.code == 0) {
        QString const path = dest + QString::fromUtf8(c.file);
        EXPECT_EQ(QFile(path).size(), c.size);
        EXPECT_EQ(firstDifference(path, c.fill, c.size), -1)
            << "the file should be " << c.size << " bytes of '" << c.fill << "'";
    }
}

} // namespace streamed_download_test

VZ_USE_TEST_MAIN(core_application);

#include "libcore/network/network_files_downloader.h"

#include "tests/support/child_process.h"
#include "tests/support/hostile_archives.h"
#include "tests/support/http_servers.h"
#include "tests/support/log_capture.h"
#include "tests/support/peak_memory.h"
#include "tests/support/temp_folder.h"
#include "tests/support/test_files.h"
#include "tests/support/test_main.h"

#include <QDir>
#include <QFile>
#include <QObject>
#include <QTest>
#include <QUrl>

#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <cstdlib>
#include <fstream>
#include <iterator>
#include <string>

namespace {

using core::network::ArchiveType;
using core::network::NetworkFilesDownloader;

QStringList folderEntries(QString const& folder)
{
    QStringList names = QDir(folder).entryList(QDir::AllEntries | QDir::NoDotAndDotDot | QDir::Hidden | QDir::System);
    names.sort();
    return names;
}

// Above the largest crafted archive (zip64.zip, 9 MB).
constexpr qint64 testBodyLimit = qint64(16) << 20;

// One download through the scripted server, run in a child process of its own for its peak memory.
struct LimitCase
{
    char const* what;
    char const* path;
    ArchiveType kind;
    int code;
    // Part of what the run logs; nullptr for none in particular.
    char const* logged;
};

LimitCase const limitCases[] = {
    {"bad CRC", "/file/bad-crc.zip", ArchiveType::Zip, 4, "CRC mismatch"},
    {"does not inflate", "/file/damaged-deflate.zip", ArchiveType::Zip, 4, "does not inflate"},
    {"declared too small", "/file/undersized.zip", ArchiveType::Zip, 4, "inflates beyond its declared"},
    // 200 MB from 0.2 MB: under the effect pack's cap, refused for the archive's ratio.
    {"bomb", "/file/bomb.zip", ArchiveType::Zip, 4, "The zip archive inflates to more than "},
    {"ZIP64 counting too many entries", "/file/zip64-too-many.zip", ArchiveType::Zip, 4,
     "The zip archive has more than 262144 entries."},
    {"hidden record", "/file/hidden-record.zip", ArchiveType::Zip, 4, "more entries than its end record counts"},
    // 5,000 records of 1 MiB: the effect pack's cap refuses them before their overlap is looked at.
    {"overlap", "/file/overlap.zip", ArchiveType::Zip, 4, "inflates to more than 536870912 bytes"},
    {"declared total", "/file/large-total.zip", ArchiveType::Zip, 4, "inflates to more than 536870912 bytes"},
    // No entry is beyond a bound of its own: 1.4 GB in entries under the ratio floor goes past the effect pack's
    // cap, and 120 MiB in entries just under the entry ratio past the archive's ratio.
    {"many small entries", "/file/many-small.zip", ArchiveType::Zip, 4, "inflates to more than 536870912 bytes"},
    {"entries near the ratio", "/file/near-ratio.zip", ArchiveType::Zip, 4, "The zip archive inflates to more than "},
    {"endless body", "/endless", ArchiveType::NoPacked, 2, "larger than the limit of 16777216 bytes"},
    {"endless body for an archive", "/endless", ArchiveType::Zip, 2, "larger than the limit of 16777216 bytes"},
    {"long chunked body", "/chunked/134217728", ArchiveType::NoPacked, 2, "larger than the limit of 16777216 bytes"},
    {"announced oversized body", "/sized/134217728", ArchiveType::NoPacked, 2,
     "larger than the limit of 16777216 bytes"},
    {"body under the limit", "/sized/8388608", ArchiveType::NoPacked, 0, nullptr},
    {"good archive", "/file/good.zip", ArchiveType::Zip, 0, nullptr},
};

class DownloadLimitsTest : public ::testing::Test
{
protected:
    static void SetUpTestSuite()
    {
        server = new test_support::ScriptedHttpServer;
        test_support::makeHostileArchives(QString::fromStdString(server->folder().string()));
    }
    static void TearDownTestSuite()
    {
        delete server;
        server = nullptr;
    }

    test_support::TempFolder temp;
    static test_support::ScriptedHttpServer* server;
};

test_support::ScriptedHttpServer* DownloadLimitsTest::server = nullptr;

// A refused download or archive leaves the folder as it was: no file of it, no temporary file.
TEST_F(DownloadLimitsTest, RefusedDownloadsLeaveTheFolderAsItWas)
{
    int index = 0;
    for (LimitCase const& c : limitCases) {
        SCOPED_TRACE(c.what);
        QString const dest = QString::fromStdString(temp.str()) + QStringLiteral("/dest-%1/").arg(index);
        ASSERT_TRUE(test_support::writeFile(dest + "keep.txt", "the user's own"));
        test_support::runChild("DownloadLimitsChild.DISABLED_RunsOneCase",
                               {{QStringLiteral("VZ_LIMIT_CASE"), QString::number(index)},
                                {QStringLiteral("VZ_LIMIT_URL"), QString::fromStdString(server->url(c.path))},
                                {QStringLiteral("VZ_LIMIT_DEST"), dest}});
        ++index;

        EXPECT_EQ(test_support::readFile(dest + "keep.txt"), "the user's own");
        QStringList const entries = folderEntries(dest);
        if (c.code != 0) {
            EXPECT_EQ(entries, QStringList{"keep.txt"}) << entries.join(' ').toStdString();
        } else if (c.kind == ArchiveType::NoPacked) {
            EXPECT_EQ(entries, (QStringList{"8388608", "keep.txt"})) << entries.join(' ').toStdString();
            EXPECT_EQ(test_support::readFile(dest + "8388608"), QByteArray(8388608, 's'));
        } else {
            EXPECT_EQ(entries,
                      (QStringList{"deflated.txt", "empty-deflated.txt", "empty.txt", "keep.txt", "stored.bin"}))
                << entries.join(' ').toStdString();
            EXPECT_EQ(test_support::readFile(dest + "deflated.txt"),
                      QByteArray("a line that compresses\n").repeated(3000));
            EXPECT_EQ(QFile(dest + "stored.bin").size(), 70000);
            EXPECT_TRUE(test_support::readFile(dest + "empty.txt").isEmpty());
        }
    }
    // Each address was asked for once: an oversized body is not fetched again.
    std::string const requests = server->requests();
    EXPECT_EQ(std::count(requests.begin(), requests.end(), '\n'), int(std::size(limitCases))) << requests;
}

TEST(DownloadLimitsChild, DISABLED_RunsOneCase)
{
    LimitCase const& c = limitCases[std::atoi(std::getenv("VZ_LIMIT_CASE"))];
    SCOPED_TRACE(c.what);
    QUrl const address(QString::fromUtf8(std::getenv("VZ_LIMIT_URL")));
    QString const dest = QString::fromUtf8(std::getenv("VZ_LIMIT_DEST"));

    NetworkFilesDownloader downloader;
    downloader.setMaxBodySize(testBodyLimit);
    ASSERT_EQ(downloader.maxBodySize(), testBodyLimit);
    ASSERT_TRUE(downloader.PushToDownload(address, dest, c.kind));
    long long const before = test_support::peakResidentKiB();
    ASSERT_GT(before, 0);

    int successes = 0;
    int failures = 0;
    auto const start = std::chrono::steady_clock::now();
    std::string const logged = test_support::textLoggedBy([&] {
        QObject context;
        QObject::connect(&downloader, &NetworkFilesDownloader::downloadingFinishedSuccessfully, &context,
                         [&] { ++successes; });
        QObject::connect(&downloader, &NetworkFilesDownloader::downloadingFinishedIncorrectly, &context,
                         [&] { ++failures; });
        downloader.downloadUnpackAndSave();
        (void)QTest::qWaitFor([&] { return successes + failures > 0; }, 15000);
        QTest::qWait(30);
    });
    auto const took = std::chrono::steady_clock::now() - start;

    EXPECT_EQ(successes + failures, 1);
    EXPECT_EQ(failures, c.code != 0 ? 1 : 0);
    EXPECT_EQ(downloader.lastError(), c.code);
    // The run ends within the wait above (an endless body would run on); what it holds meanwhile is bounded by the
    // peak-memory check below. Seconds of room: the bodies are 16 MiB, slow to make on a loaded machine.
    EXPECT_LT(took, std::chrono::seconds(15));
    if (c.logged) {
        EXPECT_NE(logged.find(c.logged), std::string::npos) << logged;
    }
    if (c.code == 2) {
        EXPECT_NE(logged.find(address.toString().toStdString()), std::string::npos) << "names the address";
    }
    long long const growthKb = test_support::peakResidentKiB() - before;
    EXPECT_LT(growthKb, 64 * 1024) << "peak memory grew by " << growthKb << " KiB";
}

} // namespace

VZ_USE_TEST_MAIN(core_application);

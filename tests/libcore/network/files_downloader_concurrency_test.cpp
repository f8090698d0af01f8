#include "libcore/network/network_files_downloader.h"

#include "tests/support/http_servers.h"
#include "tests/support/temp_folder.h"
#include "tests/support/test_files.h"
#include "tests/support/test_main.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QTest>
#include <QThread>
#include <QUrl>

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <future>
#include <memory>
#include <string>
#include <utility>

namespace {

using core::network::ArchiveType;
using core::network::NetworkFilesDownloader;
using test_support::readFile;
using test_support::writeFile;

constexpr int archiveEntries = 2000;

// The worker that saves a file runs while the downloader's thread goes on: these tests delete and move the
// downloader at the moments the worker is busy or has just reported, and check that the files still come out
// whole and that no downloader hears of a save that is not its own.
class FilesDownloaderConcurrencyTest : public ::testing::Test
{
protected:
    static void SetUpTestSuite()
    {
        server = new test_support::NginxServer("");
        QString const files = root() + "/files";
        QString const staging = root() + "/staging";
        QDir().mkpath(files);
        // Enough entries that unpacking takes a while, so the tests can act while the worker writes: at some tens of
        // microseconds an entry, a few hundred would be gone between two looks of waitForTheWorker().
        QStringList arguments{"-q", "-j", "-0", files + "/many.zip"};
        for (int i = 0; i < archiveEntries; ++i) {
            QString const name = QString("entry%1.bin").arg(i, 3, 10, QLatin1Char('0'));
            writeFile(staging + "/" + name, test_support::randomBytes(16384));
            arguments << name;
        }
        test_support::runProgram("zip", arguments, staging);
        for (int i = 0; i < 6; ++i)
            writeFile(files + QString("/small%1.bin").arg(i), test_support::randomBytes(3000 + i));
    }
    static void TearDownTestSuite()
    {
        delete server;
        server = nullptr;
    }

    static QString root() { return QString::fromStdString(server->root().string()); }
    static QUrl url(QString const& path) { return QUrl(QString::fromStdString(server->url(path.toStdString()))); }

    QString folder(QString const& name)
    {
        QString const path = QString::fromStdString(temp.str()) + "/" + name + "/";
        QDir().mkpath(path);
        return path;
    }

    static QStringList entriesOf(QString const& folder)
    {
        return QDir(folder).entryList(QDir::AllEntries | QDir::NoDotAndDotDot | QDir::Hidden | QDir::System,
                                      QDir::Name);
    }
    static bool hasTemporaryFiles(QString const& folder)
    {
        return !QDir(folder).entryList({"~*.part"}, QDir::Files | QDir::Hidden | QDir::System).isEmpty();
    }
    // Runs the event loop until the worker has begun to write into the folder.
    static bool waitForTheWorker(QString const& folder)
    {
        return QTest::qWaitFor([&] { return hasTemporaryFiles(folder); }, 10000);
    }
    static bool unpackedWhole(QString const& folder)
    {
        return entriesOf(folder).size() == archiveEntries && !hasTemporaryFiles(folder);
    }

    test_support::TempFolder temp;
    static test_support::NginxServer* server;
};

test_support::NginxServer* FilesDownloaderConcurrencyTest::server = nullptr;

// The receiver of an end signal may delete the downloader at once, on every way a run ends: after the last save,
// after a failed save, and inside the finished() of the reply that failed.
TEST_F(FilesDownloaderConcurrencyTest, MayBeDeletedByTheReceiverOfItsEndSignal)
{
    struct Case
    {
        char const* what;
        char const* path;
        bool blocked; // the destination exists already: the save fails
        bool succeeds;
    };
    for (Case const& c :
         {Case{"success", "/files/small0.bin", false, true}, Case{"save failure", "/files/small0.bin", true, false},
          Case{"network failure", "/files/absent.bin", false, false}}) {
        SCOPED_TRACE(c.what);
        QString const dest = folder(QString("deleted-") + c.what);
        if (c.blocked)
            writeFile(dest + "small0.bin", "kept");
        auto* downloader = new NetworkFilesDownloader;
        ASSERT_TRUE(downloader->PushToDownload(url(c.path), dest, ArchiveType::NoPacked));
        int ends = 0;
        int lastError = -1;
        auto const end = [&] {
            ++ends;
            lastError = downloader->lastError();
            delete downloader;
        };
        QObject::connect(downloader, &NetworkFilesDownloader::downloadingFinishedSuccessfully, end);
        QObject::connect(downloader, &NetworkFilesDownloader::downloadingFinishedIncorrectly, end);
        downloader->downloadUnpackAndSave();

        ASSERT_TRUE(QTest::qWaitFor([&] { return ends > 0; }, 10000));
        QTest::qWait(50);
        EXPECT_EQ(ends, 1);
        EXPECT_EQ(lastError, c.succeeds ? 0 : c.blocked ? 5 : 2);
        if (c.blocked) {
            EXPECT_EQ(readFile(dest + "small0.bin"), "kept");
        }
    }
}

// Deleted while its worker unpacks: the worker finishes the archive unobserved and reaches no one.
TEST_F(FilesDownloaderConcurrencyTest, ASaveOutlivesItsDownloader)
{
    QString const dest = folder("outlived");
    auto downloader = std::make_unique<NetworkFilesDownloader>();
    ASSERT_TRUE(downloader->PushToDownload(url("/files/many.zip"), dest, ArchiveType::Zip));
    int heard = 0;
    QObject::connect(downloader.get(), &NetworkFilesDownloader::oneFileDownloaded, [&] { ++heard; });
    QObject::connect(downloader.get(), &NetworkFilesDownloader::downloadingFinishedSuccessfully, [&] { ++heard; });
    downloader->downloadUnpackAndSave();
    ASSERT_TRUE(waitForTheWorker(dest));

    downloader.reset();

    EXPECT_TRUE(QTest::qWaitFor([&] { return unpackedWhole(dest); }, 10000)) << entriesOf(dest).size();
    QTest::qWait(50);
    EXPECT_EQ(heard, 0);
    EXPECT_EQ(readFile(dest + "entry123.bin"), readFile(root() + "/staging/entry123.bin"));
}

// Moved while its worker unpacks: the result goes to the new owner.
TEST_F(FilesDownloaderConcurrencyTest, ASaveFollowsAMove)
{
    QString const dest = folder("followed");
    NetworkFilesDownloader first;
    ASSERT_TRUE(first.PushToDownload(url("/files/many.zip"), dest, ArchiveType::Zip));
    int firstSignals = 0;
    QObject::connect(&first, &NetworkFilesDownloader::oneFileDownloaded, [&] { ++firstSignals; });
    first.downloadUnpackAndSave();
    ASSERT_TRUE(waitForTheWorker(dest));

    NetworkFilesDownloader second(std::move(first));
    int successes = 0;
    QObject::connect(&second, &NetworkFilesDownloader::downloadingFinishedSuccessfully, [&] { ++successes; });

    ASSERT_TRUE(QTest::qWaitFor([&] { return successes > 0; }, 10000));
    QTest::qWait(30);
    EXPECT_EQ(successes, 1);
    EXPECT_EQ(firstSignals, 0);
    EXPECT_EQ(second.lastError(), 0);
    EXPECT_TRUE(unpackedWhole(dest));
}

// A run passed back and forth between two objects at every turn of the event loop, so that saves end before,
// during and after moves: it still fetches every file exactly once and ends exactly once.
TEST_F(FilesDownloaderConcurrencyTest, ARunSurvivesBeingMovedAtEveryTurn)
{
    for (int round = 0; round < 5; ++round) {
        SCOPED_TRACE(round);
        QString const dest = folder(QString("ping-pong%1").arg(round));
        NetworkFilesDownloader objects[2];
        int files = 0;
        int successes = 0;
        int failures = 0;
        for (NetworkFilesDownloader& o : objects) {
            QObject::connect(&o, &NetworkFilesDownloader::oneFileDownloaded, [&] { ++files; });
            QObject::connect(&o, &NetworkFilesDownloader::downloadingFinishedSuccessfully, [&] { ++successes; });
            QObject::connect(&o, &NetworkFilesDownloader::downloadingFinishedIncorrectly, [&] { ++failures; });
        }
        for (int i = 0; i < 6; ++i)
            ASSERT_TRUE(
                objects[0].PushToDownload(url(QString("/files/small%1.bin").arg(i)), dest, ArchiveType::NoPacked));
        objects[0].downloadUnpackAndSave();

        int current = 0;
        int moves = 0;
        while (successes + failures == 0 && moves < 200000) {
            QCoreApplication::processEvents();
            objects[1 - current] = std::move(objects[current]);
            current = 1 - current;
            ++moves;
        }
        QTest::qWait(30);
        EXPECT_EQ(successes, 1);
        EXPECT_EQ(failures, 0);
        EXPECT_EQ(files, 6);
        EXPECT_EQ(entriesOf(dest).size(), 6);
        for (int i = 0; i < 6; ++i)
            EXPECT_EQ(readFile(dest + QString("small%1.bin").arg(i)),
                      readFile(root() + QString("/files/small%1.bin").arg(i)));
    }
}

// fileSaved comes on the downloader's thread, with none of the downloader's locks held: a receiver connected
// directly that takes its time (here up to five seconds when called on any other thread) holds up nothing, and the
// downloader can be deleted at once.
TEST_F(FilesDownloaderConcurrencyTest, FileSavedComesOnTheDownloadersThreadWithNoLockHeld)
{
    QString const dest = folder("told");
    auto* downloader = new NetworkFilesDownloader;
    ASSERT_TRUE(downloader->PushToDownload(url("/files/small1.bin"), dest, ArchiveType::NoPacked));
    std::promise<void> letGo;
    std::shared_future<void> const released = letGo.get_future().share();
    std::atomic<QThread*> toldOn{nullptr};
    QObject::connect(
        downloader, &NetworkFilesDownloader::fileSaved, downloader,
        [&toldOn, released] {
            toldOn = QThread::currentThread();
            if (QThread::currentThread() != QCoreApplication::instance()->thread())
                released.wait_for(std::chrono::seconds(5));
        },
        Qt::DirectConnection);
    // Whatever happens, a receiver waiting on another thread is let go.
    struct LetGoAtExit
    {
        std::promise<void>& letGo;
        ~LetGoAtExit() { letGo.set_value(); }
    } const letGoAtExit{letGo};
    downloader->downloadUnpackAndSave();
    ASSERT_TRUE(QTest::qWaitFor([&] { return toldOn.load() != nullptr; }, 10000));
    EXPECT_EQ(toldOn.load(), QCoreApplication::instance()->thread());

    auto const before = std::chrono::steady_clock::now();
    delete downloader;
    EXPECT_LT(std::chrono::steady_clock::now() - before, std::chrono::seconds(1));
    EXPECT_EQ(readFile(dest + "small1.bin"), readFile(root() + "/files/small1.bin"));
}

} // namespace

VZ_USE_TEST_MAIN(core_application);

#include "libcore/network/download_manager.h"
#include "libcore/network/download_task.h"
#include "libcore/network/manager.h"

#include "libcore/settings/network.h"
#include "tests/support/cut_body_server.h"
#include "tests/support/http_servers.h"
#include "tests/support/log_capture.h"
#include "tests/support/peak_memory.h"
#include "tests/support/temp_folder.h"
#include "tests/support/test_main.h"

#include <QByteArray>
#include <QCoreApplication>
#include <QCryptographicHash>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QTest>

#include <gtest/gtest.h>

#include <sys/stat.h>

#include <algorithm>
#include <atomic>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <functional>
#include <memory>
#include <mutex>
#include <stdexcept>
#include <string>

// A task's body goes to a file in the system temp folder as it arrives: a body of hundreds of MiB takes little
// memory, and no way out of a task leaves its file behind.

// Named, so that its helpers stay apart from those of the other tests built into the same unit.
namespace streamed_task_test {

using core::network::DownloadManager;
using core::network::DownloadTask;
using Status = DownloadTask::Status;

constexpr qint64 MiB = qint64(1) << 20;

QByteArray expectedHash(char fill, qint64 size)
{
    QCryptographicHash hash(QCryptographicHash::Sha1);
    QByteArray const block(int(MiB), fill);
    for (qint64 left = size; left > 0; left -= MiB)
        hash.addData(block.constData(), int(std::min(left, MiB)));
    return hash.result();
}

// The body files of tasks in the temp folder: those with a name there, and those this process holds open, named or
// not (where the system offers unnamed files, a body has no name until it is whole).
struct BodyFiles
{
    std::vector<std::string> named;
    int open = 0;
    qint64 largest = -1;

    bool none() const { return named.empty() && open == 0; }
};

BodyFiles bodyFiles(QString const& folder)
{
    BodyFiles files;
    std::string const prefix = QDir(folder).canonicalPath().toStdString() + "/";
    QStringList const pattern{QLatin1String(DownloadTask::temporaryFilePrefix) + QLatin1Char('*')};
    for (QFileInfo const& info : QDir(folder).entryInfoList(pattern, QDir::Files | QDir::Hidden | QDir::System)) {
        files.named.push_back(info.absoluteFilePath().toStdString());
        files.largest = std::max(files.largest, info.size());
    }
    std::error_code error;
    for (auto const& entry : std::filesystem::directory_iterator("/proc/self/fd", error)) {
        std::error_code linkError;
        std::string const target = std::filesystem::read_symlink(entry.path(), linkError).string();
        if (linkError || target.rfind(prefix, 0) != 0)
            continue;
        ++files.open;
        struct stat info = {};
        if (::stat(entry.path().c_str(), &info) == 0)
            files.largest = std::max(files.largest, qint64(info.st_size));
    }
    return files;
}

using test_support::CutBodyServer;

// Each test has a folder of its own as the system temp folder, so that its count of body files sees only its own
// tasks while other test programs run beside it.
class StreamedTask : public ::testing::Test
{
protected:
    static void SetUpTestSuite()
    {
        scripted_ = new test_support::ScriptedHttpServer;
        cut_ = new CutBodyServer;
        network_ = new core::settings::Network();
        manager_ = new core::network::Manager(network_);
    }
    static void TearDownTestSuite()
    {
        delete manager_;
        delete network_;
        delete cut_;
        delete scripted_;
    }

    void SetUp() override
    {
        savedTemp_ = qgetenv("TMPDIR");
        hadTemp_ = qEnvironmentVariableIsSet("TMPDIR");
        qputenv("TMPDIR", QByteArray::fromStdString(temp_.str()));
        ASSERT_EQ(QDir(QDir::tempPath()).canonicalPath(), QDir(QString::fromStdString(temp_.str())).canonicalPath());
        downloads_ = std::make_unique<DownloadManager>(manager_);
    }
    void TearDown() override
    {
        downloads_.reset();
        QCoreApplication::processEvents();
        if (hadTemp_)
            qputenv("TMPDIR", savedTemp_);
        else
            qunsetenv("TMPDIR");
    }

    QString tempFolder() const { return QString::fromStdString(temp_.str()); }

    static test_support::ScriptedHttpServer* scripted_;
    static CutBodyServer* cut_;
    static core::settings::Network* network_;
    static core::network::Manager* manager_;
    test_support::TempFolder temp_;
    QByteArray savedTemp_;
    bool hadTemp_ = false;
    std::unique_ptr<DownloadManager> downloads_;
};

test_support::ScriptedHttpServer* StreamedTask::scripted_ = nullptr;
CutBodyServer* StreamedTask::cut_ = nullptr;
core::settings::Network* StreamedTask::network_ = nullptr;
core::network::Manager* StreamedTask::manager_ = nullptr;

// What the processing function saw of its body and of the process while it ran.
struct Seen
{
    std::mutex mutex;
    bool called = false;
    qint64 size = -1;
    QByteArray hash;
    long long anonymousAtStartKiB = -1;
    long long anonymousAfterReadingKiB = -1;
    long long peakAtStartKiB = -1;
    BodyFiles filesDuringCall;
    unsigned mode = 0;
};

TEST_F(StreamedTask, ALargeBodyReachesTheFunctionWholeWithLittleMemory)
{
    qint64 const size = 300 * MiB;
    Seen seen;
    QString const folder = tempFolder();
    auto task = std::make_shared<DownloadTask>(
        scripted_->url("/sized/" + std::to_string(size)), [&seen, folder](QByteArray const& data) {
            std::lock_guard<std::mutex> lock(seen.mutex);
            seen.called = true;
            seen.anonymousAtStartKiB = test_support::anonymousResidentKiB();
            seen.peakAtStartKiB = test_support::peakResidentKiB();
            seen.filesDuringCall = bodyFiles(folder);
            struct stat info = {};
            if (!seen.filesDuringCall.named.empty() && ::stat(seen.filesDuringCall.named[0].c_str(), &info) == 0)
                seen.mode = info.st_mode & 0777u;
            seen.size = data.size();
            seen.hash = QCryptographicHash::hash(data, QCryptographicHash::Sha1);
            seen.anonymousAfterReadingKiB = test_support::anonymousResidentKiB();
            return true;
        });
    test_support::resetPeakResident();
    long long const anonymousBefore = test_support::anonymousResidentKiB();
    long long const peakBefore = test_support::peakResidentKiB();
    ASSERT_GT(anonymousBefore, 0);
    ASSERT_GT(peakBefore, 0);

    ASSERT_TRUE(downloads_->processTask(task));
    ASSERT_TRUE(QTest::qWaitFor([&] { return task->isFinished(); }, 40000));
    EXPECT_EQ(task->status(), Status::Finished);

    std::lock_guard<std::mutex> lock(seen.mutex);
    ASSERT_TRUE(seen.called);
    EXPECT_EQ(seen.size, size);
    EXPECT_EQ(seen.hash.toHex().toStdString(), expectedHash('s', size).toHex().toStdString());
    // Qt's read buffer and the pieces in flight take a few MiB; the body itself is never held.
    constexpr long long growthLimitKiB = 32 * 1024;
    EXPECT_LT(seen.anonymousAtStartKiB - anonymousBefore, growthLimitKiB);
    EXPECT_LT(seen.anonymousAfterReadingKiB - anonymousBefore, growthLimitKiB);
    EXPECT_LT(seen.peakAtStartKiB - peakBefore, 2 * growthLimitKiB) << "the download took memory with its body";
    // The body lay in one file of the owner only while the function ran, and went afterwards.
    ASSERT_EQ(seen.filesDuringCall.named.size(), 1u);
    EXPECT_EQ(seen.filesDuringCall.largest, size);
    EXPECT_EQ(seen.mode, 0600u);
    EXPECT_TRUE(bodyFiles(folder).none());
}

// Every end of a task, good or bad, leaves no body file in the temp folder.
TEST_F(StreamedTask, NoWayOutLeavesTheBodyFileBehind)
{
    enum class Function
    {
        None,
        Accepts,
        Rejects,
        Throws,
    };
    enum class Action
    {
        Wait,
        // Once the first 4 MiB of the body are on disk.
        Abort,
        Destroy,
    };
    struct Case
    {
        char const* what;
        std::string url;
        qint64 limit; // 0: the task's default
        Function function;
        Action action;
        Status end;
        bool failsWithError;
        qint64 processed; // bytes the function got; -1: not called
    } const cases[] = {
        {"processed", scripted_->url("/chunked/" + std::to_string(6 * MiB)), 0, Function::Accepts, Action::Wait,
         Status::Finished, false, 6 * MiB},
        {"an empty body", scripted_->url("/sized/0"), 0, Function::Accepts, Action::Wait, Status::Finished, false, 0},
        {"no function", scripted_->url("/sized/" + std::to_string(MiB)), 0, Function::None, Action::Wait,
         Status::Finished, false, -1},
        {"the function says no", scripted_->url("/sized/" + std::to_string(MiB)), 0, Function::Rejects, Action::Wait,
         Status::Failed, false, MiB},
        {"the function throws", scripted_->url("/sized/" + std::to_string(MiB)), 0, Function::Throws, Action::Wait,
         Status::Failed, false, MiB},
        {"announced over the limit", scripted_->url("/sized/" + std::to_string(2 * MiB + 1)), 2 * MiB,
         Function::Accepts, Action::Wait, Status::Failed, true, -1},
        {"sent over the limit", scripted_->url("/chunked/" + std::to_string(8 * MiB)), 2 * MiB, Function::Accepts,
         Action::Wait, Status::Failed, true, -1},
        {"an error page", scripted_->url("/missing"), 0, Function::Accepts, Action::Wait, Status::Failed, true, -1},
        {"connection cut", cut_->url("/cut/" + std::to_string(6 * MiB) + "/" + std::to_string(12 * MiB) + "/x.bin"), 0,
         Function::Accepts, Action::Wait, Status::Failed, true, -1},
        {"aborted", scripted_->url("/stall/" + std::to_string(6 * MiB)), 0, Function::Accepts, Action::Abort,
         Status::Aborted, false, -1},
        {"destroyed", scripted_->url("/stall/" + std::to_string(6 * MiB)), 0, Function::Accepts, Action::Destroy,
         Status::Idle, false, -1},
    };
    ASSERT_GT(cut_->port(), 0);
    QString const folder = tempFolder();
    for (Case const& c : cases) {
        SCOPED_TRACE(c.what);
        std::atomic<qint64> processed{-1};
        std::atomic<int> filesDuringCall{-1};
        DownloadTask::ProcessingFunction processing;
        if (c.function != Function::None) {
            processing = [&, function = c.function](QByteArray const& data) {
                filesDuringCall = int(bodyFiles(folder).named.size());
                processed = data.size();
                if (function == Function::Throws)
                    throw std::runtime_error("cannot store it");
                return function == Function::Accepts;
            };
        }
        auto task = std::make_shared<DownloadTask>(c.url, processing);
        if (c.limit > 0)
            task->setMaxBodySize(c.limit);
        int errors = 0;
        QObject::connect(task.get(), &DownloadTask::errorOccured, [&errors] { ++errors; });
        ASSERT_TRUE(downloads_->processTask(task));
        if (c.action != Action::Wait) {
            // The body goes to disk as it arrives.
            ASSERT_TRUE(QTest::qWaitFor(
                [&] {
                    BodyFiles const files = bodyFiles(folder);
                    return files.open == 1 && files.largest >= 4 * MiB;
                },
                10000))
                << int(task->status());
            EXPECT_EQ(task->status(), Status::Downloading);
        }
        if (c.action == Action::Abort)
            task->abort();
        if (c.action == Action::Destroy) {
            downloads_.reset();
            task.reset();
            downloads_ = std::make_unique<DownloadManager>(manager_);
        } else {
            ASSERT_TRUE(QTest::qWaitFor([&] { return task->isFinished(); }, 10000));
            EXPECT_EQ(task->status(), c.end);
            EXPECT_EQ(errors, c.failsWithError ? 1 : 0);
            EXPECT_EQ(task->error() != QNetworkReply::NoError, c.failsWithError) << task->error();
        }
        QTest::qWait(20);
        EXPECT_EQ(processed.load(), c.processed);
        if (c.processed >= 0) {
            EXPECT_EQ(filesDuringCall.load(), 1) << "the body's file was gone during the call";
        }
        BodyFiles const left = bodyFiles(folder);
        EXPECT_TRUE(left.none()) << left.named.size() << " named and " << left.open << " open body files left";
    }
}

// Without a file for its body the task does not run at all, and says why: a temp folder that is missing, and a file
// where the folder should be.
TEST_F(StreamedTask, ATaskWithoutAPlaceForItsBodyFails)
{
    QString const missing = tempFolder() + QStringLiteral("/not-there");
    QString const aFile = tempFolder() + QStringLiteral("/a-file");
    QFile made(aFile);
    ASSERT_TRUE(made.open(QIODevice::WriteOnly));
    made.close();
    for (QString const& place : {missing, aFile}) {
        SCOPED_TRACE(place.toStdString());
        bool called = false;
        auto task = std::make_shared<DownloadTask>(scripted_->url("/sized/100"), [&called](QByteArray const&) {
            called = true;
            return true;
        });
        std::vector<QNetworkReply::NetworkError> errors;
        int finished = 0;
        QObject::connect(task.get(), &DownloadTask::errorOccured,
                         [&errors](QNetworkReply::NetworkError error) { errors.push_back(error); });
        QObject::connect(task.get(), &DownloadTask::finished, [&finished] { ++finished; });
        std::string const logged = test_support::textLoggedBy([&] {
            // Only around the start: the file is made there, and the log capture needs a temp folder of its own.
            qputenv("TMPDIR", place.toLocal8Bit());
            bool const started = downloads_->processTask(task);
            qputenv("TMPDIR", tempFolder().toLocal8Bit());
            ASSERT_TRUE(started);
            ASSERT_TRUE(QTest::qWaitFor([&] { return task->isFinished(); }, 5000));
            QTest::qWait(50);
        });
        EXPECT_EQ(task->status(), Status::Failed);
        EXPECT_EQ(task->error(), QNetworkReply::UnknownContentError);
        EXPECT_EQ(errors, std::vector<QNetworkReply::NetworkError>{QNetworkReply::UnknownContentError});
        EXPECT_EQ(finished, 1);
        EXPECT_FALSE(called);
        EXPECT_NE(logged.find("Could not create a file for the download"), std::string::npos) << logged;
    }
    EXPECT_FALSE(QFileInfo::exists(missing));
    EXPECT_EQ(QDir(tempFolder()).entryList(QDir::AllEntries | QDir::NoDotAndDotDot | QDir::Hidden | QDir::System),
              QStringList{QStringLiteral("a-file")});
}

} // namespace streamed_task_test

VZ_USE_TEST_MAIN(core_application);

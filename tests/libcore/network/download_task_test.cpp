#include "libcore/network/download_manager.h"
#include "libcore/network/download_task.h"
#include "libcore/network/manager.h"

#include "libcore/log/logger.h"
#include "libcore/misc/identity.h"
#include "libcore/settings/network.h"
#include "tests/libcore/network/event_loop.h"
#include "tests/support/http_servers.h"
#include "tests/support/log_reader.h"
#include "tests/support/temp_folder.h"
#include "tests/support/test_main.h"

#include <QByteArray>
#include <QCoreApplication>
#include <QThread>

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <fstream>
#include <functional>
#include <future>
#include <memory>
#include <mutex>
#include <stdexcept>
#include <string>
#include <thread>
#include <vector>

using core::network::DownloadManager;
using core::network::DownloadTask;
using test_support::NginxServer;
using ::testing::ElementsAre;
using ::testing::ElementsAreArray;
using Status = DownloadTask::Status;

namespace {

char const* name(Status status)
{
    switch (status) {
    case Status::Idle:
        return "Idle";
    case Status::Downloading:
        return "Downloading";
    case Status::Extracting:
        return "Extracting";
    case Status::Failed:
        return "Failed";
    case Status::Finished:
        return "Finished";
    case Status::Aborted:
        return "Aborted";
    }
    return "?";
}

using network_test::spinUntil;

void spinFor(int ms)
{
    spinUntil([] { return false; }, ms);
}

// What a task said, in order, with the status it reported at each statusChanged() and the progress at each
// progressChanged().
struct Recorder
{
    explicit Recorder(DownloadTask& task)
    {
        QObject::connect(&task, &DownloadTask::statusChanged, [this, &task] { events.push_back(name(task.status())); });
        QObject::connect(&task, &DownloadTask::progressChanged, [this, &task] {
            events.push_back("progress");
            progress.push_back({task.progress(), task.status()});
        });
        QObject::connect(&task, &DownloadTask::errorOccured, [this](QNetworkReply::NetworkError error) {
            events.push_back("error " + std::to_string(error));
        });
        QObject::connect(&task, &DownloadTask::finished, [this] {
            events.push_back("finished");
            ++finished;
        });
    }

    std::vector<std::string> events;
    std::vector<std::pair<double, Status>> progress;
    int finished = 0;
};

class Download : public ::testing::Test
{
protected:
    static void SetUpTestSuite()
    {
        server_ = new NginxServer("");
        for (int size : {100, 4095, 4096, 300000})
            std::ofstream(server_->root() / ("f" + std::to_string(size) + ".bin")) << std::string(size, 'd');
        std::ofstream(server_->root() / "payload.txt") << "payload bytes";
        for (int i = 0; i < 8; ++i)
            std::ofstream(server_->root() / ("f" + std::to_string(i) + ".txt")) << "file " << i;
        network_ = new core::settings::Network();
        manager_ = new core::network::Manager(network_);
    }
    static void TearDownTestSuite()
    {
        delete manager_;
        delete network_;
        delete server_;
    }

    void SetUp() override { downloads_ = std::make_unique<DownloadManager>(manager_); }
    void TearDown() override
    {
        downloads_.reset();
        // Replies released by tasks go with deleteLater; let them go before the next test.
        QCoreApplication::processEvents();
    }

    static std::string url(std::string const& path) { return server_->url(path); }

    static NginxServer* server_;
    static core::settings::Network* network_;
    static core::network::Manager* manager_;
    std::unique_ptr<DownloadManager> downloads_;
};

NginxServer* Download::server_ = nullptr;
core::settings::Network* Download::network_ = nullptr;
core::network::Manager* Download::manager_ = nullptr;

TEST_F(Download, AGoodDownloadEndsByItsProcessingFunction)
{
    struct Case
    {
        char const* name;
        std::function<bool(QByteArray const&)> verdict; // empty: no processing function
        std::vector<std::string> events;
        Status end;
    } const cases[] = {
        {"no function", {}, {"Downloading", "progress", "Finished", "finished"}, Status::Finished},
        {"true",
         [](QByteArray const&) { return true; },
         {"Downloading", "progress", "Extracting", "Finished", "finished"},
         Status::Finished},
        {"false",
         [](QByteArray const&) { return false; },
         {"Downloading", "progress", "Extracting", "Failed", "finished"},
         Status::Failed},
        {"throws",
         [](QByteArray const&) -> bool { throw std::runtime_error("boom"); },
         {"Downloading", "progress", "Extracting", "Failed", "finished"},
         Status::Failed},
    };
    test_support::TempFolder logFolder;
    {
        P7::Logger logger({{"/P7.Dir", logFolder.str()}});
        for (auto const& c : cases) {
            SCOPED_TRACE(c.name);
            std::mutex mutex;
            QByteArray seen;
            bool onPool = false;
            DownloadTask::ProcessingFunction processing;
            if (c.verdict) {
                processing = [&, verdict = c.verdict](QByteArray const& data) {
                    {
                        std::lock_guard<std::mutex> lock(mutex);
                        // The bytes are valid during the call only.
                        seen = QByteArray(data.constData(), data.size());
                        onPool = QThread::currentThread() != QCoreApplication::instance()->thread();
                    }
                    return verdict(data);
                };
            }
            auto task = std::make_shared<DownloadTask>(url("/payload.txt"), processing);
            Recorder recorder(*task);
            EXPECT_EQ(task->status(), Status::Idle);
            ASSERT_TRUE(downloads_->processTask(task));
            EXPECT_EQ(task->status(), Status::Downloading);
            ASSERT_TRUE(spinUntil([&] { return recorder.finished > 0; }));
            spinFor(50);

            EXPECT_THAT(recorder.events, ElementsAreArray(c.events));
            EXPECT_EQ(task->status(), c.end);
            EXPECT_TRUE(task->isFinished());
            EXPECT_EQ(task->error(), QNetworkReply::NoError);
            EXPECT_DOUBLE_EQ(task->progress(), 1.0);
            if (c.verdict) {
                std::lock_guard<std::mutex> lock(mutex);
                EXPECT_EQ(seen, QByteArray("payload bytes"));
                EXPECT_TRUE(onPool) << "the processing function ran on the task's own thread";
            }
        }
    }
    auto const records = test_support::readRecords(logFolder.path());
    EXPECT_EQ(test_support::countText(records, "Processing of a download failed: boom url: " + url("/payload.txt")),
              1u);
    auto const log = server_->accessLog(std::size(cases));
    ASSERT_FALSE(log.empty());
    EXPECT_EQ(log.back().userAgent, core::misc::commonUserAgent().toStdString());
}

// The processing function runs on the pool, and may ask its own task how far it is.
TEST_F(Download, TheProcessingFunctionMayAskTheTask)
{
    DownloadTask* self = nullptr;
    auto task = std::make_shared<DownloadTask>(url("/f300000.bin"), [&self](QByteArray const& data) {
        return self->status() == Status::Extracting && self->progress() == 1.0 && data.size() == 300000;
    });
    self = task.get();
    Recorder recorder(*task);
    ASSERT_TRUE(downloads_->processTask(task));
    ASSERT_TRUE(spinUntil([&] { return recorder.finished > 0; }));
    EXPECT_EQ(task->status(), Status::Finished) << "the processing function saw the wrong state";
}

// Every task starts at once and processes on the pool side by side; each ends by its own function's verdict.
TEST_F(Download, ManyTasksProcessSideBySide)
{
    std::atomic<int> running{0};
    std::atomic<int> mostAtOnce{0};
    std::vector<std::shared_ptr<DownloadTask>> tasks;
    for (int i = 0; i < 8; ++i) {
        tasks.push_back(
            std::make_shared<DownloadTask>(url("/f" + std::to_string(i) + ".txt"), [&, i](QByteArray const& data) {
                int const now = ++running;
                int seen = mostAtOnce.load();
                while (now > seen && !mostAtOnce.compare_exchange_weak(seen, now)) {
                }
                std::this_thread::sleep_for(std::chrono::milliseconds(150));
                --running;
                return data == QByteArray("file ") + QByteArray::number(i) && i % 2 == 0;
            }));
        ASSERT_TRUE(downloads_->processTask(tasks.back()));
    }
    ASSERT_TRUE(spinUntil([&] {
        for (auto const& task : tasks)
            if (!task->isFinished())
                return false;
        return true;
    }));
    for (int i = 0; i < 8; ++i)
        EXPECT_EQ(tasks[static_cast<size_t>(i)]->status(), i % 2 == 0 ? Status::Finished : Status::Failed) << i;
    EXPECT_GT(mostAtOnce.load(), 1) << "the functions did not run side by side";
}

TEST_F(Download, AFailedDownloadIsReportedAndLogged)
{
    int const refused = test_support::freeLoopbackPort();
    struct Case
    {
        std::string url;
        QNetworkReply::NetworkError error;
        int httpCode;
    } const cases[] = {
        {url("/missing.bin"), QNetworkReply::ContentNotFoundError, 404},
        {"http://127.0.0.1:" + std::to_string(refused) + "/x.bin", QNetworkReply::ConnectionRefusedError, -1},
    };
    test_support::TempFolder logFolder;
    {
        P7::Logger logger({{"/P7.Dir", logFolder.str()}});
        for (auto const& c : cases) {
            SCOPED_TRACE(c.url);
            bool called = false;
            auto task = std::make_shared<DownloadTask>(c.url, [&](QByteArray const&) { return called = true; });
            Recorder recorder(*task);
            ASSERT_TRUE(downloads_->processTask(task));
            ASSERT_TRUE(spinUntil([&] { return recorder.finished > 0; }));
            spinFor(50);

            EXPECT_THAT(recorder.events,
                        ElementsAre("Downloading", "Failed", "error " + std::to_string(c.error), "finished"));
            EXPECT_EQ(task->status(), Status::Failed);
            EXPECT_EQ(task->error(), c.error);
            EXPECT_FALSE(called);
        }
    }
    auto const records = test_support::readRecords(logFolder.path());
    for (auto const& c : cases) {
        std::string const line = "Downloading failed. httpCode: " + std::to_string(c.httpCode) +
                                 " Qt error: " + std::to_string(c.error) + " url: " + c.url;
        auto const found = std::find_if(records.begin(), records.end(), [&](auto const& r) { return r.text == line; });
        ASSERT_NE(found, records.end()) << line;
        EXPECT_EQ(found->level, "ERROR");
        EXPECT_EQ(found->module, "network");
    }
}

TEST_F(Download, AbortBeforeTheReplyIsFinalAndStopsALaterReply)
{
    auto task = std::make_shared<DownloadTask>(url("/payload.txt"), nullptr);
    Recorder recorder(*task);
    task->abort();
    EXPECT_THAT(recorder.events, ElementsAre("Aborted", "finished"));
    EXPECT_TRUE(task->isFinished());

    std::weak_ptr<DownloadTask> watched = task;
    EXPECT_TRUE(downloads_->processTask(task));
    spinFor(300);
    EXPECT_EQ(task->status(), Status::Aborted);
    EXPECT_THAT(recorder.events, ElementsAre("Aborted", "finished")) << "a late reply must not restart the task";
    EXPECT_DOUBLE_EQ(task->progress(), 0.0);

    task->abort();
    EXPECT_EQ(recorder.events.size(), 2u);
    task.reset();
    spinFor(20);
    EXPECT_TRUE(watched.expired()) << "the manager still holds the aborted task";
}

TEST_F(Download, AbortWhileDownloadingStopsTheTask)
{
    test_support::SilentServer silent;
    auto task = std::make_shared<DownloadTask>("http://127.0.0.1:" + std::to_string(silent.port()) + "/never",
                                               [](QByteArray const&) { return true; });
    Recorder recorder(*task);
    ASSERT_TRUE(downloads_->processTask(task));
    spinFor(100);
    EXPECT_EQ(task->status(), Status::Downloading);

    task->abort();
    spinFor(100);
    EXPECT_THAT(recorder.events, ElementsAre("Downloading", "Aborted", "finished"));
    EXPECT_EQ(task->status(), Status::Aborted);
    EXPECT_EQ(task->error(), QNetworkReply::NoError);
}

TEST_F(Download, AbortWhileExtractingChangesNothing)
{
    std::promise<void> release;
    std::shared_future<void> released = release.get_future().share();
    auto task = std::make_shared<DownloadTask>(url("/payload.txt"), [released](QByteArray const&) {
        return released.wait_for(std::chrono::seconds(5)) == std::future_status::ready;
    });
    Recorder recorder(*task);
    ASSERT_TRUE(downloads_->processTask(task));
    ASSERT_TRUE(spinUntil([&] { return task->status() == Status::Extracting; }));

    task->abort();
    EXPECT_EQ(task->status(), Status::Extracting);
    release.set_value();
    ASSERT_TRUE(spinUntil([&] { return recorder.finished > 0; }));
    spinFor(20);
    EXPECT_THAT(recorder.events, ElementsAre("Downloading", "progress", "Extracting", "Finished", "finished"));
}

// Totals below 4096 bytes report nothing while the bytes come in; every download ends at 1.0.
TEST_F(Download, ProgressIsReportedOnlyForTotalsOfAtLeast4096Bytes)
{
    struct Case
    {
        int size;
        bool duringTransfer;
    } const cases[] = {{100, false}, {4095, false}, {4096, true}, {300000, true}};
    for (auto const& c : cases) {
        SCOPED_TRACE(c.size);
        auto task = std::make_shared<DownloadTask>(url("/f" + std::to_string(c.size) + ".bin"), nullptr);
        Recorder recorder(*task);
        ASSERT_TRUE(downloads_->processTask(task));
        ASSERT_TRUE(spinUntil([&] { return recorder.finished > 0; }));

        ASSERT_FALSE(recorder.progress.empty());
        int during = 0;
        double previous = 0.0;
        for (auto const& [value, status] : recorder.progress) {
            EXPECT_GE(value, previous);
            EXPECT_LE(value, 1.0);
            previous = value;
            during += status == Status::Downloading;
        }
        EXPECT_EQ(during > 0, c.duringTransfer);
        EXPECT_EQ(recorder.progress.back().first, 1.0);
        EXPECT_EQ(recorder.progress.back().second, Status::Finished);
    }
}

TEST_F(Download, NothingStartsWithoutATaskAManagerOrAValidAddress)
{
    for (char const* address : {"", "http://[::1", "http://exa mple.com/x", "http://host:99999/x"}) {
        SCOPED_TRACE(address);
        auto task = std::make_shared<DownloadTask>(address, nullptr);
        Recorder recorder(*task);
        EXPECT_FALSE(downloads_->processTask(task));
        spinFor(20);
        EXPECT_EQ(task->status(), Status::Idle);
        EXPECT_TRUE(recorder.events.empty());
        EXPECT_EQ(task.use_count(), 1) << "a refused task was kept";
    }
    EXPECT_FALSE(downloads_->processTask(nullptr));
    DownloadManager without(nullptr);
    auto task = std::make_shared<DownloadTask>(url("/payload.txt"), nullptr);
    EXPECT_FALSE(without.processTask(task));
    EXPECT_EQ(task->status(), Status::Idle);
}

TEST_F(Download, TheManagerHoldsATaskOnlyUntilItHasFinished)
{
    test_support::SilentServer silent;
    auto running = std::make_shared<DownloadTask>("http://127.0.0.1:" + std::to_string(silent.port()) + "/", nullptr);
    auto good = std::make_shared<DownloadTask>(url("/payload.txt"), nullptr);
    Recorder recorder(*good);
    ASSERT_TRUE(downloads_->processTask(running));
    ASSERT_TRUE(downloads_->processTask(good));
    std::weak_ptr<DownloadTask> watchedRunning = running;
    std::weak_ptr<DownloadTask> watchedGood = good;
    running.reset();

    ASSERT_TRUE(spinUntil([&] { return recorder.finished > 0; }));
    good.reset();
    spinFor(20);
    EXPECT_TRUE(watchedGood.expired()) << "a finished task stayed with the manager";
    ASSERT_FALSE(watchedRunning.expired()) << "a running task was dropped";

    watchedRunning.lock()->abort();
    spinFor(20);
    EXPECT_TRUE(watchedRunning.expired());
}

// A requester that lets go of its task at once leaves the manager with the last reference, which must outlive
// the task's own finished() signal.
TEST_F(Download, ATaskHeldOnlyByTheManagerEndsCleanly)
{
    int const refused = test_support::freeLoopbackPort();
    std::string const urls[] = {"http://127.0.0.1:" + std::to_string(refused) + "/", url("/payload.txt")};
    for (auto const& address : urls) {
        SCOPED_TRACE(address);
        auto task = std::make_shared<DownloadTask>(address, [](QByteArray const& data) { return !data.isEmpty(); });
        std::weak_ptr<DownloadTask> watched = task;
        ASSERT_TRUE(downloads_->processTask(task));
        task.reset();
        EXPECT_TRUE(spinUntil([&] { return watched.expired(); }));
    }
}

} // namespace

VZ_USE_TEST_MAIN(core_application);

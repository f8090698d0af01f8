#include "libcore/network/download_manager.h"
#include "libcore/network/download_task.h"
#include "libcore/network/manager.h"

#include "libcore/settings/network.h"
#include "tests/libcore/network/event_loop.h"
#include "tests/support/http_servers.h"
#include "tests/support/test_main.h"

#include <QByteArray>
#include <QCoreApplication>

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <fstream>
#include <functional>
#include <memory>
#include <string>
#include <thread>
#include <vector>

using core::network::DownloadManager;
using core::network::DownloadTask;
using test_support::NginxServer;
using Status = DownloadTask::Status;

namespace {

using network_test::spinUntil;

class DownloadThreads : public ::testing::Test
{
protected:
    DownloadThreads() : manager_(&network_), downloads_(&manager_)
    {
        std::ofstream(server_.root() / "big.bin") << std::string(300000, 'b');
    }

    NginxServer server_{""};
    core::settings::Network network_;
    core::network::Manager manager_;
    DownloadManager downloads_;
};

// The getters take the task's lock, so any thread may ask while the task's own thread moves the state on: a
// download that goes well, one that fails, and one aborted from the task's thread.
TEST_F(DownloadThreads, TheGettersAnswerFromOtherThreads)
{
    test_support::SilentServer silent;
    std::vector<std::shared_ptr<DownloadTask>> const tasks{
        std::make_shared<DownloadTask>(server_.url("/big.bin"), nullptr),
        std::make_shared<DownloadTask>(server_.url("/missing.bin"), nullptr),
        std::make_shared<DownloadTask>("http://127.0.0.1:" + std::to_string(silent.port()) + "/", nullptr),
    };
    Status const ends[] = {Status::Finished, Status::Failed, Status::Aborted};

    std::atomic<bool> stop{false};
    std::atomic<int> bad{0};
    std::thread watcher([&] {
        std::vector<bool> finishedSeen(tasks.size(), false);
        while (!stop) {
            for (size_t i = 0; i < tasks.size(); ++i) {
                auto const& task = tasks[i];
                double const progress = task->progress();
                // The error and the failed status are set in one hold of the lock and a failure is final, so
                // an error read first is always followed by a failed status; the other order races the task.
                bool const hasError = task->error() != QNetworkReply::NoError;
                Status const status = task->status();
                bad += progress < 0.0 || progress > 1.0;
                bad += hasError && status != Status::Failed;
                bool const finished = task->isFinished();
                bad += finishedSeen[i] && !finished; // an end is final
                finishedSeen[i] = finishedSeen[i] || finished;
            }
            std::this_thread::yield();
        }
    });
    for (auto const& task : tasks)
        ASSERT_TRUE(downloads_.processTask(task));
    ASSERT_TRUE(spinUntil([&] { return tasks[0]->isFinished() && tasks[1]->isFinished(); }));
    tasks[2]->abort();
    spinUntil([] { return false; }, 50);
    stop = true;
    watcher.join();

    EXPECT_EQ(bad.load(), 0);
    for (size_t i = 0; i < tasks.size(); ++i)
        EXPECT_EQ(tasks[i]->status(), ends[i]) << i;
    EXPECT_EQ(tasks[1]->error(), QNetworkReply::ContentNotFoundError);
}

} // namespace

VZ_USE_TEST_MAIN(core_application);

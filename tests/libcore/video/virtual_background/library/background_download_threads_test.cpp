// Downloads whose completions run on pool threads while the UI thread reads the catalogue, the running tasks and
// the list (which it also reloads) and another thread reads them as the thumbnail worker does.
//
// Not in the ThreadSanitizer set: the download task hands its completion to Qt Concurrent, whose hand-over between
// threads (inside Qt, which is not built with it) it reports as a race in QtConcurrent::RunFunctionTask::run and
// QFuture::result, whatever the completion does.

#include "libcore/video/virtual_background/background_download_manager.h"
#include "libcore/video/virtual_background/background_explorer.h"
#include "libcore/video/virtual_background/downloadable_backgrounds_explorer.h"

#include "libcore/network/download_manager.h"
#include "libcore/network/download_task.h"
#include "libcore/network/manager.h"
#include "libcore/network/web/api/client.h"
#include "libcore/settings/network.h"
#include "tests/libcore/network/event_loop.h"
#include "tests/libcore/video/virtual_background/library/library_fixture.h"
#include "tests/support/test_main.h"
#include "tests/support/web_api_server.h"

#include <QFileInfo>
#include <QJsonArray>
#include <QJsonObject>
#include <QThread>

#include <gtest/gtest.h>

#include <atomic>
#include <memory>
#include <mutex>
#include <set>
#include <thread>
#include <vector>

VZ_USE_TEST_MAIN(core_application);

namespace vb = core::video::virtual_background;

namespace background_download_threads_test {

using namespace library_fixture;
using network_test::spinUntil;

class BackgroundDownloadThreads : public LibraryTest
{
};

TEST_F(BackgroundDownloadThreads, CompletionsRunOnWorkersWhileTheUiThreadReads)
{
    test_support::WebApiServer server;
    core::settings::Network network;
    core::network::Manager manager(&network);
    core::network::web::api::Client client(&manager);
    core::network::DownloadManager transfers(&manager);
    vb::DownloadableBackgroundsExplorer list(&client);
    vb::BackgroundExplorer catalogue({});
    auto downloads = std::make_unique<vb::BackgroundDownloadManager>(&catalogue, &list, &transfers);

    constexpr int kDownloads = 8;
    QJsonArray descriptions;
    for (int i = 0; i < kDownloads; ++i) {
        QString const id = QStringLiteral("h%1").arg(i);
        descriptions.append(QJsonObject{{"hash", id},
                                        {"name", "Picture"},
                                        {"url", server.site() + "/files/" + id + ".jpg"},
                                        {"thumbnail_url", ""},
                                        {"type", "image"}});
    }
    server.setScript(QJsonArray{
        QJsonObject{{"command", "get_vb_backgrounds"},
                    {"json", QJsonObject{{"result", QJsonObject{{"status", "success"}, {"data", descriptions}}}}}},
        QJsonObject{{"text", QString(200000, QLatin1Char('p'))}}});
    list.loadAsync();
    ASSERT_TRUE(spinUntil([&] { return list.status() == vb::DownloadableBackgroundsExplorer::Status::Loaded; }));

    std::mutex threadsMutex;
    std::set<Qt::HANDLE> addingThreads;
    QObject::connect(&catalogue, &vb::BackgroundExplorer::added, [&](QString const&) {
        std::lock_guard<std::mutex> const lock(threadsMutex);
        addingThreads.insert(QThread::currentThreadId());
    });

    // A reader off the UI thread, as the thumbnail worker is, while the UI thread reloads the list.
    std::atomic<bool> stop{false};
    std::thread reader([&] {
        while (!stop) {
            for (int i = 0; i < kDownloads; ++i) {
                vb::DownloadInfo const info = list.info(QStringLiteral("h%1").arg(i));
                (void)info;
                (void)catalogue.infoList();
                (void)downloads->task(QStringLiteral("h%1").arg(i));
                (void)downloads->downloadingBackgroundIDs();
            }
        }
    });

    std::vector<std::shared_ptr<core::network::DownloadTask>> tasks;
    for (int i = 0; i < kDownloads; ++i)
        tasks.push_back(downloads->download(QStringLiteral("h%1").arg(i)));
    list.loadAsync();
    bool const ended = spinUntil(
        [&] {
            for (auto const& task : tasks) {
                if (!task || !task->isFinished())
                    return false;
            }
            return downloads->downloadingBackgroundIDs().isEmpty();
        },
        30000);
    stop = true;
    reader.join();
    ASSERT_TRUE(ended);

    for (auto const& task : tasks)
        EXPECT_EQ(task->status(), core::network::DownloadTask::Status::Finished);
    EXPECT_EQ(catalogue.infoList().size(), std::size_t(kDownloads));
    EXPECT_EQ(filesUnderDataHome().size(), kDownloads);
    {
        std::lock_guard<std::mutex> const lock(threadsMutex);
        EXPECT_EQ(addingThreads.count(QThread::currentThreadId()), 0u) << "completions run on workers";
    }
    downloads.reset();
}

// A manager that goes while a completion runs waits for it: nothing is written or added once it is gone, so the
// catalogue, which goes right after it, is never used by a late completion.
TEST_F(BackgroundDownloadThreads, EndingTheManagerWaitsForARunningCompletion)
{
    test_support::WebApiServer server;
    core::settings::Network network;
    core::network::Manager manager(&network);
    core::network::web::api::Client client(&manager);
    core::network::DownloadManager transfers(&manager);
    vb::DownloadableBackgroundsExplorer list(&client);
    auto catalogue = std::make_unique<vb::BackgroundExplorer>(std::list<vb::BackgroundInfo>{});
    auto downloads = std::make_unique<vb::BackgroundDownloadManager>(catalogue.get(), &list, &transfers);

    constexpr int kSize = 40 << 20;
    QJsonArray const descriptions{
        QJsonObject{{"hash", "h1"}, {"name", "Big"}, {"url", server.site() + "/files/Big.mp4"}, {"type", "video"}}};
    server.setScript(QJsonArray{
        QJsonObject{{"command", "get_vb_backgrounds"},
                    {"json", QJsonObject{{"result", QJsonObject{{"status", "success"}, {"data", descriptions}}}}}},
        QJsonObject{{"size", kSize}}});
    list.loadAsync();
    ASSERT_TRUE(spinUntil([&] { return list.status() == vb::DownloadableBackgroundsExplorer::Status::Loaded; }));

    std::shared_ptr<core::network::DownloadTask> const task = downloads->download("h1");
    ASSERT_TRUE(task);
    ASSERT_TRUE(spinUntil([&] { return task->status() != core::network::DownloadTask::Status::Downloading; }, 20000));
    downloads.reset();
    // What is there now stays as it is: a stored whole file in the catalogue, or nothing at all.
    std::size_t const entries = catalogue->infoList().size();
    QStringList const files = filesUnderDataHome();
    catalogue.reset();
    if (entries == 1) {
        ASSERT_EQ(files, QStringList{downloadedFolder() + "/Big__h1.mp4"});
        EXPECT_EQ(QFileInfo(files.first()).size(), kSize);
    } else {
        EXPECT_EQ(entries, 0u);
        EXPECT_EQ(files, QStringList());
    }
    ASSERT_TRUE(spinUntil([&] { return task->isFinished(); }, 20000));
    spinUntil([] { return false; }, 300);
    EXPECT_EQ(filesUnderDataHome(), files);
}

} // namespace background_download_threads_test

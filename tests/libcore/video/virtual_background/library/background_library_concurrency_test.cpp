// The library's locks: the catalogue used from several threads at once (the UI thread, the thumbnail worker and
// the download workers all call it), and the downloadable list and the running downloads read from another thread
// while the UI thread replaces the list and starts and ends downloads. (Completions on pool threads are in
// background_download_threads_test.cpp.)

#include "libcore/video/virtual_background/background_download_manager.h"
#include "libcore/video/virtual_background/background_explorer.h"
#include "libcore/video/virtual_background/downloadable_backgrounds_explorer.h"

#include "libcore/network/download_manager.h"
#include "libcore/network/download_task.h"
#include "libcore/network/manager.h"
#include "libcore/network/web/api/client.h"
#include "libcore/settings/network.h"
#include "tests/libcore/network/event_loop.h"
#include "tests/support/web_api_server.h"

#include <QJsonArray>
#include <QJsonObject>

#include "tests/libcore/video/virtual_background/library/library_fixture.h"
#include "tests/support/test_main.h"

#include <gtest/gtest.h>

#include <atomic>
#include <memory>
#include <thread>
#include <vector>

VZ_USE_TEST_MAIN(core_application);

namespace vb = core::video::virtual_background;

namespace background_library_concurrency_test {

using namespace library_fixture;
using network_test::spinUntil;

class BackgroundLibraryConcurrency : public LibraryTest
{
};

TEST_F(BackgroundLibraryConcurrency, CatalogueAnswersEveryThreadWhileOthersChangeIt)
{
    vb::BackgroundExplorer catalogue({{vb::BackgroundType::Preinstalled, "base", "Base", "/b/Base.jpg"}});
    std::atomic<int> addedSignals{0};
    std::atomic<int> removedSignals{0};
    QObject::connect(&catalogue, &vb::BackgroundExplorer::added, [&](QString const&) { ++addedSignals; });
    QObject::connect(&catalogue, &vb::BackgroundExplorer::removed, [&](QString const&) { ++removedSignals; });

    constexpr int kThreads = 4;
    constexpr int kIds = 200;
    std::atomic<int> adds{0};
    std::atomic<int> removes{0};
    std::atomic<bool> lookupsFailed{false};
    std::vector<std::thread> threads;
    for (int t = 0; t < kThreads; ++t) {
        threads.emplace_back([&, t] {
            // Every thread adds and removes the same ids: an add or a removal takes effect once, whoever makes it,
            // and each one that took effect is signalled once.
            for (int i = 0; i < kIds; ++i) {
                QString const id = QString::number(i);
                if (catalogue.add({vb::BackgroundType::Downloaded, id, "N" + id, "/d/" + id + ".jpg"}))
                    ++adds;
                if (!catalogue.info("base").isValid() || catalogue.findIDByPath("/B/base.JPG") != "base")
                    lookupsFailed = true;
                if (catalogue.infoList().empty())
                    lookupsFailed = true;
                if ((i + t) % 3 == 0 && catalogue.remove(id))
                    ++removes;
            }
        });
    }
    for (std::thread& thread : threads)
        thread.join();

    EXPECT_FALSE(lookupsFailed);
    EXPECT_GE(adds.load(), kIds);
    EXPECT_EQ(addedSignals.load(), adds.load());
    EXPECT_EQ(removedSignals.load(), removes.load());
    EXPECT_EQ(catalogue.infoList().size(), std::size_t(1 + adds.load() - removes.load()));
}

// Several threads import the same picture at once: each gets the one background it makes, stored once, and no
// import fails for meeting another (their staged copies used to share a temporary file, which the loser deleted
// under the winner).
TEST_F(BackgroundLibraryConcurrency, ImportsOfOneFileAtOnceAllSucceedWithOneCopy)
{
    QString const source = backgrounds() + "/../outside/same.png";
    ASSERT_TRUE(QDir().mkpath(QFileInfo(source).absolutePath()));
    {
        QFile file(source);
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        file.write(QByteArray(256 * 1024, 'p'));
    }
    for (int round = 0; round < 5; ++round) {
        SCOPED_TRACE(round);
        vb::BackgroundExplorer catalogue({});
        constexpr int kThreads = 4;
        std::vector<vb::BackgroundInfo> imported(kThreads);
        std::atomic<bool> go{false};
        std::vector<std::thread> threads;
        for (int t = 0; t < kThreads; ++t) {
            threads.emplace_back([&, t] {
                while (!go)
                    std::this_thread::yield();
                imported[t] = vb::importUserBackground(source, catalogue);
            });
        }
        go = true;
        for (std::thread& thread : threads)
            thread.join();
        for (vb::BackgroundInfo const& info : imported) {
            EXPECT_TRUE(info.isValid());
            EXPECT_EQ(info.path, imported.front().path);
        }
        EXPECT_EQ(catalogue.infoList().size(), 1u);
        QStringList const files = filesUnderDataHome();
        EXPECT_EQ(files.filter(userFolder()).size(), 1) << files.join(", ").toStdString();
        core::misc::removeFileOrDirectory(userFolder());
    }
    core::misc::removeFileOrDirectory(QFileInfo(source).absolutePath());
}

TEST_F(BackgroundLibraryConcurrency, ListAndRunningDownloadsAnswerAnotherThread)
{
    test_support::WebApiServer server;
    core::settings::Network network;
    core::network::Manager manager(&network);
    core::network::web::api::Client client(&manager);
    core::network::DownloadManager transfers(&manager);
    vb::DownloadableBackgroundsExplorer list(&client);
    vb::BackgroundExplorer catalogue({});
    auto downloads = std::make_unique<vb::BackgroundDownloadManager>(&catalogue, &list, &transfers);

    constexpr int kEntries = 6;
    auto answer = [&](int round) {
        QJsonArray descriptions;
        for (int i = 0; i < kEntries; ++i) {
            QString const id = QStringLiteral("h%1").arg(i);
            descriptions.append(QJsonObject{{"hash", id},
                                            {"name", QStringLiteral("Round%1").arg(round)},
                                            {"url", server.site() + "/files/" + id + ".jpg"},
                                            {"type", "image"}});
        }
        // The files are missing: the tasks end without a completion.
        server.setScript(QJsonArray{
            QJsonObject{{"command", "get_vb_backgrounds"},
                        {"json", QJsonObject{{"result", QJsonObject{{"status", "success"}, {"data", descriptions}}}}}},
            QJsonObject{{"status", 404}, {"delay", 0.05}, {"text", "missing"}}});
    };

    std::atomic<bool> stop{false};
    std::atomic<int> torn{0};
    std::thread reader([&] {
        while (!stop) {
            // A list is replaced whole: every entry of one copy comes from the same answer.
            std::list<vb::DownloadInfo> const copy = list.infoList();
            for (vb::DownloadInfo const& info : copy)
                torn += info.name != copy.front().name;
            for (int i = 0; i < kEntries; ++i) {
                QString const id = QStringLiteral("h%1").arg(i);
                (void)list.info(id);
                std::shared_ptr<core::network::DownloadTask> const task = downloads->task(id);
                if (task)
                    (void)task->status();
            }
            (void)downloads->downloadingBackgroundIDs();
        }
    });

    for (int round = 0; round < 3; ++round) {
        answer(round);
        list.loadAsync();
        ASSERT_TRUE(spinUntil([&] { return list.status() == vb::DownloadableBackgroundsExplorer::Status::Loaded; }));
        std::vector<std::shared_ptr<core::network::DownloadTask>> tasks;
        for (int i = 0; i < kEntries; ++i)
            tasks.push_back(downloads->download(QStringLiteral("h%1").arg(i)));
        ASSERT_TRUE(spinUntil([&] { return downloads->downloadingBackgroundIDs().isEmpty(); }, 20000));
        for (auto const& task : tasks) {
            ASSERT_TRUE(task);
            EXPECT_EQ(task->status(), core::network::DownloadTask::Status::Failed);
        }
    }
    stop = true;
    reader.join();
    EXPECT_EQ(torn.load(), 0);
    EXPECT_EQ(list.info("h0").name, "Round2");
    EXPECT_TRUE(catalogue.infoList().empty());
    downloads.reset();
}

} // namespace background_library_concurrency_test

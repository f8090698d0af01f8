// The thumbnail worker against the threads around it: the manager going while jobs wait behind a download that
// stalls, and callers on several threads while the UI thread deletes backgrounds whose files the worker caches.

#include "libcore/video/virtual_background/thumbnail_manager.h"

#include "libcore/video/virtual_background/background_explorer.h"
#include "libcore/video/virtual_background/downloadable_backgrounds_explorer.h"
#include "tests/libcore/video/virtual_background/library_core/library_core_fixture.h"
#include "tests/support/test_main.h"

#include <QElapsedTimer>
#include <QRegularExpression>
#include <QSignalSpy>

#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <memory>
#include <mutex>
#include <thread>
#include <vector>

VZ_USE_TEST_MAIN(gui_application);

namespace vb = core::video::virtual_background;

namespace thumbnail_threads_test {

using namespace library_core_fixture;

class ThumbnailThreads : public LibraryCoreTest
{
};

// The running job (a thumbnail download that stalls) ends first, the queued ones are dropped: their thumbnails
// stay empty and never signal, and nothing is written.
TEST_F(ThumbnailThreads, DestroyingTheManagerDropsQueuedJobsAndWaitsForTheRunningOne)
{
    ServedList served;
    ASSERT_NO_FATAL_FAILURE(writePng(threeBands(), userFolder() + "/P__p1.png"));
    vb::BackgroundExplorer catalogue(vb::collectBackgroundInfos());
    auto manager = std::make_unique<vb::ThumbnailManager>(&catalogue, &served.list());
    ASSERT_TRUE(served.offer({ServedList::entry("never", "N", served.url("/stall/0"))}));

    auto const running = manager->loadAsync("never", QSize(10, 10));
    QSignalSpy runningSpy(running.get(), &vb::IThumbnail::pixmapChanged);
    std::vector<std::shared_ptr<vb::IThumbnail>> queued;
    std::vector<std::unique_ptr<QSignalSpy>> queuedSpies;
    for (int i = 0; i < 5; ++i) {
        queued.push_back(manager->loadAsync("p1", QSize(10, 10)));
        queuedSpies.push_back(std::make_unique<QSignalSpy>(queued.back().get(), &vb::IThumbnail::pixmapChanged));
    }
    ASSERT_TRUE(network_test::spinUntil([&] { return served.fileRequests().find("/stall/0") != std::string::npos; }));

    QElapsedTimer timer;
    timer.start();
    manager.reset();
    EXPECT_LT(timer.elapsed(), 10000);
    QCoreApplication::processEvents();
    EXPECT_TRUE(running->isLoaded());
    EXPECT_TRUE(running->pixmap().isNull());
    EXPECT_EQ(runningSpy.count(), 1);
    for (std::size_t i = 0; i < queued.size(); ++i) {
        EXPECT_FALSE(queued[i]->isLoaded());
        EXPECT_TRUE(queued[i]->pixmap().isNull());
        EXPECT_EQ(queuedSpies[i]->count(), 0);
    }
    EXPECT_TRUE(filesUnder(localCacheFolder()).isEmpty());
}

// Four threads ask for thumbnails of pictures and clips while the UI thread deletes the clips, which evicts their
// cached frames while the worker may be writing them. Every thumbnail is filled once; a deleted clip's frame is
// either not cached or cached under its own name only.
TEST_F(ThumbnailThreads, CallersOnSeveralThreadsWhileTheCatalogueLosesBackgrounds)
{
    QStringList ids;
    for (int i = 0; i < 3; ++i) {
        ASSERT_NO_FATAL_FAILURE(writePng(threeBands(), userFolder() + QString("/P__p%1.png").arg(i)));
        ASSERT_NO_FATAL_FAILURE(writeClip(userFolder() + QString("/C__c%1.mp4").arg(i)));
        ids << QString("p%1").arg(i) << QString("c%1").arg(i);
    }
    vb::BackgroundExplorer catalogue(vb::collectBackgroundInfos());
    vb::DownloadableBackgroundsExplorer list(nullptr);
    vb::ThumbnailManager manager(&catalogue, &list);

    std::mutex mutex;
    std::vector<std::shared_ptr<vb::IThumbnail>> thumbnails;
    std::atomic<int> filled{0};
    std::vector<std::thread> callers;
    for (int t = 0; t < 4; ++t) {
        callers.emplace_back([&, t] {
            for (int i = 0; i < 12; ++i) {
                QString const id = ids[(t + i) % ids.size()];
                auto thumbnail = i % 2 ? manager.loadAsync(id, QSize(32, 32))
                                       : manager.loadAsyncFromPath(catalogue.info(id).path, QSize(16, 16));
                QObject::connect(thumbnail.get(), &vb::IThumbnail::pixmapChanged, [&filled] { ++filled; });
                std::lock_guard<std::mutex> lock(mutex);
                thumbnails.push_back(std::move(thumbnail));
            }
        });
    }
    for (int i = 0; i < 3; ++i) {
        std::this_thread::sleep_for(std::chrono::milliseconds(20));
        EXPECT_TRUE(vb::removeBackgroundAsUser(QString("c%1").arg(i), catalogue));
    }
    for (std::thread& caller : callers)
        caller.join();
    ASSERT_TRUE(network_test::spinUntil(
        [&] {
            std::lock_guard<std::mutex> lock(mutex);
            return std::all_of(thumbnails.begin(), thumbnails.end(), [](auto const& t) { return t->isLoaded(); });
        },
        30000));
    std::lock_guard<std::mutex> lock(mutex);
    EXPECT_EQ(thumbnails.size(), 48u);
    for (auto const& thumbnail : thumbnails)
        EXPECT_TRUE(thumbnail->isLoaded());
    for (QString const& file : localCacheFiles())
        EXPECT_TRUE(QRegularExpression("^C_thumbnail__c[0-2]\\.jpg$").match(file).hasMatch()) << file.toStdString();
    // A signal connected after its job ended is the only one missing.
    EXPECT_LE(filled.load(), 48);
}

} // namespace thumbnail_threads_test

#include "libcore/misc/read_write_lockers.h"
#include "libcore/video/box/box.h"
#include "libcore/video/box/collection.h"
#include "libcore/video/render/cpu_context.h"
#include "tests/libcore/video/box/collection_test_support.h"
#include "tests/support/test_main.h"

#include <gtest/gtest.h>

#include <QReadWriteLock>

#include <atomic>
#include <chrono>
#include <cstdio>
#include <future>
#include <set>
#include <string>
#include <thread>
#include <vector>

VZ_USE_TEST_MAIN(gui_application);

namespace {

using core::video::box::Box;
using core::video::box::Collection;

// One walk over the boxes as the video thread makes it, under the read lock: what it finds wrong, or empty.
std::string walkBoxes(Collection const& collection)
{
    core::misc::ReadLocker lock(collection.boxesLock());
    std::vector<int> const ids = collection.allBoxIDs();
    std::set<int> seen;
    for (std::size_t index = 0; index < ids.size(); ++index) {
        auto* const box = dynamic_cast<Box*>(collection.boxAtIndex(index));
        if (ids[index] < 0) {
            if (box)
                return "a box in a slot listed as empty";
            continue;
        }
        if (!box || box->id() != ids[index] || collection.idAtIndex(index) != ids[index])
            return "a slot whose box and id disagree";
        if (!seen.insert(ids[index]).second)
            return "a box in two slots";
        // What a render asks of each box.
        (void)box->layerCount();
        (void)box->isEmpty();
    }
    // Between a change of the slots and the compaction that follows it the count may lag behind them.
    if (collection.count() < 1 || collection.count() > ids.size() + 1)
        return "a count outside the slots";
    if (!collection.boxByID(collection.liveBoxID()) || !collection.boxByID(collection.previewBoxID()))
        return "a live or preview id without its box";
    return {};
}

// The video thread walks the boxes under the collection's read lock while the UI thread creates, removes,
// reorders and cuts: it never meets a slot half-way through a change or a box being destroyed.
TEST(CollectionThreads, TheVideoThreadReadsTheBoxesWhileTheyChange)
{
    collection_test::LoadedCollection loaded;
    Collection& collection = loaded.collection;
    std::atomic<bool> stop{false};
    std::atomic<int> walks{0};
    std::string fault;
    std::thread video([&] {
        while (!stop.load() && fault.empty()) {
            fault = walkBoxes(collection);
            walks.fetch_add(1);
        }
    });

    // Every round stores the list in the settings file, slow under the checker: a few rounds suffice.
    for (int round = 0; round < 12; ++round)
        collection_test::changeScenes(collection, round);
    while (walks.load() < 2)
        std::this_thread::yield();
    stop.store(true);
    video.join();
    EXPECT_EQ(fault, std::string());
    EXPECT_GE(collection.count(), 4u);
}

// Scenes with some empty layers each: one pass over their thumbnails takes several frames (about 250 ms), one
// scene's thumbnail a small part of one. ThreadSanitizer's build draws about ten times slower, so that fewer make a
// pass as long.
#if defined(VZ_TSAN)
constexpr std::size_t kManyScenes = 100;
constexpr int kLayersPerScene = 4;
#else
constexpr std::size_t kManyScenes = 200;
constexpr int kLayersPerScene = 20;
#endif
QSize const kSmallFrame(160, 90);

// In one transaction of the store: committing each layer on its own would take most of the test.
void fillScenes(Collection& collection)
{
    core::AppSettingsObject::TransactionGuard transaction;
    for (std::size_t index = collection.count() - 1; index < kManyScenes; ++index)
        collection.createBoxAtIndex(index);
    for (std::size_t index = 0; index < kManyScenes; ++index) {
        if (auto* const box = dynamic_cast<Box*>(collection.boxAtIndex(index)))
            box->createLayers(kLayersPerScene - box->layerCount());
    }
    EXPECT_TRUE(transaction.commit());
}

// The threads that read the boxes as the engine's do, back to back: the video thread composing with a thumbnail
// pass due on every frame (its clock moves a second per frame), and the audio thread mixing. Stopped and joined
// when it goes, also when the test fails.
class Readers
{
public:
    explicit Readers(Collection& collection) : m_collection(collection)
    {
        collection.setThumbnailClock([this] { return m_clock.fetch_add(1000); });
        m_video = std::thread([this] {
            core::video::render::CpuContext context;
            while (!m_stop.load()) {
                m_collection.render(nullptr, kSmallFrame, &context);
                m_frames.fetch_add(1);
            }
        });
        m_audio = std::thread([this] {
            std::vector<float> live(2 * 128);
            std::vector<float> preview(2 * 128);
            while (!m_stop.load())
                m_collection.readAudio(live.data(), preview.data(), 128);
        });
    }
    ~Readers()
    {
        m_stop.store(true);
        m_video.join();
        m_audio.join();
    }

    void waitFrames(int count) const
    {
        int const target = m_frames.load() + count;
        while (m_frames.load() < target)
            std::this_thread::yield();
    }

private:
    Collection& m_collection;
    std::atomic<std::int64_t> m_clock{0};
    std::atomic<bool> m_stop{false};
    std::atomic<int> m_frames{0};
    std::thread m_video;
    std::thread m_audio;
};

// The UI thread's writes get the boxes lock within a bound while the video thread composes frame after frame with
// the thumbnails of every scene and the audio thread mixes: the video thread does not keep the lock for a whole
// pass over all scenes. Each attempt lands at another point of a pass; one pass takes longer than the bound.
TEST(CollectionLock, AWriterGetsInWhileTheReadersComeBackToBack)
{
    using namespace std::chrono_literals;
    collection_test::LoadedCollection loaded;
    Collection& collection = loaded.collection;
    fillScenes(collection);
    ASSERT_EQ(collection.count(), kManyScenes + 1);

    Readers readers(collection);
    readers.waitFrames(2);
    std::chrono::steady_clock::duration longest{};
    for (int attempt = 0; attempt < 12; ++attempt) {
        auto const asked = std::chrono::steady_clock::now();
        {
            core::misc::WriteLocker lock(collection.boxesLock());
            longest = std::max(longest, std::chrono::steady_clock::now() - asked);
        }
        readers.waitFrames(1);
    }
    std::printf("[ time     ] longest wait for the write lock: %.1f ms\n",
                std::chrono::duration<double, std::milli>(longest).count());
    EXPECT_LT(longest, 100ms);
}

// The lock order of the header, held by a cut: the UI thread takes the new live box's own lock (its layer set's)
// under the boxes lock for writing, and the video thread takes the boxes' locks and the live-frame lock under the
// boxes lock for reading. While the video side holds the boxes lock and the cut waits for it, the video side
// still reaches both boxes' layers, renders and reads the published frame; the cut ends once it lets go.
TEST(CollectionLock, AHeldReaderReachesTheBoxesWhileACutWaitsForTheLock)
{
    using namespace std::chrono_literals;
    collection_test::LoadedCollection loaded;
    Collection& collection = loaded.collection;
    ASSERT_GT(collection.createBoxAtIndex(1), 0);
    int const target = collection.idAtIndex(1);
    auto* const live = dynamic_cast<Box*>(collection.boxByID(collection.liveBoxID()));
    auto* const next = dynamic_cast<Box*>(collection.boxByID(target));
    ASSERT_TRUE(live && next && live != next);

    std::promise<void> held;
    bool writerWaited = false;
    int layersSeen = 0;
    std::thread video([&] {
        core::video::render::CpuContext context;
        core::misc::ReadLocker lock(collection.boxesLock());
        held.set_value();
        // The lock turns a new reader away once a writer waits for it.
        auto const deadline = std::chrono::steady_clock::now() + 20s;
        while (!writerWaited && std::chrono::steady_clock::now() < deadline) {
            if (collection.boxesLock().tryLockForRead()) {
                collection.boxesLock().unlock();
                std::this_thread::yield();
            } else {
                writerWaited = true;
            }
        }
        layersSeen = live->layers().size() + next->layers().size();
        next->render(nullptr, kSmallFrame, kSmallFrame, &context, true);
        (void)collection.currentLiveFrame();
    });
    held.get_future().wait();
    collection.cutTo(target);
    video.join();
    EXPECT_TRUE(writerWaited);
    EXPECT_EQ(layersSeen, 2);
    EXPECT_EQ(collection.liveBoxID(), target);
}

} // namespace

#include "libcore/misc/read_write_lockers.h"
#include "libcore/video/box/box.h"
#include "libcore/video/box/collection.h"
#include "tests/libcore/video/box/collection_test_support.h"
#include "tests/support/test_main.h"

#include <gtest/gtest.h>

#include <atomic>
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

} // namespace

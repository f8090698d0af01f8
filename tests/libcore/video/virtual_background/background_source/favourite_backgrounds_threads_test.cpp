// The favourite backgrounds changed from several threads at once, each storing what it changed.

#include "libcore/video/virtual_background/favourite_backgrounds.h"

#include "tests/support/stored_values.h"
#include "tests/support/test_main.h"

#include <QStringList>

#include <gtest/gtest.h>

#include <map>
#include <mutex>
#include <thread>
#include <vector>

namespace favourite_backgrounds_threads_test {

using core::video::virtual_background::FavouriteBackgrounds;
using core::video::virtual_background::IFavouriteBackgrounds;

// Threads add and remove overlapping ids while others read. Afterwards the store holds exactly the final set (no
// slower writer put an older list over a newer one), and per id the signals, emitted on the changing threads,
// add up to whether it is still a favourite.
TEST(FavouriteBackgroundsThreads, TheStoreEndsWithTheLatestSet)
{
    FavouriteBackgrounds favourites;
    std::mutex countsLock;
    std::map<QString, int> balance;
    QObject::connect(
        &favourites, &IFavouriteBackgrounds::added, &favourites,
        [&](QString const& id) {
            std::lock_guard<std::mutex> guard(countsLock);
            ++balance[id];
        },
        Qt::DirectConnection);
    QObject::connect(
        &favourites, &IFavouriteBackgrounds::removed, &favourites,
        [&](QString const& id) {
            std::lock_guard<std::mutex> guard(countsLock);
            --balance[id];
        },
        Qt::DirectConnection);

    constexpr int writers = 6;
    constexpr int rounds = 40;
    std::vector<std::thread> threads;
    for (int t = 0; t < writers; ++t) {
        threads.emplace_back([&favourites, t] {
            for (int i = 0; i < rounds; ++i) {
                QString const id = QStringLiteral("bg%1").arg((t * 7 + i) % 10);
                if ((t + i) % 3 == 0)
                    favourites.remove(id);
                else
                    favourites.add(id);
            }
        });
    }
    threads.emplace_back([&favourites] {
        for (int i = 0; i < rounds * 4; ++i) {
            std::set<QString> const snapshot = favourites.idSet();
            EXPECT_LE(snapshot.size(), 10u);
            favourites.contains(QStringLiteral("bg3"));
        }
    });
    for (std::thread& thread : threads)
        thread.join();

    std::set<QString> const final = favourites.idSet();
    QStringList expected;
    for (QString const& id : final)
        expected.append(id);
    ASSERT_GT(favourites.ID(), 0);
    EXPECT_EQ(test_support::StoredVariants(favourites.ID()).stored(QStringLiteral("background_ids")),
              QVariant(expected));
    for (auto const& [id, count] : balance) {
        SCOPED_TRACE(id.toStdString());
        EXPECT_EQ(count, final.count(id) ? 1 : 0);
    }
    EXPECT_FALSE(final.empty());
}

} // namespace favourite_backgrounds_threads_test

VZ_USE_TEST_MAIN(core_application);

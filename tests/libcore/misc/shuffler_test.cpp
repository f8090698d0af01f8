#include "libcore/misc/shuffler.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <map>
#include <numeric>
#include <stdexcept>
#include <vector>

namespace {

using core::misc::Shuffler;
using Items = std::vector<Shuffler::Item>;

bool isPermutationOf(Items a, Items b)
{
    std::sort(a.begin(), a.end());
    std::sort(b.begin(), b.end());
    return a == b;
}

// The two lists must always hold the same items.
void expectConsistent(Shuffler const& shuffler)
{
    EXPECT_TRUE(isPermutationOf(shuffler.orderedItems(), shuffler.shuffledItems()));
    EXPECT_EQ(shuffler.count(), static_cast<int>(shuffler.orderedItems().size()));
    EXPECT_EQ(shuffler.empty(), shuffler.count() == 0);
}

TEST(Shuffler, SetOrderedItemsKeepsTheOrderAndShufflesACopy)
{
    Shuffler shuffler;
    shuffler.setOrderedItems({1, 2, 3});
    EXPECT_EQ(shuffler.orderedItems(), (Items{1, 2, 3}));
    expectConsistent(shuffler);

    shuffler.setOrderedItems({7});
    EXPECT_EQ(shuffler.orderedItems(), (Items{7}));
    EXPECT_EQ(shuffler.shuffledItems(), (Items{7}));

    shuffler.setOrderedItems({});
    EXPECT_TRUE(shuffler.empty());
    EXPECT_TRUE(shuffler.shuffledItems().empty());
}

TEST(Shuffler, ShuffleOfNoneOrOneItemChangesNothing)
{
    Shuffler shuffler;
    shuffler.shuffle();
    EXPECT_TRUE(shuffler.shuffledItems().empty());
    shuffler.pushItem(5);
    shuffler.shuffle();
    EXPECT_EQ(shuffler.shuffledItems(), (Items{5}));
    EXPECT_EQ(shuffler.orderedItems(), (Items{5}));
}

TEST(Shuffler, ShuffleLeavesTheUserOrderAlone)
{
    Items items(20);
    std::iota(items.begin(), items.end(), 100);
    Shuffler shuffler;
    shuffler.setOrderedItems(items);
    for (int i = 0; i < 10; ++i) {
        shuffler.shuffle();
        EXPECT_EQ(shuffler.orderedItems(), items);
        expectConsistent(shuffler);
    }
}

TEST(Shuffler, EveryOrderOfThreeItemsIsEquallyLikely)
{
    Shuffler shuffler;
    shuffler.setOrderedItems({1, 2, 3});
    std::map<Items, int> seen;
    int const rounds = 6000;
    for (int i = 0; i < rounds; ++i) {
        shuffler.shuffle();
        ++seen[shuffler.shuffledItems()];
    }
    ASSERT_EQ(seen.size(), 6u);
    // About 29 is one standard deviation of each count; 200 leaves a biased shuffle no room and a fair one plenty.
    for (auto const& [order, times] : seen) {
        EXPECT_NEAR(times, rounds / 6, 200) << order[0] << order[1] << order[2];
    }
}

TEST(Shuffler, TwoShufflersDoNotRepeatEachOther)
{
    // Each shuffle seeds a new engine from the system: a fixed seed would give both the same order.
    Items items(20);
    std::iota(items.begin(), items.end(), 0);
    Shuffler first;
    Shuffler second;
    first.setOrderedItems(items);
    second.setOrderedItems(items);
    EXPECT_NE(first.shuffledItems(), second.shuffledItems());
}

TEST(Shuffler, PushItemAppendsToTheOrderButNeverEndsTheShuffledList)
{
    Shuffler shuffler;
    shuffler.pushItem(1);
    EXPECT_EQ(shuffler.orderedItems(), (Items{1}));
    EXPECT_EQ(shuffler.shuffledItems(), (Items{1}));

    // Where it lands among the three others is uniform over the first three positions.
    std::map<int, int> positions;
    int const rounds = 3000;
    for (int i = 0; i < rounds; ++i) {
        shuffler.setOrderedItems({1, 2, 3});
        shuffler.pushItem(4);
        EXPECT_EQ(shuffler.orderedItems(), (Items{1, 2, 3, 4}));
        ASSERT_NE(shuffler.shuffledItems().back(), 4);
        ++positions[shuffler.itemIndexInShuffledList(4)];
        expectConsistent(shuffler);
    }
    ASSERT_EQ(positions.size(), 3u);
    for (auto const& [position, times] : positions) {
        EXPECT_NEAR(times, rounds / 3, 200) << position;
    }
}

TEST(Shuffler, InsertItemGoesBeforeTheIndexOrAtTheEnd)
{
    struct Case
    {
        int index;
        Items expected;
    };
    Case const cases[] = {{0, {9, 1, 2, 3}}, {1, {1, 9, 2, 3}}, {2, {1, 2, 9, 3}}, {3, {1, 2, 3, 9}}};
    for (Case const& c : cases) {
        Shuffler shuffler;
        shuffler.setOrderedItems({1, 2, 3});
        shuffler.insertItem(9, c.index);
        EXPECT_EQ(shuffler.orderedItems(), c.expected) << c.index;
        expectConsistent(shuffler);
    }
}

TEST(Shuffler, InsertItemRefusesAnIndexOutsideTheListAndChangesNothing)
{
    Shuffler shuffler;
    shuffler.setOrderedItems({1, 2, 3});
    Items const shuffled = shuffler.shuffledItems();
    for (int index : {-1, 4, 1000}) {
        EXPECT_THROW(shuffler.insertItem(9, index), std::invalid_argument) << index;
        EXPECT_EQ(shuffler.orderedItems(), (Items{1, 2, 3}));
        EXPECT_EQ(shuffler.shuffledItems(), shuffled);
    }
}

TEST(Shuffler, RemoveItemTakesItFromBothListsAndIgnoresAbsentOnes)
{
    Shuffler shuffler;
    shuffler.setOrderedItems({1, 2, 3});
    Items const shuffled = shuffler.shuffledItems();
    shuffler.removeItem(4);
    EXPECT_EQ(shuffler.orderedItems(), (Items{1, 2, 3}));
    EXPECT_EQ(shuffler.shuffledItems(), shuffled);

    shuffler.removeItem(2);
    EXPECT_EQ(shuffler.orderedItems(), (Items{1, 3}));
    EXPECT_FALSE(shuffler.isItemExist(2));
    EXPECT_EQ(shuffler.itemIndexInShuffledList(2), 2);
    expectConsistent(shuffler);
}

TEST(Shuffler, SearchesReportAbsentItemsAsTheListSize)
{
    Shuffler shuffler;
    EXPECT_EQ(shuffler.itemIndexInOrderedList(1), 0);
    EXPECT_EQ(shuffler.itemIndexInShuffledList(1), 0);
    shuffler.setOrderedItems({10, 20, 30});
    EXPECT_EQ(shuffler.itemIndexInOrderedList(20), 1);
    EXPECT_EQ(shuffler.itemIndexInOrderedList(99), shuffler.count());
    EXPECT_EQ(shuffler.itemIndexInShuffledList(99), 3);
    Items const shuffled = shuffler.shuffledItems();
    EXPECT_EQ(shuffled[shuffler.itemIndexInShuffledList(30)], 30);
    EXPECT_TRUE(shuffler.isItemExist(30));
    EXPECT_FALSE(shuffler.isItemExist(99));
}

TEST(Shuffler, RepeatedItemsAreFoundAndRemovedByTheirFirstOccurrence)
{
    Shuffler shuffler;
    shuffler.setOrderedItems({5, 6, 5});
    EXPECT_EQ(shuffler.itemIndexInOrderedList(5), 0);
    shuffler.removeItem(5);
    EXPECT_EQ(shuffler.orderedItems(), (Items{6, 5}));
    expectConsistent(shuffler);
}

TEST(Shuffler, MoveItemLandsBeforeTheItemThatStoodAtTheTarget)
{
    struct Case
    {
        Shuffler::Item item;
        int target;
        Items expected;
    };
    Case const cases[] = {
        {10, 0, {10, 20, 30}}, {10, 1, {10, 20, 30}},     {10, 2, {20, 10, 30}}, {10, 3, {20, 30, 10}},
        {10, 9, {20, 30, 10}}, // beyond the end: at the end
        {30, 0, {30, 10, 20}}, {30, 2, {10, 20, 30}},     {30, 3, {10, 20, 30}}, {20, 0, {20, 10, 30}},
        {20, 3, {10, 30, 20}}, {99, 1, {10, 99, 20, 30}}, // an item not held is inserted as if it had stood at the end
    };
    for (Case const& c : cases) {
        Shuffler shuffler;
        shuffler.setOrderedItems({10, 20, 30});
        shuffler.moveItem(c.item, c.target);
        EXPECT_EQ(shuffler.orderedItems(), c.expected) << c.item << " to " << c.target;
        expectConsistent(shuffler);
    }
}

TEST(Shuffler, MoveItemRefusesANegativeTargetWithoutLosingTheItem)
{
    Shuffler shuffler;
    shuffler.setOrderedItems({10, 20, 30});
    Items const shuffled = shuffler.shuffledItems();
    EXPECT_THROW(shuffler.moveItem(20, -1), std::invalid_argument);
    EXPECT_EQ(shuffler.orderedItems(), (Items{10, 20, 30}));
    EXPECT_EQ(shuffler.shuffledItems(), shuffled);
}

TEST(Shuffler, ClearEmptiesBothLists)
{
    Shuffler shuffler;
    shuffler.setOrderedItems({1, 2, 3});
    shuffler.clear();
    EXPECT_TRUE(shuffler.empty());
    EXPECT_EQ(shuffler.count(), 0);
    EXPECT_TRUE(shuffler.shuffledItems().empty());
    shuffler.pushItem(4);
    EXPECT_EQ(shuffler.shuffledItems(), (Items{4}));
}

} // namespace

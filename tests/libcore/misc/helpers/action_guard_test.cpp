#include "libcore/misc/helpers/action_guard.h"

#include <gtest/gtest.h>

#include <stdexcept>
#include <vector>

namespace {

using core::misc::helpers::ActionGuard;

TEST(ActionGuard, RunsHeldActionsInOrderWhenTheScopeEnds)
{
    std::vector<int> ran;
    {
        ActionGuard guard;
        guard.actions.push_back([&] { ran.push_back(1); });
        guard.actions.push_back([&] { ran.push_back(2); });
        guard.actions.push_back({}); // an empty slot is passed over
        guard.actions.push_back([&] { ran.push_back(3); });
        EXPECT_TRUE(ran.empty());
    }
    EXPECT_EQ(ran, (std::vector<int>{1, 2, 3}));
}

TEST(ActionGuard, ClearedActionsNeverRun)
{
    std::vector<int> ran;
    {
        ActionGuard guard;
        guard.actions.push_back([&] { ran.push_back(1); });
        guard.actions.push_back([&] { ran.push_back(2); });
        guard.clear();
        EXPECT_TRUE(guard.actions.empty());
        guard.actions.push_back([&] { ran.push_back(3); });
    }
    EXPECT_EQ(ran, (std::vector<int>{3}));
}

// The undo pattern: the rollback runs when the scope is left by an exception, not after the commit.
TEST(ActionGuard, UndoRunsOnlyWhenTheScopeIsLeftEarly)
{
    auto change = [](bool fail, bool& rolledBack) {
        ActionGuard guard;
        guard.actions.push_back([&] { rolledBack = true; });
        if (fail) {
            throw std::runtime_error("change failed");
        }
        guard.clear(); // committed
    };
    bool rolledBack = false;
    change(false, rolledBack);
    EXPECT_FALSE(rolledBack);
    EXPECT_THROW(change(true, rolledBack), std::runtime_error);
    EXPECT_TRUE(rolledBack);
}

TEST(ActionGuardDeathTest, ThrowingActionEndsTheProgram)
{
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    EXPECT_DEATH(
        {
            ActionGuard guard;
            guard.actions.push_back([] { throw std::runtime_error("undo failed"); });
        },
        "");
}

} // namespace

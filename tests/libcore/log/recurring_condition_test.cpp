#include "libcore/log/recurring_condition.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

// One step: at `at` ms an occurrence with that figure, or (figure < 0) only a look whether the condition is over.
struct Step
{
    long long at;
    long long figure;
};

// What the log would say over the steps: "start <figure>" and "end <count> <largest>".
std::vector<std::string> said(std::vector<Step> const& steps)
{
    P7::RecurringCondition condition(10000);
    std::vector<std::string> lines;
    for (Step const& step : steps) {
        if (step.figure >= 0 && condition.occurred(step.at, step.figure))
            lines.push_back("start " + std::to_string(step.figure));
        if (condition.endedBy(step.at))
            lines.push_back("end " + std::to_string(condition.count()) + " " + std::to_string(condition.largest()));
    }
    return lines;
}

TEST(RecurringCondition, SaysOnceWhenItStartsAndOnceWhenItIsOverTable)
{
    struct Case
    {
        char const* name;
        std::vector<Step> steps;
        std::vector<std::string> lines;
    };
    std::vector<Case> const cases = {
        {"never", {{0, -1}, {50000, -1}}, {}},
        // Every 1.28 s for a minute: one start, and the end 10 s after the last, with all of them counted.
        {"again and again",
         [] {
             std::vector<Step> steps;
             for (int i = 0; i < 47; ++i)
                 steps.push_back({1280LL * i, 100 + (i == 20 ? 80 : i % 3)});
             for (long long t = 60000; t <= 80000; t += 1000)
                 steps.push_back({t, -1});
             return steps;
         }(),
         {"start 100", "end 47 180"}},
        // Quiet for just under the quiet time is still the same condition.
        {"a gap shorter than the quiet time",
         {{0, 300}, {9999, -1}, {9999, 250}, {19998, -1}, {19999, -1}},
         {"start 300", "end 2 300"}},
        // Once it was over, the next occurrence starts it afresh with a count of its own.
        {"twice, apart",
         {{0, 300}, {500, 400}, {10500, -1}, {10600, -1}, {30000, 220}, {40000, -1}},
         {"start 300", "end 2 400", "start 220", "end 1 220"}},
        // Still on when the looks stop: no end is said.
        {"still on", {{0, 300}, {5000, 200}, {14000, -1}}, {"start 300"}},
    };
    for (Case const& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(said(c.steps), c.lines);
    }
}

} // namespace

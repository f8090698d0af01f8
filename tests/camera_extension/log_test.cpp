/*
 * Feeds a RepeatFilter short scripts of text and time and compares what take() returns at each
 * step. The times are made up and handed in, so a run of 23 seconds needs no waiting. Every case
 * gets a new filter, because the filter remembers the last line and its count between calls.
 */
#include "camera_extension/log.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

using camera_extension::RepeatFilter;
using namespace std::chrono_literals;

namespace {

struct Step
{
    char const* text;
    // Seconds since the first record.
    double at;
    // What take() must return for this record, in order; an empty list means the line was counted
    // and held back.
    std::vector<std::string> written;
};

struct Case
{
    char const* what;
    std::vector<Step> steps;
};

} // namespace

TEST(CameraExtensionLog, RepeatedLinesAreWrittenOnceThenCounted)
{
    // In the last case the ten seconds run from the first uncounted repeat, not from the line
    // itself: 10.9 is still silent, 11 - 1 = 10 tells three.
    Case const cases[] = {
        {"different lines all go out", {{"a", 0, {"a"}}, {"b", 0, {"b"}}, {"a", 0, {"a"}}}},
        {"repeats are counted until another line comes",
         {{"a", 0, {"a"}}, {"a", 0.1, {}}, {"a", 0.2, {}}, {"b", 0.3, {"a (repeated 2 times)", "b"}}}},
        {"a line that comes once more is counted too",
         {{"a", 0, {"a"}}, {"a", 1, {}}, {"b", 2, {"a (repeated 1 times)", "b"}}}},
        {"a run longer than 10 s is told every 10 s of it",
         {{"a", 0, {"a"}},
          {"a", 1, {}},
          {"a", 10.9, {}},
          {"a", 11, {"a (repeated 3 times)"}},
          {"a", 12, {}},
          {"a", 22, {"a (repeated 2 times)"}},
          {"b", 23, {"b"}}}},
    };
    for (Case const& c : cases) {
        RepeatFilter filter;
        auto const start = RepeatFilter::Clock::time_point() + 1h;
        for (Step const& step : c.steps) {
            auto const now = start + std::chrono::duration_cast<RepeatFilter::Clock::duration>(
                                         std::chrono::duration<double>(step.at));
            EXPECT_EQ(filter.take(step.text, now), step.written) << c.what << ", at " << step.at;
        }
    }
}

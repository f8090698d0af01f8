/*
 * Checks that constructing a drawing command is enough to record an invocation, as no command here
 * is executed.
 */
#include "libcore/metrics/action_storage.h"
#include "libcore/video/paint/commands.h"

#include <json/value.h>

#include <gtest/gtest.h>

using namespace core::video::paint;
using core::metrics::ActionStorage;

namespace usage_test {

// The storage is reached through static calls and shared by the whole process, so it is emptied on
// both sides of a test; leftovers would change the counts.
class CommandUsage : public ::testing::Test
{
protected:
    void SetUp() override { ActionStorage::deleteMetricsData(); }
    void TearDown() override { ActionStorage::deleteMetricsData(); }
};

} // namespace usage_test

using namespace usage_test;

TEST_F(CommandUsage, DrawingToolsRecordOneInvocationEach)
{
    DrawLineCommand pen(3, Qt::red);
    DrawLineCommand secondPen(3, Qt::red);
    FillCommand fill(Qt::red);
    EraseCommand eraser(3);
    ClearCommand clear;
    MoveOverlayCommand move;
    DrawStraightLineCommand line(3, Qt::red);

    Json::Value const actions = ActionStorage::generateJson();
    Json::Value const& invokes = actions["invokes"]["video_paint"];
    EXPECT_EQ(invokes["DrawLineCommand"].size(), 2u) << actions.toStyledString();
    EXPECT_EQ(invokes["FillCommand"].size(), 1u);
    EXPECT_EQ(invokes["EraseCommand"].size(), 1u);
    EXPECT_EQ(invokes["ClearCommand"].size(), 1u);
    // Seven commands give four names: the two pens share one entry.
    EXPECT_EQ(invokes.size(), 4u) << "the move and the straight line record nothing";
}

/*
 * Records invocations, maxima and durations and checks the JSON made from them, which is ordered
 * by kind, then category, then name. The actions are recorded through ActionStorage with fixed
 * times or through Action objects that record by themselves. They all land in one persistent
 * store, shared by every test, so the store is emptied around each test. The last test works on
 * StorageObject, the tree of numbered objects beneath, and its rules for ids, paths and deletion.
 */
#include "libcore/metrics/action.h"
#include "libcore/metrics/action_storage.h"
#include "libcore/metrics/storage_object.h"
#include "libcore/misc/storage_location.h"

#include <json/value.h>

#include <QDateTime>
#include <QFile>

#include <gtest/gtest.h>

#include <vector>

namespace {

using core::metrics::Action;
using core::metrics::ActionStorage;
using core::metrics::ActionTrackingType;
using core::metrics::StorageObject;

// A fixed start lets the stored times be compared as exact texts.
QDateTime const kStart(QDate(2024, 3, 5), QTime(9, 15, 42));

// Each test starts from a store without recorded actions.
class MetricsActions : public ::testing::Test
{
protected:
    // The store outlives a test, so it is emptied before, against leftovers, and again after, for
    // whatever runs next.
    void SetUp() override { ActionStorage::deleteMetricsData(); }
    void TearDown() override { ActionStorage::deleteMetricsData(); }
};

TEST_F(MetricsActions, NothingRecordedGivesAnEmptyActionsObject)
{
    Json::Value const actions = ActionStorage::generateJson();
    EXPECT_TRUE(actions.isObject());
    EXPECT_EQ(actions.size(), 0u);
}

struct DurationCase
{
    // May be negative, which stands for an end before its start.
    qint64 spanMs;
    int storedSeconds; // 0: nothing stored
};

TEST_F(MetricsActions, DurationsAreStoredInWholeSecondsAndSpansBelowOneSecondNotAtAll)
{
    // Spans are cut to whole seconds, not rounded: 2900 ms gives 2 and 61500 ms gives 61. 999 ms
    // would give 0 and is left out, and so is the negative span.
    std::vector<DurationCase> const cases = {
        {0, 0}, {999, 0}, {-5000, 0}, {1000, 1}, {2900, 2}, {61500, 61},
    };
    for (auto const& c : cases) {
        SCOPED_TRACE(c.spanMs);
        // Spans of one name are collected in a list, so without this the earlier cases would still
        // be there and the size would exceed 1.
        ActionStorage::deleteMetricsData();
        ActionStorage::duration("common", "videoText", kStart, kStart.addMSecs(c.spanMs));
        Json::Value const actions = ActionStorage::generateJson();
        if (c.storedSeconds == 0) {
            // The whole kind is missing from the report, not present as an empty object.
            EXPECT_FALSE(actions.isMember("duration")) << actions.toStyledString();
            continue;
        }
        Json::Value const& spans = actions["duration"]["common"]["videoText"];
        ASSERT_EQ(spans.size(), 1u) << actions.toStyledString();
        EXPECT_EQ(spans[0]["duration"].asInt(), c.storedSeconds);
        // The time is that of the start. For the span of 61500 ms the end would read 09:16:43.
        EXPECT_EQ(spans[0]["time"].asString(), "2024-03-05 09:15:42");
    }
}

TEST_F(MetricsActions, MaximumKeepsTheLargestValueAndTheReportLeavesOutValuesOfZeroOrLess)
{
    ActionStorage::maximum("common", "working_rtmp_servers", 7);
    // A smaller value that comes later must not replace the 7.
    ActionStorage::maximum("common", "working_rtmp_servers", 5);
    ActionStorage::maximum("common", "idle", 0);
    ActionStorage::maximum("common", "negative", -3);
    Json::Value actions = ActionStorage::generateJson();
    // Three names were given, but "idle" with 0 and "negative" with -3 do not appear, which leaves
    // one entry.
    ASSERT_EQ(actions["maximum"]["common"].size(), 1u) << actions.toStyledString();
    EXPECT_EQ(actions["maximum"]["common"][0]["name"].asString(), "working_rtmp_servers");
    EXPECT_EQ(actions["maximum"]["common"][0]["value"].asInt(), 7);

    ActionStorage::maximum("common", "working_rtmp_servers", 9);
    // A value of 0 or less that reached the store some other way still stays out of the report.
    StorageObject(StorageObject::applicationObject().subObject({"actions", "maximum", "common"})).setValue("stale", -1);
    actions = ActionStorage::generateJson();
    // Still one entry: the 9 takes the place of the 7 and is not listed beside it, and "stale" is
    // filtered out when the report is made.
    ASSERT_EQ(actions["maximum"]["common"].size(), 1u) << actions.toStyledString();
    EXPECT_EQ(actions["maximum"]["common"][0]["value"].asInt(), 9);
}

TEST_F(MetricsActions, InvocationsListTheirTimesAndTwoInOneSecondGiveTwoEqualEntries)
{
    ActionStorage::invoke("common", "VideoLiveTakeSnapshot", kStart);
    // 400 ms later is still 09:15:42 when written in whole seconds. Both entries must be kept,
    // since the report counts uses by the length of this list.
    ActionStorage::invoke("common", "VideoLiveTakeSnapshot", kStart.addMSecs(400));
    ActionStorage::invoke("transition", "Fade", kStart.addSecs(3600));
    // Const on purpose for the lookups that follow: on a const value a missing member reads as
    // null, while on a changeable one it would be inserted.
    Json::Value const invokes = ActionStorage::generateJson()["invokes"];
    Json::Value const& snapshots = invokes["common"]["VideoLiveTakeSnapshot"];
    ASSERT_EQ(snapshots.size(), 2u);
    EXPECT_EQ(snapshots[0].asString(), "2024-03-05 09:15:42");
    EXPECT_EQ(snapshots[1].asString(), "2024-03-05 09:15:42");
    EXPECT_EQ(invokes["transition"]["Fade"][0].asString(), "2024-03-05 10:15:42");
}

TEST_F(MetricsActions, TheReportTakesEachKindInItsShapeAndDeletingEmptiesTheStore)
{
    ActionStorage::invoke("common", "VideoLiveTakeSnapshot", kStart);
    ActionStorage::maximum("common", "working_rtmp_servers", 2);
    ActionStorage::duration("mainWindow", "Foreground", kStart, kStart.addSecs(30));
    // A second span of the same name, from 60 to 65 seconds after the start, joins the first in
    // one list in the order recorded.
    ActionStorage::duration("mainWindow", "Foreground", kStart.addSecs(60), kStart.addSecs(65));

    Json::Value const actions = ActionStorage::generateJson();
    // JsonCpp returns member names sorted, so this order says nothing about the order of
    // recording.
    EXPECT_EQ(actions.getMemberNames(), (std::vector<std::string>{"duration", "invokes", "maximum"}));
    EXPECT_TRUE(actions["invokes"]["common"]["VideoLiveTakeSnapshot"].isArray());
    EXPECT_TRUE(actions["maximum"]["common"].isArray());
    Json::Value const& foreground = actions["duration"]["mainWindow"]["Foreground"];
    ASSERT_EQ(foreground.size(), 2u);
    EXPECT_EQ(foreground[0]["duration"].asInt(), 30);
    EXPECT_EQ(foreground[1]["duration"].asInt(), 5);
    // The start is 09:15:42 plus 60 seconds.
    EXPECT_EQ(foreground[1]["time"].asString(), "2024-03-05 09:16:42");
    EXPECT_EQ(foreground[0].getMemberNames(), (std::vector<std::string>{"duration", "time"}));

    ActionStorage::deleteMetricsData();
    EXPECT_EQ(ActionStorage::generateJson().size(), 0u);
    // What lies beside the actions stays.
    StorageObject::metricsObject().setValue("elapsed_time", 5);
    ActionStorage::deleteMetricsData();
    // The collector keeps its count of running time under this name, so deleting the actions must
    // not reset it.
    EXPECT_EQ(StorageObject::metricsObject().getValue("elapsed_time").toInt(), 5);
}

TEST_F(MetricsActions, ActionsRecordWhenMadeOrForTheirLifetime)
{
    {
        // An invocation and a maximum are recorded by the constructor, so both show in the report
        // while the objects are alive.
        Action const invoke("VideoLiveTakeSnapshot", ActionTrackingType::Invoke, "common");
        Action const maximum("working_rtmp_servers", 4, ActionTrackingType::Maximum, "common");
        // A duration is known only when the object is destroyed, so nothing of it may be in the
        // store before the block ends.
        Action const shortUse("Blank", ActionTrackingType::Duration, "video_source");
        Json::Value const whileAlive = ActionStorage::generateJson();
        EXPECT_EQ(whileAlive["invokes"]["common"]["VideoLiveTakeSnapshot"].size(), 1u);
        EXPECT_EQ(whileAlive["maximum"]["common"][0]["value"].asInt(), 4);
        EXPECT_FALSE(whileAlive.isMember("duration"));
    }
    // The duration action lived well below a second.
    EXPECT_FALSE(ActionStorage::generateJson().isMember("duration"));
}

TEST(MetricsStorageObject, ObjectsFollowPathsListChildrenAndGoWithTheirSubtree)
{
    StorageObject metrics = StorageObject::metricsObject();
    ASSERT_TRUE(metrics.isValid());
    // Each call returns a handle to the same stored object; the id tells whether two handles mean
    // the same one.
    EXPECT_EQ(StorageObject::metricsObject().id(), metrics.id()) << "found again, not made twice";
    EXPECT_TRUE(QFile::exists(core::misc::metricsPath()));

    // subObject makes what is missing along the path and returns an id, which is wrapped in a
    // handle here. Asking for the same path again must find the same object.
    StorageObject branch(metrics.subObject({"test", "branch"}));
    ASSERT_TRUE(branch.isValid());
    EXPECT_EQ(metrics.subObject({"test", "branch"}), branch.id());
    // Unlike subObject, this makes a new object with each call and appends it, so the two handles
    // differ and keep their order.
    StorageObject first(branch.emplaceObjectOnArray("list"));
    StorageObject second(branch.emplaceObjectOnArray("list"));
    first.setValue("n", 1);
    second.setValue("n", 2);
    // Set before "a", so that the check of the first value below shows order by name and not order
    // of insertion.
    branch.setValue("b", "two");
    branch.setValue("a", 1);

    auto const children = branch.subobjects();
    // Only child objects are listed here; the plain values "a" and "b" come from values().
    ASSERT_EQ(children.size(), 1u);
    ASSERT_EQ(children.at("list").size(), 2);
    EXPECT_EQ(children.at("list")[0].getValue("n").toInt(), 1);
    EXPECT_EQ(children.at("list")[1].getValue("n").toInt(), 2);
    auto const values = branch.values();
    ASSERT_EQ(values.size(), 2u);
    EXPECT_EQ(values.begin()->first, "a");
    EXPECT_FALSE(branch.getValue("missing").isValid());

    StorageObject test(metrics.subObject({"test"}));
    // Deleting the top takes everything below with it. The handles to deeper objects remain, but
    // reads through them give invalid values.
    EXPECT_TRUE(test.deleteFromStorage());
    EXPECT_FALSE(first.getValue("n").isValid()) << "the subtree went with its top";
    EXPECT_FALSE(branch.getValue("a").isValid());
    // The new object has a new id, so the old handle does not come to point at it.
    EXPECT_NE(metrics.subObject({"test", "branch"}), branch.id()) << "a fresh object in its place";

    // No object: nothing is read, nothing written, nothing made.
    StorageObject none(-4);
    EXPECT_FALSE(none.isValid());
    EXPECT_FALSE(none.setValue("x", 1));
    // -1 is the id returned when there is no object to give.
    EXPECT_EQ(none.subObject({"a"}), -1);
    EXPECT_EQ(none.emplaceObjectOnArray("a"), -1);
    EXPECT_FALSE(none.deleteFromStorage());
    EXPECT_FALSE(StorageObject(0).deleteFromStorage()) << "the root is not deleted";
}

} // namespace

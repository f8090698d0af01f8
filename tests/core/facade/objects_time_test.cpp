// The objects facade's time members on a real engine root: the clock, timer and stopwatch of a time object by its
// ID, their reports, the skins and the scene the time panel keys its state by.
#include "core/facade/facades.h"
#include "core/facade/objects.h"
#include "libcore/video/box/i_box.h"
#include "libcore/video/box/i_collection.h"
#include "libcore/video/interfaces/i_core.h"
#include "libcore/video/object_controller.h"
#include "libcore/video/objects/object_items.h"
#include "libcore/video/objects/object_list.h"
#include "libcore/video/pip/type.h"
#include "libcore/video/time/time.h"
#include "tests/core/facade/live_scene_objects.h"
#include "tests/support/engine_root.h"
#include "tests/support/test_main.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QSignalSpy>

#include <gtest/gtest.h>

#include <functional>

// Runs the time calls of Objects on a time object, whose clock, timer and stopwatch are addressed
// by object ID plus TimeMember. A command takes effect at once and can be read back through the
// facade, while its timeMemberChanged report is delivered only by settle(). The tests therefore
// read the state, settle, and then search the spy with told(). The engine is used directly just to
// select objects and to place one in the global scene.
VZ_USE_TEST_MAIN(gui_application);

namespace objects_time_facade_test {

using core::facade::ClockFormat;
using core::facade::Objects;
using core::facade::SelectedKind;
using core::facade::TimeChange;
using core::facade::TimeMember;
using core::video::IObjectItem;

class ObjectsTimeFacade : public test_support::LiveSceneObjects
{
protected:
    void SetUp() override
    {
        LiveSceneObjects::SetUp();
        time = addObject(IObjectItem::Type::Time);
        ASSERT_TRUE(time);
        timeId = objects.lastObject(box->id(), SelectedKind::Time);
        ASSERT_GT(timeId, 0);
    }

    // Looks for one report that matches ID, member and change together. It searches instead of
    // counting, so additional reports sent along with the wanted one do not fail a test.
    static bool told(QSignalSpy const& spy, int id, TimeMember member, TimeChange change)
    {
        for (QList<QVariant> const& report : spy)
            if (report.at(0).toInt() == id && report.at(1).value<TimeMember>() == member &&
                report.at(2).value<TimeChange>() == change)
                return true;
        return false;
    }

    // The engine object itself is kept because selecting it goes through the object controller,
    // which takes the object and not its ID.
    QSharedPointer<IObjectItem> time;
    int timeId = 0;
};

// Each command reaches the member it names, and the engine's report comes back queued as that member's change.
TEST_F(ObjectsTimeFacade, EachCommandChangesItsMemberAndIsReported)
{
    QSignalSpy reports(&objects, &Objects::timeMemberChanged);
    QStringList skins = objects.timeSkins();
    // The stopwatch's present skin is taken off the list so that the skin picked next is a real
    // change.
    skins.removeAll(objects.timeMemberSkin(timeId, TimeMember::Stopwatch));
    // value(0) gives an empty string for an empty list instead of reading out of range, and the
    // assertion below catches that.
    QString const skin = skins.value(0);
    ASSERT_FALSE(skin.isEmpty());
    // The command returns whether it was accepted, and changed reads the result back through the
    // facade's getters. Member and change name the report that must follow.
    struct Row
    {
        char const* name;
        TimeMember member;
        TimeChange change;
        std::function<bool()> command;
        std::function<bool()> changed;
    };
    // The alpha of 128 makes the colour row also check that translucency survives.
    QColor const half(10, 200, 30, 128);
    // The order matters, since each row builds on the state left by the ones before. The timer
    // gets its 3 seconds before it is started, as a timer at 0 does not start; reset needs it
    // running, and the stopwatch is stopped only after its start. The clock goes off last, leaving
    // the timer on for the check after the loop.
    Row const rows[] = {
        {"clock on", TimeMember::Clock, TimeChange::On,
         [&] { return objects.setTimeMemberOn(timeId, TimeMember::Clock, true); },
         [&] { return objects.isTimeMemberOn(timeId, TimeMember::Clock); }},
        {"timer on", TimeMember::Timer, TimeChange::On,
         [&] { return objects.setTimeMemberOn(timeId, TimeMember::Timer, true); },
         [&] { return objects.isTimeMemberOn(timeId, TimeMember::Timer); }},
        {"stopwatch skin", TimeMember::Stopwatch, TimeChange::Skin,
         [&] { return objects.setTimeMemberSkin(timeId, TimeMember::Stopwatch, skin); },
         [&] { return objects.timeMemberSkin(timeId, TimeMember::Stopwatch) == skin; }},
        {"clock colour", TimeMember::Clock, TimeChange::Color,
         [&] { return objects.setTimeMemberColor(timeId, TimeMember::Clock, half); },
         [&] { return objects.timeMemberColor(timeId, TimeMember::Clock) == half; }},
        {"timer seconds", TimeMember::Timer, TimeChange::Seconds,
         [&] { return objects.setCounterSeconds(timeId, TimeMember::Timer, 3); },
         [&] { return objects.counterSeconds(timeId, TimeMember::Timer) == 3; }},
        {"timer start", TimeMember::Timer, TimeChange::Running,
         [&] { return objects.setCounterRunning(timeId, TimeMember::Timer, true); },
         [&] { return objects.isCounterRunning(timeId, TimeMember::Timer); }},
        {"timer reset", TimeMember::Timer, TimeChange::Running,
         [&] { return objects.resetCounter(timeId, TimeMember::Timer); },
         [&] {
             // A reset must both stop the timer and leave it reading the 3 seconds given two rows
             // earlier.
             return !objects.isCounterRunning(timeId, TimeMember::Timer) &&
                    objects.counterSeconds(timeId, TimeMember::Timer) == 3;
         }},
        {"stopwatch start", TimeMember::Stopwatch, TimeChange::Running,
         [&] { return objects.setCounterRunning(timeId, TimeMember::Stopwatch, true); },
         [&] { return objects.isCounterRunning(timeId, TimeMember::Stopwatch); }},
        {"stopwatch stop", TimeMember::Stopwatch, TimeChange::Running,
         [&] { return objects.setCounterRunning(timeId, TimeMember::Stopwatch, false); },
         [&] { return !objects.isCounterRunning(timeId, TimeMember::Stopwatch); }},
        {"clock off", TimeMember::Clock, TimeChange::On,
         [&] { return objects.setTimeMemberOn(timeId, TimeMember::Clock, false); },
         [&] { return !objects.isTimeMemberOn(timeId, TimeMember::Clock); }},
    };
    for (Row const& row : rows) {
        SCOPED_TRACE(row.name);
        reports.clear();
        ASSERT_TRUE(row.command());
        EXPECT_TRUE(reports.isEmpty()) << "reports come queued";
        // Checked before settle(), so a getter that lagged behind until the report came would fail
        // here.
        EXPECT_TRUE(row.changed());
        settle();
        EXPECT_TRUE(told(reports, timeId, row.member, row.change));
    }
    // The clock is off by now, so this shows that a single member left on is enough for the object
    // to count as on.
    EXPECT_TRUE(objects.isObjectOn(timeId)) << "the timer is still on";
}

// A format is written whole: each field set alone leaves the others as they were.
TEST_F(ObjectsTimeFacade, TheClockFormatChangesOneFieldAtATime)
{
    QSignalSpy reports(&objects, &Objects::timeMemberChanged);
    // value() throws on an empty optional, so a time object without a clock format ends the test
    // here.
    ClockFormat format = objects.clockFormat(timeId).value();
    struct Row
    {
        char const* name;
        std::function<void(ClockFormat&)> change;
    };
    // The two flags are flipped from whatever they hold, so these rows change something under any
    // default.
    Row const rows[] = {
        {"date order", [](ClockFormat& f) { f.dateOrder = 3; }},
        {"period", [](ClockFormat& f) { f.twentyFourHour = !f.twentyFourHour; }},
        {"seconds", [](ClockFormat& f) { f.showSeconds = !f.showSeconds; }},
        {"no date", [](ClockFormat& f) { f.dateOrder = 0; }},
    };
    for (Row const& row : rows) {
        SCOPED_TRACE(row.name);
        reports.clear();
        // The edits add up in one format: after the last row it has both flags flipped and date
        // order 0. Comparing the whole struct each time shows that the other fields kept their
        // values.
        row.change(format);
        ASSERT_TRUE(objects.setClockFormat(timeId, format));
        EXPECT_EQ(objects.clockFormat(timeId), format);
        settle();
        EXPECT_TRUE(told(reports, timeId, TimeMember::Clock, TimeChange::Format));
    }
    // The wrong value goes into a copy, so format still holds what was last accepted and can be
    // compared with the engine after the refusal.
    ClockFormat wrong = format;
    wrong.dateOrder = 5;
    EXPECT_FALSE(objects.setClockFormat(timeId, wrong));
    EXPECT_EQ(objects.clockFormat(timeId), format);
}

// Another kind of object, an unknown ID and counter commands for the clock are refused and change nothing; the
// engine declines to start a timer at 0.
TEST_F(ObjectsTimeFacade, WhatNamesNoTimeMemberIsRefused)
{
    ASSERT_TRUE(addObject(IObjectItem::Type::Text));
    int const textId = objects.lastObject(box->id(), SelectedKind::Text);
    ASSERT_GT(textId, 0);
    // One ID names an object without time members and the other names nothing at all; both must
    // get the same answers.
    for (int const id : {textId, 987654}) {
        SCOPED_TRACE(id);
        EXPECT_FALSE(objects.setTimeMemberOn(id, TimeMember::Clock, true));
        EXPECT_FALSE(objects.isTimeMemberOn(id, TimeMember::Clock));
        // The skin offered is one the engine lists, so the refusal can only come from the ID.
        EXPECT_FALSE(objects.setTimeMemberSkin(id, TimeMember::Timer, objects.timeSkins().value(0)));
        EXPECT_TRUE(objects.timeMemberSkin(id, TimeMember::Timer).isEmpty());
        EXPECT_FALSE(objects.setTimeMemberColor(id, TimeMember::Timer, Qt::red));
        // Getters have no error code; they answer with an empty value of their type: false, an
        // empty string, an invalid colour or an empty optional.
        EXPECT_FALSE(objects.timeMemberColor(id, TimeMember::Timer).isValid());
        EXPECT_FALSE(objects.clockFormat(id).has_value());
        EXPECT_FALSE(objects.setCounterSeconds(id, TimeMember::Timer, 5));
    }
    // Here the ID is right and the member is wrong, since the clock is no counter.
    EXPECT_FALSE(objects.setCounterSeconds(timeId, TimeMember::Clock, 5));
    EXPECT_FALSE(objects.setCounterRunning(timeId, TimeMember::Clock, true));
    EXPECT_FALSE(objects.resetCounter(timeId, TimeMember::Clock));
    EXPECT_FALSE(objects.setCounterSeconds(timeId, TimeMember::Timer, -1));
    // A default QColor is invalid. It is refused, and the next line shows that the clock still has
    // a valid colour.
    EXPECT_FALSE(objects.setTimeMemberColor(timeId, TimeMember::Clock, QColor()));
    EXPECT_TRUE(objects.timeMemberColor(timeId, TimeMember::Clock).isValid());

    // Zero is an accepted setting, unlike -1 above.
    ASSERT_TRUE(objects.setCounterSeconds(timeId, TimeMember::Timer, 0));
    // True here does not mean that the timer runs. Callers must read isCounterRunning() to learn
    // that, as the next line does.
    EXPECT_TRUE(objects.setCounterRunning(timeId, TimeMember::Timer, true));
    EXPECT_FALSE(objects.isCounterRunning(timeId, TimeMember::Timer)) << "a timer at 0 does not start";
}

// The object taken out of its scene is told once, and its ID answers nothing from then on.
TEST_F(ObjectsTimeFacade, AnObjectLeavingItsSceneIsToldOnce)
{
    QSignalSpy removed(&objects, &Objects::timeObjectRemoved);
    // With the clock on, the false read after the removal must come from the dead ID and not from
    // a clock that was off anyway.
    ASSERT_TRUE(objects.setTimeMemberOn(timeId, TimeMember::Clock, true));
    ASSERT_TRUE(objects.removeObject(timeId));
    ASSERT_TRUE(waitFor([&] { return !removed.isEmpty(); }));
    // Waiting stops at the first report, so this further turn gives a second one the chance to
    // show up before the count.
    settle();
    ASSERT_EQ(removed.size(), 1);
    EXPECT_EQ(removed.first().at(0).toInt(), timeId);
    EXPECT_FALSE(objects.isTimeMemberOn(timeId, TimeMember::Clock));
    EXPECT_FALSE(objects.setTimeMemberOn(timeId, TimeMember::Clock, false));
    made.clear();
}

// Every skin the engine lists gets its picture, told when it is ready.
TEST_F(ObjectsTimeFacade, TheSkinsGetTheirPictures)
{
    QStringList const skins = objects.timeSkins();
    ASSERT_EQ(skins.size(), 7);
    EXPECT_TRUE(skins.contains(objects.timeMemberSkin(timeId, TimeMember::Clock)));
    // A null picture means not ready yet, so the list is asked again until it is complete. The
    // inner loop returns at the first missing picture, so a skin is asked for only once those
    // before it have theirs.
    EXPECT_TRUE(waitFor([&] {
        for (QString const& skin : skins)
            if (objects.timeSkinThumbnail(skin).isNull())
                return false;
        return true;
    }));
    EXPECT_TRUE(objects.timeSkinThumbnail(QStringLiteral(":no/such/skin.svg")).isNull());
}

// The time panel keys its state by the live scene, or by the global scene while the selection lies there.
TEST_F(ObjectsTimeFacade, ThePanelSceneIsTheLiveOrTheGlobalOne)
{
    EXPECT_EQ(objects.timePanelScene(), boxes->liveBoxID());
    ASSERT_TRUE(boxes->objectController()->selectObject(time));
    // Selecting an object in the live scene leaves the answer as it was with nothing selected.
    EXPECT_EQ(objects.timePanelScene(), boxes->liveBoxID());

    core::video::box::IBox* const global = boxes->globalBox();
    ASSERT_NE(global, nullptr);
    ASSERT_EQ(global->pipMode(), core::video::pip::Global);
    // addObject() works on the fixture's own scene, so this object is created on the global one by
    // hand and appended to its list before it is selected.
    QSharedPointer<IObjectItem> const over(global->createObjectItem(IObjectItem::Type::Time, true));
    ASSERT_TRUE(over);
    global->objectList()->appendObject(over);
    made.append(over);
    ASSERT_TRUE(boxes->objectController()->selectObject(over));
    EXPECT_EQ(objects.timePanelScene(), global->id());
    // The selection is cleared before the deletion so that it does not name an object that has
    // left its scene.
    boxes->objectController()->selectObject(nullptr);
    global->objectList()->deleteObject(over);
}

} // namespace objects_time_facade_test

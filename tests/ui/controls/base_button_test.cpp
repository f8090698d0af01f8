/*
 * Checks how a button turns pointer, mouse, key and timer events into its look, its click signals
 * and the calls to its subclass hooks. Each test gets a new window with one recording button in
 * it, and compares what signal spies caught, what the hooks noted and what state the button
 * reports. The button's timers are looked up by object name and fired by hand, so the click delay
 * and the repeats are tested without waiting for them.
 */
#include "tests/support/test_main.h"
#include "ui/controls/base_button.h"

#include "tests/support/pointer.h"

#include <QApplication>
#include <QSignalSpy>
#include <QTest>
#include <QTimer>

#include <gtest/gtest.h>

#include <vector>

using ui::common::State;
using ui::common::VisualState;
using ui::controls::BaseButton;

VZ_TEST_MAIN(widgets_application)
{
    // Qt needs the application object before any widget exists, and the fixture holds its window
    // by value, so this comes before the tests run.
    QApplication application(argc, argv);
    ::testing::InitGoogleTest(&argc, argv);
    return RUN_ALL_TESTS();
}

namespace {

// Records what the subclass hook sees, in order, and the mouse clicks it is told about.
class RecordingButton : public BaseButton
{
public:
    using BaseButton::BaseButton;

    std::vector<State> hooked;
    // Filled by a slot that one test connects, not by this class: the ID of the newest hooked
    // state at the moment the signal arrives.
    std::vector<int> stateIdsAtSignal;
    int clickEvents = 0;

protected:
    void onStateChanged(State const& state) override { hooked.push_back(state); }
    void clickEvent() override { ++clickEvents; }
};

class BaseButtonTest : public testing::Test
{
protected:
    void SetUp() override
    {
        // Keeps the button from starting out hovered when the window appears under the cursor.
        test_support::moveCursorAway();
        window.resize(300, 200);
        button = new RecordingButton(&window);
        button->setGeometry(50, 50, 100, 40);
        window.show();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(&window));
    }

    // Gives null when the button has no child timer of that name.
    QTimer* timer(char const* name) const { return button->findChild<QTimer*>(QString::fromLatin1(name)); }
    // The test runs the button's timers itself: firing one is the moment its interval has passed.
    static void fire(QTimer* t) { QMetaObject::invokeMethod(t, "timeout"); }

    VisualState visual() const { return button->currentState().visualState(); }

    QPoint inside() const { return QPoint(10, 10); }
    // In the button's own coordinates: its width is 100, so x = 150 lies past the right edge. With
    // the button at (50, 50) this is (200, 60) in the window, still within its 300 by 200.
    QPoint outside() const { return QPoint(150, 10); }

    QWidget window;
    // A child of the window, which deletes it, so the fixture needs no teardown.
    RecordingButton* button = nullptr;
};

TEST_F(BaseButtonTest, ThePointerAndTheLeftButtonDriveTheLookAndAClick)
{
    QSignalSpy clicks(button, &BaseButton::clicked);
    test_support::moveCursorTo(button, inside());
    EXPECT_EQ(visual(), VisualState::hover);

    // Press and release carry different modifiers, so the signal's argument tells which of the two
    // it was taken from.
    QTest::mousePress(button, Qt::LeftButton, Qt::ShiftModifier, inside());
    EXPECT_EQ(visual(), VisualState::pressed);
    QTest::mouseRelease(button, Qt::LeftButton, Qt::ControlModifier, inside());
    EXPECT_EQ(visual(), VisualState::hover);
    ASSERT_EQ(clicks.count(), 1);
    // The release's modifiers, not the press's.
    EXPECT_EQ(clicks.at(0).at(0).value<Qt::KeyboardModifiers>(), Qt::ControlModifier);
    EXPECT_EQ(button->clickEvents, 1);

    test_support::moveCursorAway();
    EXPECT_EQ(visual(), VisualState::normal);
}

TEST_F(BaseButtonTest, PressDragOutAndReleaseOutsideGivesNoClick)
{
    QSignalSpy clicks(button, &BaseButton::clicked);
    test_support::moveCursorTo(button, inside());
    QTest::mousePress(button, Qt::LeftButton, Qt::NoModifier, inside());
    ASSERT_EQ(visual(), VisualState::pressed);

    test_support::dragTo(button, outside());
    EXPECT_EQ(visual(), VisualState::hover) << "a held button the pointer left looks hovered";

    test_support::dragTo(button, inside());
    EXPECT_EQ(visual(), VisualState::pressed) << "and pressed again when the pointer comes back";

    test_support::dragTo(button, outside());
    // The widget that took the press also gets the release, even beyond its edges, so a release
    // arriving is not enough to make a click.
    QTest::mouseRelease(button, Qt::LeftButton, Qt::NoModifier, outside());
    EXPECT_EQ(clicks.count(), 0);
    EXPECT_EQ(button->clickEvents, 0);
    EXPECT_EQ(visual(), VisualState::normal);
}

TEST_F(BaseButtonTest, RightButtonAndDoubleClicks)
{
    QSignalSpy clicks(button, &BaseButton::clicked);
    QSignalSpy rights(button, &BaseButton::rightClicked);
    QSignalSpy doubles(button, &BaseButton::doubleClicked);
    test_support::moveCursorTo(button, inside());
    // Counted after the pointer has entered, so the change to the hover look is not mistaken for
    // an effect of the right press.
    std::size_t const hooksBefore = button->hooked.size();

    QTest::mousePress(button, Qt::RightButton, Qt::NoModifier, inside());
    EXPECT_EQ(button->hooked.size(), hooksBefore) << "a right press changes no state";
    QTest::mouseRelease(button, Qt::RightButton, Qt::NoModifier, inside());
    EXPECT_EQ(rights.count(), 1);
    EXPECT_EQ(clicks.count(), 0);

    // A right double click: release, double click, release.
    rights.clear();
    QTest::mouseDClick(button, Qt::RightButton, Qt::NoModifier, inside());
    QTest::mouseRelease(button, Qt::RightButton, Qt::NoModifier, inside());
    EXPECT_EQ(doubles.count(), 1);
    // A lower bound only: a second report for the same double click would pass too.
    EXPECT_GE(rights.count(), 1);

    // A left double click without the delay: the first release clicks, then the double click.
    clicks.clear();
    doubles.clear();
    QTest::mouseClick(button, Qt::LeftButton, Qt::NoModifier, inside());
    QTest::mouseDClick(button, Qt::LeftButton, Qt::NoModifier, inside());
    EXPECT_EQ(clicks.count(), 1);
    EXPECT_EQ(doubles.count(), 1);
}

TEST_F(BaseButtonTest, WithTheDelayADoubleClickSwallowsTheSingleClick)
{
    // From here on a left click is held back until the timer fires, so that a double click can
    // still cancel it.
    button->setSkipClickIfDoubleClick(true);
    QSignalSpy clicks(button, &BaseButton::clicked);
    QSignalSpy doubles(button, &BaseButton::doubleClicked);
    QTimer* const clickTimer = timer("clickTimer");
    ASSERT_NE(clickTimer, nullptr);
    EXPECT_EQ(clickTimer->interval(), 180);
    EXPECT_TRUE(clickTimer->isSingleShot());
    test_support::moveCursorTo(button, inside());

    // A single click waits for the timer and then carries the release's modifiers.
    QTest::mousePress(button, Qt::LeftButton, Qt::NoModifier, inside());
    QTest::mouseRelease(button, Qt::LeftButton, Qt::AltModifier, inside());
    EXPECT_EQ(clicks.count(), 0);
    EXPECT_TRUE(clickTimer->isActive());
    // The click survives hiding the button meanwhile.
    button->hide();
    // The timer is fired while the button is hidden, which shows that the pending click and its
    // stored modifiers do not depend on visibility.
    fire(clickTimer);
    ASSERT_EQ(clicks.count(), 1);
    EXPECT_EQ(clicks.at(0).at(0).value<Qt::KeyboardModifiers>(), Qt::AltModifier);
    EXPECT_EQ(button->clickEvents, 1);
    button->show();
    // The button has to be visible with the pointer over it again before the next clicks.
    test_support::moveCursorTo(button, inside());

    // A quick double click gives the double click alone.
    clicks.clear();
    QTest::mouseClick(button, Qt::LeftButton, Qt::NoModifier, inside());
    QTest::mouseDClick(button, Qt::LeftButton, Qt::NoModifier, inside());
    QTest::mouseRelease(button, Qt::LeftButton, Qt::NoModifier, inside());
    // Checked after the second release as well: the double click cancelled the first click, and
    // the release that ends it must not start the timer anew.
    EXPECT_FALSE(clickTimer->isActive());
    EXPECT_EQ(clicks.count(), 0);
    EXPECT_EQ(doubles.count(), 1);
}

TEST_F(BaseButtonTest, AutoRepeatComesAtFiveHundredThenEveryHundredMilliseconds)
{
    button->setAutoRepeat(true);
    QSignalSpy clicks(button, &BaseButton::clicked);
    QTimer* const repeat = timer("autoRepeatTimer");
    ASSERT_NE(repeat, nullptr);
    test_support::moveCursorTo(button, inside());

    QTest::mousePress(button, Qt::LeftButton, Qt::ShiftModifier, inside());
    ASSERT_TRUE(repeat->isActive());
    EXPECT_EQ(repeat->interval(), 500);
    // Firing by hand emits the timeout without touching the timer's settings, so the new interval
    // seen next was set by the button.
    fire(repeat); // 500 ms
    EXPECT_EQ(repeat->interval(), 100);
    fire(repeat); // 600 ms
    fire(repeat); // 700 ms
    ASSERT_EQ(clicks.count(), 3);
    EXPECT_EQ(clicks.at(2).at(0).value<Qt::KeyboardModifiers>(), Qt::ShiftModifier) << "repeats carry the press's";
    EXPECT_EQ(button->clickEvents, 0) << "repeats are no mouse clicks";

    QTest::mouseRelease(button, Qt::LeftButton, Qt::NoModifier, inside());
    // Three repeats and the release's own click make four, while the mouse hook counts the release
    // alone.
    EXPECT_EQ(clicks.count(), 4);
    EXPECT_EQ(button->clickEvents, 1);
    EXPECT_FALSE(repeat->isActive());

    // The next press starts at 500 ms again.
    QTest::mousePress(button, Qt::LeftButton, Qt::NoModifier, inside());
    EXPECT_EQ(repeat->interval(), 500);
    QTest::mouseRelease(button, Qt::LeftButton, Qt::NoModifier, inside());
}

TEST_F(BaseButtonTest, AutoRepeatFollowsQtsUnderMouseAttributeAlone)
{
    button->setAutoRepeat(true);
    QTimer* const repeat = timer("autoRepeatTimer");
    test_support::moveCursorTo(button, inside());
    QTest::mousePress(button, Qt::LeftButton, Qt::NoModifier, inside());
    // One repeat brings the interval down to 100 ms, so the 500 ms expected at the end can only
    // come from a fresh start.
    fire(repeat);

    // The cursor outside while Qt still counts the widget under the mouse: the repeats go on, the look is hover.
    QCursor::setPos(button->mapToGlobal(outside()));
    // Set by hand so that Qt's attribute and the real cursor position disagree, which shows which
    // of them the repeats follow and which the look.
    button->setAttribute(Qt::WA_UnderMouse, true);
    button->updateState();
    EXPECT_EQ(visual(), VisualState::hover);
    EXPECT_TRUE(repeat->isActive());

    button->setAttribute(Qt::WA_UnderMouse, false);
    // The state is evaluated again explicitly, since changing the attribute by hand brings no
    // enter or leave event.
    button->updateState();
    EXPECT_FALSE(repeat->isActive());

    button->setAttribute(Qt::WA_UnderMouse, true);
    button->updateState();
    EXPECT_TRUE(repeat->isActive());
    EXPECT_EQ(repeat->interval(), 500) << "restarted from the start";
}

TEST_F(BaseButtonTest, StateChangesReachTheHookBeforeTheSignalAndOnlyWhenTheyChange)
{
    QSignalSpy changes(button, &BaseButton::stateChanged);
    // Reads the last hooked state, so it relies on the hook having run before the signal: the list
    // is cleared just below and would otherwise be empty here.
    QObject::connect(button, &BaseButton::stateChanged,
                     [this] { button->stateIdsAtSignal.push_back(button->hooked.back().id()); });
    button->hooked.clear();

    // The button already has ID 0, so neither the signal nor the hook may run.
    button->activateState(0);
    EXPECT_EQ(changes.count(), 0);
    EXPECT_TRUE(button->hooked.empty());

    // Only the ID changes and the look is kept, which gives the pair of 2 and normal.
    button->activateState(2);
    ASSERT_EQ(changes.count(), 1);
    ASSERT_EQ(button->hooked.size(), 1u);
    EXPECT_EQ(button->hooked[0], State(2, VisualState::normal));
    EXPECT_EQ(button->stateIdsAtSignal, std::vector<int>{2});
    EXPECT_EQ(button->activatedStateId(), 2);

    button->setVisualState(VisualState::pressed);
    EXPECT_EQ(button->currentState(), State(2, VisualState::pressed));
    // The same pair as the current one, so the count stays at two: one change of ID and one of
    // look.
    button->setState(State(2, VisualState::pressed));
    EXPECT_EQ(changes.count(), 2);

    // Has no parent and is never shown, so it keeps the hover look it was given although no
    // pointer is over it.
    RecordingButton initial(State(5, VisualState::hover), nullptr);
    EXPECT_EQ(initial.currentState(), State(5, VisualState::hover)) << "not evaluated before it is shown";
    EXPECT_EQ(initial.focusPolicy(), Qt::ClickFocus);
}

TEST_F(BaseButtonTest, KeysClickAtOnceWithoutTheMouseHook)
{
    QSignalSpy clicks(button, &BaseButton::clicked);
    // With the delay switched on, a key click that went through the timer would still be missing
    // from the count below.
    button->setSkipClickIfDoubleClick(true);
    button->setFocus();
    for (Qt::Key key : {Qt::Key_Space, Qt::Key_Return, Qt::Key_Enter})
        QTest::keyClick(button, key, Qt::ControlModifier);
    // A key that must not click: the count stays at the three from the loop.
    QTest::keyClick(button, Qt::Key_A);
    ASSERT_EQ(clicks.count(), 3);
    EXPECT_EQ(clicks.at(0).at(0).value<Qt::KeyboardModifiers>(), Qt::ControlModifier);
    EXPECT_EQ(button->clickEvents, 0);
    EXPECT_FALSE(timer("clickTimer")->isActive());
}

TEST_F(BaseButtonTest, DisablingAHeldButtonEndsThePress)
{
    QSignalSpy clicks(button, &BaseButton::clicked);
    test_support::moveCursorTo(button, inside());
    QTest::mousePress(button, Qt::LeftButton, Qt::NoModifier, inside());
    button->setEnabled(false);
    EXPECT_EQ(visual(), VisualState::disabled);
    // The pointer has not moved, so the button is hovered again, but the press was dropped when it
    // was disabled and the release that follows gives no click.
    button->setEnabled(true);
    EXPECT_EQ(visual(), VisualState::hover) << "the press does not resume";
    QTest::mouseRelease(button, Qt::LeftButton, Qt::NoModifier, inside());
    EXPECT_EQ(clicks.count(), 0);

    // Hiding a held button ends its press too.
    QTest::mousePress(button, Qt::LeftButton, Qt::NoModifier, inside());
    button->hide();
    // Rules out the pressed look alone and leaves open which other one a hidden button has.
    EXPECT_NE(visual(), VisualState::pressed);
}

} // namespace

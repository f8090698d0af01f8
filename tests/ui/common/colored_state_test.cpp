/*
 * Drives a ColoredState through state and table changes and checks its current colour and how
 * often it signals a change. setState and setTable take effect at once, while transToState
 * switches the state immediately and lets the colour follow in even steps over the given
 * milliseconds. Time moves only through stepAt, whose values are absolute and continue from the
 * 5000 set in SetUp, so each expected colour can be worked out by hand.
 */
#include "tests/support/test_main.h"
#include "tests/ui/helpers/animation/stepped_animations.h"
#include "ui/common/color_table.h"
#include "ui/common/colored_state.h"
#include "ui/common/state.h"
#include "ui/helpers/animation/animation_manager.h"

#include <QColor>
#include <QSignalSpy>

#include <gtest/gtest.h>

VZ_USE_TEST_MAIN(gui_application);

namespace {

using ui::common::ColoredState;
using ui::common::ColorTable;
using ui::common::State;
using ui::common::VisualState;

State const normalState(0, VisualState::normal);
State const hoverState(0, VisualState::hover);
State const pressedState(0, VisualState::pressed);

class ColoredStateTest : public test_support::SteppedAnimations
{
protected:
    void SetUp() override
    {
        // The base set-up runs first, then the clock gets its start value; the times passed to
        // stepAt count from there.
        SteppedAnimations::SetUp();
        m_now = 5000;
        // Colours for normal, hover, pressed and disabled, with channels that divide evenly, so
        // quarter and half way give whole values without rounding.
        m_state.setTable(ColorTable(QColor(0, 0, 0), QColor(200, 100, 0), QColor(0, 0, 200), QColor(90, 90, 90)));
    }

    ColoredState m_state;
};

TEST_F(ColoredStateTest, TableSetsTheColourAtOnce)
{
    // The spy is created after SetUp has set its table, so that first change of colour is not
    // counted.
    QSignalSpy changed(&m_state, &ColoredState::currentColorChanged);
    EXPECT_EQ(m_state.state(), normalState);
    EXPECT_EQ(m_state.currentColor(), QColor(0, 0, 0));

    ColorTable table{QColor(Qt::red)};
    table.setColor(State(3, VisualState::hover), Qt::green);
    m_state.setTable(table);
    EXPECT_EQ(m_state.currentColor(), QColor(Qt::red));
    EXPECT_EQ(changed.count(), 1);

    // A state the table lacks takes its fallback.
    m_state.setState(State(3, VisualState::pressed));
    // Id 3 has only a hover colour, so pressed finds neither its own nor a normal one and gets the
    // red default.
    EXPECT_EQ(m_state.currentColor(), QColor(Qt::red));
    m_state.setState(State(3, VisualState::hover));
    EXPECT_EQ(m_state.currentColor(), QColor(Qt::green));

    // The table handed out is a copy.
    ColorTable copy = m_state.table();
    copy.setColor(State(3, VisualState::hover), Qt::blue);
    EXPECT_EQ(m_state.table().hover(3), QColor(Qt::green));
}

TEST_F(ColoredStateTest, NewStateGlidesToItsColour)
{
    QSignalSpy changed(&m_state, &ColoredState::currentColorChanged);
    m_state.transToState(hoverState, 200);
    EXPECT_EQ(m_state.state(), hoverState) << "the state changes at once, the colour follows";
    EXPECT_EQ(m_state.currentColor(), QColor(0, 0, 0));

    // 50 of 200 ms is a quarter of the way from black to (200, 100, 0), hence (50, 25, 0).
    stepAt(5050);
    EXPECT_EQ(m_state.currentColor(), QColor(50, 25, 0));
    stepAt(5100);
    EXPECT_EQ(m_state.currentColor(), QColor(100, 50, 0));
    stepAt(5200);
    EXPECT_EQ(m_state.currentColor(), QColor(200, 100, 0));
    // One signal for each of the three steps and none from transToState itself; the step at 5300
    // comes after the end and adds nothing.
    EXPECT_EQ(changed.count(), 3);
    stepAt(5300);
    EXPECT_EQ(changed.count(), 3);

    // From hover half way to pressed, then on to normal from wherever the colour is.
    m_state.transToState(pressedState, 100);
    // Started at 5300 from (200, 100, 0) towards (0, 0, 200), so 50 of 100 ms gives (100, 50,
    // 100). The next change starts from that mixture at 5350 and is half way to black at 5400, at
    // (50, 25, 50).
    stepAt(5350);
    EXPECT_EQ(m_state.currentColor(), QColor(100, 50, 100));
    m_state.transToState(normalState, 100);
    stepAt(5400);
    EXPECT_EQ(m_state.currentColor(), QColor(50, 25, 50));
    stepAt(5450);
    EXPECT_EQ(m_state.currentColor(), QColor(0, 0, 0));
}

TEST_F(ColoredStateTest, SameStateDoesNothing)
{
    QSignalSpy changed(&m_state, &ColoredState::currentColorChanged);
    m_state.setState(normalState);
    m_state.transToState(normalState, 200);
    stepAt(5100);
    stepAt(5300);
    EXPECT_EQ(changed.count(), 0);

    // Nor does it disturb a running change.
    m_state.transToState(hoverState, 200);
    stepAt(5400);
    // Asking again for the state already being approached must not restart the 200 ms begun at
    // 5300. A restart at 5400 would show (150, 75, 0) at 5500 instead of the full hover colour.
    m_state.transToState(hoverState, 200);
    m_state.setState(hoverState);
    stepAt(5500);
    EXPECT_EQ(m_state.currentColor(), QColor(200, 100, 0));
    EXPECT_EQ(changed.count(), 2);
}

TEST_F(ColoredStateTest, SetStateDuringAChangeJumpsAndStopsIt)
{
    QSignalSpy changed(&m_state, &ColoredState::currentColorChanged);
    m_state.transToState(hoverState, 200);
    m_state.setState(pressedState);
    EXPECT_EQ(m_state.currentColor(), QColor(0, 0, 200));
    EXPECT_EQ(changed.count(), 1);
    // A glide still running would pull the colour towards hover at these steps and raise the count
    // above 1.
    stepAt(5100);
    stepAt(5300);
    EXPECT_EQ(m_state.currentColor(), QColor(0, 0, 200));
    EXPECT_EQ(changed.count(), 1) << "no animation left running";
}

TEST_F(ColoredStateTest, SetTableDuringAChangeJumpsAndStopsIt)
{
    m_state.transToState(hoverState, 200);
    stepAt(5100);
    m_state.setTable(ColorTable(Qt::black, Qt::white, Qt::black, Qt::black));
    // The state has been hover since transToState, so the new table's hover colour, white, is
    // shown although the glide was only half way.
    EXPECT_EQ(m_state.currentColor(), QColor(Qt::white));
    stepAt(5150);
    stepAt(5300);
    EXPECT_EQ(m_state.currentColor(), QColor(Qt::white));
}

} // namespace

/*
 * Checks the animated State, which does not blend anything itself but reports which state it
 * leaves, which it enters and how far along it is, from 0 to 1. The tests start or redirect a
 * change, move the fixture's clock with stepAt() and read the triple back through transitionOf().
 * Counts of changed() include the start of each change as well as its steps.
 */
#include "tests/support/test_main.h"
#include "tests/ui/helpers/animation/stepped_animations.h"
#include "ui/common/state.h"
#include "ui/helpers/animation/state.h"

#include <QSignalSpy>

#include <gtest/gtest.h>

VZ_USE_TEST_MAIN(gui_application);

namespace {

using ui::common::VisualState;
using ui::helpers::animation::State;
using Control = ui::common::State;

// The three differ in their visual state alone, so a mismatch in a comparison can only come from
// that.
Control const normal(0, VisualState::normal);
Control const hover(0, VisualState::hover);
Control const pressed(0, VisualState::pressed);

struct Transition
{
    Control from;
    Control to;
    // Outside the range 0 to 1, so a progress that was never written cannot pass for a real one.
    double progress = -1;
};

// Gathers the three output parameters into one value, a snapshot that later steps do not alter.
Transition transitionOf(State const& state)
{
    Transition t;
    state.getCurrentTransition(&t.from, &t.to, &t.progress);
    return t;
}

class AnimatedStateTest : public test_support::SteppedAnimations
{
};

TEST_F(AnimatedStateTest, ProgressRunsLinearlyFromTheOldDestination)
{
    State state(normal);
    QSignalSpy changed(&state, &State::changed);
    QSignalSpy started(&state, &State::started);
    QSignalSpy finished(&state, &State::finished);

    state.transToState(hover, 200);
    EXPECT_EQ(state.destinationState(), hover);
    EXPECT_TRUE(state.isAnimationRunning());
    EXPECT_EQ(started.count(), 1);
    stepAt(1050);
    Transition t = transitionOf(state);
    EXPECT_EQ(t.from, normal);
    EXPECT_EQ(t.to, hover);
    EXPECT_DOUBLE_EQ(t.progress, 0.25);

    // Redirected midway: the state it was heading for becomes the one it leaves.
    state.transToState(pressed, 100);
    stepAt(1100);
    t = transitionOf(state);
    EXPECT_EQ(t.from, hover);
    EXPECT_EQ(t.to, pressed);
    EXPECT_DOUBLE_EQ(t.progress, 0.5);
    EXPECT_EQ(started.count(), 1);
    stepAt(1150);
    EXPECT_FALSE(state.isAnimationRunning());
    EXPECT_DOUBLE_EQ(transitionOf(state).progress, 1.0);
    // Each start of a change (its look back at progress 0) and each of the three steps.
    EXPECT_EQ(changed.count(), 5);
    EXPECT_EQ(finished.count(), 1);

    // To the destination again: nothing.
    state.transToState(pressed, 100);
    EXPECT_FALSE(state.isAnimationRunning());
}

// No step has shown anything of hover yet, so it is skipped as a starting point: the change still
// leaves normal, unlike one redirected after a step.
TEST_F(AnimatedStateTest, AChangeRedirectedBeforeItsFirstStepKeepsItsStart)
{
    State state(normal);
    state.transToState(hover, 200);
    state.transToState(pressed, 200);
    Transition const t = transitionOf(state);
    EXPECT_EQ(t.from, normal);
    EXPECT_EQ(t.to, pressed);
    EXPECT_DOUBLE_EQ(t.progress, 0.0);
}

TEST_F(AnimatedStateTest, JumpsAndFinishing)
{
    State state(normal);
    QSignalSpy changed(&state, &State::changed);
    QSignalSpy finished(&state, &State::finished);
    state.setState(normal);
    EXPECT_EQ(changed.count(), 0);

    state.transToState(hover, 200);
    stepAt(1100);
    state.finish();
    EXPECT_FALSE(state.isAnimationRunning());
    Transition t = transitionOf(state);
    EXPECT_EQ(t.to, hover);
    EXPECT_DOUBLE_EQ(t.progress, 1.0);
    // The start, the tick at 1100 and finish() each emit changed() once. A second finish() has
    // nothing to end and stays silent.
    EXPECT_EQ(changed.count(), 3);
    EXPECT_EQ(finished.count(), 1);
    state.finish();
    EXPECT_EQ(finished.count(), 1);

    // A jump leaves nothing to blend; the running change ends at the next step with its finished().
    state.transToState(pressed, 200);
    // Both ends become normal with progress 1, so neither hover nor pressed is left to blend. The
    // start of the change to pressed was the fourth changed(), this jump the fifth.
    state.setState(normal);
    t = transitionOf(state);
    EXPECT_EQ(t.from, normal);
    EXPECT_EQ(t.to, normal);
    EXPECT_DOUBLE_EQ(t.progress, 1.0);
    EXPECT_EQ(changed.count(), 5);
    // The step only closes the interrupted change, with one more changed() and its finished(); it
    // must not bring pressed back.
    stepAt(1120);
    EXPECT_FALSE(state.isAnimationRunning());
    t = transitionOf(state);
    EXPECT_EQ(t.to, normal);
    EXPECT_DOUBLE_EQ(t.progress, 1.0);
    EXPECT_EQ(changed.count(), 6);
    EXPECT_EQ(finished.count(), 2);
}

// Without the fixture there is no manager to step the change, so transToState() goes to progress 1
// within the call and emits finished() despite the 200 ms.
TEST(AnimatedStateWithoutTimer, AChangeCompletesAtOnce)
{
    State state(normal);
    QSignalSpy finished(&state, &State::finished);
    state.transToState(hover, 200);
    EXPECT_FALSE(state.isAnimationRunning());
    EXPECT_EQ(transitionOf(state).to, hover);
    EXPECT_DOUBLE_EQ(transitionOf(state).progress, 1.0);
    EXPECT_EQ(finished.count(), 1);
}

} // namespace

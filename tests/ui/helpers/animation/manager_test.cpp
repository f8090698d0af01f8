#include "tests/support/test_main.h"
#include "tests/ui/helpers/animation/stepped_animations.h"
#include "ui/helpers/animation/color.h"
#include "ui/helpers/animation/number.h"

#include <QSignalSpy>

#include <gtest/gtest.h>

#include <algorithm>
#include <memory>
#include <vector>

VZ_USE_TEST_MAIN(gui_application);

namespace {

using ui::helpers::animation::AnimationManager;
using ui::helpers::animation::Number;

class AnimationManagerTest : public test_support::SteppedAnimations
{
protected:
    static AnimationManager* manager() { return AnimationManager::instance(); }
};

TEST_F(AnimationManagerTest, TheTimerRunsOnlyWhileSomethingAnimates)
{
    EXPECT_FALSE(manager()->isTimerActive());
    Number a(0), b(0);
    a.transToValue(1, 100);
    EXPECT_TRUE(manager()->isTimerActive());
    b.transToValue(1, 200);
    stepAt(1100);
    EXPECT_FALSE(a.isAnimationRunning());
    EXPECT_TRUE(manager()->isTimerActive()) << "b still moves";
    stepAt(1200);
    EXPECT_FALSE(manager()->isTimerActive());

    // The next start makes a new timer; a value destroyed mid-way leaves none behind.
    {
        ui::helpers::animation::Color color(Qt::black);
        color.transToColor(Qt::white, 100);
        EXPECT_TRUE(manager()->isTimerActive());
    }
    EXPECT_FALSE(manager()->isTimerActive());
    a.transToValue(5, 100);
    a.stop();
    EXPECT_FALSE(manager()->isTimerActive());
}

// A value stopping itself, one before it or one after it during its step: every other running value is stepped
// exactly once in that tick.
TEST_F(AnimationManagerTest, StoppingValuesDuringATickSkipsAndRepeatsNothing)
{
    struct Case
    {
        char const* name;
        int stopper;              // whose valueChanged() stops another
        std::vector<int> victims; // the values it stops
    } const cases[] = {
        {"itself", 1, {1}},
        {"one before", 2, {0}},
        {"one after", 1, {2}},
        {"before and itself", 3, {0, 3}},
    };
    for (Case const& c : cases) {
        std::vector<std::unique_ptr<Number>> values;
        std::vector<int> steps(5, 0);
        for (int i = 0; i < 5; ++i) {
            values.push_back(std::make_unique<Number>(0.0));
            QObject::connect(values.back().get(), &Number::valueChanged, [&steps, i] { ++steps[i]; });
        }
        bool done = false;
        QObject::connect(values[c.stopper].get(), &Number::valueChanged, [&] {
            if (done)
                return;
            done = true;
            for (int victim : c.victims)
                values[victim]->stop();
        });
        m_now = 1000;
        for (auto& value : values)
            value->transToValue(100, 1000);
        stepAt(1100);
        for (int i = 0; i < 5; ++i) {
            // stop() itself emits valueChanged() once more for a value it lands.
            bool const stopped = std::find(c.victims.begin(), c.victims.end(), i) != c.victims.end();
            bool const stoppedBeforeItsStep = stopped && i > c.stopper;
            int const expected = stopped ? (stoppedBeforeItsStep ? 1 : 2) : 1;
            EXPECT_EQ(steps[i], expected) << c.name << ": value " << i;
        }
    }
}

// A value started from another's step is appended and stepped in the same tick.
TEST_F(AnimationManagerTest, AValueStartedDuringATickIsSteppedInIt)
{
    Number first(0), second(0);
    first.transToValue(10, 100);
    int secondSteps = 0;
    QObject::connect(&second, &Number::valueChanged, [&] { ++secondSteps; });
    QObject::connect(&first, &Number::valueChanged, [&] { second.transToValue(10, 100); });
    m_now = 1000;
    stepAt(1050);
    EXPECT_TRUE(second.isAnimationRunning());
    EXPECT_EQ(secondSteps, 1);
}

} // namespace

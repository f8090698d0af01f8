// The objects facade's report of an effect stack's effects, on a real engine root: every change of the stack of an
// effect stack object it has named reaches effectsEnabledChanged, queued, with whether any effect is on now.
#include "core/facade/facades.h"
#include "core/facade/objects.h"
#include "libcore/video/box/i_box.h"
#include "libcore/video/box/i_collection.h"
#include "libcore/video/effects/dummy_effect.h"
#include "libcore/video/effects/stack.h"
#include "libcore/video/interfaces/i_core.h"
#include "libcore/video/objects/object_items.h"
#include "libcore/video/objects/object_list.h"
#include "tests/core/facade/live_scene_objects.h"
#include "tests/support/engine_root.h"
#include "tests/support/test_main.h"

#include <QCoreApplication>
#include <QSignalSpy>

#include <gtest/gtest.h>

#include <functional>

// Puts an effect stack object and a text object into the live scene, changes the stack directly
// and watches what the objects facade signals. One loop drives a table of steps: after each change
// the signal must still be silent, and once events have run the reports must carry the stack
// object's ID and the expected state. The steps share one stack and build on each other, so their
// order matters. The last part takes the object out of the scene while the test still holds it,
// then changes the stack again.
VZ_USE_TEST_MAIN(gui_application);

namespace objects_effects_facade_test {

using core::facade::SelectedKind;
using core::video::IObjectItem;

class ObjectsEffectsFacade : public test_support::LiveSceneObjects
{
protected:
};

TEST_F(ObjectsEffectsFacade, EveryChangeOfANamedStackReportsWhetherAnEffectIsOn)
{
    auto const object = addObject(IObjectItem::Type::EffectStack);
    auto const text = addObject(IObjectItem::Type::Text);
    ASSERT_TRUE(object && text);
    auto const stack = dynamic_cast<core::video::EffectsObjectItem*>(object.data())->effectsStack();
    ASSERT_TRUE(stack);
    int const id = objects.lastObject(box->id(), SelectedKind::Effects);
    ASSERT_GT(id, 0);
    // The text object was added after the stack, so the lookup above has to go by kind and cannot
    // just take the newest object.
    ASSERT_GT(objects.lastObject(box->id(), SelectedKind::Text), 0);

    QSignalSpy reports(&objects, &core::facade::Objects::effectsEnabledChanged);
    struct Step
    {
        char const* name;
        std::function<void()> change;
        // Whether any effect of the stack is on after the change, not whether the changed one is.
        bool on;
    };
    // The stack goes from off, off to off, on, then on, on. Taking out index 1 leaves a single
    // effect that is on, and the last step turns that one off.
    Step const steps[] = {
        {"two effects in, both off",
         [&] {
             // This step makes several changes, so several reports may come. Each must say off,
             // the state after the last change, whatever state the effects started in.
             stack->replaceEffects({QSharedPointer<core::video::effects::DummyEffect>::create(),
                                    QSharedPointer<core::video::effects::DummyEffect>::create()});
             stack->setEnabled(0, false);
             stack->setEnabled(1, false);
         },
         false},
        {"the second on", [&] { stack->setEnabled(1, true); }, true},
        {"the first on as well", [&] { stack->setEnabled(0, true); }, true},
        {"the second taken out", [&] { stack->remove(1); }, true},
        {"the first off", [&] { stack->setEnabled(0, false); }, false},
    };
    for (Step const& step : steps) {
        SCOPED_TRACE(step.name);
        reports.clear();
        step.change();
        // No events have run since the change, so a report counted here would have been sent from
        // inside the call.
        EXPECT_EQ(reports.count(), 0) << "queued";
        settle();
        ASSERT_FALSE(reports.isEmpty());
        for (QList<QVariant> const& report : reports) {
            EXPECT_EQ(report.at(0).toInt(), id);
            EXPECT_EQ(report.at(1).toBool(), step.on);
        }
        EXPECT_EQ(objects.anyEffectEnabled(id), step.on);
    }

    // Out of its scene: the object's ID answers nothing, and a late change reports the effects off.
    stack->setEnabled(0, true);
    // The effect is on at this point, so a later report of off cannot simply echo the stack. The
    // test's own pointers keep the object alive after it leaves the list.
    box->objectList()->deleteObject(object);
    settle();
    // Drops the reports of the changes made before and during the removal, so only late ones are
    // judged.
    reports.clear();
    stack->setEnabled(0, false);
    // Ends with the effect on, yet the reports must still say off; no report at all passes too.
    stack->setEnabled(0, true);
    settle();
    for (QList<QVariant> const& report : reports)
        EXPECT_FALSE(report.at(1).toBool());
}

} // namespace objects_effects_facade_test

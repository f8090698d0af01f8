// The effects panel host on a real engine root: the selected effects show only while the stack holds an effect,
// the handle keeps both panes at least 206 points high, a drag stores the split at once and a new panel and the next
// run get it back, and the manager's "Don't show again" holds the same way; a damaged stored split is left alone.

#include "core/facade/facades.h"
#include "tests/support/test_main.h"
#include "tests/ui/tools/effects/host_fixture.h"

VZ_USE_TEST_MAIN(interface_application);

namespace effects_host {

TEST_F(HostTest, TheSelectedEffectsShowOnlyWhileTheStackHoldsAnEffect)
{
    EffectHash const first = addPicture(QStringLiteral("first"));
    EffectHash const second = addPicture(QStringLiteral("second"));
    int const stack = addStackObject();
    ASSERT_GT(stack, 0);
    openHost(stack);
    EXPECT_TRUE(host->effectsView()->isVisibleTo(host.get()));
    EXPECT_FALSE(selectedShown()) << "a stack without effects shows only the browser";

    int firstItem = -1;
    int secondItem = -1;
    struct Step
    {
        char const* name;
        std::function<void()> change;
        bool shown;
    } const steps[] = {
        {"the first added", [&] { firstItem = catalog().pushBackInstance(stack, first); }, true},
        {"a second added", [&] { secondItem = catalog().pushBackInstance(stack, second); }, true},
        {"the first removed", [&] { catalog().removeInstance(stack, firstItem); }, true},
        {"the last removed", [&] { catalog().removeInstance(stack, secondItem); }, false},
        {"two of one added",
         [&] {
             catalog().pushBackInstance(stack, first);
             catalog().pushBackInstance(stack, first);
         },
         true},
        {"both removed at once", [&] { catalog().removeAllInstancesOf(stack, first); }, false},
        {"one added again", [&] { catalog().pushBackInstance(stack, second); }, true},
        // The stack goes with its object: the mirror is reset to empty.
        {"the object deleted from the scene", [&] { live->objectList()->deleteObject(made.takeLast()); }, false},
    };
    for (Step const& step : steps) {
        SCOPED_TRACE(step.name);
        step.change();
        EXPECT_TRUE(test_support::eventuallyRunningEvents([&] { return selectedShown() == step.shown; }));
        EXPECT_TRUE(host->effectsView()->isVisibleTo(host.get()));
    }
}

TEST_F(HostTest, TheHandleKeepsBothPanesAt206PointsAndADragStoresTheSplitForANewPanelAndTheNextRun)
{
    int stack = addStackObject();
    ASSERT_GE(catalog().pushBackInstance(stack, addPicture(QStringLiteral("shown"))), 0);
    openHost(stack);
    ASSERT_TRUE(test_support::eventuallyRunningEvents([&] { return selectedShown(); }));
    settle(50);
    int const total = sizes().value(0) + sizes().value(1);
    ASSERT_GT(total, 2 * 206);

    // Far beyond either end: the pane there stops at its least height, and the store has the split at once.
    dragHandle(-800);
    EXPECT_EQ(sizes(), (QList<int>{206, total - 206}));
    EXPECT_TRUE(test_support::eventuallyRunningEvents([&] { return storedSizes() == sizes(); }))
        << storedSizes().size();
    dragHandle(800);
    EXPECT_EQ(sizes(), (QList<int>{total - 206, 206}));
    EXPECT_TRUE(test_support::eventuallyRunningEvents([&] { return storedSizes() == sizes(); }));

    dragHandle(-150);
    QList<int> const chosen = sizes();
    // The pointer lands within a pixel or two of where it was sent.
    ASSERT_NEAR(chosen.value(1), 206 + 150, 3);
    ASSERT_TRUE(test_support::eventuallyRunningEvents([&] { return storedSizes() == chosen; }));

    // A new panel of the same size shows the same split.
    openHost(stack);
    ASSERT_TRUE(test_support::eventuallyRunningEvents([&] { return selectedShown(); }));
    settle(50);
    EXPECT_EQ(sizes(), chosen);

    // So does the first panel of the next run, for another stack.
    restart();
    stack = addStackObject();
    ASSERT_GE(catalog().pushBackInstance(stack, addPicture(QStringLiteral("next run"))), 0);
    openHost(stack);
    ASSERT_TRUE(test_support::eventuallyRunningEvents([&] { return selectedShown(); }));
    settle(50);
    EXPECT_EQ(sizes(), chosen);
}

// Stored values of another kind, of another length or negative leave the splitter's own split.
TEST_F(HostTest, ADamagedStoredSplitIsLeftAlone)
{
    int const stack = addStackObject();
    ASSERT_GE(catalog().pushBackInstance(stack, addPicture(QStringLiteral("split"))), 0);
    openHost(stack);
    ASSERT_TRUE(test_support::eventuallyRunningEvents([&] { return selectedShown(); }));
    int const id = host->ID();
    ASSERT_GE(id, 0);
    // The split a panel shows when none is stored (an earlier test of the program may have stored one).
    ASSERT_TRUE(StoredObject(id).deleteValue(QStringLiteral("splitter_sizes")));
    openHost(stack);
    ASSERT_TRUE(test_support::eventuallyRunningEvents([&] { return selectedShown(); }));
    settle(50);
    QList<int> const unstored = sizes();

    struct Case
    {
        char const* name;
        QVariant value;
    } const cases[] = {
        {"text", QStringLiteral("tall")},
        {"three heights", QVariant::fromValue(QList<int>{100, 200, 300})},
        {"one height", QVariant::fromValue(QList<int>{400})},
        {"a negative height", QVariant::fromValue(QList<int>{-5, 900})},
        {"nothing", QVariant()},
    };
    for (Case const& c : cases) {
        SCOPED_TRACE(c.name);
        StoredObject stored(id);
        if (c.value.isValid())
            ASSERT_TRUE(stored.setValue(QStringLiteral("splitter_sizes"), c.value));
        else
            ASSERT_TRUE(stored.deleteValue(QStringLiteral("splitter_sizes")));
        openHost(stack);
        ASSERT_TRUE(test_support::eventuallyRunningEvents([&] { return selectedShown(); }));
        settle(50);
        EXPECT_EQ(host->ID(), id) << "bound to the same object";
        EXPECT_EQ(sizes(), unstored);
    }
}

TEST_F(HostTest, DontShowAgainHoldsForANewPanelAndTheNextRun)
{
    int const stack = addStackObject();
    openHost(stack);
    EffectHash const first = addPicture(QStringLiteral("first doomed"));
    ASSERT_TRUE(answeredDialog([&] { host->manager()->deleteEffect(first); }, QStringLiteral("Delete"), true));
    ASSERT_TRUE(test_support::eventuallyRunningEvents([&] { return !catalog().effect(first); }));

    // Kept where the next run finds it: the manager's child of the panel's object below the tool panels' settings.
    QString const placed = test_support::sqliteQuery(
        core::misc::settingsPath(),
        QStringLiteral("SELECT count(*) FROM value v JOIN object m ON v.object_id = m.id JOIN object h ON "
                       "m.parent_id = h.id JOIN object p ON h.parent_id = p.id WHERE v.name = "
                       "'comfirm_deletion_of_effect' AND m.field_name = 'effect_manager' AND h.field_name = "
                       "'effects_main_widget' AND p.field_name = 'property_widget_settings';"));
    EXPECT_EQ(placed, QStringLiteral("1"));

    openHost(stack);
    EffectHash const second = addPicture(QStringLiteral("second doomed"));
    EXPECT_FALSE(answeredDialog([&] { host->manager()->deleteEffect(second); }, QStringLiteral("Cancel"), false))
        << "a new panel asks again";
    EXPECT_TRUE(test_support::eventuallyRunningEvents([&] { return !catalog().effect(second); }));

    restart();
    int const next = addStackObject();
    openHost(next);
    EffectHash const third = addPicture(QStringLiteral("third doomed"));
    EXPECT_FALSE(answeredDialog([&] { host->manager()->deleteEffect(third); }, QStringLiteral("Cancel"), false))
        << "the next run asks again";
    EXPECT_TRUE(test_support::eventuallyRunningEvents([&] { return !catalog().effect(third); }));
    // The other question is still asked.
    EXPECT_TRUE(answeredDialog([&] { host->manager()->removeEffectPack(catalog().createPack(QStringLiteral("Kept"))); },
                               QStringLiteral("Cancel"), false));
}

// A save without values keeps the stored split and only links the manager; a full one stores the split shown.
TEST_F(HostTest, ASaveStoresTheSplitOnlyWhenAskedForValues)
{
    int const stack = addStackObject();
    ASSERT_GE(catalog().pushBackInstance(stack, addPicture(QStringLiteral("saved"))), 0);
    openHost(stack);
    ASSERT_TRUE(test_support::eventuallyRunningEvents([&] { return selectedShown(); }));
    settle(50);
    dragHandle(-100);
    QList<int> const dragged = sizes();
    ASSERT_TRUE(test_support::eventuallyRunningEvents([&] { return storedSizes() == dragged; }));
    // Set from here rather than dragged: nothing is written at once.
    host->splitter()->setSizes({dragged.value(0) - 40, dragged.value(1) + 40});
    QList<int> const set = sizes();
    ASSERT_NE(set, dragged);

    EXPECT_TRUE(host->save(false));
    EXPECT_EQ(storedSizes(), dragged);
    EXPECT_EQ(StoredObject(host->ID()).getObjectID(QStringLiteral("effect_manager")), host->manager()->ID());
    EXPECT_GE(host->manager()->ID(), 0);
    EXPECT_TRUE(host->save(true));
    EXPECT_EQ(storedSizes(), set);
}

// Without facades the panes are there and empty, and nothing is driven.
TEST_F(HostTest, WithoutFacadesThePanelShowsOnlyTheEmptyBrowser)
{
    host = std::make_unique<EffectsMainWidget>(nullptr, 0, ui::Services{});
    host->setGeometry(700, 40, 320, 700);
    host->show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(host.get()));
    settle(50);
    EXPECT_TRUE(host->effectsView()->isVisibleTo(host.get()));
    EXPECT_FALSE(selectedShown());
    EXPECT_LT(host->ID(), 0) << "without the interface's settings nothing is stored";
}

} // namespace effects_host

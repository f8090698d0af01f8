// The selected effects over a real engine root: the rows follow the stack in its reversed order or grouped by pack,
// drops, show and hide, favourites and removal reach the stack, and the order and the folded groups are kept.
#include "libcore/video/effects/stack.h"
#include "tests/support/test_main.h"
#include "tests/ui/tools/effects/selected_fixture.h"
#include "ui/controls/plain_text.h"
#include "ui/settings/effects_settings.h"
#include "ui/tools/effects/expander.h"
#include "ui/tools/effects/selected_effect_widget.h"

VZ_USE_TEST_MAIN(interface_application);

namespace selected_effects {

using ui::tools::effects::Expander;
using ui::tools::effects::SelectedEffectWidget;

class SelectedEffects : public SelectedEffectsTest
{
protected:
    void SetUp() override
    {
        SelectedEffectsTest::SetUp();
        // Each case starts in the stack's order, whatever the one before stored.
        restartSettings();
        settings->setSortByZOrder(true);
        x = addPicture(QStringLiteral("X-ray"), Qt::red);
        y = addPicture(QStringLiteral("Yarrow"), Qt::green);
        z = addPicture(QStringLiteral("Zinnia"), Qt::blue);
        ASSERT_FALSE(x.isZero() || y.isZero() || z.isZero());
        stack = addStackObject();
        ASSERT_GT(stack, 0);
    }

    void TearDown() override
    {
        closePanel();
        for (int const pack : packs)
            catalog().removePack(pack);
        SelectedEffectsTest::TearDown();
    }

    // Puts exactly these effects on the stack, first drawn first, and waits until the rows show them.
    void fillStack(QList<EffectHash> const& hashes)
    {
        for (core::facade::EffectInstance const& instance : catalog().instances(stack))
            catalog().removeInstance(stack, instance.id);
        for (EffectHash const& hash : hashes)
            ASSERT_GE(catalog().pushBackInstance(stack, hash), 0);
        if (view)
            ASSERT_TRUE(waitFor([&] { return mirrorFollows() && int(rowsCount()) == hashes.size(); }))
                << rowNames().join(',').toStdString();
    }

    // The panel's mirror holds the stack's instances now, not those of before.
    bool mirrorFollows() const
    {
        QList<int> mirrored;
        for (InstanceItemPtr const& item : manager->instanceInfoCollector()->instanceItems())
            mirrored << item->info()->itemID();
        QList<int> stacked;
        for (core::facade::EffectInstance const& instance : catalog().instances(stack))
            stacked << instance.id;
        return mirrored == stacked;
    }

    std::size_t rowsCount() const
    {
        std::size_t count = 0;
        for (InstanceItemPtr const& item : rows())
            count += item->type() == InstanceItem::Group ? item->group()->items().size() : 1;
        return count;
    }

    int makePack(QString const& name, QList<EffectHash> const& hashes)
    {
        int const pack = catalog().createPack(name);
        EXPECT_GE(pack, 0);
        packs << pack;
        EXPECT_TRUE(catalog().setEffectsPack(hashes, pack));
        settle();
        return pack;
    }

    QString countText() const
    {
        auto* const count =
            dynamic_cast<ui::controls::PlainText*>(view->findChild<QWidget*>(QStringLiteral("selectedEffectsCount")));
        return count ? count->text() : QStringLiteral("<none>");
    }

    QWidget* menuButton() const { return view->findChild<QWidget*>(QStringLiteral("selectedEffectsMenuButton")); }

    Expander* groupRow(QString const& name) const
    {
        InstanceItemPtr const item = row(name);
        return item ? dynamic_cast<Expander*>(view->list()->rowOf(item)) : nullptr;
    }

    ui::settings::effects::StackSettings* stackSettings() const { return manager->stackSettings(); }

    EffectHash x;
    EffectHash y;
    EffectHash z;
    int stack = 0;
    QList<int> packs;
};

// An empty stack: no rows, no count, and the menu button hidden while keeping its place; three effects: "(3)".
TEST_F(SelectedEffects, TheHeaderCountsTheInstancesAndHidesTheMenuWithoutRows)
{
    openPanel(stack);
    view->show();
    settle();
    EXPECT_TRUE(rows().empty());
    EXPECT_EQ(countText(), QString());
    ASSERT_NE(menuButton(), nullptr);
    EXPECT_TRUE(menuButton()->isHidden());
    int const titleRight = menuButton()->geometry().left();

    fillStack({x, y, z});
    ASSERT_TRUE(waitFor([&] { return countText() == QStringLiteral("(3)"); })) << countText().toStdString();
    EXPECT_FALSE(menuButton()->isHidden());
    EXPECT_EQ(menuButton()->geometry().left(), titleRight) << "the hidden button kept its place";

    fillStack({});
    ASSERT_TRUE(waitFor([&] { return countText().isEmpty(); }));
    EXPECT_TRUE(menuButton()->isHidden());
}

// The stack X, Y, Z shows Z, Y, X; each drop asks the stack for the position that puts the dragged row directly above
// the target's row, or last without a target; the same row widgets then stand in the new order.
TEST_F(SelectedEffects, DropsReorderTheStackAndKeepTheRowWidgets)
{
    fillStack({x, y, z});
    openPanel(stack);
    ASSERT_EQ(rowNames(), (QStringList{"Zinnia", "Yarrow", "X-ray"}));

    struct Drop
    {
        char const* what;
        char const* dragged;
        char const* target;
        QStringList stack;
        QStringList rows;
    };
    Drop const drops[] = {
        {"Z on X", "Zinnia", "X-ray", {"X-ray", "Zinnia", "Yarrow"}, {"Yarrow", "Zinnia", "X-ray"}},
        {"X on Z", "X-ray", "Zinnia", {"Yarrow", "Zinnia", "X-ray"}, {"X-ray", "Zinnia", "Yarrow"}},
        {"Z below the last row", "Zinnia", nullptr, {"Zinnia", "X-ray", "Yarrow"}, {"Yarrow", "X-ray", "Zinnia"}},
    };
    for (Drop const& drop : drops) {
        SCOPED_TRACE(drop.what);
        fillStack({x, y, z});
        ASSERT_EQ(rowNames(), (QStringList{"Zinnia", "Yarrow", "X-ray"}));
        std::map<QString, QWidget*> widgets;
        for (InstanceItemPtr const& item : rows())
            widgets[item->name()] = view->list()->rowOf(item);
        InstanceItemPtr const target = drop.target ? row(QString::fromLatin1(drop.target)) : nullptr;
        presenter()->changeItemPosition(row(QString::fromLatin1(drop.dragged)), target);
        ASSERT_TRUE(waitFor([&] { return rowNames() == drop.rows; }))
            << rowNames().join(QLatin1Char(',')).toStdString() << " over "
            << stackNames(stack).join(QLatin1Char(',')).toStdString();
        EXPECT_EQ(stackNames(stack), drop.stack);
        for (InstanceItemPtr const& item : rows())
            EXPECT_EQ(view->list()->rowOf(item), widgets[item->name()]) << item->name().toStdString();
    }

    // A group as target, or no dragged row, asks nothing of the stack.
    presenter()->changeItemPosition(nullptr, row(QStringLiteral("X-ray")));
    presenter()->changeItemPosition(
        row(QStringLiteral("X-ray")),
        std::make_shared<InstanceItem>(std::make_shared<ui::tools::effects::InstanceGroup>(1)));
    settle();
    EXPECT_EQ(stackNames(stack), (QStringList{"Zinnia", "X-ray", "Yarrow"}));
}

// Show and hide, favourites and removal of rows go to the stack and the catalogue, and the rows follow.
TEST_F(SelectedEffects, RowCommandsReachTheStackAndTheRowsFollow)
{
    fillStack({x, y, z});
    openPanel(stack);
    auto const rowWidget = [&](char const* name) {
        return dynamic_cast<SelectedEffectWidget*>(view->list()->rowOf(row(QString::fromLatin1(name))));
    };
    auto const enabledOnStack = [&] {
        QList<bool> flags;
        for (core::facade::EffectInstance const& instance : catalog().instances(stack))
            flags << instance.enabled;
        return flags;
    };
    ASSERT_NE(rowWidget("Yarrow"), nullptr);
    EXPECT_TRUE(rowWidget("Yarrow")->isItemEnabled());

    presenter()->setEnabled({row(QStringLiteral("Yarrow"))}, false);
    ASSERT_TRUE(waitFor([&] { return !rowWidget("Yarrow")->isItemEnabled(); }));
    EXPECT_EQ(enabledOnStack(), (QList<bool>{true, false, true}));

    struct ShowHide
    {
        char const* what;
        QList<bool> before;
        QList<bool> after;
    };
    ShowHide const cases[] = {
        {"one shown among hidden: all hidden", {false, true, false}, {false, false, false}},
        {"all hidden: all shown", {false, false, false}, {true, true, true}},
        {"all shown: all hidden", {true, true, true}, {false, false, false}},
    };
    for (ShowHide const& c : cases) {
        SCOPED_TRACE(c.what);
        QList<core::facade::EffectInstance> const instances = catalog().instances(stack);
        for (int i = 0; i < instances.size(); ++i)
            catalog().setInstanceEnabled(stack, instances.at(i).id, c.before.at(i));
        ASSERT_TRUE(waitFor([&] { return rowWidget("Yarrow")->isItemEnabled() == c.before.at(1); }));
        presenter()->showHideAllInstances();
        ASSERT_TRUE(waitFor([&] { return enabledOnStack() == c.after; }));
        ASSERT_TRUE(waitFor([&] { return rowWidget("Zinnia")->isItemEnabled() == c.after.at(2); }));
    }

    bool const wasFavourite = catalog().isFavourite(z);
    presenter()->toggleFavourite({row(QStringLiteral("Zinnia")), nullptr});
    ASSERT_TRUE(waitFor([&] { return rowWidget("Zinnia")->isFavourite() != wasFavourite; }));
    EXPECT_NE(catalog().isFavourite(z), wasFavourite);
    presenter()->toggleFavourite({row(QStringLiteral("Zinnia"))});
    ASSERT_TRUE(waitFor([&] { return rowWidget("Zinnia")->isFavourite() == wasFavourite; }));

    presenter()->removeInstances({row(QStringLiteral("X-ray"))});
    ASSERT_TRUE(waitFor([&] { return rowNames() == QStringList({"Zinnia", "Yarrow"}); }));
    EXPECT_EQ(stackNames(stack), (QStringList{"Yarrow", "Zinnia"}));
    presenter()->removeAllInstances();
    ASSERT_TRUE(waitFor([&] { return rows().empty(); }));
    EXPECT_TRUE(catalog().instances(stack).isEmpty());
}

// By name: a pack with two instances is one group row under the pack's name, sorted with the flat rows; a second
// instance turns a flat row into a group, removing one turns it back keeping the folded state, removing the last
// forgets it.
TEST_F(SelectedEffects, ByNameGroupsPerPackAndKeepsTheFoldedState)
{
    makePack(QStringLiteral("Meadow"), {x, y});
    fillStack({x, z});
    openPanel(stack);
    presenter()->setSortByZOrder(false);
    settle();
    EXPECT_EQ(rowNames(), (QStringList{"X-ray", "Zinnia"})) << "a single instance of a pack stands flat";

    ASSERT_GE(catalog().pushBackInstance(stack, y), 0);
    ASSERT_TRUE(waitFor([&] {
        return rowNames() == QStringList({"[Meadow]", "Zinnia"});
    })) << rowNames().join(',').toStdString();
    Expander* const group = groupRow(QStringLiteral("Meadow"));
    ASSERT_NE(group, nullptr);
    settle();
    EXPECT_FALSE(group->isCollapsed());
    auto* const nested = group->findChild<ui::tools::effects::SelectedEffectsListView*>();
    ASSERT_NE(nested, nullptr);
    EXPECT_EQ(namesOf(nested->shownItems()), (QStringList{"X-ray", "Yarrow"}));
    int const meadow = row(QStringLiteral("Meadow"))->group()->ID();

    presenter()->collapseGroup(row(QStringLiteral("Meadow")));
    settle();
    EXPECT_TRUE(group->isCollapsed());
    ASSERT_NE(stackSettings(), nullptr);
    EXPECT_TRUE(stackSettings()->isGroupCollapsed(meadow));

    // One of the two leaves: a flat row again, the folded state kept.
    int const yItem = catalog().instances(stack).last().id;
    ASSERT_TRUE(catalog().removeInstance(stack, yItem));
    ASSERT_TRUE(waitFor([&] { return rowNames() == QStringList({"X-ray", "Zinnia"}); }));
    EXPECT_TRUE(stackSettings()->isGroupCollapsed(meadow));
    ASSERT_GE(catalog().pushBackInstance(stack, y), 0);
    ASSERT_TRUE(waitFor([&] { return rowNames() == QStringList({"[Meadow]", "Zinnia"}); }));
    settle();
    ASSERT_NE(groupRow(QStringLiteral("Meadow")), nullptr);
    EXPECT_TRUE(groupRow(QStringLiteral("Meadow"))->isCollapsed());

    // The group's own buttons: hide all of it, then show all, then remove all.
    presenter()->setEnabled({row(QStringLiteral("Meadow"))}, false);
    ASSERT_TRUE(waitFor([&] { return !row(QStringLiteral("Meadow"))->group()->isEnabled(); }));
    presenter()->setEnabled({row(QStringLiteral("Meadow"))}, true);
    ASSERT_TRUE(waitFor([&] { return row(QStringLiteral("Meadow"))->group()->isEnabled(); }));
    presenter()->removeInstances({row(QStringLiteral("Meadow"))});
    ASSERT_TRUE(waitFor([&] { return rowNames() == QStringList({"Zinnia"}); }));
    EXPECT_FALSE(stackSettings()->isGroupCollapsed(meadow)) << "the last instance took the folded state along";

    ASSERT_GE(catalog().pushBackInstance(stack, x), 0);
    ASSERT_GE(catalog().pushBackInstance(stack, y), 0);
    ASSERT_TRUE(waitFor([&] { return rowNames() == QStringList({"[Meadow]", "Zinnia"}); }));
    settle();
    EXPECT_FALSE(groupRow(QStringLiteral("Meadow"))->isCollapsed()) << "a new group starts unfolded";
}

// The folded state and the order outlive a reset of the list, two mode switches and a panel made anew; choosing the
// current order again changes nothing.
TEST_F(SelectedEffects, TheOrderAndTheFoldedGroupsAreKept)
{
    makePack(QStringLiteral("Orchard"), {y, z});
    fillStack({x, y, z});
    openPanel(stack);
    EXPECT_EQ(rowNames(), (QStringList{"Zinnia", "Yarrow", "X-ray"}));
    ASSERT_NE(manager->settings(), nullptr);
    EXPECT_TRUE(manager->settings()->sortByZOrder());

    presenter()->setSortByZOrder(false);
    settle();
    EXPECT_FALSE(manager->settings()->sortByZOrder());
    ASSERT_EQ(rowNames(), (QStringList{"[Orchard]", "X-ray"}));
    presenter()->collapseGroup(row(QStringLiteral("Orchard")));
    settle();
    ASSERT_TRUE(groupRow(QStringLiteral("Orchard"))->isCollapsed());

    // Choosing the current order again keeps the same rows.
    InstanceItemPtr const before = row(QStringLiteral("Orchard"));
    presenter()->setSortByZOrder(false);
    settle();
    EXPECT_EQ(row(QStringLiteral("Orchard")), before);

    presenter()->setSortByZOrder(true);
    settle();
    EXPECT_EQ(rowNames(), (QStringList{"Zinnia", "Yarrow", "X-ray"}));
    presenter()->setSortByZOrder(false);
    settle();
    ASSERT_NE(groupRow(QStringLiteral("Orchard")), nullptr);
    EXPECT_TRUE(groupRow(QStringLiteral("Orchard"))->isCollapsed());

    presenter()->onInstancesResetted();
    settle();
    ASSERT_NE(groupRow(QStringLiteral("Orchard")), nullptr);
    EXPECT_TRUE(groupRow(QStringLiteral("Orchard"))->isCollapsed());

    closePanel();
    restartSettings();
    openPanel(stack);
    EXPECT_FALSE(presenter()->sortByZOrder()) << "the stored order";
    ASSERT_EQ(rowNames(), (QStringList{"[Orchard]", "X-ray"}));
    EXPECT_TRUE(groupRow(QStringLiteral("Orchard"))->isCollapsed());

    presenter()->expandGroup(row(QStringLiteral("Orchard")));
    settle();
    EXPECT_FALSE(groupRow(QStringLiteral("Orchard"))->isCollapsed());
    presenter()->setSortByZOrder(true);
    settle();
}

} // namespace selected_effects

namespace selected_effects {

// A stack the settings store holds no object of (its store failed it) has no settings of its own: its groups start
// unfolded, fold for the while the panel shows them, and nothing is stored, so a new panel shows them unfolded.
TEST_F(SelectedEffects, AStackWithoutStoredSettingsFoldsForTheMomentAndStoresNothing)
{
    makePack(QStringLiteral("Grove"), {x, y});
    fillStack({x, y, z});
    auto* const object = dynamic_cast<core::video::EffectsObjectItem*>(made.at(stack).data());
    ASSERT_TRUE(object && object->effectsStack());
    object->effectsStack()->setID(-1);
    ASSERT_EQ(catalog().stackStoreKey(stack), -1);
    settings->setSortByZOrder(false);

    openPanel(stack);
    EXPECT_EQ(manager->stackSettings(), nullptr);
    ASSERT_EQ(rowNames(), (QStringList{"[Grove]", "Zinnia"}));
    settle();
    EXPECT_FALSE(groupRow(QStringLiteral("Grove"))->isCollapsed());
    presenter()->collapseGroup(row(QStringLiteral("Grove")));
    settle();
    EXPECT_TRUE(groupRow(QStringLiteral("Grove"))->isCollapsed());
    presenter()->expandGroup(row(QStringLiteral("Grove")));
    settle();
    EXPECT_FALSE(groupRow(QStringLiteral("Grove"))->isCollapsed());
    presenter()->collapseGroup(row(QStringLiteral("Grove")));
    settle();

    ASSERT_EQ(catalog().stackStoreKey(stack), -1);
    openPanel(stack);
    ASSERT_EQ(rowNames(), (QStringList{"[Grove]", "Zinnia"}));
    settle();
    EXPECT_FALSE(groupRow(QStringLiteral("Grove"))->isCollapsed()) << "nothing was stored";
    settings->setSortByZOrder(true);
}

} // namespace selected_effects

namespace selected_effects {

// By name, as the catalogue changes under the list: effects of no pack stay flat however many; a pack's new name
// moves its group row to its place; an effect moved to another pack takes its instances along; a renamed effect
// takes its place among the flat rows.
TEST_F(SelectedEffects, ByNameFollowsPackAndEffectChanges)
{
    settings->setSortByZOrder(false);
    fillStack({z, y, x});
    openPanel(stack);
    EXPECT_EQ(rowNames(), (QStringList{"X-ray", "Yarrow", "Zinnia"})) << "no pack: flat, by name";

    int const pack = makePack(QStringLiteral("Brook"), {x, y});
    ASSERT_TRUE(waitFor([&] {
        return rowNames() == QStringList({"[Brook]", "Zinnia"});
    })) << rowNames().join(',').toStdString();

    ASSERT_TRUE(catalog().renamePack(pack, QStringLiteral("Zoo")));
    ASSERT_TRUE(waitFor([&] {
        return rowNames() == QStringList({"Zinnia", "[Zoo]"});
    })) << rowNames().join(',').toStdString();

    ASSERT_TRUE(catalog().setEffectsPack({z}, pack));
    ASSERT_TRUE(waitFor([&] { return rowNames() == QStringList({"[Zoo]"}); })) << rowNames().join(',').toStdString();
    auto* const nested = groupRow(QStringLiteral("Zoo"))->findChild<ui::tools::effects::SelectedEffectsListView*>();
    ASSERT_NE(nested, nullptr);
    ASSERT_TRUE(waitFor([&] { return namesOf(nested->shownItems()) == QStringList({"X-ray", "Yarrow", "Zinnia"}); }));

    ASSERT_TRUE(catalog().setEffectsPack({x, y}, -1));
    ASSERT_TRUE(waitFor([&] {
        return rowNames() == QStringList({"X-ray", "Yarrow", "Zinnia"});
    })) << rowNames().join(',').toStdString();
    ASSERT_TRUE(catalog().renameEffect(x, QStringLiteral("Aardvark")));
    ASSERT_TRUE(waitFor([&] {
        return rowNames() == QStringList({"Aardvark", "Yarrow", "Zinnia"});
    })) << rowNames().join(',').toStdString();
    settings->setSortByZOrder(true);
}

} // namespace selected_effects

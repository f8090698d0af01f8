// The instance model over the effect catalogue facade of a real engine root: the mirror of one object's effect
// stack keeps the stack's order by item ID, also after inserts in the middle, moves, and with effects the catalogue
// model does not know left out.
#include "tests/core/facade/effect_catalog_fixture.h"
#include "tests/support/eventually.h"
#include "ui/tools/effects/effect_instance_model.h"
#include "ui/tools/effects/effect_item_model.h"

#include <functional>

namespace effect_instance_model_test {

using effect_catalog_fixture::CatalogFixture;
using effect_catalog_fixture::EffectHash;
using ui::tools::effects::EffectItemCollector;
using ui::tools::effects::InstanceGroup;
using ui::tools::effects::InstanceInfoCollector;
using ui::tools::effects::InstanceItem;
using ui::tools::effects::InstanceItemPtr;

class EffectInstanceModel : public CatalogFixture
{
protected:
    void SetUp() override
    {
        CatalogFixture::SetUp();
        a = addPicture(QStringLiteral("Amber"));
        b = addPicture(QStringLiteral("Birch"));
        c = addPicture(QStringLiteral("Cedar"));
        ASSERT_FALSE(a.isZero() || b.isZero() || c.isZero());
        items = std::make_unique<EffectItemCollector>(&facades);
        stack = addStackObject();
        ASSERT_GT(stack, 0);
    }

    void TearDown() override
    {
        model.reset();
        items.reset();
        CatalogFixture::TearDown();
    }

    void makeModel()
    {
        model = std::make_unique<InstanceInfoCollector>(&facades, items.get());
        model->setEffectStack(stack);
    }

    QList<EffectHash> mirrored() const
    {
        QList<EffectHash> listed;
        for (InstanceItemPtr const& item : model->instanceItems())
            listed << item->info()->effectInfo()->hash();
        return listed;
    }

    QList<int> mirroredIds() const
    {
        QList<int> listed;
        for (InstanceItemPtr const& item : model->instanceItems())
            listed << item->info()->itemID();
        return listed;
    }

    // The item IDs of the stack's instances that the model knows, in stack order.
    QList<int> knownIds(EffectHash const& unknown) const
    {
        QList<int> listed;
        for (core::facade::EffectInstance const& instance : catalog.instances(stack))
            if (instance.hash != unknown)
                listed << instance.id;
        return listed;
    }

    EffectHash a;
    EffectHash b;
    EffectHash c;
    int stack = 0;
    std::unique_ptr<EffectItemCollector> items;
    std::unique_ptr<InstanceInfoCollector> model;
};

TEST_F(EffectInstanceModel, BindingSendsOneResetPerRealChange)
{
    ASSERT_GE(catalog.pushBackInstance(stack, a), 0);
    ASSERT_GE(catalog.pushBackInstance(stack, b), 0);
    model = std::make_unique<InstanceInfoCollector>(&facades, items.get());
    QSignalSpy resets(model.get(), &InstanceInfoCollector::resetted);
    QSignalSpy added(model.get(), &InstanceInfoCollector::added);

    struct Step
    {
        char const* name;
        int bound;
        int resets;
        QList<EffectHash> mirror;
    };
    Step const steps[] = {
        {"none while none", 0, 0, {}}, {"the stack", stack, 1, {a, b}},      {"the same stack again", stack, 1, {a, b}},
        {"none again", 0, 2, {}},      {"an ID of no stack", 987654, 3, {}}, {"the stack once more", stack, 4, {a, b}},
    };
    for (Step const& step : steps) {
        SCOPED_TRACE(step.name);
        model->setEffectStack(step.bound);
        EXPECT_EQ(resets.count(), step.resets);
        EXPECT_EQ(mirrored(), step.mirror);
        EXPECT_EQ(model->count(), step.mirror.size());
    }
    // The adds made before binding, whose reports arrive now, are not mirrored twice.
    settle();
    EXPECT_TRUE(added.isEmpty());
    EXPECT_EQ(mirrored(), (QList<EffectHash>{a, b}));

    InstanceInfoCollector alone(nullptr, nullptr);
    alone.setEffectStack(stack);
    EXPECT_EQ(alone.count(), 0);
}

// The mirror keeps the stack's order by item ID: an insert in the middle lands where the stack put it, and a move
// lands where the stack put it although the mirror leaves out an effect the catalogue model does not know (its
// indices then differ from the stack's).
TEST_F(EffectInstanceModel, MirrorFollowsTheStackOrderByItemId)
{
    // The model hears of no effect added from here on.
    QObject::disconnect(&facades.effects(), nullptr, items.get(), nullptr);
    EffectHash const unknown = addPicture(QStringLiteral("Unheard"));
    ASSERT_FALSE(unknown.isZero());
    ASSERT_FALSE(items->itemFromEffectHash(unknown));
    makeModel();
    QSignalSpy added(model.get(), &InstanceInfoCollector::added);
    QSignalSpy removed(model.get(), &InstanceInfoCollector::removed);
    QSignalSpy reordered(model.get(), &InstanceInfoCollector::reordered);
    QSignalSpy enabled(model.get(), &InstanceInfoCollector::enbaledChanged);

    std::map<char, int> id;
    using List = QList<EffectHash>;
    struct Step
    {
        char const* name;
        std::function<void()> change;
        QSignalSpy* spy;
        int reports;
        List mirror;
    };
    Step const steps[] = {
        {"a pushed", [&] { id['a'] = catalog.pushBackInstance(stack, a); }, &added, 1, {a}},
        {"the unknown effect pushed: left out",
         [&] { id['x'] = catalog.pushBackInstance(stack, unknown); },
         &added,
         0,
         {a}},
        {"b pushed", [&] { id['b'] = catalog.pushBackInstance(stack, b); }, &added, 1, {a, b}},
        // The stack is c a x b.
        {"c inserted first", [&] { id['c'] = catalog.insertInstance(stack, c, 0); }, &added, 1, {c, a, b}},
        // Before b, at the stack's index 3, past the end of the mirror's list: the stack is a x c b.
        {"c moved before b", [&] { catalog.moveInstance(stack, id['c'], 3); }, &reordered, 1, {a, c, b}},
        // The stack is b a x c.
        {"b moved first", [&] { catalog.moveInstance(stack, id['b'], 0); }, &reordered, 1, {b, a, c}},
        {"b moved onto its own place", [&] { catalog.moveInstance(stack, id['b'], 0); }, &reordered, 1, {b, a, c}},
        // The stack is b x a c.
        {"the unknown effect moved", [&] { catalog.moveInstance(stack, id['x'], 1); }, &reordered, 0, {b, a, c}},
        {"the unknown effect switched off",
         [&] { catalog.setInstanceEnabled(stack, id['x'], false); },
         &enabled,
         0,
         {b, a, c}},
        {"a switched off", [&] { catalog.setInstanceEnabled(stack, id['a'], false); }, &enabled, 1, {b, a, c}},
        {"the unknown effect removed", [&] { catalog.removeInstance(stack, id['x']); }, &removed, 0, {b, a, c}},
        {"a removed", [&] { catalog.removeInstance(stack, id['a']); }, &removed, 1, {b, c}},
        {"a pushed again", [&] { id['a'] = catalog.insertInstance(stack, a, 1); }, &added, 1, {b, a, c}},
    };
    for (Step const& step : steps) {
        SCOPED_TRACE(step.name);
        step.spy->clear();
        step.change();
        EXPECT_TRUE(step.spy->isEmpty()) << "the reports come queued";
        settle();
        EXPECT_EQ(step.spy->count(), step.reports);
        EXPECT_EQ(mirrored(), step.mirror);
        EXPECT_EQ(mirroredIds(), knownIds(unknown)) << "the stack's order";
    }

    // Switched off shows in the mirror; a report of the state it has already reaches the model's readers only.
    InstanceItemPtr const first = model->instanceItems().front();
    EXPECT_TRUE(first->info()->isEnabled());
    QSignalSpy own(first->info().get(), &ui::tools::effects::InstanceInfo::enabledChanged);
    enabled.clear();
    emit catalog.instanceEnabled(stack, first->info()->itemID(), true);
    EXPECT_EQ(enabled.count(), 1);
    EXPECT_TRUE(own.isEmpty());

    // Reports of another stack are not this mirror's.
    int const other = addStackObject();
    ASSERT_GE(catalog.pushBackInstance(other, a), 0);
    added.clear();
    settle();
    EXPECT_TRUE(added.isEmpty());
    EXPECT_EQ(model->count(), 3);
}

TEST_F(EffectInstanceModel, AStackWhoseObjectIsDeletedEmptiesTheMirror)
{
    ASSERT_GE(catalog.pushBackInstance(stack, a), 0);
    makeModel();
    ASSERT_EQ(model->count(), 1);
    InstanceItemPtr const held = model->instanceItems().front();
    QSignalSpy resets(model.get(), &InstanceInfoCollector::resetted);
    QSignalSpy removed(model.get(), &InstanceInfoCollector::removed);

    deleteObject(stack);
    // The engine reports the object gone from its own thread: wait for the report, not for a number of turns.
    ASSERT_TRUE(test_support::eventuallyRunningEvents([&] { return !resets.isEmpty(); }, 10000));
    settle();
    ASSERT_EQ(resets.count(), 1);
    EXPECT_EQ(model->count(), 0);
    EXPECT_EQ(model->effectStack(), 0);
    EXPECT_TRUE(removed.isEmpty());
    EXPECT_EQ(held->info()->effectInfo()->hash(), a) << "a held item stays valid";
}

TEST(EffectInstanceRecords, GroupsAndItemsReportOnlyRealChanges)
{
    auto const group = std::make_shared<InstanceGroup>(7);
    QSignalSpy items(group.get(), &InstanceGroup::itemsChanged);
    QSignalSpy names(group.get(), &InstanceGroup::nameChanged);
    QSignalSpy collapsed(group.get(), &InstanceGroup::collapsedChanged);
    auto const info = std::make_shared<ui::tools::effects::InstanceInfo>(
        3, std::make_shared<ui::tools::effects::EffectInfo>(EffectHash(QByteArray(16, '\x11')), "Fog", 7));
    auto const instance = std::make_shared<InstanceItem>(info);
    struct Step
    {
        char const* name;
        std::function<void()> change;
        QSignalSpy* spy;
        int reports;
    };
    Step const steps[] = {
        {"items set", [&] { group->setItems({instance}); }, &items, 1},
        {"the same items again", [&] { group->setItems({instance}); }, &items, 2},
        {"named", [&] { group->setName(QStringLiteral("Weather")); }, &names, 1},
        {"the same name", [&] { group->setName(QStringLiteral("Weather")); }, &names, 1},
        {"collapsed", [&] { group->setCollapsed(true); }, &collapsed, 1},
        {"collapsed again", [&] { group->setCollapsed(true); }, &collapsed, 1},
    };
    for (Step const& step : steps) {
        SCOPED_TRACE(step.name);
        step.change();
        EXPECT_EQ(step.spy->count(), step.reports);
    }
    EXPECT_EQ(group->itemCount(), 1);

    struct Named
    {
        char const* name;
        InstanceItem item;
        int type;
        QString shown;
    };
    Named const named[] = {
        {"an instance", InstanceItem(info), InstanceItem::Instance, QStringLiteral("Fog")},
        {"a group", InstanceItem(group), InstanceItem::Group, QStringLiteral("Weather")},
        {"neither", InstanceItem(std::shared_ptr<InstanceGroup>()), InstanceItem::Group, QString()},
    };
    for (Named const& each : named) {
        SCOPED_TRACE(each.name);
        EXPECT_EQ(each.item.type(), each.type);
        EXPECT_EQ(each.item.name(), each.shown);
    }
}

} // namespace effect_instance_model_test

// The effect catalogue facade on a real engine root: the catalogue's packs and effects as records, favourites and
// pins, the effect stack of an effect stack object named by its Objects ID, every report queued, and the thumbnail
// reader on pool threads.
#include "core/facade/effect_catalog.h"
#include "tests/core/facade/effect_catalog_fixture.h"
#include "tests/support/eventually.h"
#include "tests/support/test_main.h"

#include <functional>
#include <optional>

// Each test gives the catalogue facade a command and looks twice: once right after the call and
// once after settle() has let queued events run. What the facade answers when read is expected to
// be new at once, while its signals must still be silent at the first look and arrive by the
// second. Work that finishes in the background, such as a group effect or an added file, is waited
// for with a time limit instead. Tables of named steps or refusals hold lambdas that a loop runs
// in order, so later rows build on what earlier ones did.
VZ_USE_TEST_MAIN(gui_application);

namespace effect_catalog_facade_test {

using core::facade::EffectCatalog;
using effect_catalog_fixture::CatalogFixture;
using effect_catalog_fixture::EffectHash;
using effect_catalog_fixture::IObjectItem;

// Adds nothing to the fixture; it only gives these tests a suite name. GoogleTest builds a new
// fixture object for each test, so no ID or hash held in a member carries over from one test to
// the next.
class EffectCatalogFacade : public CatalogFixture
{
};

// Sixteen equal non-zero bytes: a well-formed hash that none of the effects added here is expected
// to have. It tests the lookup of an unknown effect, which is a different case from the zero hash
// of a default EffectHash.
EffectHash unknownHash()
{
    return EffectHash(QByteArray(16, '\x5a'));
}

// Follows one pack from creation through rename and filling to removal, with one effect moved into
// it on the way.
TEST_F(EffectCatalogFacade, EffectsAndPacksAreListedAsRecords)
{
    EffectHash const hash = addPicture(QStringLiteral("Lantern"));
    ASSERT_FALSE(hash.isZero());

    std::optional<core::facade::EffectRecord> const record = catalog.effect(hash);
    ASSERT_TRUE(record);
    EXPECT_EQ(record->hash, hash);
    EXPECT_FALSE(record->name.isEmpty());
    EXPECT_FALSE(record->favourite);
    // The list may hold other effects too, so the test searches by hash instead of relying on a
    // position or a count. Name and pack must also match, so the list and the single lookup cannot
    // disagree about the same effect.
    bool listed = false;
    for (core::facade::EffectRecord const& each : catalog.effects())
        listed = listed || (each.hash == hash && each.name == record->name && each.packId == record->packId);
    EXPECT_TRUE(listed);
    EXPECT_FALSE(catalog.effect(unknownHash()));
    EXPECT_FALSE(catalog.effect(EffectHash()));

    int const packId = catalog.createPack(QStringLiteral("Evening"));
    ASSERT_GE(packId, 0);
    QList<core::facade::EffectPackRecord> const packs = catalog.packs();
    ASSERT_FALSE(packs.isEmpty());
    EXPECT_EQ(packs.last().id, packId) << "a new pack comes last";
    EXPECT_EQ(packs.last().name, QStringLiteral("Evening"));
    EXPECT_FALSE(packs.last().pinned);
    ASSERT_TRUE(catalog.pack(packId));
    // -1 is what createPack answers when it refuses, so passing a failed result on to pack() must
    // find nothing.
    EXPECT_FALSE(catalog.pack(-1));

    // Each change reaches its signal one event-loop turn later.
    QSignalSpy renamed(&catalog, &EffectCatalog::packRenamed);
    QSignalSpy moved(&catalog, &EffectCatalog::effectPackChanged);
    QSignalSpy effectRenamed(&catalog, &EffectCatalog::effectRenamed);
    QSignalSpy removed(&catalog, &EffectCatalog::packRemoved);
    ASSERT_TRUE(catalog.renamePack(packId, QStringLiteral("Night")));
    // One known hash among unknown ones is enough for true; a list of unknown hashes alone is
    // answered with false, as the refusal table further down checks.
    ASSERT_TRUE(catalog.setEffectsPack({unknownHash(), hash}, packId));
    ASSERT_TRUE(catalog.renameEffect(hash, QStringLiteral("Paper lantern")));
    // Neither count can be negative, so a sum of zero shows both signals are still waiting.
    EXPECT_EQ(renamed.count() + moved.count(), 0);
    settle();
    // The rename of an effect may take longer than settle(). The count is looked at first because
    // wait() only notices a signal that comes after it starts, and would run its full ten seconds
    // into a failure if the report were already in.
    ASSERT_TRUE(effectRenamed.count() > 0 || effectRenamed.wait(10000));
    ASSERT_EQ(renamed.count(), 1);
    EXPECT_EQ(renamed.at(0).at(1).toString(), QStringLiteral("Night"));
    ASSERT_EQ(moved.count(), 1) << "the unknown hash is skipped";
    EXPECT_EQ(moved.at(0).at(0).value<EffectHash>(), hash);
    EXPECT_EQ(moved.at(0).at(1).toInt(), packId);
    EXPECT_EQ(catalog.effect(hash)->packId, packId);
    // The last report is read because the number of effectRenamed signals is not fixed here,
    // unlike those of the pack rename and the move.
    EXPECT_EQ(effectRenamed.last().at(1).toString(), QStringLiteral("Paper lantern"));
    EXPECT_EQ(catalog.effect(hash)->name, QStringLiteral("Paper lantern"));

    ASSERT_TRUE(catalog.removePack(packId));
    EXPECT_TRUE(removed.isEmpty());
    settle();
    ASSERT_EQ(removed.count(), 1);
    EXPECT_EQ(removed.at(0).at(0).toInt(), packId);
    EXPECT_FALSE(catalog.pack(packId));
}

TEST_F(EffectCatalogFacade, FavouritesAndPinsAreReportedQueued)
{
    EffectHash const hash = addPicture(QStringLiteral("Star"));
    ASSERT_FALSE(hash.isZero());
    int const packId = catalog.createPack(QStringLiteral("Stars"));
    ASSERT_GE(packId, 0);

    QSignalSpy favourites(&catalog, &EffectCatalog::favouriteChanged);
    QSignalSpy pins(&catalog, &EffectCatalog::packPinnedChanged);
    QSignalSpy allPins(&catalog, &EffectCatalog::allEffectsPinnedChanged);
    // One switch and its proof: change returns whether the command was accepted, spy points to the
    // signal that must report it, report is that signal's complete argument list, and state reads
    // the result back from the catalogue.
    struct Step
    {
        char const* name;
        std::function<bool()> change;
        QSignalSpy* spy;
        QList<QVariant> report;
        std::function<bool()> state;
    };
    // Each switch goes on before it goes off, and the order matters: turning a favourite off is
    // refused when the effect is none, so the second row needs the first.
    Step const steps[] = {
        {"favourite",
         [&] { return catalog.setFavourite(hash, true); },
         &favourites,
         {QVariant::fromValue(hash), true},
         [&] { return catalog.isFavourite(hash) && catalog.effect(hash)->favourite; }},
        {"no longer favourite",
         [&] { return catalog.setFavourite(hash, false); },
         &favourites,
         {QVariant::fromValue(hash), false},
         [&] { return !catalog.isFavourite(hash); }},
        {"pack pinned",
         [&] { return catalog.setPackPinned(packId, true); },
         &pins,
         {packId, true},
         [&] { return catalog.pack(packId)->pinned; }},
        {"pack unpinned",
         [&] { return catalog.setPackPinned(packId, false); },
         &pins,
         {packId, false},
         [&] { return !catalog.pack(packId)->pinned; }},
        {"all effects pinned",
         [&] { return catalog.setAllEffectsPinned(true); },
         &allPins,
         {true},
         [&] { return catalog.isAllEffectsPinned(); }},
        {"all effects unpinned",
         [&] { return catalog.setAllEffectsPinned(false); },
         &allPins,
         {false},
         [&] { return !catalog.isAllEffectsPinned(); }},
    };
    for (Step const& step : steps) {
        SCOPED_TRACE(step.name);
        // The on and off rows share a spy. Without this the off row would still hold the report of
        // the on row, and both the queued check and the count of one would fail.
        step.spy->clear();
        ASSERT_TRUE(step.change());
        EXPECT_TRUE(step.spy->isEmpty()) << "queued";
        settle();
        ASSERT_EQ(step.spy->count(), 1);
        EXPECT_EQ(step.spy->at(0), step.report);
        EXPECT_TRUE(step.state());
    }
    catalog.removePack(packId);
}

TEST_F(EffectCatalogFacade, BadNamesAreRefusedWithoutEffect)
{
    EffectHash const hash = addPicture(QStringLiteral("Comet"));
    ASSERT_FALSE(hash.isZero());
    int const stack = addStackObject();
    ASSERT_GT(stack, 0);
    // The raw item goes straight into a shared pointer, which then owns it together with the
    // scene's list. It is also kept in made under -1, a key that cannot meet an Objects ID, as
    // those are positive. Creating the item yields no ID, so the facade is asked for the last text
    // object of this scene.
    int const text = [&] {
        IObjectItem* const item = box->createObjectItem(IObjectItem::Type::Text, true);
        QSharedPointer<IObjectItem> const object(item);
        box->objectList()->appendObject(object);
        made[-1] = object;
        return facades.objects().lastObject(box->id(), core::facade::SelectedKind::Text);
    }();
    ASSERT_GT(text, 0);
    int const packId = catalog.createPack(QStringLiteral("Comets"));
    ASSERT_GE(packId, 0);
    // This single instance is the valid counterpart for the rows below and the thing that must
    // still be there unchanged at the end.
    int const item = catalog.pushBackInstance(stack, hash);
    ASSERT_GE(item, 0);

    // The commands refuse in different ways, with false, -1 or an empty list; refused turns each
    // into true for a refusal, so one loop can check them all.
    struct Refusal
    {
        char const* name;
        std::function<bool()> refused;
    };
    // Where a command takes several arguments, a row spoils one and keeps the others valid, so the
    // refusal can only come from that one. The stack holds just the one item, so item + 1000 names
    // nothing on it.
    Refusal const refusals[] = {
        {"favourite of an unknown hash", [&] { return !catalog.setFavourite(unknownHash(), true); }},
        {"unfavourite of an effect that is none", [&] { return !catalog.setFavourite(hash, false); }},
        {"pin of an unknown pack", [&] { return !catalog.setPackPinned(987654, true); }},
        {"rename of an unknown pack", [&] { return !catalog.renamePack(987654, QStringLiteral("x")); }},
        {"blank pack name", [&] { return !catalog.renamePack(packId, QStringLiteral("  ")); }},
        {"blank new pack", [&] { return catalog.createPack(QString()) == -1; }},
        {"removal of an unknown pack", [&] { return !catalog.removePack(987654); }},
        {"unknown effects into a pack", [&] { return !catalog.setEffectsPack({unknownHash()}, packId); }},
        {"effect into an unknown pack", [&] { return !catalog.setEffectsPack({hash}, 987654); }},
        {"rename of an unknown effect", [&] { return !catalog.renameEffect(unknownHash(), QStringLiteral("x")); }},
        {"deletion of an unknown effect", [&] { return !catalog.deleteEffect(unknownHash()); }},
        {"text object as a stack", [&] { return !catalog.isEffectStack(text) && catalog.instances(text).isEmpty(); }},
        {"unknown object", [&] { return !catalog.isEffectStack(987654) && catalog.instances(987654).isEmpty(); }},
        {"push onto an unknown object", [&] { return catalog.pushBackInstance(987654, hash) == -1; }},
        {"push onto a text", [&] { return catalog.pushBackInstance(text, hash) == -1; }},
        {"push of an unknown effect", [&] { return catalog.pushBackInstance(stack, unknownHash()) == -1; }},
        {"insert of the zero hash", [&] { return catalog.insertInstance(stack, EffectHash(), 0) == -1; }},
        {"removal of an unknown item", [&] { return !catalog.removeInstance(stack, item + 1000); }},
        {"move of an unknown item", [&] { return !catalog.moveInstance(stack, item + 1000, 0); }},
        {"switch of an unknown item", [&] { return !catalog.setInstanceEnabled(stack, item + 1000, false); }},
        {"removal of an effect not on the stack", [&] { return !catalog.removeAllInstancesOf(stack, unknownHash()); }},
        {"switch of all on an unknown object", [&] { return !catalog.setAllInstancesEnabled(987654, false); }},
    };
    for (Refusal const& refusal : refusals) {
        SCOPED_TRACE(refusal.name);
        EXPECT_TRUE(refusal.refused());
    }
    // Events run before the state is compared, so an edit that a refused command had queued anyway
    // would show up here.
    settle();
    ASSERT_EQ(catalog.instances(stack).size(), 1);
    EXPECT_EQ(catalog.instances(stack).at(0).id, item);
    EXPECT_EQ(catalog.pack(packId)->name, QStringLiteral("Comets"));
    EXPECT_FALSE(catalog.isFavourite(unknownHash()));
    catalog.removePack(packId);
}

// Every edit of a stack goes to the stack and comes back queued, with the object's ID; the instances are read in the
// stack's order.
TEST_F(EffectCatalogFacade, StackEditsComeBackQueuedInStackOrder)
{
    EffectHash const a = addPicture(QStringLiteral("Alpha"));
    EffectHash const b = addPicture(QStringLiteral("Beta"));
    EffectHash const c = addPicture(QStringLiteral("Gamma"));
    ASSERT_FALSE(a.isZero() || b.isZero() || c.isZero());
    int const stack = addStackObject();
    ASSERT_GT(stack, 0);
    ASSERT_TRUE(catalog.isEffectStack(stack));
    EXPECT_TRUE(catalog.instances(stack).isEmpty());

    QSignalSpy added(&catalog, &EffectCatalog::instanceAdded);
    QSignalSpy removed(&catalog, &EffectCatalog::instanceRemoved);
    QSignalSpy enabled(&catalog, &EffectCatalog::instanceEnabled);
    QSignalSpy moved(&catalog, &EffectCatalog::instanceMoved);
    // The push and insert steps fill these in through reference captures. Later steps read them
    // when they run, not when the table is built, so they see the real IDs and not -1.
    int itemA = -1;
    int itemB = -1;
    int itemC = -1;
    // change returns nothing because the ASSERT macros need a void function. A failed one leaves
    // only its lambda, not the test; order is called after change and gives the expected stack.
    struct Step
    {
        char const* name;
        std::function<void()> change;
        QSignalSpy* spy;
        std::function<QList<EffectHash>()> order;
    };
    using List = QList<EffectHash>;
    // The rows form one chain. With c, a, b on the stack, the target 3 lies beyond the last index
    // 2 and puts c at the end; the target -5 lies below 0 and puts b at the front. A target out of
    // range is thus clamped, not refused.
    Step const steps[] = {
        {"a pushed", [&] { itemA = catalog.pushBackInstance(stack, a); }, &added, [&] { return List{a}; }},
        {"b pushed", [&] { itemB = catalog.pushBackInstance(stack, b); }, &added,
         [&] {
             return List{a, b};
         }},
        {"c inserted first", [&] { itemC = catalog.insertInstance(stack, c, 0); }, &added,
         [&] {
             return List{c, a, b};
         }},
        {"c moved last", [&] { ASSERT_TRUE(catalog.moveInstance(stack, itemC, 3)); }, &moved,
         [&] {
             return List{a, b, c};
         }},
        {"b moved first", [&] { ASSERT_TRUE(catalog.moveInstance(stack, itemB, -5)); }, &moved,
         [&] {
             return List{b, a, c};
         }},
        {"a switched off", [&] { ASSERT_TRUE(catalog.setInstanceEnabled(stack, itemA, false)); }, &enabled,
         [&] {
             return List{b, a, c};
         }},
        {"b removed", [&] { ASSERT_TRUE(catalog.removeInstance(stack, itemB)); }, &removed,
         [&] {
             return List{a, c};
         }},
    };
    for (Step const& step : steps) {
        SCOPED_TRACE(step.name);
        step.spy->clear();
        step.change();
        EXPECT_TRUE(step.spy->isEmpty()) << "queued";
        // Read before settle() on purpose: the stack already has its new order while the report of
        // it is still queued.
        EXPECT_EQ(hashes(stack), step.order());
        settle();
        ASSERT_EQ(step.spy->count(), 1);
        EXPECT_EQ(step.spy->at(0).at(0).toInt(), stack);
    }
    EXPECT_GE(itemA, 0);
    EXPECT_NE(itemA, itemB);
    // Every step clears its spy first, so added now holds only the insertion of c, and enabled
    // only the switching off of a.
    EXPECT_EQ(added.at(0).at(2).toInt(), 0) << "the index of c";
    EXPECT_EQ(enabled.at(0).at(1).toInt(), itemA);
    EXPECT_FALSE(enabled.at(0).at(2).toBool());
    // Moves and removals must not disturb the switch of an instance: a is still off and c, which
    // was moved but never switched, is still on.
    QList<core::facade::EffectInstance> const instances = catalog.instances(stack);
    ASSERT_EQ(instances.size(), 2);
    EXPECT_EQ(instances.at(0).id, itemA);
    EXPECT_FALSE(instances.at(0).enabled);
    EXPECT_EQ(instances.at(1).id, itemC);
    EXPECT_TRUE(instances.at(1).enabled);

    // This removal goes by effect hash, not by item ID, and leaves instances of other effects in
    // place.
    ASSERT_TRUE(catalog.removeAllInstancesOf(stack, c));
    settle();
    EXPECT_EQ(hashes(stack), List{a});
}

// An object taken out of its scene answers nothing; once the stack is gone, stackGone tells so once.
TEST_F(EffectCatalogFacade, AStackWhoseObjectIsDeletedIsRefusedAndReportedGone)
{
    EffectHash const hash = addPicture(QStringLiteral("Delta"));
    ASSERT_FALSE(hash.isZero());
    // Both stacks get the same effect, so they differ only in how their objects are deleted.
    int const kept = addStackObject();
    int const released = addStackObject();
    ASSERT_GT(kept, 0);
    ASSERT_GT(released, 0);
    ASSERT_GE(catalog.pushBackInstance(kept, hash), 0);
    ASSERT_GE(catalog.pushBackInstance(released, hash), 0);
    // Delivers the reports of the two pushes before the deletions begin.
    settle();

    QSignalSpy gone(&catalog, &EffectCatalog::stackGone);
    // The stack of this object outlives its removal from the scene, while that of the next one
    // does not; the single stackGone at the end depends on this difference.
    deleteObject(kept, false);
    deleteObject(released);
    settle();
    // Both IDs are refused alike, although one stack still exists: being in a scene decides, not
    // being alive.
    for (int const objectId : {kept, released}) {
        SCOPED_TRACE(objectId);
        EXPECT_FALSE(catalog.isEffectStack(objectId));
        EXPECT_TRUE(catalog.instances(objectId).isEmpty());
        EXPECT_EQ(catalog.pushBackInstance(objectId, hash), -1);
        EXPECT_FALSE(catalog.setAllInstancesEnabled(objectId, false));
    }
    // The end of a stack may take more than one round of events, so up to twenty more are run,
    // stopping at the first report.
    for (int i = 0; i < 20 && gone.isEmpty(); ++i)
        settle();
    ASSERT_EQ(gone.count(), 1) << "only the stack that is gone";
    EXPECT_EQ(gone.at(0).at(0).toInt(), released);
}

// Several instances switched at once, a group effect made of the stack, and effects the catalogue asks to apply.
TEST_F(EffectCatalogFacade, SwitchesGroupsAndAskedAppliesReachTheStackAndTheSignals)
{
    EffectHash const a = addPicture(QStringLiteral("Eta"));
    EffectHash const b = addPicture(QStringLiteral("Theta"));
    ASSERT_FALSE(a.isZero() || b.isZero());
    int const stack = addStackObject();
    int const itemA = catalog.pushBackInstance(stack, a);
    int const itemB = catalog.pushBackInstance(stack, b);
    ASSERT_GE(itemA, 0);
    ASSERT_GE(itemB, 0);

    // Switching several is not all or nothing: the unknown ID makes the answer false, yet itemA is
    // switched off. The next call turns both on again.
    EXPECT_FALSE(catalog.setInstancesEnabled(stack, {itemA, itemB + 1000}, false)) << "one ID names nothing";
    EXPECT_EQ(catalog.instances(stack).at(0).enabled, false) << "the known one is switched all the same";
    EXPECT_TRUE(catalog.setInstancesEnabled(stack, {itemA, itemB}, true));
    EXPECT_TRUE(catalog.instances(stack).at(0).enabled && catalog.instances(stack).at(1).enabled);
    EXPECT_FALSE(catalog.setInstancesEnabled(987654, {itemA}, true));

    struct Dependency
    {
        char const* name;
        EffectHash hash;
        core::facade::EffectDependency expected;
    };
    // None is also the answer for a hash the catalogue does not know, so it says nothing about
    // whether the effect exists; effect() does.
    Dependency const dependencies[] = {
        {"a picture", a, core::facade::EffectDependency::None},
        {"an unknown hash", unknownHash(), core::facade::EffectDependency::None},
        {"the zero hash", EffectHash(), core::facade::EffectDependency::None},
    };
    for (Dependency const& dependency : dependencies) {
        SCOPED_TRACE(dependency.name);
        EXPECT_EQ(catalog.dependencyOf(dependency.hash), dependency.expected);
    }

    EXPECT_FALSE(catalog.canMakeGroupEffect(987654));
    EXPECT_FALSE(catalog.makeGroupEffect(987654, QStringLiteral("Pair")));
    EXPECT_FALSE(catalog.makeGroupEffect(stack, QStringLiteral(" ")));
    // The stack builds its effects in the background.
    ASSERT_TRUE(test_support::eventuallyRunningEvents([&] { return catalog.canMakeGroupEffect(stack); }, 20000));
    // The finished group effect is announced by the effects facade, not by the catalogue, and the
    // spy has to exist before the command so the signal cannot be missed.
    QSignalSpy added(&facades.effects(), &core::facade::Effects::effectAdded);
    // True means only that the work was accepted. The effect exists once effectAdded arrives, and
    // its hash is taken from that signal.
    ASSERT_TRUE(catalog.makeGroupEffect(stack, QStringLiteral("Pair")));
    ASSERT_TRUE(added.wait(20000));
    std::optional<core::facade::EffectRecord> const group = catalog.effect(added.last().at(0).value<EffectHash>());
    ASSERT_TRUE(group);
    EXPECT_EQ(group->name, QStringLiteral("Pair"));

    // An effect file added for the stack: the catalogue asks for it once it holds it.
    QImage image(8, 8, QImage::Format_ARGB32);
    // A random colour makes it unlikely that the catalogue already holds a picture with the same
    // content.
    image.fill(QColor::fromRgb(QRandomGenerator::global()->generate() | 0xff000000u));
    QString const path = dir.filePath(QStringLiteral("asked.png"));
    ASSERT_TRUE(image.save(path));
    QSignalSpy asked(&catalog, &EffectCatalog::effectWantsToBeApplied);
    // The call takes a path and no stack; the hash of the new effect is learned from the signal,
    // and by then the catalogue must be able to look it up.
    facades.effects().addEffectToStack(path);
    ASSERT_TRUE(asked.wait(20000));
    EffectHash const wanted = asked.at(0).at(0).value<EffectHash>();
    EXPECT_TRUE(catalog.effect(wanted));
    EXPECT_FALSE(asked.at(0).at(1).toBool());
}

} // namespace effect_catalog_facade_test

// The pack and effect item models over the effect catalogue facade of a real engine root: the "All Effects" record,
// pins first in the listed order, the catalogue's reports passed on with the records, and an item replaced when its
// effect is added again.
#include "tests/core/facade/effect_catalog_fixture.h"
#include "tests/support/test_main.h"
#include "ui/tools/effects/effect_item_model.h"
#include "ui/tools/effects/effect_pack_model.h"

#include <QEvent>

#include <algorithm>
#include <functional>

// The tests run on a GUI application with an event loop, which the queued reports of the catalogue
// need to arrive.
VZ_USE_TEST_MAIN(gui_application);

namespace effect_models_test {

using effect_catalog_fixture::CatalogFixture;
using effect_catalog_fixture::EffectHash;
using ui::tools::effects::EffectItemCollector;
using ui::tools::effects::ItemPtr;
using ui::tools::effects::pack::InfoCollector;
using ui::tools::effects::pack::InfoPtr;

// Packs made through createPack() are noted and removed after the test, also when a failed
// assertion ended it early.
class EffectPackModel : public CatalogFixture
{
protected:
    // Runs before the base class's TearDown(), while the catalogue is still there to take the
    // calls. The "All Effects" pin belongs to no created pack, so removing the packs would leave
    // it set; it is cleared separately.
    void TearDown() override
    {
        for (int const id : packs)
            catalog.removePack(id);
        catalog.setAllEffectsPinned(false);
        CatalogFixture::TearDown();
    }

    // Uses EXPECT because the fatal ASSERT macros only work in functions returning void. A failed
    // creation therefore still returns its negative ID to the caller.
    int createPack(QString const& name)
    {
        int const id = catalog.createPack(name);
        EXPECT_GE(id, 0);
        packs << id;
        return id;
    }

    // Keeps the order of the records, so that comparing two results checks the order as well as
    // the members.
    static QList<int> ids(std::list<InfoPtr> const& infos)
    {
        QList<int> listed;
        for (InfoPtr const& info : infos)
            listed << info->packID();
        return listed;
    }

    // IDs that TearDown() still has to remove. A test that removes a pack itself must take its ID
    // out of here.
    QList<int> packs;
};

// The record of ID -1 comes from embeddedPackInfo() and listedInfos(); infoFromPackID() and
// orderedInfoList() know the catalogue's packs alone and leave it out.
TEST_F(EffectPackModel, AllEffectsIsTheRecordOfIdMinusOneFoundOnlyAsTheEmbeddedPack)
{
    InfoCollector model(&facades);
    InfoPtr const all = model.embeddedPackInfo(core::facade::EmbeddedEffectPack::AllEffects);
    ASSERT_TRUE(all);
    EXPECT_EQ(all->packID(), -1);
    EXPECT_EQ(all->name(), QStringLiteral("All Effects"));
    EXPECT_FALSE(all->isRemovable());
    EXPECT_FALSE(all->isMoveToAvailable());
    EXPECT_FALSE(model.infoFromPackID(-1));
    EXPECT_EQ(ids(model.orderedInfoList()).count(-1), 0);
    // Any embedded pack value but AllEffects has to give a null record, not fall back to "All
    // Effects".
    EXPECT_FALSE(model.embeddedPackInfo(static_cast<core::facade::EmbeddedEffectPack>(1)));

    // The catalogue's packs in its order, each made by the catalogue's record.
    QList<int> catalogue;
    for (core::facade::EffectPackRecord const& record : catalog.packs()) {
        catalogue << record.id;
        InfoPtr const info = model.infoFromPackID(record.id);
        ASSERT_TRUE(info);
        EXPECT_EQ(info->name(), record.name);
        // Category type 12 alone decides both flags: a pack of that type can neither be removed
        // nor have effects moved to it, while every other type allows both.
        EXPECT_EQ(info->isRemovable(), record.categoryType != 12) << record.name.toStdString();
        EXPECT_EQ(info->isMoveToAvailable(), record.categoryType != 12);
        // The flag is not enough: a record marked downloadable with an empty address counts as not
        // downloadable.
        EXPECT_EQ(info->isDownloadable(), record.downloadable && !record.downloadUrl.isEmpty());
    }
    EXPECT_EQ(ids(model.orderedInfoList()), catalogue);

    // Without facades there is "All Effects" alone.
    InfoCollector alone(nullptr);
    // The two lists differ here: orderedInfoList() mirrors the catalogue and is empty, while
    // listedInfos() puts "All Effects" in by itself and so has one entry.
    EXPECT_TRUE(alone.orderedInfoList().empty());
    ASSERT_EQ(alone.listedInfos().size(), 1u);
    EXPECT_EQ(alone.listedInfos().front()->packID(), -1);

    // A language change names it anew.
    all->setName(QStringLiteral("stale"));
    // The event queue takes ownership of the event and delivers it when settle() runs the loop.
    // The name was set to "stale" just before, so it can only be right again if the model handled
    // the event.
    QCoreApplication::postEvent(QCoreApplication::instance(), new QEvent(QEvent::LanguageChange));
    settle();
    EXPECT_EQ(all->name(), QStringLiteral("All Effects"));
}

// The listed order is "All Effects" if pinned, the pinned packs, "All Effects" if not pinned, then
// the other packs. Within both groups the packs keep the catalogue's order, whichever was pinned
// first.
TEST_F(EffectPackModel, PinnedPacksLeadTheListInCatalogueOrder)
{
    int const first = createPack(QStringLiteral("First"));
    int const second = createPack(QStringLiteral("Second"));
    InfoCollector model(&facades);
    QSignalSpy pinned(&model, &InfoCollector::pinnedChanged);
    QList<int> const catalogue = ids(model.orderedInfoList());
    // The catalogue's order less the given packs, the tail of each expected list. With a catalogue
    // of {4, 8, 9}, where first is 8 and second is 9, pinning the second gives {9, -1} and the
    // rest {4, 8}.
    auto const without = [&](QList<int> const& taken) {
        QList<int> rest = catalogue;
        for (int const id : taken)
            rest.removeAll(id);
        return rest;
    };

    struct Step
    {
        char const* name;
        std::function<void()> change;
        // The ID of the pack whose pinnedChanged is expected exactly once. As -1 is taken by "All
        // Effects", 0 marks the step without a change, for which the signal is not checked.
        int reported;
        std::function<QList<int>()> listed;
    };
    // The steps build on one another: each pin stays set for the following ones, so they cannot be
    // reordered or run alone.
    Step const steps[] = {
        {"none pinned: All Effects first", [] {}, 0, [&] { return QList<int>{-1} + catalogue; }},
        {"the second pinned", [&] { catalog.setPackPinned(second, true); }, second,
         [&] {
             return QList<int>{second, -1} + without({second});
         }},
        {"the first pinned too: catalogue order among the pinned", [&] { catalog.setPackPinned(first, true); }, first,
         [&] {
             return QList<int>{first, second, -1} + without({first, second});
         }},
        {"All Effects pinned leads the pinned", [&] { catalog.setAllEffectsPinned(true); }, -1,
         [&] {
             return QList<int>{-1, first, second} + without({first, second});
         }},
        {"the first unpinned goes back to its place", [&] { catalog.setPackPinned(first, false); }, first,
         [&] {
             return QList<int>{-1, second} + without({second});
         }},
    };
    for (Step const& step : steps) {
        SCOPED_TRACE(step.name);
        // Drops the reports of the earlier steps, so that the count of 1 below is this step's own.
        pinned.clear();
        step.change();
        settle();
        if (step.reported != 0) {
            ASSERT_EQ(pinned.count(), 1);
            EXPECT_EQ(pinned.at(0).at(0).value<InfoPtr>()->packID(), step.reported);
        }
        EXPECT_EQ(ids(model.listedInfos()), step.listed());
    }
    // The last step unpinned the first pack only; the second is still pinned here.
    catalog.setPackPinned(second, false);
    settle();
}

TEST_F(EffectPackModel, CreatedRenamedAndRemovedPacksAreFollowed)
{
    // Changes in the catalogue reach the model through the event loop, so each one below is
    // followed by settle() before the model or its signals are looked at.
    InfoCollector model(&facades);
    QSignalSpy added(&model, &InfoCollector::added);
    QSignalSpy renamed(&model, &InfoCollector::nameChanged);
    QSignalSpy removed(&model, &InfoCollector::removed);

    int const id = createPack(QStringLiteral("Late"));
    EXPECT_TRUE(added.isEmpty()) << "queued";
    settle();
    ASSERT_EQ(added.count(), 1);
    InfoPtr const info = model.infoFromPackID(id);
    ASSERT_TRUE(info);
    EXPECT_EQ(added.at(0).at(0).value<InfoPtr>(), info);
    EXPECT_EQ(model.orderedInfoList().back(), info) << "a new pack comes last";
    EXPECT_TRUE(info->isRemovable());

    QSignalSpy ownName(info.get(), &ui::tools::effects::pack::Info::nameChanged);
    ASSERT_TRUE(catalog.renamePack(id, QStringLiteral("Later")));
    settle();
    EXPECT_EQ(info->name(), QStringLiteral("Later"));
    EXPECT_EQ(ownName.count(), 1);
    ASSERT_TRUE(catalog.renamePack(id, QStringLiteral("Later")));
    settle();
    EXPECT_EQ(renamed.count(), 2) << "the model reports a rename to the same name";
    EXPECT_EQ(ownName.count(), 1) << "the record does not";

    QSignalSpy notify(info.get(), &ui::tools::effects::pack::Info::notifyChanged);
    // Only the first of the three calls reports: the second repeats the value already set, and the
    // null record is ignored.
    model.setPackNotify(info, true);
    model.setPackNotify(info, true);
    model.setPackNotify(nullptr, true);
    EXPECT_EQ(notify.count(), 1);

    ASSERT_TRUE(catalog.removePack(id));
    // Taken off the list so that TearDown() does not remove the pack a second time.
    packs.removeAll(id);
    settle();
    ASSERT_EQ(removed.count(), 1);
    EXPECT_EQ(removed.at(0).at(0).value<InfoPtr>(), info);
    EXPECT_FALSE(model.infoFromPackID(id));
    EXPECT_EQ(ids(model.orderedInfoList()).count(id), 0);
    EXPECT_EQ(info->name(), QStringLiteral("Later")) << "the removed record stays valid";
}

class EffectItemModel : public CatalogFixture
{
};

TEST_F(EffectItemModel, ItemsAreTheCatalogueEffectsInHashOrder)
{
    EffectHash const favourite = addPicture(QStringLiteral("Moon"));
    ASSERT_FALSE(favourite.isZero());
    // Set and settled before the model is made, so the item has to take the favourite flag from
    // the catalogue's record. No favouriteChanged is due until the flag is cleared further down.
    ASSERT_TRUE(catalog.setFavourite(favourite, true));
    settle();

    EffectItemCollector model(&facades);
    QSignalSpy favourites(&model, &EffectItemCollector::favouriteChanged);
    std::vector<ItemPtr> const items = model.effectItems();
    EXPECT_EQ(items.size(), static_cast<std::size_t>(catalog.effects().size()));
    EXPECT_TRUE(std::is_sorted(items.begin(), items.end(), [](ItemPtr const& a, ItemPtr const& b) {
        return a->effectInfo()->hash() < b->effectInfo()->hash();
    }));
    ItemPtr const item = model.itemFromEffectHash(favourite);
    ASSERT_TRUE(item);
    EXPECT_EQ(item->type(), ui::tools::effects::ItemType::Effect);
    EXPECT_TRUE(item->effectInfo()->isFavourite());
    EXPECT_TRUE(favourites.isEmpty());
    // A made-up hash of sixteen equal bytes, which no effect has, must give a null item.
    EXPECT_FALSE(model.itemFromEffectHash(EffectHash(QByteArray(16, '\x33'))));

    ASSERT_TRUE(catalog.setFavourite(favourite, false));
    settle();
    ASSERT_EQ(favourites.count(), 1);
    // The signal carries the very item fetched before the change: a favourite change updates the
    // item in place, whereas adding the effect again replaces it.
    EXPECT_EQ(favourites.at(0).at(0).value<ItemPtr>(), item);
    EXPECT_FALSE(favourites.at(0).at(1).toBool());
    EXPECT_FALSE(item->effectInfo()->isFavourite());

    EffectItemCollector alone(nullptr);
    EXPECT_TRUE(alone.effectItems().empty());
}

// One effect is followed from its addition to its deletion. The spies are not cleared on the way,
// so their counts run on and the order of the steps matters.
TEST_F(EffectItemModel, CatalogueReportsReachTheItems)
{
    EffectItemCollector model(&facades);
    QSignalSpy added(&model, &EffectItemCollector::effectAdded);
    EffectHash const hash = addPicture(QStringLiteral("Sun"));
    ASSERT_FALSE(hash.isZero());
    settle();
    ASSERT_EQ(added.count(), 1);
    ItemPtr const item = model.itemFromEffectHash(hash);
    ASSERT_TRUE(item);
    EXPECT_EQ(added.at(0).at(0).value<ItemPtr>(), item);

    // The same pack again still reports the move, with equal IDs.
    QSignalSpy packs(&model, &EffectItemCollector::packOfEffectChanged);
    int const packId = item->effectInfo()->packID();
    ASSERT_TRUE(catalog.setEffectsPack({hash}, packId));
    settle();
    ASSERT_EQ(packs.count(), 1);
    EXPECT_EQ(packs.at(0).at(1).toInt(), packId);
    EXPECT_EQ(packs.at(0).at(2).toInt(), packId);

    QSignalSpy names(&model, &EffectItemCollector::nameChanged);
    ASSERT_TRUE(catalog.renameEffect(hash, QStringLiteral("Midday sun")));
    // wait() counts only signals emitted after it is called, so the rename must be reported later
    // through the event loop, not from within renameEffect(). Ten seconds is the limit, not the
    // usual delay.
    ASSERT_TRUE(names.wait(10000));
    EXPECT_EQ(item->effectInfo()->name(), QStringLiteral("Midday sun"));

    // New-item marks: the catalogue's mark, and setNotify only on a change.
    QSignalSpy notify(&model, &EffectItemCollector::notifyChanged);
    // Emitted by hand, the marks are handled within the emit and need no settle(). The second hash
    // belongs to no item and must report nothing, which leaves the count at 1.
    emit catalog.effectMarkedNew(hash);
    emit catalog.effectMarkedNew(EffectHash(QByteArray(16, '\x44')));
    EXPECT_TRUE(item->isNotify());
    ASSERT_EQ(notify.count(), 1);
    model.setNotify(item, true);
    EXPECT_EQ(notify.count(), 1);
    // Only this call adds a report, since the mark really changes. The null item and the store
    // item, made on the spot and not held by the model, add none, so the count goes from 1 to 2.
    model.setNotify(item, false);
    model.setNotify(nullptr, true);
    model.setNotify(std::make_shared<ui::tools::effects::Item>(ui::tools::effects::ItemType::AssetStore), true);
    ASSERT_EQ(notify.count(), 2);
    EXPECT_FALSE(notify.at(1).at(1).toBool());
    EXPECT_FALSE(item->isNotify());

    // Added again: a new item in its place; the holder of the old one keeps it.
    emit facades.effects().effectAdded(hash);
    ASSERT_EQ(added.count(), 2);
    ItemPtr const again = model.itemFromEffectHash(hash);
    ASSERT_TRUE(again);
    EXPECT_NE(again, item);
    EXPECT_EQ(added.at(1).at(0).value<ItemPtr>(), again);
    std::vector<ItemPtr> const listed = model.effectItems();
    // Both counts matter: the effect must not be listed twice, once by its old item and once by
    // its new one.
    EXPECT_EQ(std::count(listed.begin(), listed.end(), item), 0);
    EXPECT_EQ(std::count(listed.begin(), listed.end(), again), 1);
    EXPECT_EQ(item->effectInfo()->name(), QStringLiteral("Midday sun"));

    QSignalSpy removed(&model, &EffectItemCollector::effectRemoved);
    ASSERT_TRUE(catalog.deleteEffect(hash));
    ASSERT_TRUE(removed.wait(10000));
    // The removal reports the item that replaced the first one, not the one still held here from
    // before.
    EXPECT_EQ(removed.at(0).at(0).value<ItemPtr>(), again);
    EXPECT_FALSE(model.itemFromEffectHash(hash));
    // Reports for what the model no longer holds change nothing.
    emit catalog.effectRenamed(hash, QStringLiteral("x"));
    emit catalog.favouriteChanged(hash, true);
    EXPECT_EQ(names.count(), 1);
    EXPECT_EQ(again->effectInfo()->name(), QStringLiteral("Midday sun"));
}

TEST(EffectItemRecords, DownloadProgressIsReportedOnAChange)
{
    ui::tools::effects::DownloadInfo download;
    QSignalSpy progress(&download, &ui::tools::effects::DownloadInfo::progressChanged);
    struct Step
    {
        int done;
        int total;
        int reports;
    };
    // The last number is the running total of reports, not the step's own. The starting state is
    // already 0 of -1, so the first step reports nothing; {0, 100} differs in the total alone and
    // counts as a change; the repeated {40, 100} adds nothing.
    Step const steps[] = {{0, -1, 0}, {0, 100, 1}, {40, 100, 2}, {40, 100, 2}, {0, -1, 3}};
    for (Step const& step : steps) {
        download.setProgress(step.done, step.total);
        EXPECT_EQ(progress.count(), step.reports) << step.done << "/" << step.total;
    }
    EXPECT_EQ(download.size(), -1);
    // An item made from a download has no effect record, so code going through mixed items must
    // check the type before it uses effectInfo().
    ui::tools::effects::Item const item(std::make_shared<ui::tools::effects::DownloadInfo>());
    EXPECT_EQ(item.type(), ui::tools::effects::ItemType::Download);
    EXPECT_FALSE(item.effectInfo());
    EXPECT_FALSE(item.isNotify());
}

} // namespace effect_models_test

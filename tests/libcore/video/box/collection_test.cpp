/*
 * Drives a box collection through its public calls and checks, step by step, the state it reports,
 * the flags of the boxes themselves and the signals it sends, in their order. Most tests build a
 * few scenes first and attach the signal log afterwards, so that the set-up does not show in it.
 * Taking the log empties it, so each comparison covers just what happened since the one before,
 * and an empty list means that a call was silent. Throughout, scenes sit in slots that are packed
 * without gaps, while the global box stands outside the slots but is included in the count.
 */
#include "libcore/video/box/collection.h"

#include "libcore/video/box/box.h"
#include "libcore/video/box_selection.h"
#include "libcore/video/layer/i_layer.h"
#include "libcore/video/objects/object_list.h"
#include "libcore/video/transition/transition.h"
#include "tests/libcore/video/box/collection_test_support.h"
#include "tests/support/log_capture.h"
#include "tests/support/stored_values.h"
#include "tests/support/test_main.h"

#include <QSignalSpy>
#include <QTest>

#include <gtest/gtest.h>

#include <chrono>
#include <cstddef>
#include <vector>

VZ_USE_TEST_MAIN(gui_application);

namespace {

using collection_test::LoadedCollection;
using collection_test::SignalLog;
using core::video::IObjectItem;
using core::video::box::Box;
using core::video::box::Collection;
using core::video::box::IBox;

// The index that stands for the global box, which has no slot: indexById() gives it, and
// boxAtIndex() and idAtIndex() accept it.
constexpr std::size_t kGlobal = std::size_t(-1);
// What indexById() answers for an id that names no box. Unlike kGlobal it reads as an index
// without a box.
constexpr std::size_t kUnknown = std::size_t(-2);

// The tests ask isActive() of the concrete Box, hence the cast. It gives null for an id without a
// box, and the callers use the result unchecked, so the id must exist.
Box* boxOf(Collection& collection, int id)
{
    return dynamic_cast<Box*>(collection.boxByID(id));
}

// The form in which the signal log writes a signal with an id, such as "liveBoxChanged 12".
QString line(char const* signal, int id)
{
    return QStringLiteral("%1 %2").arg(QLatin1String(signal)).arg(id);
}

// The same with a slot, such as "newBoxCreated 12 5". The cast settles which integer overload of
// arg() is taken, whatever type std::size_t is on the platform.
QString line(char const* signal, int id, std::size_t index)
{
    return QStringLiteral("%1 %2 %3").arg(QLatin1String(signal)).arg(id).arg(qulonglong(index));
}

// The scene boxes' ids in slot order, without the empty slots.
std::vector<int> sceneIds(Collection const& collection)
{
    std::vector<int> ids;
    for (int id : collection.allBoxIDs()) {
        if (id >= 0)
            ids.push_back(id);
    }
    return ids;
}

// A collection holding `scenes` boxes in the first slots; the first is live and edited.
struct Scenes : LoadedCollection
{
    // Starts at slot 1 because a loaded collection already holds one scene: Scenes(3) creates
    // boxes in slots 1 and 2. The check is an EXPECT since GoogleTest's ASSERT macros return from
    // the function and cannot be used in a constructor.
    explicit Scenes(int scenes)
    {
        for (int index = 1; index < scenes; ++index)
            EXPECT_GT(collection.createBoxAtIndex(std::size_t(index)), 0);
        ids = sceneIds(collection);
    }

    // Taken once, at the end of the set-up. It does not follow later changes, so tests can compare
    // against it as the order they began with.
    std::vector<int> ids;
};

TEST(CollectionFirstStart, SceneOneLiveAndEditedUnderTheGlobalPreset)
{
    LoadedCollection loaded;
    Collection& collection = loaded.collection;
    EXPECT_EQ(collection.count(), 2u);
    IBox* const first = collection.boxAtIndex(0);
    ASSERT_NE(first, nullptr);
    EXPECT_EQ(first->name(), QStringLiteral("Scene 1"));
    // Slot 1 is empty although the count is 2: the second box counted is the global one.
    EXPECT_EQ(collection.boxAtIndex(1), nullptr);
    IBox* const global = collection.globalBox();
    ASSERT_NE(global, nullptr);
    EXPECT_EQ(global->name(), QStringLiteral("Global Preset"));
    EXPECT_TRUE(global->isGlobalBox());
    EXPECT_EQ(global->layerCount(), 0);
    EXPECT_GT(first->id(), 0);
    EXPECT_EQ(collection.liveBoxID(), first->id());
    EXPECT_EQ(collection.previewBoxID(), first->id());
    EXPECT_TRUE(first->isLiveBox());
    EXPECT_TRUE(first->isPreviewBox());
    EXPECT_TRUE(boxOf(collection, first->id())->isActive());
    // The global box by its special index, there and back: index to box, index to id, id to index.
    EXPECT_EQ(collection.boxAtIndex(kGlobal), global);
    EXPECT_EQ(collection.idAtIndex(kGlobal), global->id());
    EXPECT_EQ(collection.indexById(global->id()), kGlobal);
    EXPECT_EQ(collection.indexById(first->id()), 0u);
    EXPECT_EQ(collection.allBoxIDs().size(), 200u);
    EXPECT_EQ(collection.currentLiveFrame(), nullptr);
}

TEST(CollectionFirstStart, ALoadSignalsOnceAndReplacesTheBridgingBox)
{
    // Built by hand instead of through LoadedCollection, so that the log can be attached before
    // the load and the box that exists until then can be looked at.
    collection_test::CollectionCore core;
    Collection collection(&core);
    core.m_collection = &collection;
    // A collection has a live and edited box from its construction on, so its ids name a box even
    // before anything is loaded.
    int const bridging = collection.liveBoxID();
    ASSERT_GT(bridging, 0);
    EXPECT_EQ(collection.previewBoxID(), bridging);
    EXPECT_EQ(collection.count(), 2u);
    SignalLog log(collection);
    collection.initIntoSettings();
    collection.loadFromSettings();
    int const live = collection.liveBoxID();
    EXPECT_NE(live, bridging);
    EXPECT_EQ(collection.boxByID(bridging), nullptr);
    // The load is announced last, when the new live box is already in place. No line for the
    // edited box or the count appears, though both signals are logged in other tests.
    EXPECT_EQ(log.take(), (QStringList{line("newBoxCreated", live, 0), line("liveBoxChanged", live),
                                       QStringLiteral("loadedFromSettings")}));
}

// A damaged store naming the global box as live: the global box is never live, the first scene is.
TEST(CollectionFirstStart, AStoredGlobalBoxIdIsNotMadeLive)
{
    // The first collection lives in a scope of its own, so that it is gone before the second one
    // opens the store of the same name.
    int global = -1;
    {
        LoadedCollection first(QStringLiteral("collection_with_global_live"));
        ASSERT_TRUE(first.collection.saveToSettings(true));
        global = first.collection.globalBox()->id();
        // Written after the save, which would otherwise put the proper live id back over it.
        ASSERT_TRUE(first.collection.setValue(QStringLiteral("live_video_box"), global));
    }
    LoadedCollection again(QStringLiteral("collection_with_global_live"));
    Collection& collection = again.collection;
    // The same id as before shows that the stored collection was loaded and not a new one made, in
    // which case the checks below would prove nothing.
    EXPECT_EQ(collection.globalBox()->id(), global);
    EXPECT_EQ(collection.liveBoxID(), collection.idAtIndex(0));
    EXPECT_EQ(collection.previewBoxID(), collection.liveBoxID());
    EXPECT_FALSE(collection.globalBox()->isLiveBox());
}

// Indexes and ids from outside (the remote control, preset files) get the failure value of the operation.
TEST(CollectionIndexes, OutsideIndexesAndIdsGiveFailureValues)
{
    Scenes scenes(2);
    Collection& collection = scenes.collection;
    SignalLog log(collection);
    // The slots are 0 to 199, so 200 is the first index outside.
    for (std::size_t const index : {std::size_t(200), std::size_t(201), std::size_t(100000), kGlobal, kUnknown}) {
        SCOPED_TRACE(qlonglong(index));
        int created = 0;
        auto const records = test_support::recordsLoggedBy([&] { created = collection.createBoxAtIndex(index); });
        EXPECT_EQ(created, -1);
        ASSERT_EQ(records.size(), 1u);
        EXPECT_EQ(records[0].level, "ERROR");
        EXPECT_NE(records[0].text.find("No box created at index"), std::string::npos) << records[0].text;
        // kGlobal is refused for a creation only; reading through it gives the global box.
        if (index != kGlobal) {
            EXPECT_EQ(collection.boxAtIndex(index), nullptr);
            EXPECT_EQ(collection.idAtIndex(index), -1);
        }
    }
    EXPECT_EQ(collection.createBoxAtIndex(0), -1) << "a taken slot";
    EXPECT_EQ(collection.createBoxAtIndex(1), -1) << "a taken slot";
    // Two scenes and the global box: none of the refused creations left a box behind.
    EXPECT_EQ(collection.count(), 3u);
    EXPECT_EQ(collection.idAtIndex(2), -1) << "an empty slot";

    int const unknown = 999999;
    EXPECT_EQ(collection.boxByID(unknown), nullptr);
    EXPECT_EQ(collection.indexById(unknown), kUnknown);
    int const global = collection.globalBox()->id();
    // The global box has an id but no slot, so as the box to remove, edit, show live or take a
    // layer from it is refused like an unknown one.
    for (int const id : {unknown, global, -1}) {
        collection.removeBoxByID(id);
        collection.editBoxWithID(id);
        collection.cutTo(id);
        collection.transTo(id);
        // As a target the global box can be allowed, so its id is exchanged for the unknown one in
        // this check.
        EXPECT_FALSE(collection.canMoveOrSwapLayers(scenes.ids[1], id == global ? unknown : id));
        EXPECT_FALSE(collection.moveOrSwapLayers(id, scenes.ids[1], QRectF(0, 0, 0.5, 0.5)));
    }
    EXPECT_EQ(log.take(), QStringList());
    EXPECT_EQ(sceneIds(collection), scenes.ids);
    EXPECT_EQ(collection.liveBoxID(), scenes.ids[0]);
    EXPECT_EQ(collection.previewBoxID(), scenes.ids[0]);
    EXPECT_NE(collection.globalBox(), nullptr);
}

TEST(CollectionCreate, NamedAfterTheIndexAskedForThenPacked)
{
    Scenes scenes(2);
    Collection& collection = scenes.collection;
    SignalLog log(collection);
    QSignalSpy created(&collection, &Collection::newBoxCreated);

    // Scenes fill slots 0 and 1. The box is asked for in slot 5, announced there, and then packed
    // into slot 2; the name keeps the index asked for, 5 + 1, hence "Scene 6".
    int const id = collection.createBoxAtIndex(5);
    ASSERT_GT(id, 0);
    // The slot in newBoxCreated is the one before the packing. A listener that keeps slots has to
    // read them again on boxOrderChanged.
    EXPECT_EQ(log.take(), (QStringList{line("newBoxCreated", id, 5), QStringLiteral("boxCountChanged"),
                                       QStringLiteral("boxOrderChanged")}));
    // The log holds text only; the spy also shows that the second argument arrives as a
    // std::size_t.
    ASSERT_EQ(created.count(), 1);
    EXPECT_EQ(created.at(0).at(0).toInt(), id);
    EXPECT_EQ(created.at(0).at(1).value<std::size_t>(), 5u);
    EXPECT_EQ(collection.count(), 4u);
    EXPECT_EQ(collection.idAtIndex(2), id);
    EXPECT_EQ(collection.idAtIndex(5), -1);
    EXPECT_EQ(collection.boxAtIndex(2)->name(), QStringLiteral("Scene 6"));
    EXPECT_FALSE(boxOf(collection, id)->isActive()) << "neither live, edited nor shown in the overlay";

    // A box created in the next free slot moves nowhere.
    int const next = collection.createBoxAtIndex(3);
    EXPECT_EQ(log.take(), (QStringList{line("newBoxCreated", next, 3), QStringLiteral("boxCountChanged")}));
    EXPECT_EQ(collection.boxAtIndex(3)->name(), QStringLiteral("Scene 4"));
}

TEST(CollectionRemove, SignalOrderAndTheBoxesThatStay)
{
    Scenes scenes(4);
    Collection& collection = scenes.collection;
    int const live = scenes.ids[0];
    int const edited = scenes.ids[1];
    // The edited box is made another than the live one, so that its removal has to find a new box
    // to edit.
    collection.editBoxWithID(edited);
    SignalLog log(collection);

    collection.removeBoxByID(edited);
    // The live box becomes the edited one before the removal is announced, so a listener to
    // boxRemoved no longer finds the removed id as the preview. The slot given is the one the box
    // had, 1; the order changes as the two boxes behind it move up.
    EXPECT_EQ(log.take(), (QStringList{line("previewBoxChanged", live), line("boxRemoved", edited, 1),
                                       QStringLiteral("boxCountChanged"), QStringLiteral("boxOrderChanged")}));
    EXPECT_EQ(collection.boxByID(edited), nullptr);
    EXPECT_EQ(collection.previewBoxID(), live);
    EXPECT_TRUE(collection.boxByID(live)->isPreviewBox());
    EXPECT_EQ(sceneIds(collection), (std::vector<int>{live, scenes.ids[2], scenes.ids[3]}));

    // The last box: nothing moves.
    collection.removeBoxByID(scenes.ids[3]);
    // Slot 2, not 3: the removal before moved this box forward. With no box behind it there is
    // nothing to pack and no order signal.
    EXPECT_EQ(log.take(), (QStringList{line("boxRemoved", scenes.ids[3], 2), QStringLiteral("boxCountChanged")}));
    EXPECT_EQ(collection.count(), 3u);

    // The live box goes back to its default layer and stays.
    IBox* const liveBox = collection.boxByID(live);
    // A second layer makes the reset visible: the count goes from 2 back to 1 while the box, its
    // id and its slot stay, without a signal.
    ASSERT_TRUE(liveBox->createLayer());
    ASSERT_EQ(liveBox->layerCount(), 2);
    collection.removeBoxByID(live);
    EXPECT_EQ(log.take(), QStringList());
    EXPECT_EQ(collection.boxByID(live), liveBox);
    EXPECT_EQ(liveBox->layerCount(), 1);
    EXPECT_EQ(collection.count(), 3u);
}

// The overlay window shows a chosen box; once that box is gone it follows the live box again rather than hold an
// id that names nothing.
TEST(CollectionRemove, TheOverlaysBoxGoesBackToTheLiveBox)
{
    Scenes scenes(3);
    Collection& collection = scenes.collection;
    core::video::BoxSelection* const overlay = collection.overlayBoxSelection();
    overlay->setSelectedBoxId(scenes.ids[2]);
    // Attached after the choice was made, so that only changes caused by the removals count.
    QSignalSpy selections(overlay, &core::video::BoxSelection::selectedBoxIdChanged);

    // Another box goes: the choice stays.
    collection.removeBoxByID(scenes.ids[1]);
    EXPECT_EQ(overlay->selectedBoxId(), scenes.ids[2]);
    EXPECT_FALSE(overlay->isLiveSelected());
    EXPECT_EQ(selections.count(), 0);

    collection.removeBoxByID(scenes.ids[2]);
    EXPECT_EQ(collection.boxByID(scenes.ids[2]), nullptr);
    // An id of -1 means that no box is chosen and the overlay follows the live one.
    EXPECT_EQ(overlay->selectedBoxId(), -1);
    EXPECT_TRUE(overlay->isLiveSelected());
    ASSERT_EQ(selections.count(), 1);
    EXPECT_EQ(selections.at(0).at(0).toInt(), -1);
}

TEST(CollectionLive, CutToEditAndTheActiveBoxes)
{
    Scenes scenes(3);
    Collection& collection = scenes.collection;
    int const a = scenes.ids[0];
    int const b = scenes.ids[1];
    int const c = scenes.ids[2];
    Box* const boxA = boxOf(collection, a);
    Box* const boxB = boxOf(collection, b);
    Box* const boxC = boxOf(collection, c);
    SignalLog log(collection);

    collection.cutTo(b);
    // A cut moves the edited box along with the live one and announces the live one first.
    EXPECT_EQ(log.take(), (QStringList{line("liveBoxChanged", b), line("previewBoxChanged", b)}));
    EXPECT_EQ(collection.liveBoxID(), b);
    EXPECT_EQ(collection.previewBoxID(), b);
    EXPECT_FALSE(boxA->isLiveBox());
    EXPECT_FALSE(boxA->isPreviewBox());
    EXPECT_TRUE(boxB->isLiveBox());
    EXPECT_TRUE(boxB->isPreviewBox());
    EXPECT_FALSE(boxA->isActive());
    EXPECT_TRUE(boxB->isActive());
    // The live id reaches the store with the cut itself; no save has been called.
    EXPECT_EQ(test_support::StoredValues(collection.ID()).stored("live_video_box"), QVariant(b));

    // The live box again re-enters live mode; the preview stays, so it is not announced again.
    QSignalSpy liveModes(boxB, &IBox::liveModeChanged);
    collection.cutTo(b);
    EXPECT_EQ(log.take(), QStringList{line("liveBoxChanged", b)});
    // Leaving live mode and entering it again give one signal each, although the box is live
    // before and after.
    EXPECT_EQ(liveModes.count(), 2);
    EXPECT_TRUE(boxB->isLiveBox());

    collection.editBoxWithID(a);
    EXPECT_EQ(log.take(), QStringList{line("previewBoxChanged", a)});
    EXPECT_TRUE(boxA->isPreviewBox());
    EXPECT_FALSE(boxB->isPreviewBox());
    // Live and edited are now two boxes, and each is reason enough to be active.
    EXPECT_TRUE(boxA->isActive());
    EXPECT_TRUE(boxB->isActive());
    collection.editBoxWithID(a);
    EXPECT_EQ(log.take(), QStringList()) << "already edited";

    // The box the overlay window shows runs too, until the overlay follows the live box again.
    core::video::BoxSelection* const overlay = collection.overlayBoxSelection();
    // Box c is neither live nor edited, so the overlay's choice alone decides whether it is
    // active.
    EXPECT_FALSE(boxC->isActive());
    overlay->setSelectedBoxId(c);
    EXPECT_TRUE(boxC->isActive());
    overlay->setLiveSelected(true);
    EXPECT_FALSE(boxC->isActive());
}

TEST(CollectionTransition, CutsWaitForTheRunningTransitionAndItsEndFreesTheOutgoingBox)
{
    Scenes scenes(3);
    Collection& collection = scenes.collection;
    int const a = scenes.ids[0];
    int const b = scenes.ids[1];
    int const c = scenes.ids[2];
    collection.transition()->setType(core::video::transition::Type::Crossfade);
    // Long enough for the calls below to fall within the running transition, and well under the
    // 5000 ms the test waits for its end.
    collection.transition()->setDuration(std::chrono::milliseconds(1000));
    SignalLog log(collection);

    collection.transTo(b);
    // The incoming box is live from the start of the transition, not from its end. Only the
    // outgoing box's isActive() tells that the transition still runs.
    EXPECT_EQ(log.take(), (QStringList{line("liveBoxChanged", b), line("previewBoxChanged", b)}));
    EXPECT_EQ(collection.liveBoxID(), b);
    EXPECT_FALSE(boxOf(collection, a)->isLiveBox());
    EXPECT_TRUE(boxOf(collection, a)->isActive()) << "the outgoing box is still shown";

    // Both calls are dropped in silence and not kept for later: the log is still empty once the
    // transition has ended, and the cut has to be asked for again.
    collection.transTo(c);
    collection.cutTo(c);
    EXPECT_EQ(log.take(), QStringList());
    EXPECT_EQ(collection.liveBoxID(), b);

    // Polls while running the event loop, so that timers and queued calls of this thread can bring
    // the transition to its end.
    QTRY_VERIFY_WITH_TIMEOUT(!boxOf(collection, a)->isActive(), 5000);
    EXPECT_EQ(log.take(), QStringList()) << "the end of a transition is not announced";
    collection.cutTo(c);
    EXPECT_EQ(collection.liveBoxID(), c);
}

TEST(CollectionOrder, OnlyACompleteOrderIsApplied)
{
    Scenes scenes(3);
    Collection& collection = scenes.collection;
    int const a = scenes.ids[0];
    int const b = scenes.ids[1];
    int const c = scenes.ids[2];
    SignalLog log(collection);

    // Names each scene once, but `a` comes as entry 201, at index 200, behind the last slot. Its
    // place alone is the reason to refuse it.
    std::vector<int> beyondTheSlots(200, -1);
    beyondTheSlots[0] = b;
    beyondTheSlots[1] = c;
    beyondTheSlots.push_back(a);
    // In turn: one box missing, one named twice at the end, an unknown id, one named twice at the
    // start, and a box beyond the slots. A refusal must leave the order as it was and send
    // nothing.
    std::vector<int> const refused[] = {
        {a, b}, {a, b, c, a}, {a, b, c, 999999}, {c, c, b, a}, beyondTheSlots,
    };
    for (auto const& order : refused) {
        collection.setBoxOrder(order);
        EXPECT_EQ(log.take(), QStringList()) << order.size();
        EXPECT_EQ(sceneIds(collection), scenes.ids);
    }

    collection.setBoxOrder({c, a, b});
    EXPECT_EQ(log.take(), QStringList{"boxOrderChanged"});
    EXPECT_EQ(sceneIds(collection), (std::vector<int>{c, a, b}));
    EXPECT_EQ(collection.indexById(c), 0u);

    // Gaps are packed afterwards: the order announced twice.
    collection.setBoxOrder({-1, b, -1, -1, c, a});
    // Once for the order as given, with its gaps, and once for the packing, which leaves b, c, a
    // in slots 0 to 2.
    EXPECT_EQ(log.take(), (QStringList{"boxOrderChanged", "boxOrderChanged"}));
    EXPECT_EQ(sceneIds(collection), (std::vector<int>{b, c, a}));
    EXPECT_EQ(collection.idAtIndex(2), a);
    EXPECT_EQ(collection.count(), 4u);
}

TEST(CollectionLayers, OnlyASinglePassableLayerOfANeitherLiveNorEditedBoxMoves)
{
    Scenes scenes(4);
    Collection& collection = scenes.collection;
    int const live = scenes.ids[0];
    int const from = scenes.ids[1];
    int const to = scenes.ids[2];
    int const edited = scenes.ids[3];
    collection.editBoxWithID(edited);
    // A disabled clock lets the layer pass; a box without one keeps it.
    for (int id : {from, live, edited}) {
        // The live and the edited box get a clock as well, so that their refusal below comes from
        // being live or edited and not from the lack of a clock. `to` stays without one for the
        // last case.
        IBox* const box = collection.boxByID(id);
        box->objectList()->appendObject(
            QSharedPointer<IObjectItem>(box->createObjectItem(IObjectItem::Type::Time, true)));
    }
    struct Case
    {
        int from;
        int to;
        bool allowed;
        char const* why;
    } const cases[] = {
        {from, to, true, "a single layer in the free mode"},
        {from, collection.globalBox()->id(), true, "into the global box"},
        {live, to, false, "from the live box"},
        {edited, to, false, "from the edited box"},
        {from, from, false, "into itself"},
        {from, 999999, false, "into no box"},
        {to, from, false, "a box without a clock"},
    };
    // The question moves nothing, so all cases can share the same boxes, and `from` still has its
    // layer for the move below.
    for (auto const& c : cases)
        EXPECT_EQ(collection.canMoveOrSwapLayers(c.from, c.to), c.allowed) << c.why;

    IBox* const source = collection.boxByID(from);
    IBox* const target = collection.boxByID(to);
    // Kept from before the move, to show that this very layer changes boxes and not a copy of it.
    auto const moved = source->layers().first();
    ASSERT_TRUE(collection.moveOrSwapLayers(from, to, QRectF(0.1, 0.1, 0.3, 0.3)));
    EXPECT_TRUE(target->layers().contains(moved));
    EXPECT_FALSE(source->layers().contains(moved));

    // The source still has a layer after the move, only not `moved`; one more makes the two that
    // rule out a move.
    ASSERT_TRUE(source->createLayer());
    EXPECT_FALSE(collection.canMoveOrSwapLayers(from, to)) << "two layers";
    EXPECT_FALSE(collection.moveOrSwapLayers(from, to, QRectF(0.1, 0.1, 0.3, 0.3)));
    // Back to a single layer first, so that the split mode is the only reason left for the
    // refusal.
    source->removeLayer(source->layers().last());
    ASSERT_TRUE(source->setPipMode(core::video::pip::VerticallySplitted));
    EXPECT_FALSE(collection.canMoveOrSwapLayers(from, to)) << "a split mode";
}

} // namespace

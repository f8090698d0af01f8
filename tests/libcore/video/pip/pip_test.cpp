/*
 * Checks how a Pip behaves in memory: mode switches, its list of layers, the active layer, moves
 * between two boxes, and audio. Most tests prepare a Pip on a TestCore, attach a SignalLog only
 * afterwards so that the preparation is not recorded, make a call, and compare the list, the
 * active layer and the logged signals. The log entries carry positions, as in "added:1", and their
 * order is part of what is tested. Each take() starts a new stretch of the log, so a test that
 * skips one would see old signals in its next check.
 */
#include "libcore/data_storing/app_settings_object.h"
#include "libcore/misc/storage_location.h"
#include "libcore/video/layer/layer.h"
#include "libcore/video/pip/pip.h"
#include "tests/libcore/video/pip/pip_test_support.h"
#include "tests/support/child_process.h"
#include "tests/support/sqlite_cli.h"
#include "tests/support/stored_values.h"
#include "tests/support/temp_folder.h"
#include "tests/support/test_main.h"

#include <gtest/gtest.h>

#include <chrono>
#include <filesystem>
#include <future>
#include <memory>
#include <thread>
#include <vector>

VZ_USE_TEST_MAIN(core_application);

using core::video::layer::ILayer;
using core::video::layer::Layer;
using core::video::pip::Pip;
using core::video::pip::Type;
using pip_test::SignalLog;
using pip_test::TestCore;

namespace {

using LayerList = QList<QSharedPointer<ILayer>>;

// Gives access to Layer members that the tests need beyond ILayer. The layer must be a non-null
// Layer, and the reference holds only while some shared pointer keeps that layer alive.
Layer& concrete(QSharedPointer<ILayer> const& layer)
{
    return *layer.dynamicCast<Layer>();
}

// A new box's bottom layer is locked and keeps its geometry; the tests that place layers unlock it first.
void unlockAll(Pip& pip)
{
    // The list holds shared pointers, so this changes the Pip's own layers even though the list is
    // a temporary.
    for (auto const& layer : pip.layers())
        layer->setLock(false);
}

// A free-mode Pip grown to n layers.
void growTo(Pip& pip, int n)
{
    // The ASSERT also ends the loop when a layer is refused; otherwise the count would never reach
    // n. It returns from this helper only, so the calling test goes on. A Pip that already has n
    // layers or more is left alone.
    while (pip.count() < n)
        ASSERT_TRUE(pip.createLayer());
}

// ---- Mode names ------------------------------------------------------------------------------------------------

TEST(PipNames, BothDirections)
{
    struct Case
    {
        // An int and not a Type, so that the numbers behind the modes are fixed by the test as
        // well as the names.
        int value;
        char const* name;
    };
    Case const cases[] = {{0, "free_pip"},
                          {1, "vertically_splitted"},
                          {2, "horizontally_splitted"},
                          {3, "cross_splitted"},
                          {4, "global"}};
    for (Case const& c : cases) {
        EXPECT_EQ(core::video::pip::pipTypeToQString(Type(c.value)), c.name);
        EXPECT_EQ(core::video::pip::stringToPip(c.name), c.value);
    }
    // Values on both sides of the range 0 to 4 give "None". That name does not lead back:
    // stringToPip turns it into the free mode, as the loop below shows.
    EXPECT_EQ(core::video::pip::pipTypeToQString(Type(7)), "None");
    EXPECT_EQ(core::video::pip::pipTypeToQString(Type(-1)), "None");
    // Names match exactly, so another case, a leading space or only part of a name counts as
    // unknown.
    for (char const* unknown : {"Global", "GLOBAL", " global", "", "None", "cross"})
        EXPECT_EQ(core::video::pip::stringToPip(unknown), Type::FreePip) << unknown;
}

// ---- Construction and mode switches ----------------------------------------------------------------------------

TEST(PipModes, NewBoxes)
{
    TestCore core;
    Pip ordinary(&core, false, Type::FreePip);
    ASSERT_EQ(ordinary.count(), 1);
    EXPECT_EQ(ordinary.pipMode(), Type::FreePip);
    EXPECT_EQ(ordinary.activeLayer(), ordinary.layers().front());
    EXPECT_TRUE(ordinary.layers().front()->isLocked());
    // A single layer is the minimum of the free mode, so there is nothing to remove.
    EXPECT_FALSE(ordinary.canRemoveLayers());

    // Unlike the ordinary box, a global one starts without a layer and therefore without an active
    // one.
    Pip global(&core, false, Type::Global);
    EXPECT_EQ(global.count(), 0);
    EXPECT_EQ(global.pipMode(), Type::Global);
    EXPECT_FALSE(global.activeLayer());
    EXPECT_FALSE(global.hasVisibleLayers());

    // Only the two default modes start a set.
    EXPECT_THROW(Pip(&core, false, Type::CrossSplitted), std::invalid_argument);
}

TEST(PipModes, RefusedAndUnchangedModes)
{
    TestCore core;
    Pip ordinary(&core, false, Type::FreePip);
    Pip global(&core, false, Type::Global);
    SignalLog ordinaryLog(ordinary);
    SignalLog globalLog(global);

    // Asking for the current mode succeeds but must send nothing, as the empty log at the end
    // confirms.
    EXPECT_TRUE(ordinary.setPipMode(Type::FreePip));
    EXPECT_FALSE(ordinary.setPipMode(Type::Global));
    EXPECT_FALSE(ordinary.setPipMode(Type(5)));
    EXPECT_FALSE(ordinary.setPipMode(Type(-1)));
    EXPECT_TRUE(global.setPipMode(Type::Global));
    // Modes 0 to 3 are all those other than global; a global box accepts none of them.
    for (int mode = 0; mode < 4; ++mode)
        EXPECT_FALSE(global.setPipMode(Type(mode))) << mode;

    EXPECT_EQ(ordinary.pipMode(), Type::FreePip);
    EXPECT_EQ(global.pipMode(), Type::Global);
    EXPECT_EQ(ordinary.count(), 1);
    EXPECT_EQ(ordinaryLog.take(), QStringList());
    EXPECT_EQ(globalLog.take(), QStringList());
}

TEST(PipModes, SplitModeTrimsFromTheTopAndFreeModeKeepsAll)
{
    TestCore core;
    Pip pip(&core, false, Type::FreePip);
    // Five layers are one more than the four cells, so exactly one has to go.
    growTo(pip, 5);
    LayerList const before = pip.layers();
    SignalLog log(pip);

    ASSERT_TRUE(pip.setPipMode(Type::CrossSplitted));
    // No "active" entry: the active layer is the bottom one, and trimming takes layers from the
    // top.
    EXPECT_EQ(log.take(), QStringList({"mode:cross_splitted", "layers"}));
    EXPECT_EQ(pip.layers(), before.mid(0, 4));
    EXPECT_EQ(pip.activeLayer(), before.front());
    // Each layer keeps its lock: the first one a new box locks, the others as they were made.
    EXPECT_TRUE(pip.layers()[0]->isLocked());
    for (int i = 1; i < pip.layers().size(); ++i)
        EXPECT_FALSE(pip.layers()[i]->isLocked()) << i;
    // The quarters of the frame, bottom layer first.
    EXPECT_EQ(pip.layers()[0]->geometry().topLeft(), QPointF(0, 0));
    EXPECT_FALSE(pip.canRemoveLayers());
    // The call is ignored because a split mode needs a layer in each cell.
    pip.removeLayer(pip.layers()[1]);
    EXPECT_EQ(pip.count(), 4);

    ASSERT_TRUE(pip.setPipMode(Type::FreePip));
    // No "layers" entry, since going back to the free mode leaves the list as it is.
    EXPECT_EQ(log.take(), QStringList({"mode:free_pip"}));
    EXPECT_EQ(pip.layers(), before.mid(0, 4));
}

TEST(PipModes, SplitModeFillsUpWithNewLayers)
{
    TestCore core;
    Pip pip(&core, false, Type::FreePip);
    auto const first = pip.layers().front();
    SignalLog log(pip);

    // Two cells and one layer, so one new layer is made at index 1.
    ASSERT_TRUE(pip.setPipMode(Type::VerticallySplitted));
    // The slot of layerAdded asks the Pip for its list while the change is still going on.
    EXPECT_EQ(log.take(), QStringList({"mode:vertically_splitted", "layers", "added:1"}));
    ASSERT_EQ(pip.count(), 2);
    EXPECT_EQ(pip.layers().front(), first);
    // This layer still has the lock of a new box, yet the split mode places it: the lock does not
    // hold against the layout.
    EXPECT_EQ(pip.layers()[0]->geometry(), QRectF(0, 0, 0.5, 1));
    EXPECT_EQ(pip.layers()[1]->geometry(), QRectF(0.5, 0, 0.5, 1));

    // Both cells are taken, so each way of adding a layer is refused, and none of them may send a
    // signal.
    EXPECT_FALSE(pip.createLayer());
    EXPECT_FALSE(pip.createPlaylist());
    EXPECT_FALSE(pip.importLayer(pip.exportLayer(first)));
    EXPECT_EQ(pip.count(), 2);
    EXPECT_EQ(log.take(), QStringList());

    // Going from two cells to four adds the layers at 2 and 3; the list is announced before them.
    ASSERT_TRUE(pip.setPipMode(Type::CrossSplitted));
    EXPECT_EQ(log.take(), QStringList({"mode:cross_splitted", "layers", "added:2", "added:3"}));
    // Going from four cells back to two only trims, so nothing is added.
    ASSERT_TRUE(pip.setPipMode(Type::HorizontallySplitted));
    EXPECT_EQ(log.take(), QStringList({"mode:horizontally_splitted", "layers"}));
    EXPECT_EQ(pip.layers()[1]->geometry(), QRectF(0, 0.5, 1, 0.5));
}

TEST(PipModes, ClearReturnsToTheDefaultMode)
{
    TestCore core;
    Pip pip(&core, false, Type::FreePip);
    ASSERT_TRUE(pip.setPipMode(Type::CrossSplitted));
    auto const bottom = pip.layers().front();
    SignalLog log(pip);

    // Four layers shrink to the bottom one. It was active already, so no "active" entry is
    // expected.
    pip.clear();
    EXPECT_EQ(log.take(), QStringList({"mode:free_pip", "layers"}));
    EXPECT_EQ(pip.pipMode(), Type::FreePip);
    ASSERT_EQ(pip.count(), 1);
    EXPECT_EQ(pip.layers().front(), bottom);
    EXPECT_EQ(pip.activeLayer(), bottom);
    // The layer had a quarter of the frame and must fill all of it again.
    EXPECT_EQ(bottom->geometry(), QRectF(0, 0, 1, 1));
}

// ---- Deferred signals -------------------------------------------------------------------------------------------

// Each listener asks the Pip from another thread; while the write lock were held, that thread would wait.
TEST(PipSignals, SentAfterTheLockIsReleased)
{
    TestCore core;
    Pip pip(&core, false, Type::FreePip);
    Pip other(&core, false, Type::FreePip);
    // Both are changed only by the listeners. Those are connected without a receiver object, so
    // they run directly in the thread that sends the signal.
    QStringList blocked;
    int heard = 0;
    // A reader held up by the lock is joined only at the end, once every lock is free again.
    std::vector<std::thread> readers;
    // The returned listener copies name, because the parameter is gone by the time a signal
    // arrives; the rest is captured by reference and lives as long as the test.
    auto probe = [&](char const* name) {
        return [&, name] {
            ++heard;
            // Shared with the reader thread, which may still be waiting for the lock after the
            // listener has given up and returned.
            auto answered = std::make_shared<std::promise<void>>();
            std::future<void> answer = answered->get_future();
            readers.emplace_back([&pip, answered] {
                (void)pip.count();
                answered->set_value();
            });
            // A timed wait and not a join: if the sender still held the lock, the reader would
            // wait for the sender and a join here would make the sender wait for the reader, for
            // good. After one second the signal's name is noted and the test goes on.
            if (answer.wait_for(std::chrono::seconds(1)) != std::future_status::ready)
                blocked << name;
        };
    };
    QObject::connect(&pip, &Pip::layersChanged, probe("layersChanged"));
    QObject::connect(&pip, &Pip::pipModeChanged, probe("pipModeChanged"));
    QObject::connect(&pip, &Pip::activeLayerChanged, probe("activeLayerChanged"));
    // The listener is on the other Pip, but the reader still asks pip. A splice involves both
    // boxes, so the lock of the source must be free as well when the target sends its signal.
    QObject::connect(&other, &Pip::layerAdded, probe("layerAdded of the other Pip"));

    ASSERT_TRUE(pip.setPipMode(Type::CrossSplitted));
    ASSERT_TRUE(pip.setPipMode(Type::FreePip));
    // The free mode kept the four layers of the split, so index 2 exists. Making it active first
    // means that its removal also changes the active layer.
    pip.setActiveLayer(pip.layers()[2]);
    pip.removeLayer(pip.layers()[2]);
    pip.setLayersOrder({pip.layers().back()});
    // Swapping the active layer makes the exchange send activeLayerChanged in addition to
    // layersChanged.
    ASSERT_TRUE(pip.swapLayers(pip.activeLayer(), &other, other.layers().front()));
    ASSERT_TRUE(other.spliceLayer(&pip, pip.layers().back(), QRectF(0, 0, 0.5, 0.5)));
    pip.clear();
    for (auto& reader : readers)
        reader.join();
    // Without this bound the test would also pass if no listener had run, since blocked would be
    // empty then too.
    EXPECT_GE(heard, 12);
    EXPECT_EQ(blocked.join(", ").toStdString(), "");
}

// ---- The list: create, remove, activate, reorder ---------------------------------------------------------------

TEST(PipList, CreateAndRemove)
{
    TestCore core;
    Pip pip(&core, false, Type::FreePip);
    SignalLog log(pip);

    pip.removeLayer(pip.layers().front());
    EXPECT_EQ(pip.count(), 1) << "the free mode keeps one layer";

    auto const second = pip.createLayer();
    ASSERT_TRUE(second);
    // Here "added" comes before "layers", the reverse of the order in a mode switch.
    EXPECT_EQ(log.take(), QStringList({"added:1", "layers"}));
    auto const playlist = pip.createPlaylist();
    ASSERT_TRUE(playlist);
    EXPECT_TRUE(playlist->isPlaylist());
    EXPECT_EQ(pip.layers().back(), playlist);
    EXPECT_TRUE(pip.canRemoveLayers());
    log.take();

    // Removing the active layer makes the bottom one active.
    pip.setActiveLayer(second);
    EXPECT_EQ(log.take(), QStringList({"active:1"}));
    pip.removeLayer(second);
    // The new active layer is announced before the list, and its index 0 is that of the bottom
    // layer.
    EXPECT_EQ(log.take(), QStringList({"active:0", "layers"}));
    EXPECT_EQ(pip.activeLayer(), pip.layers().front());

    // A layer of no list, and one already gone, change nothing.
    pip.removeLayer(QSharedPointer<ILayer>(new Layer(&core, false)));
    pip.removeLayer(second);
    pip.removeLayer({});
    EXPECT_EQ(pip.count(), 2);
    EXPECT_EQ(log.take(), QStringList());
}

// Several layers at once are added as one by one, but the list is announced once; the first new one becomes
// active in a Pip that had none.
TEST(PipList, CreateSeveralAnnouncesTheListOnce)
{
    // One row for each kind of call: made is the number of layers expected back from createLayers,
    // and announced is the whole signal log of that call.
    struct Case
    {
        char const* what;
        Type mode;
        int count;
        int made;
        QStringList announced;
    };
    Case const cases[] = {
        {"three on the free mode's one", Type::FreePip, 3, 3, {"added:1", "added:2", "added:3", "layers"}},
        {"two into the empty global box", Type::Global, 2, 2, {"added:0", "added:1", "active:0", "layers"}},
        {"none", Type::FreePip, 0, 0, {}},
        {"a negative count", Type::FreePip, -2, 0, {}},
        {"a split mode", Type::CrossSplitted, 2, 0, {}},
    };
    for (auto const& c : cases) {
        SCOPED_TRACE(c.what);
        TestCore core;
        // The constructor takes only the free and the global mode, so the split case starts as a
        // free box and is switched below.
        Pip pip(&core, false, c.mode == Type::Global ? Type::Global : Type::FreePip);
        if (c.mode == Type::CrossSplitted)
            ASSERT_TRUE(pip.setPipMode(c.mode));
        // The snapshots and the log start after the switch, so its own new layers and signals do
        // not count towards the case.
        auto const before = pip.layers();
        auto const active = pip.activeLayer();
        SignalLog log(pip);
        EXPECT_EQ(pip.createLayers(c.count), c.made);
        EXPECT_EQ(log.take(), c.announced);
        auto const after = pip.layers();
        ASSERT_EQ(after.size(), before.size() + c.made);
        EXPECT_EQ(after.mid(0, before.size()), before) << "the new layers go on top";
        // An active layer stays active. Without one, the first new layer takes over, as in the
        // global case; value(0) gives null for an empty list, where an index would be out of
        // range.
        EXPECT_EQ(pip.activeLayer(), active ? active : after.value(0));
    }
}

TEST(PipList, GlobalBoxEmptiesCompletely)
{
    TestCore core;
    Pip global(&core, false, Type::Global);
    SignalLog log(global);

    auto const layer = global.createLayer();
    ASSERT_TRUE(layer);
    // In a box without an active layer the first one becomes active, announced between "added" and
    // "layers".
    EXPECT_EQ(log.take(), QStringList({"added:0", "active:0", "layers"}));
    EXPECT_TRUE(global.canRemoveLayers());

    // The free mode keeps its last layer, but a global box may lose it, which leaves no active
    // layer.
    global.removeLayer(layer);
    EXPECT_EQ(log.take(), QStringList({"active:null", "layers"}));
    EXPECT_EQ(global.count(), 0);
    EXPECT_FALSE(global.activeLayer());
}

TEST(PipList, ActiveLayerRules)
{
    TestCore core;
    Pip pip(&core, false, Type::FreePip);
    growTo(pip, 2);
    Pip other(&core, false, Type::FreePip);
    SignalLog log(pip);

    pip.setActiveLayer(pip.layers().front());
    pip.setActiveLayer(other.layers().front());
    EXPECT_EQ(log.take(), QStringList()) << "the active layer again, and a foreign one, change nothing";
    EXPECT_EQ(pip.activeLayer(), pip.layers().front());

    // Null is a valid request that clears the active layer, in contrast to a foreign layer, which
    // is ignored.
    pip.setActiveLayer({});
    EXPECT_EQ(log.take(), QStringList({"active:null"}));
    EXPECT_FALSE(pip.activeLayer());
}

TEST(PipList, LayerOrder)
{
    TestCore core;
    Pip pip(&core, false, Type::FreePip);
    growTo(pip, 4);
    LayerList const l = pip.layers();
    Pip other(&core, false, Type::FreePip);
    SignalLog log(pip);

    // Only the top layer named: it goes to the bottom, the rest keep their order above it.
    pip.setLayersOrder({l[3]});
    // The layers that are not named keep their relative order, so a partial list never drops one.
    EXPECT_EQ(pip.layers(), LayerList({l[3], l[0], l[1], l[2]}));
    EXPECT_EQ(log.take(), QStringList({"layers"}));

    // Strangers, nulls and repeats are skipped.
    pip.setLayersOrder({other.layers().front(), l[2], {}, l[2], l[1]});
    // Only l[2] and l[1] count from the request. The other two follow in the order they had
    // before, l[3] and then l[0].
    EXPECT_EQ(pip.layers(), LayerList({l[2], l[1], l[3], l[0]}));

    // The topmost layer under the point wins.
    unlockAll(pip);
    for (auto const& layer : pip.layers())
        concrete(layer).setGeometry(QRectF(0, 0, 1, 1));
    // The order is now l[2], l[1], l[3], l[0], so the top layer shrinks to the lower right quarter
    // while the others still cover the whole frame.
    concrete(l[0]).setGeometry(QRectF(0.5, 0.5, 0.5, 0.5));
    EXPECT_EQ(pip.layerAtPoint(QPointF(0.75, 0.75)), l[0]);
    // This point lies outside the top layer, so the search goes on to the next one down, l[3].
    EXPECT_EQ(pip.layerAtPoint(QPointF(0.25, 0.25)), l[3]);
    // An x of 1.5 lies outside the frame and all the layers, so the result is null.
    EXPECT_FALSE(pip.layerAtPoint(QPointF(1.5, 0.5)));
}

TEST(PipList, ExportAndImport)
{
    TestCore core;
    Pip pip(&core, false, Type::FreePip);
    pip.initFromRoot("pip");
    auto const source = pip.layers().front();
    source->setOpacity(35);
    concrete(source).setGeometry(QRectF(0.1, 0.2, 0.3, 0.4));
    ASSERT_TRUE(pip.save(true));

    QByteArray const bytes = pip.exportLayer(source);
    ASSERT_FALSE(bytes.isEmpty());
    // No layer gives empty bytes.
    EXPECT_TRUE(pip.exportLayer({}).isEmpty());

    auto const copy = pip.importLayer(bytes);
    ASSERT_TRUE(copy);
    EXPECT_EQ(copy->opacity(), 35);
    // The copy takes over the content but not the identity: it has an object id of its own, so the
    // two do not share stored data.
    EXPECT_NE(concrete(copy).ID(), concrete(source).ID());
    EXPECT_EQ(pip.layers().back(), copy);

    EXPECT_FALSE(pip.importLayer("not an exported layer")) << "bad bytes make no layer";
    // The source and the one good copy; the failed import must leave no half-made layer in the
    // list.
    EXPECT_EQ(pip.count(), 2);
}

// ---- Two Pips: swap and splice ---------------------------------------------------------------------------------

TEST(PipTwoBoxes, SwapExchangesPlacesAndGeometries)
{
    TestCore core;
    Pip a(&core, false, Type::FreePip);
    Pip b(&core, false, Type::FreePip);
    growTo(a, 2);
    growTo(b, 3);
    LayerList const la = a.layers();
    LayerList const lb = b.layers();
    // Only the bottom layer of b needs this; la[1] was made by growTo, and such layers are not
    // locked.
    unlockAll(b);
    concrete(la[1]).setGeometry(QRectF(0.1, 0.1, 0.2, 0.2));
    concrete(lb[0]).setGeometry(QRectF(0.6, 0.6, 0.3, 0.3));
    // With la[1] active in a, and lb[0] active in b since its construction, the swap takes the
    // active layer from both boxes.
    a.setActiveLayer(la[1]);
    SignalLog logA(a);
    SignalLog logB(b);

    // The places differ, index 1 in a and index 0 in b, and so do the geometries. Each layer takes
    // over the place and rectangle of the one it replaces.
    ASSERT_TRUE(a.swapLayers(la[1], &b, lb[0]));
    EXPECT_EQ(a.layers(), LayerList({la[0], lb[0]}));
    EXPECT_EQ(b.layers(), LayerList({la[1], lb[1], lb[2]}));
    EXPECT_EQ(lb[0]->geometry(), QRectF(0.1, 0.1, 0.2, 0.2));
    EXPECT_EQ(la[1]->geometry(), QRectF(0.6, 0.6, 0.3, 0.3));
    // Each Pip's active layer that left is replaced by the one that came.
    EXPECT_EQ(a.activeLayer(), lb[0]);
    EXPECT_EQ(b.activeLayer(), la[1]);
    // The list is announced before the active layer here, the reverse of a removal. The index is
    // the place of the layer that came in.
    EXPECT_EQ(logA.take(), QStringList({"layers", "active:1"}));
    EXPECT_EQ(logB.take(), QStringList({"layers", "active:0"}));

    // Refusals change nothing.
    EXPECT_FALSE(a.swapLayers(la[1], &b, lb[1])) << "not a layer of a";
    EXPECT_FALSE(a.swapLayers(la[0], &b, la[0])) << "not a layer of b";
    EXPECT_FALSE(a.swapLayers(la[0], nullptr, lb[1]));
    EXPECT_FALSE(a.swapLayers(la[0], &a, lb[0])) << "within one box";
    // Checked after all four refusals: the lists must still be those of the one successful swap.
    EXPECT_EQ(a.layers(), LayerList({la[0], lb[0]}));
    EXPECT_EQ(logA.take(), QStringList());
    EXPECT_EQ(logB.take(), QStringList());
}

TEST(PipTwoBoxes, SpliceMovesOnTop)
{
    TestCore core;
    Pip target(&core, false, Type::FreePip);
    Pip source(&core, false, Type::FreePip);
    growTo(source, 2);
    LayerList const ls = source.layers();
    // The bottom layer ls[0] starts locked and has to take the geometry that the splice gives it.
    unlockAll(source);
    auto const targetActive = target.activeLayer();
    SignalLog targetLog(target);
    SignalLog sourceLog(source);

    // ls[0] is the bottom and the active layer of the source, so the move also forces a new active
    // layer there.
    ASSERT_TRUE(target.spliceLayer(&source, ls[0], QRectF(0.2, 0.3, 0.4, 0.5)));
    EXPECT_EQ(source.layers(), LayerList({ls[1]}));
    EXPECT_EQ(source.activeLayer(), ls[1]) << "the source's bottom layer takes over";
    EXPECT_EQ(target.layers().back(), ls[0]);
    EXPECT_EQ(target.activeLayer(), targetActive) << "the moved layer does not become active";
    EXPECT_EQ(ls[0]->geometry(), QRectF(0.2, 0.3, 0.4, 0.5));
    EXPECT_EQ(sourceLog.take(), QStringList({"layers", "active:0"}));
    // The target had one layer, so the new one lands at index 1.
    EXPECT_EQ(targetLog.take(), QStringList({"added:1", "layers"}));

    // The only layer of a box leaves a fresh one of the same geometry behind.
    concrete(ls[1]).setGeometry(QRectF(0.05, 0.05, 0.5, 0.5));
    // The rectangle passed here is for the moved layer in the target. The replacement gets the one
    // ls[1] had before the move, so the two values differ on purpose.
    ASSERT_TRUE(target.spliceLayer(&source, ls[1], QRectF(0, 0, 0.25, 0.25)));
    ASSERT_EQ(source.count(), 1);
    auto const fresh = source.layers().front();
    EXPECT_NE(fresh, ls[1]);
    EXPECT_EQ(fresh->geometry(), QRectF(0.05, 0.05, 0.5, 0.5));
    EXPECT_EQ(source.activeLayer(), fresh);
    // The replacement is the source's only layer, hence index 0 both when added and when made
    // active.
    EXPECT_EQ(sourceLog.take(), QStringList({"added:0", "layers", "active:0"}));
    // The target's own layer and the two moved ones.
    EXPECT_EQ(target.count(), 3);
}

TEST(PipTwoBoxes, SpliceRefusals)
{
    TestCore core;
    Pip target(&core, false, Type::FreePip);
    Pip source(&core, false, Type::FreePip);
    Pip global(&core, false, Type::Global);
    // The global box needs a layer of its own, so that the refusal below comes from the mode and
    // not from a missing layer.
    ASSERT_TRUE(global.createLayer());
    auto const moved = source.layers().front();

    EXPECT_FALSE(target.spliceLayer(nullptr, moved, QRectF()));
    EXPECT_FALSE(target.spliceLayer(&source, target.layers().front(), QRectF())) << "not the source's layer";
    EXPECT_FALSE(target.spliceLayer(&target, target.layers().front(), QRectF())) << "within one box";
    EXPECT_FALSE(target.spliceLayer(&global, global.layers().front(), QRectF())) << "the source's mode differs";
    EXPECT_FALSE(global.spliceLayer(&source, moved, QRectF()));
    // Switching fills the source up to two layers, and moved stays the bottom one, so it still
    // belongs to the source when the splice is refused.
    ASSERT_TRUE(source.setPipMode(Type::VerticallySplitted));
    EXPECT_FALSE(target.spliceLayer(&source, moved, QRectF())) << "the source in a split mode";
    // The source returns to the free mode before the target is split, so the last refusal can only
    // come from the target's mode.
    ASSERT_TRUE(source.setPipMode(Type::FreePip));
    ASSERT_TRUE(target.setPipMode(Type::HorizontallySplitted));
    EXPECT_FALSE(target.spliceLayer(&source, moved, QRectF())) << "this box in a split mode";

    // Each split added a second layer that the return to the free mode keeps; the refused splices
    // moved none.
    EXPECT_EQ(source.count(), 2);
    EXPECT_EQ(target.count(), 2);
    EXPECT_EQ(global.count(), 1);
}

// ---- Audio -----------------------------------------------------------------------------------------------------

TEST(PipAudio, SilentLayersGiveSilence)
{
    TestCore core;
    Pip pip(&core, false, Type::FreePip);
    growTo(pip, 3);
    // Two floats for each of 256 frames. The start value 0.5 shows that readAudio writes zeros
    // into the whole buffer and does not merely leave it alone.
    std::vector<float> buffer(2 * 256, 0.5f);
    pip.readAudio(buffer.data(), 256);
    for (float const sample : buffer)
        ASSERT_EQ(sample, 0.0f);
    // The last three calls have no result to compare: skipping, a null buffer and a count of zero
    // must simply be accepted.
    pip.skipAudio(256);
    pip.readAudio(nullptr, 256);
    pip.readAudio(buffer.data(), 0);
}

} // namespace

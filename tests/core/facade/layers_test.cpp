// The layers' facade over a real engine root: what the interface lists and commands through it reaches the scene's
// layers, its signals carry the values the layer has afterwards, and an ID that names no living layer (unknown, of a
// layer removed through the facade or by the engine behind its back) is refused without effect.

#include "core/facade/facades.h"
#include "core/facade/layers.h"
#include "libcore/video/box/i_box.h"
#include "libcore/video/box/i_collection.h"
#include "libcore/video/interfaces/i_core.h"
#include "libcore/video/layer/i_layer.h"
#include "libcore/video/layer_transform.h"
#include "libcore/video/object_controller.h"
#include "libcore/video/pdf/client.h"
#include "libcore/video/pip/type.h"
#include "libcore/video/player/player.h"
#include "libcore/video/player/playlist.h"
#include "libcore/video/source/info/blank_info.h"
#include "libcore/video/source/info/image_info.h"
#include "libcore/video/source/info/movie_info.h"
#include "libcore/video/source/info/pdf_info.h"
#include "libcore/video/source/info/youtube_info.h"
#include "libcore/video/source/pdf_source.h"
#include "libcore/video/source/source.h"
#include "libcore/video/transition/transition.h"
#include "tests/support/engine_root.h"
#include "tests/support/pdf_fixtures.h"
#include "tests/support/player_source.h"
#include "tests/support/temp_folder.h"
#include "tests/support/test_main.h"

#include <QBuffer>
#include <QCoreApplication>
#include <QDataStream>
#include <QImage>
#include <QSharedPointer>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTest>

#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <vector>

// Drives the layers' facade against a real engine and compares three views of each command: what
// the call returns, what the engine's own objects hold afterwards and what the signals carry. The
// base fixture brings the live scene into a known state and reads the layers' IDs, and the derived
// fixtures add a playlist, a playing item or a PDF document to the first layer. Tables of
// commands, bad orders, dead IDs and bad items feed the parameterised tests. Some reports are
// waited for with a running event loop, others have to be there when the call returns.
VZ_USE_TEST_MAIN(gui_application);

namespace {

using core::facade::LayerInfo;
using core::facade::Layers;
using core::facade::LayerTransformInfo;
using core::video::box::IBox;
using core::video::layer::ILayer;
using LayerPtr = QSharedPointer<ILayer>;

// The engine root's live scene with two free, unlocked layers, and the facades over the root.
class LayersFacade : public ::testing::Test
{
protected:
    // Brings the live scene to a known state: free layout, at least two layers, each unlocked,
    // shown, unturned and unmuted. A fatal failure here skips the test body.
    void SetUp() override
    {
        collection = root.video()->boxCollection();
        ASSERT_NE(collection, nullptr);
        scene = collection->boxByID(collection->liveBoxID());
        ASSERT_NE(scene, nullptr);
        scene->setPipMode(core::video::pip::FreePip);
        while (scene->layerCount() < 2)
            scene->createLayer();
        // The store keeps what an earlier test left: each layer starts plain, in a quarter of its own, so that a
        // change of one shows against the others.
        qreal offset = 0;
        // The layers are shifted by 0.05 each: the first covers 0 to 0.25 on both axes, the second
        // 0.05 to 0.30. They overlap from 0.05 to 0.25, which the hit test further down relies on.
        for (LayerPtr const& layer : scene->layers()) {
            // Unlocking comes before the placing, since a locked layer keeps its place.
            layer->setLock(false);
            layer->setHidden(false);
            layer->setLayerTransform(core::video::LayerTransform());
            layer->player()->unmute();
            layer->setGeometryIfAllowed(QRectF(offset, offset, 0.25, 0.25));
            offset += 0.05;
        }
        // Bottom layer first, in the same order as the engine's list, so ids[i] names
        // engineLayer(i) until a test reorders or adds layers.
        ids = layers().order(scene->id());
        ASSERT_EQ(ids.size(), scene->layerCount());
    }

    Layers& layers() { return facades.layers(); }
    // Returns a shared pointer, so the layer lives on while the caller keeps the result, even if
    // the scene drops it. The index has to be below the scene's layer count.
    LayerPtr engineLayer(int index) const { return scene->layers().at(index); }

    test_support::Root root;
    // Declared after root so that the facades are destroyed while the engine they refer to still
    // exists.
    core::facade::Facades facades{*root.root};
    core::video::box::ICollection* collection = nullptr;
    IBox* scene = nullptr;
    QList<int> ids;
};

TEST_F(LayersFacade, ListsTheScenesLayersInDrawingOrderWithTheirState)
{
    // The second layer gets values that differ from what SetUp gave it, so a listing that returned
    // defaults would fail.
    engineLayer(1)->setHidden(true);
    engineLayer(1)->setGeometryIfAllowed(QRectF(0.25, 0.25, 0.5, 0.5));
    core::video::LayerTransform transform;
    transform.rotation = core::video::Rotation::Rotate180;
    transform.flipVertical = true;
    engineLayer(1)->setLayerTransform(transform);

    QList<LayerInfo> const listed = layers().layers(scene->id());
    ASSERT_EQ(listed.size(), scene->layerCount());
    // The loop compares with whatever the engine says. The fixed values after it make sure that
    // the changes above really took hold.
    for (int i = 0; i < listed.size(); ++i) {
        LayerPtr const layer = engineLayer(i);
        EXPECT_EQ(listed[i].id, ids[i]);
        EXPECT_GT(listed[i].id, 0);
        EXPECT_EQ(listed[i].sceneId, scene->id());
        EXPECT_EQ(listed[i].hidden, layer->isHidden());
        EXPECT_EQ(listed[i].locked, layer->isLocked());
        EXPECT_EQ(listed[i].geometry, layer->geometry());
        EXPECT_EQ(listed[i].pipMode, core::video::pip::FreePip);
    }
    EXPECT_TRUE(listed[1].hidden);
    EXPECT_EQ(listed[1].geometry, QRectF(0.25, 0.25, 0.5, 0.5));
    // The facade counts quarter turns as a number, so Rotate180 reads as 2.
    EXPECT_EQ(listed[1].transform.rotation, 2);
    EXPECT_TRUE(listed[1].transform.flipVertical);
    EXPECT_FALSE(listed[1].transform.flipHorizontal);
    // The same layer keeps its ID from one listing to the next.
    EXPECT_EQ(layers().order(scene->id()), ids);
    EXPECT_EQ(layers().layer(ids[1])->id, ids[1]);
}

TEST_F(LayersFacade, AnUnknownSceneHasNoLayers)
{
    EXPECT_TRUE(layers().layers(-5).isEmpty());
    EXPECT_TRUE(layers().order(987654).isEmpty());
    // 0 is the answer for "no layer made", which works because real IDs are greater than 0.
    EXPECT_EQ(layers().addLayer(987654), 0);
}

// One command on the layer, what the engine's layer shows afterwards and the signal that tells of it.
struct Command
{
    // Becomes the end of the test's name, so it may hold letters, digits and underscores but no
    // spaces.
    char const* name;
    std::function<bool(Layers&, int)> run;
    // Must be true for the commanded layer and false for a layer in the state SetUp leaves,
    // because the test asks it of the untouched first layer too.
    std::function<bool(ILayer&)> applied;
    // The text made by SIGNAL(). The argument types have to be spelled as in the signal's
    // declaration, namespaces included, or the spy cannot connect.
    char const* signal;
    // The signal's value after the layer's ID.
    std::function<bool(QVariant const&)> reported;
};

// QVariant::value gives a default-made transform when the variant holds another type, so a report
// of the wrong type reads as unturned and unflipped and fails the row's check.
LayerTransformInfo transformOf(QVariant const& value)
{
    return value.value<LayerTransformInfo>();
}

// Each row is run on a fixture of its own, starting from the plain state, so the rows do not
// depend on one another.
Command const kCommands[] = {
    {"Hide", [](Layers& l, int id) { return l.setHidden(id, true); }, [](ILayer& l) { return l.isHidden(); },
     SIGNAL(hiddenChanged(int, bool)), [](QVariant const& v) { return v.toBool(); }},
    {"Lock", [](Layers& l, int id) { return l.setLocked(id, true); }, [](ILayer& l) { return l.isLocked(); },
     SIGNAL(lockedChanged(int, bool)), [](QVariant const& v) { return v.toBool(); }},
    {"Place", [](Layers& l, int id) { return l.setGeometry(id, QRectF(0.1, 0.2, 0.3, 0.4)); },
     [](ILayer& l) { return l.geometry() == QRectF(0.1, 0.2, 0.3, 0.4); }, SIGNAL(geometryChanged(int, QRectF)),
     [](QVariant const& v) { return v.toRectF() == QRectF(0.1, 0.2, 0.3, 0.4); }},
    {"FitToScreen", [](Layers& l, int id) { return l.fitToScreen(id); },
     [](ILayer& l) { return l.geometry() == QRectF(0, 0, 1, 1); }, SIGNAL(geometryChanged(int, QRectF)),
     [](QVariant const& v) { return v.toRectF() == QRectF(0, 0, 1, 1); }},
    {"FlipHorizontal", [](Layers& l, int id) { return l.flipHorizontal(id); },
     [](ILayer& l) { return l.layerTransform().flipHorizontal && !l.layerTransform().flipVertical; },
     SIGNAL(transformChanged(int, core::facade::LayerTransformInfo)),
     [](QVariant const& v) { return transformOf(v).flipHorizontal && !transformOf(v).flipVertical; }},
    {"FlipVertical", [](Layers& l, int id) { return l.flipVertical(id); },
     [](ILayer& l) { return l.layerTransform().flipVertical && !l.layerTransform().flipHorizontal; },
     SIGNAL(transformChanged(int, core::facade::LayerTransformInfo)),
     [](QVariant const& v) { return transformOf(v).flipVertical; }},
    // From no turn, a quarter turn left is three right.
    {"RotateLeft", [](Layers& l, int id) { return l.rotateLeft(id); },
     [](ILayer& l) { return l.layerTransform().rotation == core::video::Rotation::Rotate270; },
     SIGNAL(transformChanged(int, core::facade::LayerTransformInfo)),
     [](QVariant const& v) { return transformOf(v).rotation == 3; }},
    {"RotateRight", [](Layers& l, int id) { return l.rotateRight(id); },
     [](ILayer& l) { return l.layerTransform().rotation == core::video::Rotation::Rotate90; },
     SIGNAL(transformChanged(int, core::facade::LayerTransformInfo)),
     [](QVariant const& v) { return transformOf(v).rotation == 1; }},
    // Out of range values are brought into range as the engine keeps them: a turn modulo 4, the zoom at most 4.
    {"SetTransform",
     [](Layers& l, int id) {
         // Two values lie outside their ranges and two inside, so one call shows both that bad
         // values are corrected and that good ones come through unchanged.
         LayerTransformInfo t;
         t.rotation = 6;
         t.scale = 9.0f;
         t.position = QPointF(0.25, 0.75);
         t.scaleBehavior = 1;
         return l.setTransform(id, t);
     },
     [](ILayer& l) {
         auto const t = l.layerTransform();
         // 6 modulo 4 is 2, which is Rotate180, and a zoom of 9 ends at 4. The facade's scale
         // behaviour 1 is the engine's Fill.
         return t.rotation == core::video::Rotation::Rotate180 && t.scale == 4.0f &&
                t.position == QPointF(0.25, 0.75) && t.scaleBehavior == core::video::ScaleBehavior::Fill;
     },
     SIGNAL(transformChanged(int, core::facade::LayerTransformInfo)),
     [](QVariant const& v) { return transformOf(v).rotation == 2 && transformOf(v).scale == 4.0f; }},
    {"Mute", [](Layers& l, int id) { return l.setMuted(id, true); }, [](ILayer& l) { return l.player()->isMuted(); },
     SIGNAL(mutedChanged(int, bool)), [](QVariant const& v) { return v.toBool(); }},
};

// A class of its own, because the tests on LayersFacade itself run once and take no parameter.
class LayersFacadeCommands : public LayersFacade, public ::testing::WithParamInterface<Command>
{
};

TEST_P(LayersFacadeCommands, ReachTheLayerAndAreReported)
{
    Command const& command = GetParam();
    QSignalSpy spy(&layers(), command.signal);
    // A signal text that matches no signal would leave the spy deaf, and the test would fail later
    // with a misleading "no signal".
    ASSERT_TRUE(spy.isValid());
    // The second layer is commanded, so code that acted on the first layer regardless of the ID
    // would be caught.
    int const id = ids[1];
    EXPECT_TRUE(command.run(layers(), id));
    EXPECT_TRUE(command.applied(*engineLayer(1)));
    // The report may come with the call or through the event loop, so the spy waits only if
    // nothing has arrived yet.
    ASSERT_TRUE(spy.count() > 0 || spy.wait(2000)) << "no signal";
    // The last report is judged, since a command may cause more than one on its way to the final
    // state.
    EXPECT_EQ(spy.last().at(0).toInt(), id);
    EXPECT_TRUE(command.reported(spy.last().at(1)));
    // The other layer is left alone.
    EXPECT_FALSE(command.applied(*engineLayer(0)));
}

// A locked layer keeps its place: the command is taken (the ID is good) and changes nothing.
TEST_F(LayersFacade, ALockedLayerKeepsItsPlace)
{
    // SetUp put this layer at (0.05, 0.05) with sides of 0.25, which differs from the place asked
    // for below, so a move would show.
    QRectF const before = engineLayer(1)->geometry();
    ASSERT_TRUE(layers().setLocked(ids[1], true));
    EXPECT_TRUE(layers().setGeometry(ids[1], QRectF(0.1, 0.2, 0.3, 0.4)));
    EXPECT_EQ(engineLayer(1)->geometry(), before);
}

// Switching something off has to be reported like switching it on. The last report must therefore
// carry false.
TEST_F(LayersFacade, UndoneCommandsAreReportedToo)
{
    QSignalSpy hidden(&layers(), &Layers::hiddenChanged);
    ASSERT_TRUE(layers().setHidden(ids[0], true));
    ASSERT_TRUE(layers().setHidden(ids[0], false));
    // wait() returns when a signal arrives, which says nothing of how many there are, so the count
    // is asked again after it.
    ASSERT_TRUE(hidden.count() >= 2 || (hidden.wait(2000) && hidden.count() >= 2));
    EXPECT_FALSE(hidden.last().at(1).toBool());
    EXPECT_FALSE(engineLayer(0)->isHidden());
    QSignalSpy muted(&layers(), &Layers::mutedChanged);
    ASSERT_TRUE(layers().setMuted(ids[0], true));
    ASSERT_TRUE(layers().setMuted(ids[0], false));
    // The player's state is read before any waiting: the command acts at once, even where its
    // report comes later.
    EXPECT_FALSE(engineLayer(0)->player()->isMuted());
    ASSERT_TRUE(muted.count() >= 2 || (muted.wait(2000) && muted.count() >= 2));
    EXPECT_FALSE(muted.last().at(1).toBool());
}

// The generator puts the row's name in the test's, as in
// Commands/LayersFacadeCommands.ReachTheLayerAndAreReported/Hide. Names must differ within one
// table.
INSTANTIATE_TEST_SUITE_P(Commands, LayersFacadeCommands, ::testing::ValuesIn(kCommands),
                         [](auto const& info) { return std::string(info.param.name); });

TEST_F(LayersFacade, AddedLayerGoesOnTopWithANewId)
{
    QSignalSpy changed(&layers(), &Layers::layersChanged);
    int const added = layers().addLayer(scene->id());
    ASSERT_GT(added, 0);
    // ids still holds the order SetUp read, so it serves as the list from before the addition.
    EXPECT_FALSE(ids.contains(added));
    EXPECT_EQ(layers().order(scene->id()).size(), ids.size() + 1);
    EXPECT_TRUE(layers().order(scene->id()).contains(added));
    EXPECT_EQ(layers().layer(added)->sceneId, scene->id());
    ASSERT_TRUE(changed.count() > 0 || changed.wait(2000));
    // The signal names the scene whose list changed and not the layer that was added.
    EXPECT_EQ(changed.last().at(0).toInt(), scene->id());
}

// Keeps two lists side by side, engine layers and IDs, so it also proves that an ID travels with
// its layer when the order changes.
TEST_F(LayersFacade, Reorders)
{
    QSignalSpy changed(&layers(), &Layers::layersChanged);
    QList<LayerPtr> const engineOrder = scene->layers();
    QList<LayerPtr> expected = engineOrder;
    // Models what bringing to the front does: with three layers a, b, c the bottom one goes last
    // and the order becomes b, c, a.
    expected.move(0, expected.size() - 1);
    QList<int> expectedIds = ids;
    expectedIds.move(0, expectedIds.size() - 1);
    ASSERT_TRUE(layers().bringToFront(ids[0]));
    EXPECT_EQ(scene->layers(), expected);
    EXPECT_EQ(layers().order(scene->id()), expectedIds);
    // Sending the same layer to the back undoes the step exactly, so the order must equal the
    // starting one.
    ASSERT_TRUE(layers().sendToBack(ids[0]));
    EXPECT_EQ(scene->layers(), engineOrder);
    EXPECT_EQ(layers().order(scene->id()), ids);
    // The layers left out keep their order after the given ones.
    ASSERT_TRUE(layers().setOrder(scene->id(), {ids[1]}));
    expected = engineOrder;
    // Naming just the second layer puts it at the bottom: a, b, c becomes b, a, c.
    expected.move(1, 0);
    EXPECT_EQ(scene->layers(), expected);
    ASSERT_TRUE(changed.count() > 0 || changed.wait(2000));
    EXPECT_EQ(changed.last().at(0).toInt(), scene->id());
}

// An order that names a layer twice, a layer of another scene or no layer is refused whole.
struct BadOrder
{
    char const* name;
    // A function and not a fixed list, because the IDs exist only once the fixture has been set
    // up.
    std::function<QList<int>(Layers&, QList<int> const& ids, int otherScene)> make;
};

BadOrder const kBadOrders[] = {
    {"Twice",
     [](Layers&, QList<int> const& ids, int) {
         // Here and in the other rows the list starts with ids[1], which alone would be a valid
         // order that moves a layer. Applying the good part before finding the bad one would
         // change the scene and fail the test.
         return QList<int>{ids[1], ids[1]};
     }},
    {"Unknown",
     [](Layers&, QList<int> const& ids, int) {
         return QList<int>{ids[1], 424242};
     }},
    {"OfAnotherScene",
     [](Layers& l, QList<int> const& ids, int other) {
         // The foreign layer is alive and its ID is good. The order is wrong only because the
         // layer belongs to another scene.
         return QList<int>{ids[1], l.addLayer(other)};
     }},
};

class LayersFacadeBadOrders : public LayersFacade, public ::testing::WithParamInterface<BadOrder>
{
};

TEST_P(LayersFacadeBadOrders, AreRefusedWhole)
{
    // An index equal to the count appends the new scene after the existing ones.
    int const other = collection->createBoxAtIndex(collection->count());
    ASSERT_NE(collection->boxByID(other), nullptr);
    QList<LayerPtr> const before = scene->layers();
    // Making the order may add a layer to the other scene, but it leaves this scene as recorded
    // just above.
    QList<int> const order = GetParam().make(layers(), ids, other);
    EXPECT_FALSE(layers().setOrder(scene->id(), order));
    EXPECT_EQ(scene->layers(), before);
}

INSTANTIATE_TEST_SUITE_P(Orders, LayersFacadeBadOrders, ::testing::ValuesIn(kBadOrders),
                         [](auto const& info) { return std::string(info.param.name); });

// How the ID came to name nothing.
struct Gone
{
    char const* name;
    // The ID that names nothing now, made from the fixture.
    std::function<int(LayersFacade&, Layers&, IBox&)> make;
};

// The helpers are public because the table below, outside the class, takes their addresses.
class LayersFacadeGone : public LayersFacade, public ::testing::WithParamInterface<Gone>
{
public:
    // The ID was valid for a moment and is then removed by the same facade that gave it.
    static int removedByFacade(LayersFacade&, Layers& layers, IBox& scene)
    {
        int const id = layers.addLayer(scene.id());
        // EXPECT and not ASSERT, since a fatal assertion cannot be used in a function that returns
        // a value.
        EXPECT_TRUE(layers.removeLayer(id));
        return id;
    }
    // Here the scene itself drops the layer, so the facade has to find out that its ID no longer
    // names anything.
    static int removedByEngine(LayersFacade&, Layers& layers, IBox& scene)
    {
        int const id = layers.addLayer(scene.id());
        // The layer just added is on top, hence the last in the list.
        scene.removeLayer(scene.layers().back());
        return id;
    }
};

Gone const kGone[] = {
    {"Unknown", [](LayersFacade&, Layers&, IBox&) { return 777777; }},
    {"Zero", [](LayersFacade&, Layers&, IBox&) { return 0; }},
    {"Negative", [](LayersFacade&, Layers&, IBox&) { return -1; }},
    {"RemovedThroughTheFacade", &LayersFacadeGone::removedByFacade},
    {"RemovedByTheEngine", &LayersFacadeGone::removedByEngine},
};

// Asks the facade's commands and questions with a dead ID, then checks that the scene, the listing
// and the selection are as before. Questions answer with an empty optional, an empty list or
// false, commands with false.
TEST_P(LayersFacadeGone, IsRefusedWithoutEffect)
{
    // Comes before the snapshots, because it may add a layer and remove it again.
    int const gone = GetParam().make(*this, layers(), *scene);
    QList<LayerPtr> const before = scene->layers();
    // Proves that the removal in the helper took place. Otherwise the checks below would run
    // against a living layer.
    ASSERT_EQ(before.size(), ids.size());
    QList<LayerInfo> const listed = layers().layers(scene->id());
    int const selected = layers().selectedLayer();

    EXPECT_FALSE(layers().layer(gone).has_value());
    EXPECT_FALSE(layers().removeLayer(gone));
    EXPECT_FALSE(layers().bringToFront(gone));
    EXPECT_FALSE(layers().sendToBack(gone));
    // The scene is a good one here, so it is the layer's ID alone that makes the order bad.
    EXPECT_FALSE(layers().setOrder(scene->id(), {gone}));
    EXPECT_FALSE(layers().setGeometry(gone, QRectF(0, 0, 0.1, 0.1)));
    EXPECT_FALSE(layers().fitToScreen(gone));
    EXPECT_FALSE(layers().setTransform(gone, LayerTransformInfo{}));
    EXPECT_FALSE(layers().flipHorizontal(gone));
    EXPECT_FALSE(layers().flipVertical(gone));
    EXPECT_FALSE(layers().rotateLeft(gone));
    EXPECT_FALSE(layers().rotateRight(gone));
    EXPECT_FALSE(layers().setHidden(gone, true));
    EXPECT_FALSE(layers().setLocked(gone, true));
    EXPECT_FALSE(layers().setMuted(gone, true));
    EXPECT_FALSE(layers().selectLayer(gone));
    EXPECT_TRUE(layers().playlist(gone).isEmpty());
    EXPECT_FALSE(layers().activateItem(gone, 0));
    EXPECT_FALSE(layers().removeItem(gone, 0));
    EXPECT_FALSE(layers().clearPlaylist(gone));
    EXPECT_FALSE(layers().play(gone));
    EXPECT_FALSE(layers().pause(gone));
    EXPECT_FALSE(layers().playbackPosition(gone).has_value());
    EXPECT_FALSE(layers().setPlaybackPosition(gone, 0.5));
    EXPECT_FALSE(layers().activeItemDuration(gone).has_value());
    EXPECT_FALSE(layers().isShuffled(gone));
    EXPECT_FALSE(layers().playFiles(gone, {QStringLiteral("picture.png")}));
    EXPECT_FALSE(layers().pageCount(gone).has_value());
    EXPECT_FALSE(layers().currentPage(gone).has_value());
    EXPECT_FALSE(layers().nextPage(gone));
    EXPECT_FALSE(layers().previousPage(gone));

    // Compares the pointers: the same layers in the same order, none replaced by a new one.
    EXPECT_EQ(scene->layers(), before);
    QList<LayerInfo> const after = layers().layers(scene->id());
    ASSERT_EQ(after.size(), listed.size());
    // Equal lists of layers could still hide a command that landed on a wrong layer, so the state
    // is compared field by field as well.
    for (int i = 0; i < after.size(); ++i) {
        EXPECT_EQ(after[i].id, listed[i].id);
        EXPECT_EQ(after[i].geometry, listed[i].geometry);
        EXPECT_EQ(after[i].hidden, listed[i].hidden);
        EXPECT_EQ(after[i].locked, listed[i].locked);
        EXPECT_EQ(after[i].transform, listed[i].transform);
    }
    EXPECT_EQ(layers().selectedLayer(), selected);
    // A new layer never takes the ID of one gone.
    if (gone > 0) {
        // Reusing an ID would let an old reference act on a new layer. Zero and negative numbers
        // are skipped, as they are no IDs that could be given out.
        int const added = layers().addLayer(scene->id());
        EXPECT_GT(added, 0);
        EXPECT_NE(added, gone);
        EXPECT_FALSE(layers().layer(gone).has_value());
    }
}

// Applies to each TEST_P of this fixture, also those further down, so a new row in the table is
// tried against all of them.
INSTANTIATE_TEST_SUITE_P(Ids, LayersFacadeGone, ::testing::ValuesIn(kGone),
                         [](auto const& info) { return std::string(info.param.name); });

TEST_F(LayersFacade, SelectsALayer)
{
    QSignalSpy selection(&layers(), &Layers::selectionChanged);
    ASSERT_TRUE(layers().selectLayer(ids[1]));
    EXPECT_EQ(layers().selectedLayer(), ids[1]);
    // The selection is the object controller's, shared by the whole collection, so the facade's
    // answer and the engine's must agree.
    EXPECT_EQ(collection->objectController()->selectedLayer(), engineLayer(1));
    ASSERT_TRUE(selection.count() > 0 || selection.wait(2000));
    EXPECT_EQ(selection.last().at(0).toInt(), ids[1]);
    // A second choice shows that the selection moves on and does not stay with the first layer
    // picked.
    ASSERT_TRUE(layers().selectLayer(ids[0]));
    EXPECT_EQ(layers().selectedLayer(), ids[0]);
}

// The scene's active layer by its ID, apart from the selection; an unknown scene has none.
TEST_F(LayersFacade, TellsTheScenesActiveLayer)
{
    // The active layer is set on the scene directly, and the selection is not touched in this
    // test.
    scene->setActiveLayer(engineLayer(1));
    EXPECT_EQ(layers().activeLayer(scene->id()), ids[1]);
    scene->setActiveLayer(engineLayer(0));
    EXPECT_EQ(layers().activeLayer(scene->id()), ids[0]);
    // Neither -1 nor 1 << 20, which is 1048576, names a scene. The answer is 0, the number no
    // layer has.
    for (int const unknown : {-1, 1 << 20})
        EXPECT_EQ(layers().activeLayer(unknown), 0) << unknown;
}

TEST_F(LayersFacade, TellsTheScenesLayout)
{
    QSignalSpy layout(&layers(), &Layers::pipModeChanged);
    // The layout is switched on the engine's scene and not through the facade, so the report has
    // to come from watching the scene.
    ASSERT_TRUE(scene->setPipMode(core::video::pip::VerticallySplitted));
    ASSERT_TRUE(layout.count() > 0 || layout.wait(2000));
    EXPECT_EQ(layout.last().at(0).toInt(), scene->id());
    EXPECT_EQ(layout.last().at(1).value<core::video::pip::Type>(), core::video::pip::VerticallySplitted);
    // The layout belongs to the scene, yet each layer's entry repeats it, so all entries must show
    // the new one.
    for (LayerInfo const& info : layers().layers(scene->id()))
        EXPECT_EQ(info.pipMode, core::video::pip::VerticallySplitted);
}

// A layer's playlist of two named blank items, the first layer's, with nothing played yet.
class LayersFacadePlaylist : public LayersFacade
{
protected:
    // Leaves the first layer's playlist with exactly two items, "Title card" as items[0] and
    // "Intermission" as items[1], and nothing activated.
    void SetUp() override
    {
        // A fatal failure in the base SetUp returns only from that function. Without this wrapper
        // the code below would go on with a scene that may be null.
        ASSERT_NO_FATAL_FAILURE(LayersFacade::SetUp());
        player = engineLayer(0)->player();
        // The store may bring back items from an earlier test, so playback is stopped and the list
        // emptied before the two known items go in.
        player->stop();
        player->playlist()->clear();
        for (QString const& name : {QStringLiteral("Title card"), QStringLiteral("Intermission")}) {
            auto const info = QSharedPointer<core::video::source::info::BlankInfo>::create(Qt::black);
            info->setName(name);
            ASSERT_TRUE(player->playlist()->pushSource(info));
        }
        // The playlist gives a std::vector in playing order, copied here to a QList. It is a
        // snapshot, and tests that change the playlist still find the first IDs in it.
        std::vector<int> const ordered = player->playlist()->orderedIdentifiers();
        items = QList<int>(ordered.begin(), ordered.end());
    }

    // Borrowed from the first layer; the fixture does not delete it.
    core::video::player::Player* player = nullptr;
    QList<int> items;
};

TEST_F(LayersFacadePlaylist, ListsTheItemsInTheUsersOrder)
{
    QList<core::facade::PlaylistItem> const listed = layers().playlist(ids[0]);
    ASSERT_EQ(listed.size(), 2);
    EXPECT_EQ(listed[0].id, items[0]);
    EXPECT_EQ(listed[0].name, QStringLiteral("Title card"));
    EXPECT_EQ(listed[0].kind, core::video::source::info::Type::Blank);
    EXPECT_EQ(listed[1].id, items[1]);
    EXPECT_EQ(listed[1].name, QStringLiteral("Intermission"));
    // -1 means no active item, and a layer that plays nothing has an empty name, because the name
    // comes from the active item.
    EXPECT_EQ(layers().layer(ids[0])->activeItem, -1);
    EXPECT_TRUE(layers().layer(ids[0])->name.isEmpty());
}

// The reports are read without waiting, so activation, pause and play each have to report before
// they return.
TEST_F(LayersFacadePlaylist, ActivatesPausesAndPlays)
{
    QSignalSpy active(&layers(), &Layers::activeItemChanged);
    QSignalSpy names(&layers(), &Layers::nameChanged);
    QSignalSpy paused(&layers(), &Layers::pausedChanged);
    // The second item is chosen so that the test cannot pass by falling back on the first.
    ASSERT_TRUE(layers().activateItem(ids[0], items[1]));
    EXPECT_EQ(player->activatedItem(), items[1]);
    EXPECT_FALSE(player->isPaused());
    ASSERT_GE(active.count(), 1);
    EXPECT_EQ(active.last(), (QVariantList{ids[0], items[1]}));
    ASSERT_GE(names.count(), 1);
    // Activating an item also changes the layer's name to that of the item.
    EXPECT_EQ(names.last(), (QVariantList{ids[0], QStringLiteral("Intermission")}));
    std::optional<LayerInfo> const playing = layers().layer(ids[0]);
    EXPECT_EQ(playing->activeItem, items[1]);
    EXPECT_EQ(playing->name, QStringLiteral("Intermission"));
    EXPECT_FALSE(playing->paused);

    ASSERT_TRUE(layers().pause(ids[0]));
    EXPECT_TRUE(player->isPaused());
    ASSERT_GE(paused.count(), 1);
    EXPECT_EQ(paused.last(), (QVariantList{ids[0], true}));
    EXPECT_TRUE(layers().layer(ids[0])->paused);
    ASSERT_TRUE(layers().play(ids[0]));
    EXPECT_FALSE(player->isPaused());
    EXPECT_EQ(paused.last(), (QVariantList{ids[0], false}));
    // Playing after a pause goes on with the same item and does not start the list again.
    EXPECT_EQ(player->activatedItem(), items[1]);
}

TEST_F(LayersFacadePlaylist, RemovesAndClears)
{
    QSignalSpy changed(&layers(), &Layers::playlistChanged);
    ASSERT_TRUE(layers().removeItem(ids[0], items[0]));
    // The playlist is read from the engine, so the ID of the item kept must also be unchanged by
    // the removal.
    EXPECT_EQ(player->playlist()->orderedIdentifiers(), std::vector<int>{items[1]});
    ASSERT_GE(changed.count(), 1);
    EXPECT_EQ(changed.last().at(0).toInt(), ids[0]);
    ASSERT_TRUE(layers().clearPlaylist(ids[0]));
    EXPECT_TRUE(player->playlist()->empty());
    EXPECT_TRUE(layers().playlist(ids[0]).isEmpty());
    // Nothing to play.
    EXPECT_FALSE(layers().play(ids[0]));
}

TEST_F(LayersFacadePlaylist, TellsWhetherTheLayerShuffles)
{
    // The setting is put into a known state first, as the store may have kept another.
    player->disableShuffle();
    EXPECT_FALSE(layers().isShuffled(ids[0]));
    player->enableShuffle();
    EXPECT_TRUE(layers().isShuffled(ids[0]));
    EXPECT_FALSE(layers().isShuffled(ids[1]));
    // Switched off again, because the store hands a layer's state on to later tests.
    player->disableShuffle();
}

// An item the layer's playlist does not hold: one never there, one removed, one of another layer's playlist.
struct BadItem
{
    char const* name;
    // Returns the ID to try. It gets the fixture, since two of the rows have to change a playlist
    // to make their ID.
    std::function<int(LayersFacade&, QList<int> const& items)> make;
};

class LayersFacadeBadItems : public LayersFacadePlaylist, public ::testing::WithParamInterface<BadItem>
{
public:
    // Gives an ID that is good in the second layer's playlist and unknown in the first's, to prove
    // that items are looked up in the layer named.
    static int ofAnotherLayer(LayersFacade& fixture, QList<int> const&)
    {
        // The cast holds because the table serves this fixture alone. It is needed to reach the
        // protected members, which C++ allows only through the class's own type.
        auto* const self = static_cast<LayersFacadeBadItems*>(&fixture);
        auto const playlist = self->engineLayer(1)->player()->playlist();
        playlist->clear();
        // The other playlist's IDs may repeat this one's: one past this one's last is the other's second item.
        for (int i = 0; i < 3; ++i)
            EXPECT_TRUE(playlist->pushSource(QSharedPointer<core::video::source::info::BlankInfo>::create(Qt::red)));
        // The other list holds three items against the two here, so if both number alike, the
        // third ID is one the first list lacks. The check that follows confirms it for this run.
        int const id = playlist->orderedIdentifiers().back();
        EXPECT_FALSE(self->player->playlist()->isItemExist(id)) << "the fixture's item IDs overlap";
        return id;
    }
    // The item is deleted on the engine's playlist directly, while the fixture's snapshot still
    // holds its ID.
    static int removed(LayersFacade& fixture, QList<int> const& items)
    {
        static_cast<LayersFacadeBadItems*>(&fixture)->player->playlist()->deleteItem(items[0]);
        return items[0];
    }
};

BadItem const kBadItems[] = {
    {"Unknown", [](LayersFacade&, QList<int> const&) { return 9999; }},
    {"Negative", [](LayersFacade&, QList<int> const&) { return -1; }},
    {"Removed", &LayersFacadeBadItems::removed},
    {"OfAnotherLayer", &LayersFacadeBadItems::ofAnotherLayer},
};

// Items with a bad ID must change neither the list nor what is active.
TEST_P(LayersFacadeBadItems, AreRefusedWithoutEffect)
{
    // Has to run before the snapshot, since one row removes an item itself.
    int const item = GetParam().make(*this, items);
    std::vector<int> const before = player->playlist()->orderedIdentifiers();
    int const activated = player->activatedItem();
    EXPECT_FALSE(layers().activateItem(ids[0], item));
    EXPECT_FALSE(layers().removeItem(ids[0], item));
    EXPECT_EQ(player->playlist()->orderedIdentifiers(), before);
    EXPECT_EQ(player->activatedItem(), activated);
}

INSTANTIATE_TEST_SUITE_P(Items, LayersFacadeBadItems, ::testing::ValuesIn(kBadItems),
                         [](auto const& info) { return std::string(info.param.name); });

// A seek bar's view of the first layer: a colour item of ten minutes on screen.
class LayersFacadePlayback : public LayersFacade
{
protected:
    // Shows one item with a length of its own, because a position between 0 and 1 can only be
    // judged against a known duration.
    void SetUp() override
    {
        ASSERT_NO_FATAL_FAILURE(LayersFacade::SetUp());
        player = engineLayer(0)->player();
        auto const info = QSharedPointer<core::video::source::info::BlankInfo>::create(Qt::darkGreen);
        // The length keeps playback from spoiling the checks: a tolerance of 0.001 of ten minutes
        // is 0.6 seconds of playing on.
        info->setDuration(std::chrono::minutes(10));
        // The descriptor is compared by identity, so a source left from before does not count as
        // the one wanted.
        ASSERT_TRUE(test_support::showSource(
            *player, info, [&] { return player->currentSource() && player->currentSource()->info() == info; }, 20));
    }

    core::video::player::Player* player = nullptr;
};

TEST_F(LayersFacadePlayback, SeeksTheActiveItemAndReportsWhereItPlays)
{
    // Ten minutes in milliseconds: 10 * 60 * 1000.
    EXPECT_EQ(layers().activeItemDuration(ids[0]), qint64(600000));
    QSignalSpy positions(&layers(), &Layers::playbackPositionChanged);
    ASSERT_TRUE(layers().setPlaybackPosition(ids[0], 0.25));
    EXPECT_NEAR(player->playbackPosition(), 0.25, 1e-3);
    ASSERT_TRUE(positions.count() > 0 || positions.wait(2000));
    EXPECT_EQ(positions.last().at(0).toInt(), ids[0]);
    EXPECT_NEAR(positions.last().at(1).toDouble(), 0.25, 1e-3);
    // An empty answer becomes -1, which lies far from 0.25 and fails the check without reading an
    // empty optional.
    EXPECT_NEAR(layers().playbackPosition(ids[0]).value_or(-1), 0.25, 1e-3);
    // Past the end the player keeps the end.
    ASSERT_TRUE(layers().setPlaybackPosition(ids[0], 1.5));
    EXPECT_LE(layers().playbackPosition(ids[0]).value_or(-1), 1.0);
    // This lower bound also catches an empty answer, which as -1 would pass the upper bound above.
    EXPECT_GE(layers().playbackPosition(ids[0]).value_or(-1), 0.99);
    // Another layer's player stays where it was.
    EXPECT_NEAR(engineLayer(1)->player()->playbackPosition(), 0.0, 1e-3);
    // Looks at each report received, not just the last, so one sent with another layer's ID would
    // be found.
    for (QVariantList const& report : positions)
        EXPECT_EQ(report.at(0).toInt(), ids[0]);
}

TEST_F(LayersFacade, TellsWhenTheEngineLetsALayerGo)
{
    QSignalSpy gone(&layers(), &Layers::layerGone);
    int const added = layers().addLayer(scene->id());
    ASSERT_GT(added, 0);
    // Removed on the scene, so the facade can learn of it only from the engine.
    scene->removeLayer(scene->layers().back());
    // The layer goes when its last holder lets go, which may be after the call, so the report gets
    // up to five seconds.
    ASSERT_TRUE(gone.count() > 0 || gone.wait(5000));
    // One layer gone gives one report, so a listener may clean up on it without counting.
    EXPECT_EQ(gone.count(), 1);
    EXPECT_EQ(gone.last().at(0).toInt(), added);
    EXPECT_FALSE(layers().layer(added).has_value());
}

// The layer under a point of the picture is the topmost one there: the second layer overlaps the first from
// (0.05, 0.05). A point off every layer, or a scene that is not there, has none.
TEST_F(LayersFacade, FindsTheTopmostLayerAtAPoint)
{
    struct Case
    {
        char const* name;
        int sceneId;
        QPointF point;
        int expected;
    };
    // With the places from SetUp, (0.02, 0.02) lies in the first layer alone, (0.1, 0.1) in both
    // and (0.9, 0.9) in neither.
    Case const cases[] = {
        {"first alone", scene->id(), QPointF(0.02, 0.02), ids[0]},
        {"overlap takes the upper", scene->id(), QPointF(0.1, 0.1), ids[1]},
        {"off every layer", scene->id(), QPointF(0.9, 0.9), 0},
        {"unknown scene", 777777, QPointF(0.1, 0.1), 0},
        {"no scene", -1, QPointF(0.1, 0.1), 0},
    };
    for (Case const& c : cases)
        EXPECT_EQ(layers().layerAt(c.sceneId, c.point), c.expected) << c.name;

    // The global scene is one of its own, so its ID must differ from the live scene's.
    IBox* const global = collection->globalBox();
    ASSERT_NE(global, nullptr);
    EXPECT_EQ(layers().globalScene(), global->id());
    EXPECT_NE(layers().globalScene(), scene->id());
}

// Dropped files replace the layer's playlist when at least one is of a kind it plays; the others are left out.
TEST_F(LayersFacadePlaylist, PlaysDroppedFilesInPlaceOfThePlaylist)
{
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    QString const picture = dir.filePath(QStringLiteral("card.png"));
    QImage image(8, 8, QImage::Format_ARGB32);
    image.fill(Qt::red);
    // The picture is a real file on disk, while notes.txt below is just a path for which nothing
    // is written.
    ASSERT_TRUE(image.save(picture));
    QString const notes = dir.filePath(QStringLiteral("notes.txt"));

    // The refusal has to come before the old playlist is cleared, or a wrong drop would empty it.
    // The size check after it proves that order.
    EXPECT_FALSE(layers().playFiles(ids[0], {notes})) << "nothing the layer plays";
    EXPECT_FALSE(layers().playFiles(ids[0], {}));
    EXPECT_EQ(layers().playlist(ids[0]).size(), 2) << "the playlist as it was";

    // The text file comes first in the list, so skipping it must not stop the picture behind it
    // from being taken.
    ASSERT_TRUE(layers().playFiles(ids[0], {notes, picture}));
    QList<core::facade::PlaylistItem> const listed = layers().playlist(ids[0]);
    ASSERT_EQ(listed.size(), 1);
    EXPECT_EQ(listed[0].kind, core::video::source::info::Type::Image);
}

// The tiles' hit test names the topmost layer under a point of the scene's frame by its ID; a point over no layer, an
// unknown scene and a scene removed give none.
TEST_F(LayersFacade, FindsTheTopmostLayerUnderAPoint)
{
    // The lower layer fills the frame and the upper takes the bottom right quarter, so one point
    // lies on both and one on the lower alone.
    engineLayer(0)->setGeometryIfAllowed(QRectF(0, 0, 1, 1));
    engineLayer(1)->setGeometryIfAllowed(QRectF(0.5, 0.5, 0.5, 0.5));
    struct Case
    {
        char const* name;
        QPointF point;
        int expected;
    } const cases[] = {
        {"both layers, the upper wins", QPointF(0.75, 0.75), ids.at(1)},
        {"the lower layer alone", QPointF(0.25, 0.25), ids.at(0)},
    };
    for (Case const& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(layers().layerAt(scene->id(), c.point), c.expected);
    }
    // With the lower layer shrunk to 0 to 0.25 and the upper starting at 0.5, the point (0.4, 0.4)
    // falls in the gap.
    engineLayer(0)->setGeometryIfAllowed(QRectF(0, 0, 0.25, 0.25));
    EXPECT_EQ(layers().layerAt(scene->id(), QPointF(0.4, 0.4)), 0) << "over no layer";
    EXPECT_EQ(layers().layerAt(9999, QPointF(0.75, 0.75)), 0) << "an unknown scene";

    int const other = collection->createBoxAtIndex(1);
    ASSERT_GE(other, 0);
    IBox* const made = collection->boxByID(other);
    made->setPipMode(core::video::pip::FreePip);
    // The layer is made to fill the scene, so that the point asked for is certain to hit it before
    // the scene is removed.
    made->layers().front()->setGeometryIfAllowed(QRectF(0, 0, 1, 1));
    int const shown = layers().layerAt(other, QPointF(0.5, 0.5));
    EXPECT_NE(shown, 0);
    // value(0) gives 0 for an empty order, which equals "no layer". The check above that the
    // answer is not 0 rules that match out.
    EXPECT_EQ(shown, layers().order(other).value(0));
    collection->removeBoxByID(other);
    // The scene is asked for by its ID alone from here on; the pointer to it is not used after the
    // removal.
    EXPECT_EQ(layers().layerAt(other, QPointF(0.5, 0.5)), 0) << "a scene removed";
}

// The editing of overlay objects is the object controller's mode: told, reported as it begins and ends, and ended
// through the facade.
TEST_F(LayersFacade, TellsAndEndsTheEditingOfObjects)
{
    core::video::ObjectController* const controller = collection->objectController();
    ASSERT_NE(controller, nullptr);
    // Ends any editing first, so that the change below is certain to be one and gets reported.
    controller->stopEdit();
    QSignalSpy changes(&layers(), &Layers::editingObjectsChanged);
    EXPECT_FALSE(layers().editingObjects());

    // The mode is set on the controller itself, as another part of the program would do it, and
    // the facade has to notice.
    controller->setMode(core::video::ObjectController::ObjectEditing);
    EXPECT_TRUE(layers().editingObjects());
    ASSERT_FALSE(changes.isEmpty());
    EXPECT_TRUE(changes.last().at(0).toBool());

    layers().stopEditingObjects();
    // Says only that object editing has ended, not which mode follows.
    EXPECT_NE(controller->mode(), core::video::ObjectController::ObjectEditing);
    EXPECT_FALSE(layers().editingObjects());
    EXPECT_FALSE(changes.last().at(0).toBool());
}

// The scene of the selection is that of the selected layer; nothing chosen is no scene, though the selected layer
// falls back on the live scene's active layer.
TEST_F(LayersFacade, TellsTheSceneOfTheSelection)
{
    core::video::ObjectController* const controller = collection->objectController();
    // Takes the second scene if there is one and makes it otherwise. A negative ID from idAtIndex
    // means that the place is empty.
    int const other = collection->idAtIndex(1) >= 0 ? collection->idAtIndex(1) : collection->createBoxAtIndex(1);
    IBox* const made = collection->boxByID(other);
    ASSERT_NE(made, nullptr);
    controller->selectLayer(made->layers().front());
    EXPECT_EQ(layers().selectedScene(), other);
    controller->selectLayer(engineLayer(1));
    EXPECT_EQ(layers().selectedScene(), scene->id());

    // The selection had moved back to the live scene, so it is set to the other scene again before
    // that one is removed.
    controller->selectLayer(made->layers().front());
    collection->removeBoxByID(other);
    EXPECT_NE(layers().selectedScene(), other) << "a scene removed is no scene of the selection";

    // With neither an active nor a selected layer there is nothing to fall back on, and the answer
    // is -1, not a scene's ID.
    scene->setActiveLayer(nullptr);
    controller->selectLayer(nullptr);
    EXPECT_EQ(layers().selectedScene(), -1);
}

// What a layer row follows of the first layer's active item: the source switches, the item's name and the pages of
// a PDF document it shows.
class LayersFacadeShown : public LayersFacade
{
protected:
    // Makes the descriptor the first layer's only and current item.
    bool showOnFirst(QSharedPointer<core::video::source::info::Info> const& info)
    {
        // Set here and not in a SetUp, so a test has to show something on the first layer before
        // it uses player.
        player = engineLayer(0)->player();
        // The test keeps the shared descriptor, so it can rename the very object that the player
        // shows.
        return test_support::showSource(
            *player, info, [&] { return player->currentSource() && player->currentSource()->info() == info; }, 20);
    }

    static QSharedPointer<core::video::source::info::Info> colour(QColor const& value)
    {
        return QSharedPointer<core::video::source::info::BlankInfo>::create(value);
    }

    // A document of that many pages on the first layer, with its client once it knows its pages.
    std::shared_ptr<core::video::pdf::Client> showPdf(int pages)
    {
        // The file lies in the fixture's temporary folder, which stays as long as the test runs.
        QString const path = QString::fromStdString((folder.path() / "pages.pdf").string());
        EXPECT_TRUE(test_support::writeTestPdf(path, std::vector<QSizeF>(pages, test_support::a4PortraitPoints)));
        // A null result tells the caller that the document was not shown, so the tests assert on
        // it before going on.
        if (!showOnFirst(QSharedPointer<core::video::source::info::PdfInfo>::create(path)))
            return nullptr;
        // The cast gives null if the current source is no PDF, and the next line carries that null
        // on without touching it.
        auto const pdf = player->currentSource().dynamicCast<core::video::source::Pdf>();
        auto const client = pdf ? pdf->documentClient() : nullptr;
        EXPECT_TRUE(client);
        // The document learns its pages some time after it is shown, and stepping before that
        // would have no last page to stop at.
        EXPECT_TRUE(client && waitUntil([&] { return client->pageCount() == pages; }));
        return client;
    }

    // Up to 500 turns of 10 ms, about five seconds. qWait runs the event loop, so signals sent
    // from other threads can arrive meanwhile.
    static bool waitUntil(std::function<bool()> const& done)
    {
        for (int turn = 0; turn < 500 && !done(); ++turn)
            QTest::qWait(10);
        // Asked once more, so a condition met during the last wait still counts.
        return done();
    }

    test_support::TempFolder folder;
    core::video::player::Player* player = nullptr;
};

TEST_F(LayersFacadeShown, TellsASourceSwitchAndARenameOfTheActiveItemOnly)
{
    QSignalSpy sources(&layers(), &Layers::sourceChanged);
    QSignalSpy renamed(&layers(), &Layers::activeItemRenamed);
    // Both descriptors are kept in variables, because the renaming is done on them directly and
    // the report has to follow from that.
    auto const first = colour(Qt::red);
    ASSERT_TRUE(showOnFirst(first));
    ASSERT_TRUE(waitUntil([&] { return sources.count() > 0; }));
    for (QVariantList const& report : sources)
        EXPECT_EQ(report.at(0).toInt(), ids[0]);

    first->setName(QStringLiteral("Studio red"));
    ASSERT_TRUE(waitUntil([&] { return renamed.count() > 0; }));
    EXPECT_EQ(renamed.last().at(0).toInt(), ids[0]);
    EXPECT_EQ(renamed.last().at(1).toString(), QStringLiteral("Studio red"));
    EXPECT_EQ(layers().layer(ids[0])->name, QStringLiteral("Studio red"));

    // The item no longer played is renamed unheard; the one played now is heard.
    auto const second = colour(Qt::blue);
    ASSERT_TRUE(showOnFirst(second));
    // Lets reports still under way from the switch arrive, so that the clear() after it removes
    // them.
    QCoreApplication::processEvents();
    renamed.clear();
    first->setName(QStringLiteral("Old red"));
    // Without running the event loop a wrong report could still be waiting in the queue, and the
    // count of 0 would prove nothing.
    QCoreApplication::processEvents();
    EXPECT_EQ(renamed.count(), 0);
    second->setName(QStringLiteral("Studio blue"));
    ASSERT_TRUE(waitUntil([&] { return renamed.count() > 0; }));
    // Exactly one, so the facade listens once to the new item and not again to the old one.
    EXPECT_EQ(renamed.count(), 1);
    EXPECT_EQ(renamed.last().at(1).toString(), QStringLiteral("Studio blue"));
}

TEST_F(LayersFacadeShown, ASourceWithoutPagesHasNoPages)
{
    ASSERT_TRUE(showOnFirst(colour(Qt::green)));
    // No pages is an empty optional, not a count of 0, so the interface can tell a colour from a
    // document.
    EXPECT_FALSE(layers().pageCount(ids[0]).has_value());
    EXPECT_FALSE(layers().currentPage(ids[0]).has_value());
    EXPECT_FALSE(layers().nextPage(ids[0]));
    EXPECT_FALSE(layers().previousPage(ids[0]));
    EXPECT_FALSE(layers().pageCount(ids[1]).has_value()) << "an empty layer";
}

// Steps from the first page of a five-page document, and where the document ends up.
struct PageSteps
{
    char const* name;
    // +1 a step on, -1 a step back, taken without waiting for the document to draw.
    std::vector<int> steps;
    // Counted from 0, so in a document of five pages the last is 4.
    int page;
};

// Two quick steps must reach page 2: if the second counted from the page drawn, still 0, it would
// end at 1. Six steps on stop at 4, a step back from 0 stays there, and three on and one back go
// 1, 2, 3, 2.
PageSteps const kPageSteps[] = {
    {"TwoOnQuickly", {1, 1}, 2},
    {"BackFromTheFirst", {-1}, 0},
    {"OnPastTheLast", {1, 1, 1, 1, 1, 1}, 4},
    {"OnAndBack", {1, 1, 1, -1}, 2},
};

class LayersFacadePages : public LayersFacadeShown, public ::testing::WithParamInterface<PageSteps>
{
};

// Steps are counted from the page asked for last, not from the one drawn last. The facade
// therefore answers with the new page at once, and the document follows later.
TEST_P(LayersFacadePages, StepThroughTheDocumentFromThePageAskedForLast)
{
    auto const client = showPdf(5);
    ASSERT_TRUE(client);
    EXPECT_EQ(layers().pageCount(ids[0]), 5);
    EXPECT_EQ(layers().currentPage(ids[0]), 0);
    QSignalSpy pages(&layers(), &Layers::currentPageChanged);
    // A step beyond either end returns true as well: the command is taken and the page simply
    // stays.
    for (int const step : GetParam().steps)
        EXPECT_TRUE(step > 0 ? layers().nextPage(ids[0]) : layers().previousPage(ids[0]));
    int const page = GetParam().page;
    EXPECT_EQ(layers().currentPage(ids[0]), page) << "the page asked for, before the document has drawn it";
    ASSERT_TRUE(waitUntil([&] { return client->currentPageIndex() == page; }));
    // The row that ends on page 0 has not moved at all, so there is no report to wait for.
    if (page > 0) {
        // Pages passed on the way may be reported too, so the wait is for the last report to name
        // the final page.
        ASSERT_TRUE(waitUntil([&] { return !pages.isEmpty() && pages.last().at(1).toInt() == page; }));
        EXPECT_EQ(pages.last().at(0).toInt(), ids[0]);
    }
    EXPECT_EQ(layers().currentPage(ids[0]), page);
}

INSTANTIATE_TEST_SUITE_P(Steps, LayersFacadePages, ::testing::ValuesIn(kPageSteps),
                         [](auto const& info) { return std::string(info.param.name); });

// The source menu's layer section.
// One step up or down, bottom first; at the order's end the step is refused and the scene is not reordered.
TEST_F(LayersFacade, StepsALayerByOnePlaceAndRefusesAtTheEnds)
{
    // The third layer gives a middle one, which has room in both directions, and its ID joins the
    // end of the list because it goes on top.
    ids << layers().addLayer(scene->id());
    ASSERT_EQ(ids.size(), 3);
    struct Step
    {
        char const* name;
        bool forward;
        int layer;
        bool moved;
        QList<int> order;
    };
    // The numbers are places in ids, bottom first. Moving the bottom layer forward turns 0, 1, 2
    // into 1, 0, 2, and moving the top one backward gives 0, 2, 1.
    Step const steps[] = {
        {"bottom forward", true, 0, true, {1, 0, 2}}, {"top backward", false, 2, true, {0, 2, 1}},
        {"middle forward", true, 1, true, {0, 2, 1}}, {"middle backward", false, 1, true, {1, 0, 2}},
        {"top forward", true, 2, false, {0, 1, 2}},   {"bottom backward", false, 0, false, {0, 1, 2}},
    };
    for (Step const& step : steps) {
        SCOPED_TRACE(step.name);
        // Each step starts from the same order. It is restored before the spy is made, so its own
        // report is not counted.
        ASSERT_TRUE(layers().setOrder(scene->id(), ids));
        QSignalSpy changed(&layers(), &Layers::layersChanged);
        int const id = ids[step.layer];
        EXPECT_EQ(step.forward ? layers().bringForward(id) : layers().sendBackward(id), step.moved);
        QList<int> expected;
        for (int const at : step.order)
            expected << ids[at];
        EXPECT_EQ(layers().order(scene->id()), expected);
        // A refused step has to be silent too, and a step taken has to be reported by the time it
        // returns.
        EXPECT_EQ(changed.isEmpty(), !step.moved);
    }
}

// A layer copied as bytes comes back as a new layer on top of another scene, as often as wanted, with its settings;
// bytes that are no layer's, and an unknown scene, add nothing.
TEST_F(LayersFacade, ExportedLayerBytesImportAsANewLayer)
{
    // The place and the opacity are set to uncommon values, so a new layer with defaults could not
    // pass for the copy.
    ASSERT_TRUE(layers().setGeometry(ids[1], QRectF(0.1, 0.2, 0.3, 0.4)));
    engineLayer(1)->setOpacity(40);
    QByteArray const bytes = layers().exportLayer(ids[1]);
    ASSERT_FALSE(bytes.isEmpty());

    int const other = collection->createBoxAtIndex(1);
    IBox* const target = collection->boxByID(other);
    ASSERT_NE(target, nullptr);
    target->setPipMode(core::video::pip::FreePip);
    // A new scene may come with layers of its own, so the count is taken before the first paste.
    int const before = target->layerCount();
    QSignalSpy changed(&layers(), &Layers::layersChanged);
    // Pasting twice shows that the bytes are not used up, and that each paste makes a further
    // layer with its own ID.
    for (int pasted = 1; pasted <= 2; ++pasted) {
        int const made = layers().importLayer(other, bytes);
        ASSERT_GT(made, 0);
        EXPECT_FALSE(ids.contains(made));
        EXPECT_EQ(layers().order(other).last(), made);
        std::optional<LayerInfo> const info = layers().layer(made);
        ASSERT_TRUE(info.has_value());
        EXPECT_EQ(info->sceneId, other);
        EXPECT_EQ(info->geometry, QRectF(0.1, 0.2, 0.3, 0.4));
        // The opacity is read from the engine's layer; the place comes from the facade's entry
        // above.
        EXPECT_EQ(target->layers().last()->opacity(), 40);
        EXPECT_EQ(target->layerCount(), before + pasted);
    }
    EXPECT_FALSE(changed.isEmpty());
    EXPECT_EQ(scene->layerCount(), ids.size()) << "copying leaves the scene as it was";

    struct Bad
    {
        char const* name;
        int sceneId;
        QByteArray bytes;
    };
    // The binary row gives its length of 3, because its first byte is zero and would otherwise end
    // the text at once. The last two rows use good bytes, so the scene alone is at fault.
    Bad const bad[] = {
        {"foreign bytes", other, QByteArray("not a layer at all")},
        {"binary junk", other, QByteArray("\x00\x01\xff", 3)},
        {"no bytes", other, QByteArray()},
        {"unknown scene", 777777, bytes},
        {"no scene", -1, bytes},
    };
    int const count = target->layerCount();
    for (Bad const& b : bad) {
        EXPECT_EQ(layers().importLayer(b.sceneId, b.bytes), 0) << b.name;
        // A failed import must not leave a half-made layer behind in the scene.
        EXPECT_EQ(target->layerCount(), count) << b.name;
    }
    collection->removeBoxByID(other);
}

// The scene's layout and whether it lets layers go, as the menu asks before it offers "Remove layer".
TEST_F(LayersFacade, TellsTheLayoutAndWhetherLayersCanBeRemoved)
{
    std::optional<core::video::pip::Type> const mode = layers().pipMode(scene->id());
    ASSERT_TRUE(mode.has_value());
    EXPECT_EQ(*mode, scene->pipMode());
    // Compared with what the scene itself says and not with a fixed value, since the answer
    // depends on the scene's state.
    EXPECT_EQ(layers().canRemoveLayers(scene->id()), scene->canRemoveLayers());
    for (int const unknown : {777777, -1}) {
        EXPECT_FALSE(layers().pipMode(unknown).has_value()) << unknown;
        // An unknown scene answers false, so a menu that asks this would not offer the removal.
        EXPECT_FALSE(layers().canRemoveLayers(unknown)) << unknown;
    }
}

// A playlist's "Add source" goes after the items there; choices not on offer leave the playlist as it was.
TEST_F(LayersFacadePlaylist, AppendsChoicesAfterThePlaylistsItems)
{
    QSignalSpy changed(&layers(), &Layers::playlistChanged);
    core::facade::SourceChoice colour;
    colour.kind = core::video::source::info::Type::Blank;
    colour.color = Qt::blue;
    // A picture whose path names no file, so it is a choice that cannot be taken.
    core::facade::SourceChoice missing;
    missing.kind = core::video::source::info::Type::Image;
    missing.id = QStringLiteral("/nonexistent/card.png");

    EXPECT_FALSE(layers().appendSources(ids[0], {missing})) << "nothing on offer";
    EXPECT_FALSE(layers().appendSources(ids[0], {}));
    EXPECT_EQ(layers().playlist(ids[0]).size(), 2);

    // The bad choice comes first and is skipped, so the list grows from two items to three, not to
    // four.
    ASSERT_TRUE(layers().appendSources(ids[0], {missing, colour}));
    QList<core::facade::PlaylistItem> const listed = layers().playlist(ids[0]);
    ASSERT_EQ(listed.size(), 3);
    EXPECT_EQ(listed[0].name, QStringLiteral("Title card"));
    EXPECT_EQ(listed[1].name, QStringLiteral("Intermission"));
    EXPECT_EQ(listed[2].kind, core::video::source::info::Type::Blank);
    EXPECT_FALSE(changed.isEmpty());
}

// An empty layer has nothing for the properties to crop and no source whose size it could take.
TEST_F(LayersFacade, AnEmptyLayerOffersNoCropAndNoSourceSize)
{
    // The store may have filled this layer in an earlier run, so its list is emptied first.
    engineLayer(1)->player()->playlist()->clear();
    QRectF const before = engineLayer(1)->geometry();
    EXPECT_FALSE(layers().canCropActiveItem(ids[1]));
    EXPECT_FALSE(layers().fitToNativeSize(ids[1]));
    // A refused fit must leave the layer where it is.
    EXPECT_EQ(engineLayer(1)->geometry(), before);
}

TEST_P(LayersFacadeGone, MenuCommandsAreRefusedWithoutEffect)
{
    int const gone = GetParam().make(*this, layers(), *scene);
    QList<LayerPtr> const before = scene->layers();
    EXPECT_FALSE(layers().bringForward(gone));
    EXPECT_FALSE(layers().sendBackward(gone));
    EXPECT_FALSE(layers().fitToNativeSize(gone));
    EXPECT_TRUE(layers().exportLayer(gone).isEmpty());
    EXPECT_FALSE(layers().canCropActiveItem(gone));
    // The choice is one that a living layer takes, so the refusal can only be due to the ID.
    core::facade::SourceChoice colour;
    colour.kind = core::video::source::info::Type::Blank;
    EXPECT_FALSE(layers().appendSources(gone, {colour}));
    EXPECT_FALSE(layers().editLayer(gone));
    EXPECT_EQ(scene->layers(), before);
    // editLayer on a dead ID must not open the editing either, as there would be nothing to edit.
    EXPECT_EQ(collection->objectController()->mode(), core::video::ObjectController::NoObjectEditing);
}

// The layout strip of a scene's menu: the layout switches through the facade and its signal tells it; the default
// places come back as the scene itself puts them; an unknown scene is refused without effect.
TEST_F(LayersFacade, SwitchesTheLayoutAndPutsTheLayersInTheirDefaultPlaces)
{
    QSignalSpy layout(&layers(), &Layers::pipModeChanged);
    ASSERT_TRUE(layers().setPipMode(scene->id(), core::video::pip::HorizontallySplitted));
    EXPECT_EQ(scene->pipMode(), core::video::pip::HorizontallySplitted);
    ASSERT_TRUE(layout.count() > 0 || layout.wait(2000));
    EXPECT_EQ(layout.last().at(0).toInt(), scene->id());
    EXPECT_EQ(layout.last().at(1).value<core::video::pip::Type>(), core::video::pip::HorizontallySplitted);
    // Back to the free layout before the layers are moved about, since the rest of the test places
    // them by hand.
    ASSERT_TRUE(layers().setPipMode(scene->id(), core::video::pip::FreePip));

    // Puts the layers on one small spot, so that resetting their places has something to change.
    auto const scatter = [this] {
        for (LayerPtr const& layer : scene->layers())
            layer->setGeometryIfAllowed(QRectF(0.6, 0.6, 0.1, 0.1));
    };
    auto const places = [this] {
        QList<QRectF> found;
        for (LayerPtr const& layer : scene->layers())
            found << layer->geometry();
        return found;
    };
    scatter();
    QList<QRectF> const scattered = places();
    // The scene's own result is recorded first and serves as the measure for the facade's, so no
    // default places are written into the test.
    scene->setDefaultLayersGeometry();
    QList<QRectF> const defaults = places();
    ASSERT_NE(defaults, scattered) << "the fixture's places must differ from the default ones";
    // Scattered again, because the layers already stand in their default places and a reset that
    // did nothing would pass.
    scatter();
    ASSERT_TRUE(layers().resetGeometry(scene->id()));
    EXPECT_EQ(places(), defaults);

    // The layers are scattered once more, so a refused reset that still acted on this scene would
    // show in the last check.
    scatter();
    for (int const unknown : {777777, -1}) {
        EXPECT_FALSE(layers().setPipMode(unknown, core::video::pip::CrossSplitted)) << unknown;
        EXPECT_FALSE(layers().resetGeometry(unknown)) << unknown;
    }
    EXPECT_EQ(scene->pipMode(), core::video::pip::FreePip);
    EXPECT_EQ(places(), scattered);
}

// "Create playlist" of the create-source menu: a playlist layer on top, with an ID of its own.
TEST_F(LayersFacade, AddsAPlaylistLayerOnTop)
{
    QSignalSpy changed(&layers(), &Layers::layersChanged);
    // Made in one call, so no plain layer has to be added first and then switched.
    int const added = layers().addPlaylistLayer(scene->id());
    ASSERT_GT(added, 0);
    EXPECT_FALSE(ids.contains(added));
    ASSERT_EQ(scene->layerCount(), ids.size() + 1);
    // Read from the engine as well as from the facade's entry, since either one could be right
    // without the other.
    EXPECT_TRUE(scene->layers().back()->isPlaylist());
    EXPECT_EQ(layers().order(scene->id()).back(), added);
    ASSERT_TRUE(layers().layer(added).has_value());
    EXPECT_TRUE(layers().layer(added)->playlist);
    ASSERT_TRUE(changed.count() > 0 || changed.wait(2000));
    EXPECT_EQ(changed.last().at(0).toInt(), scene->id());

    for (int const unknown : {777777, -1})
        EXPECT_EQ(layers().addPlaylistLayer(unknown), 0) << unknown;
    // The refused calls must not have put their layer into the live scene instead.
    EXPECT_EQ(scene->layerCount(), ids.size() + 1);
}

// A row's double click: the layer becomes the selection and the properties open.
TEST_F(LayersFacade, OpensALayerForEditing)
{
    core::video::ObjectController* const controller = collection->objectController();
    // Editing is ended first, so that opening the layer is a real change of mode and is reported.
    controller->stopEdit();
    QSignalSpy editing(&layers(), &Layers::editingObjectsChanged);
    // One call does two things, choosing the layer and switching the controller's mode, and both
    // are checked.
    ASSERT_TRUE(layers().editLayer(ids[1]));
    EXPECT_EQ(layers().selectedLayer(), ids[1]);
    EXPECT_EQ(controller->selectedLayer(), engineLayer(1));
    EXPECT_EQ(controller->mode(), core::video::ObjectController::ObjectEditing);
    ASSERT_TRUE(editing.count() > 0 || editing.wait(2000));
    EXPECT_TRUE(editing.last().at(0).toBool());
    controller->stopEdit();
}

// The playlist views' commands: an item in full, an item moved, an item's own duration and colour, how the list
// plays, and the playlist file.

struct ShownItem
{
    char const* name;
    // Makes a new descriptor for each test, so a change to one cannot reach another row.
    std::function<QSharedPointer<core::video::source::info::Info>()> make;
    core::video::source::info::Type kind;
    QString file;
    QColor color;
    // Colours and pictures carry a duration that can be set, while for films and web videos this
    // is false and the seconds are 0.
    bool hasOwnDuration;
    qint64 durationSeconds;
};

// Fields that a kind does not have are expected empty: no file for a colour, and an invalid QColor
// for the others. The paths name no real files, since the test only reads the descriptors.
ShownItem const kShownItems[] = {
    {"Colour",
     [] {
         auto const made = QSharedPointer<core::video::source::info::BlankInfo>::create(QColor(Qt::darkCyan));
         made->setDuration(std::chrono::seconds(7));
         return made;
     },
     core::video::source::info::Type::Blank, QString(), QColor(Qt::darkCyan), true, 7},
    {"Picture",
     [] {
         auto const made = QSharedPointer<core::video::source::info::ImageInfo>::create(QStringLiteral("/pics/a.png"));
         made->setDuration(std::chrono::seconds(12));
         return made;
     },
     core::video::source::info::Type::Image, QStringLiteral("/pics/a.png"), QColor(), true, 12},
    {"Movie",
     [] { return QSharedPointer<core::video::source::info::MovieInfo>::create(QStringLiteral("/films/b.mp4")); },
     core::video::source::info::Type::Movie, QStringLiteral("/films/b.mp4"), QColor(), false, 0},
    {"WebVideo",
     [] {
         return QSharedPointer<core::video::source::info::YoutubeInfo>::create(
             QStringLiteral("https://video.example/watch?v=1"), QStringLiteral("Talk"),
             core::video::source::info::YoutubeInfo::Quality{});
     },
     core::video::source::info::Type::Youtube, QStringLiteral("https://video.example/watch?v=1"), QColor(), false, 0},
};

class LayersFacadeShownItems : public LayersFacadePlaylist, public ::testing::WithParamInterface<ShownItem>
{
};

TEST_P(LayersFacadeShownItems, TellTheirKindFileColourAndDuration)
{
    ShownItem const& expected = GetParam();
    auto const made = expected.make();
    // Goes behind the fixture's two items, so the last ID in the list is the new one's.
    ASSERT_TRUE(player->playlist()->pushSource(made));
    int const itemId = player->playlist()->orderedIdentifiers().back();

    std::optional<core::facade::PlaylistItem> const item = layers().playlistItem(ids[0], itemId);
    ASSERT_TRUE(item.has_value());
    EXPECT_EQ(item->id, itemId);
    // The name is taken from the descriptor, as each kind forms its own.
    EXPECT_EQ(item->name, made->name());
    EXPECT_EQ(item->kind, expected.kind);
    EXPECT_EQ(item->file, expected.file);
    EXPECT_EQ(item->color, expected.color);
    EXPECT_EQ(item->hasOwnDuration, expected.hasOwnDuration);
    EXPECT_EQ(item->durationSeconds, expected.durationSeconds);
    // The list says the same of it.
    QList<core::facade::PlaylistItem> const listed = layers().playlist(ids[0]);
    ASSERT_EQ(listed.size(), 3);
    EXPECT_EQ(listed.last().file, expected.file);
    EXPECT_EQ(listed.last().hasOwnDuration, expected.hasOwnDuration);
}

INSTANTIATE_TEST_SUITE_P(Kinds, LayersFacadeShownItems, ::testing::ValuesIn(kShownItems),
                         [](auto const& info) { return std::string(info.param.name); });

struct ItemMove
{
    char const* name;
    // The item moved, by its place among the three, and the place asked for.
    int from;
    // Counted in the list before the item is taken out: the item goes in front of the one that
    // stood there.
    int position;
    std::vector<int> order;
};

// With items 0, 1, 2, moving the first to place 2 sets it before item 2 and gives 1, 0, 2. Place 3
// is the end and gives 1, 2, 0, and so does 50, since a place past the end means last.
ItemMove const kItemMoves[] = {
    {"LastToFront", 2, 0, {2, 0, 1}},
    {"FirstToEnd", 0, 3, {1, 2, 0}},
    {"FirstBeforeTheLast", 0, 2, {1, 0, 2}},
    {"PastTheEndGoesLast", 0, 50, {1, 2, 0}},
};

class LayersFacadeItemMoves : public LayersFacadePlaylist, public ::testing::WithParamInterface<ItemMove>
{
};

TEST_P(LayersFacadeItemMoves, PutTheItemWhereAsked)
{
    // A third item is needed, because with two a move to the middle could not be told from a move
    // to the end.
    ASSERT_TRUE(player->playlist()->pushSource(QSharedPointer<core::video::source::info::BlankInfo>::create(Qt::red)));
    std::vector<int> const three = player->playlist()->orderedIdentifiers();
    ASSERT_EQ(three.size(), 3u);
    QSignalSpy changed(&layers(), &Layers::playlistChanged);

    ASSERT_TRUE(layers().moveItem(ids[0], three[std::size_t(GetParam().from)], GetParam().position));
    std::vector<int> expected;
    // Turns the row's places into the IDs this run gave the items.
    for (int const at : GetParam().order)
        expected.push_back(three[std::size_t(at)]);
    EXPECT_EQ(player->playlist()->orderedIdentifiers(), expected);
    ASSERT_GE(changed.count(), 1);
    EXPECT_EQ(changed.last().at(0).toInt(), ids[0]);
}

INSTANTIATE_TEST_SUITE_P(Places, LayersFacadeItemMoves, ::testing::ValuesIn(kItemMoves),
                         [](auto const& info) { return std::string(info.param.name); });

// The two ends are treated differently: a place past the end is brought back to it, a negative one
// is refused.
TEST_F(LayersFacadePlaylist, AMoveToANegativePlaceIsRefused)
{
    std::vector<int> const before = player->playlist()->orderedIdentifiers();
    EXPECT_FALSE(layers().moveItem(ids[0], items[1], -1));
    EXPECT_EQ(player->playlist()->orderedIdentifiers(), before);
}

TEST_F(LayersFacadePlaylist, SetsAnItemsDurationAndColourAndReportsTheItem)
{
    QSignalSpy changed(&layers(), &Layers::playlistItemChanged);
    // The cast holds because the fixture's items are colours. The test then reads the same object
    // that the playlist plays from.
    auto const colour = player->playlist()->item(items[1]).staticCast<core::video::source::info::BlankInfo>();

    ASSERT_TRUE(layers().setItemDuration(ids[0], items[1], 42));
    EXPECT_EQ(colour->duration(), std::chrono::seconds(42));
    ASSERT_GE(changed.count(), 1);
    // The report names the layer and the item but not what changed, so a listener has to read the
    // item again.
    EXPECT_EQ(changed.last(), (QVariantList{ids[0], items[1]}));
    EXPECT_EQ(layers().playlistItem(ids[0], items[1])->durationSeconds, 42);

    // Cleared so that the report of the duration cannot pass for that of the colour.
    changed.clear();
    ASSERT_TRUE(layers().setItemColor(ids[0], items[1], QColor(Qt::yellow)));
    EXPECT_EQ(colour->color(), QColor(Qt::yellow));
    ASSERT_GE(changed.count(), 1);
    EXPECT_EQ(changed.last(), (QVariantList{ids[0], items[1]}));
    // A colour source takes its colour's name.
    EXPECT_EQ(layers().playlistItem(ids[0], items[1])->name, colour->name());

    // Nonsense values change nothing.
    EXPECT_FALSE(layers().setItemDuration(ids[0], items[1], 0));
    // A default-made QColor is invalid, which is how "no colour" looks here.
    EXPECT_FALSE(layers().setItemColor(ids[0], items[1], QColor()));
    EXPECT_EQ(colour->duration(), std::chrono::seconds(42));
    EXPECT_EQ(colour->color(), QColor(Qt::yellow));
}

// A film has neither a duration to set nor a colour, so both commands are refused although the
// item is in the list.
TEST_F(LayersFacadePlaylist, AnItemOfAnotherKindKeepsWhatItHasNot)
{
    auto const movie = QSharedPointer<core::video::source::info::MovieInfo>::create(QStringLiteral("/films/b.mp4"));
    ASSERT_TRUE(player->playlist()->pushSource(movie));
    int const movieId = player->playlist()->orderedIdentifiers().back();
    EXPECT_FALSE(layers().setItemDuration(ids[0], movieId, 30));
    EXPECT_FALSE(layers().setItemColor(ids[0], movieId, QColor(Qt::red)));
    EXPECT_EQ(layers().playlistItem(ids[0], movieId)->name, movie->name());
}

TEST_F(LayersFacadePlaylist, AnItemNoLongerListedReportsNothing)
{
    // The shared pointer keeps the item alive after its removal, so it can still be renamed and
    // could still be heard.
    auto const removed = player->playlist()->item(items[0]);
    ASSERT_TRUE(layers().removeItem(ids[0], items[0]));
    QSignalSpy changed(&layers(), &Layers::playlistItemChanged);
    removed->setName(QStringLiteral("Renamed after it left"));
    // Gives a report that is wrongly sent through the event loop the chance to arrive before the
    // count is read.
    QCoreApplication::processEvents();
    EXPECT_EQ(changed.count(), 0);
}

TEST_F(LayersFacadePlaylist, SetsHowThePlaylistPlaysAndReportsIt)
{
    // The three settings start from values that differ from those set below, so each call is a
    // real change.
    player->playlist()->setCommonDuration(core::video::player::PlayList::Seconds(10));
    player->transition().setType(core::video::transition::Type::Crossfade);
    player->transition().setDuration(std::chrono::milliseconds(500));
    QSignalSpy changed(&layers(), &Layers::playlistSettingsChanged);

    ASSERT_TRUE(layers().setItemsDuration(ids[0], 30));
    ASSERT_TRUE(layers().setTransitionType(ids[0], core::video::transition::Type::WipeVertical));
    ASSERT_TRUE(layers().setTransitionDuration(ids[0], std::chrono::milliseconds(1500)));
    EXPECT_EQ(player->playlist()->commonDuration().count(), 30);
    EXPECT_EQ(player->transition().type(), core::video::transition::Type::WipeVertical);
    EXPECT_EQ(player->transition().duration(), std::chrono::milliseconds(1500));

    core::facade::PlaylistSettings expected;
    expected.itemsDurationSeconds = 30;
    expected.transition = core::video::transition::Type::WipeVertical;
    expected.transitionDuration = std::chrono::milliseconds(1500);
    EXPECT_EQ(layers().playlistSettings(ids[0]), expected);
    // Three changes give at least three reports, and the last must hold all three new values
    // together.
    ASSERT_GE(changed.count(), 3);
    EXPECT_EQ(changed.last().at(0).toInt(), ids[0]);
    EXPECT_EQ(changed.last().at(1).value<core::facade::PlaylistSettings>(), expected);
    // Every report carries the whole settings as they are at that moment: the first one only the new duration.
    auto const first = changed.first().at(1).value<core::facade::PlaylistSettings>();
    // After the first call the duration is already 30 while the transition is still the Crossfade
    // set at the start.
    EXPECT_EQ(first.itemsDurationSeconds, 30);
    EXPECT_EQ(first.transition, core::video::transition::Type::Crossfade);

    // The other layer's settings are its own.
    EXPECT_NE(layers().playlistSettings(ids[1]), expected);

    changed.clear();
    // Zero seconds and a negative transition are refused. The settings stay whole and nothing is
    // reported.
    EXPECT_FALSE(layers().setItemsDuration(ids[0], 0));
    EXPECT_FALSE(layers().setTransitionDuration(ids[0], std::chrono::milliseconds(-1)));
    EXPECT_EQ(layers().playlistSettings(ids[0]), expected);
    EXPECT_EQ(changed.count(), 0);
}

TEST_F(LayersFacadePlaylist, AFileOfThePlaylistLoadsBackWhole)
{
    std::optional<QByteArray> const saved = layers().playlistFile(ids[0]);
    ASSERT_TRUE(saved.has_value());
    ASSERT_FALSE(saved->isEmpty());
    // The bytes are the playlist's own serialisation.
    QByteArray own;
    {
        // Writes the playlist into memory through a QDataStream, and the facade's bytes must equal
        // this exactly.
        QBuffer buffer(&own);
        buffer.open(QIODevice::WriteOnly);
        QDataStream stream(&buffer);
        player->playlist()->serialize(stream);
    }
    EXPECT_EQ(*saved, own);

    // The list is emptied first, so the two items found later can only come from the bytes.
    ASSERT_TRUE(layers().clearPlaylist(ids[0]));
    QSignalSpy changed(&layers(), &Layers::playlistChanged);
    // An empty text means success; otherwise the answer is a message.
    EXPECT_EQ(layers().loadPlaylistFile(ids[0], *saved), QString());
    QList<core::facade::PlaylistItem> const loaded = layers().playlist(ids[0]);
    ASSERT_EQ(loaded.size(), 2);
    EXPECT_EQ(loaded[0].name, QStringLiteral("Title card"));
    EXPECT_EQ(loaded[1].name, QStringLiteral("Intermission"));
    EXPECT_GE(changed.count(), 1);
}

TEST_F(LayersFacadePlaylist, ADamagedFileLeavesThePlaylistAsItWas)
{
    QByteArray damaged = *layers().playlistFile(ids[0]);
    // Cuts away the second half, so the data begins correctly and ends too early. Items already
    // read must not reach the playlist.
    damaged.chop(damaged.size() / 2);
    std::vector<int> const before = player->playlist()->orderedIdentifiers();
    for (QByteArray const& bytes : {damaged, QByteArray("not a playlist"), QByteArray()}) {
        EXPECT_FALSE(layers().loadPlaylistFile(ids[0], bytes).isEmpty()) << bytes.size();
        // The IDs are compared, so a list rebuilt with equal items but new IDs would count as
        // changed.
        EXPECT_EQ(player->playlist()->orderedIdentifiers(), before);
    }
}

TEST_P(LayersFacadeBadItems, PlaylistViewCommandsAreRefusedWithoutEffect)
{
    // Run before the snapshot below, for one of the rows takes an item out.
    int const item = GetParam().make(*this, items);
    std::vector<int> const before = player->playlist()->orderedIdentifiers();
    EXPECT_FALSE(layers().playlistItem(ids[0], item).has_value());
    EXPECT_FALSE(layers().moveItem(ids[0], item, 0));
    EXPECT_FALSE(layers().setItemDuration(ids[0], item, 20));
    EXPECT_FALSE(layers().setItemColor(ids[0], item, QColor(Qt::green)));
    EXPECT_EQ(player->playlist()->orderedIdentifiers(), before);
    // The bad ID may have been mistaken for a neighbour's, so each remaining item is checked for
    // the duration of 20 and the green that were refused.
    for (int const kept : before) {
        auto const colour = player->playlist()->item(kept).staticCast<core::video::source::info::BlankInfo>();
        EXPECT_NE(colour->duration(), std::chrono::seconds(20));
        EXPECT_NE(colour->color(), QColor(Qt::green));
    }
}

TEST_P(LayersFacadeGone, PlaylistViewCommandsAreRefusedWithoutEffect)
{
    int const gone = GetParam().make(*this, layers(), *scene);
    QList<LayerPtr> const before = scene->layers();
    EXPECT_FALSE(layers().playlistItem(gone, 0).has_value());
    EXPECT_FALSE(layers().moveItem(gone, 0, 0));
    EXPECT_FALSE(layers().setItemDuration(gone, 0, 5));
    EXPECT_FALSE(layers().setItemColor(gone, 0, QColor(Qt::red)));
    EXPECT_FALSE(layers().playlistSettings(gone).has_value());
    EXPECT_FALSE(layers().setItemsDuration(gone, 5));
    EXPECT_FALSE(layers().setTransitionType(gone, core::video::transition::Type::ThroughBlack));
    EXPECT_FALSE(layers().setTransitionDuration(gone, std::chrono::milliseconds(100)));
    EXPECT_FALSE(layers().playlistFile(gone).has_value());
    // The bytes come from a living layer and load well, so the message returned is about the
    // layer's ID.
    EXPECT_FALSE(layers().loadPlaylistFile(gone, *layers().playlistFile(ids[0])).isEmpty());
    EXPECT_FALSE(layers().resetCrop(gone));
    EXPECT_EQ(scene->layers(), before);
}

} // namespace

namespace {

// A layer row's "Add new" playlist entry: the layer becomes a playlist layer, and back; the row hears of it through
// nameChanged.
TEST_F(LayersFacade, MakesALayerAPlaylistLayerAndBack)
{
    // Starts as a plain layer whatever the store kept, and before the spy, so that this change is
    // not counted.
    engineLayer(1)->setAsPlaylist(false);
    QSignalSpy names(&layers(), &Layers::nameChanged);
    ASSERT_TRUE(layers().setAsPlaylist(ids[1], true));
    EXPECT_TRUE(engineLayer(1)->isPlaylist());
    // The first layer must not have been switched along with the second.
    EXPECT_FALSE(engineLayer(0)->isPlaylist());
    EXPECT_TRUE(layers().layer(ids[1])->playlist);
    ASSERT_EQ(names.count(), 1);
    EXPECT_EQ(names.first().at(0).toInt(), ids[1]);
    ASSERT_TRUE(layers().setAsPlaylist(ids[1], false));
    EXPECT_FALSE(engineLayer(1)->isPlaylist());
    // Counted exactly, so each switch gives one report and no more.
    EXPECT_EQ(names.count(), 2);
    // The same state again changes nothing and says nothing.
    ASSERT_TRUE(layers().setAsPlaylist(ids[1], false));
    EXPECT_EQ(names.count(), 2);
}

// The row's previous and next item: one step in the user's order, round from either end, each played and reported.
TEST_F(LayersFacadePlaylist, StepsToTheNextAndPreviousItemRoundTheEnds)
{
    // With shuffle on, the next item would not have to be the neighbour in the user's order.
    player->disableShuffle();
    ASSERT_TRUE(layers().activateItem(ids[0], items[0]));
    QSignalSpy active(&layers(), &Layers::activeItemChanged);
    struct Step
    {
        char const* name;
        bool next;
        int expected;
    };
    // From item 0 of two: next gives 1, next again wraps to 0, previous wraps to 1 and previous
    // gives 0. Each step starts where the one before it ended.
    for (Step const& step : {Step{"next", true, 1}, Step{"next past the end", true, 0},
                             Step{"previous past the start", false, 1}, Step{"previous", false, 0}}) {
        // Emptied before each step, so a report from an earlier one cannot stand in for a missing
        // one.
        active.clear();
        ASSERT_TRUE(step.next ? layers().playNextItem(ids[0]) : layers().playPreviousItem(ids[0])) << step.name;
        EXPECT_EQ(player->activatedItem(), items[step.expected]) << step.name;
        ASSERT_GE(active.count(), 1) << step.name;
        EXPECT_EQ(active.last(), (QVariantList{ids[0], items[step.expected]})) << step.name;
    }

    // An empty playlist has nothing to step to.
    player->playlist()->clear();
    EXPECT_FALSE(layers().playNextItem(ids[0]));
    EXPECT_FALSE(layers().playPreviousItem(ids[0]));
}

TEST_P(LayersFacadeGone, RowCommandsAreRefusedWithoutEffect)
{
    int const gone = GetParam().make(*this, layers(), *scene);
    // One flag for each layer, taken after the ID was made, so a switch that landed on a wrong
    // layer shows in the comparison.
    std::vector<bool> before;
    for (LayerPtr const& layer : scene->layers())
        before.push_back(layer->isPlaylist());
    EXPECT_FALSE(layers().setAsPlaylist(gone, true));
    EXPECT_FALSE(layers().playNextItem(gone));
    EXPECT_FALSE(layers().playPreviousItem(gone));
    std::vector<bool> after;
    for (LayerPtr const& layer : scene->layers())
        after.push_back(layer->isPlaylist());
    EXPECT_EQ(after, before);
}

} // namespace
// The crop helpers' reset: the picture the first layer shows gets its whole frame back; a colour has no crop, and
// another layer's ID or one that names nothing leaves the crop as it is.
TEST_F(LayersFacade, ResetsTheCropOfTheSourceTheLayerShows)
{
    test_support::TempFolder folder;
    QString const path = QString::fromStdString((folder.path() / "blue.png").string());
    QImage picture(64, 36, QImage::Format_RGB32);
    picture.fill(Qt::blue);
    ASSERT_TRUE(picture.save(path));
    // The second layer is left without a source, so a reset sent to it has nothing to act on.
    engineLayer(1)->player()->playlist()->clear();

    core::video::player::Player* const player = engineLayer(0)->player();
    auto const colour = QSharedPointer<core::video::source::info::BlankInfo>::create(Qt::red);
    ASSERT_TRUE(test_support::showSource(
        *player, colour, [&] { return player->currentSource() && player->currentSource()->info() == colour; }, 20));
    // The colour is on screen and the ID is good: the refusal comes from the kind of source.
    EXPECT_FALSE(layers().resetCrop(ids[0]));

    // The picture loads on a worker thread: each tick waits a little for it.
    auto const image = QSharedPointer<core::video::source::info::ImageInfo>::create(path);
    ASSERT_TRUE(test_support::showSource(
        *player, image,
        [&] {
            // Being the current source is not enough here: the picture has to be loaded before its
            // crop is set.
            return player->currentSource() && player->currentSource()->info() == image &&
                   player->currentSource()->state() == core::video::source::Source::Ready;
        },
        250, std::chrono::milliseconds(20)));
    QRectF const cropped(0.1, 0.1, 0.5, 0.5);
    player->currentSource()->setCroppedRect(cropped);
    // Makes sure that the source took the crop as given. If it had not, the checks for an
    // unchanged crop would prove little.
    ASSERT_EQ(player->currentSource()->croppedRect(), cropped);
    ASSERT_TRUE(layers().canCropActiveItem(ids[0]));

    EXPECT_FALSE(layers().resetCrop(ids[1]));
    EXPECT_FALSE(layers().resetCrop(0));
    EXPECT_FALSE(layers().resetCrop(ids[0] + 1000));
    // One check for the three refused calls, since none of them may touch the crop.
    EXPECT_EQ(player->currentSource()->croppedRect(), cropped);

    EXPECT_TRUE(layers().resetCrop(ids[0]));
    // The default is asked of the source class and not written out, so the test follows it if it
    // changes.
    EXPECT_EQ(player->currentSource()->croppedRect(), core::video::source::Source::defaultCroppedRect());
}

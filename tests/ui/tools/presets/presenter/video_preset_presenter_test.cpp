#include "ui/tools/presets/video_preset_presenter.h"

#include "core/facade/facades.h"
#include "core/facade/layers.h"
#include "core/facade/objects.h"
#include "libcore/video/box/i_box.h"
#include "libcore/video/box/i_collection.h"
#include "libcore/video/interfaces/i_core.h"
#include "libcore/video/layer/i_layer.h"
#include "libcore/video/object_controller.h"
#include "libcore/video/objects/object_list.h"
#include "libcore/video/pip/type.h"
#include "libcore/video/player/player.h"
#include "libcore/video/player/playlist.h"
#include "libcore/video/source/info/blank_info.h"
#include "tests/support/engine_root.h"
#include "tests/support/eventually.h"
#include "tests/support/test_main.h"
#include "tests/ui/tools/presets/presenter/fake_preset_view.h"

#include <QCoreApplication>

#include <gtest/gtest.h>

#include <memory>
#include <vector>

VZ_USE_TEST_MAIN(gui_application);

namespace {

using core::video::IObjectItem;
using core::video::ObjectController;
using core::video::box::IBox;
using preset_test::FakePresetView;
using ui::tools::presets::VideoPresetPresenter;
using LayerPtr = QSharedPointer<core::video::layer::ILayer>;
using ObjectPtr = QSharedPointer<IObjectItem>;
namespace pip = core::video::pip;

void settle()
{
    // Layer and name changes reach the presenter queued.
    QCoreApplication::processEvents();
    QCoreApplication::processEvents();
}

// Where each entry stands in `reference`, so that a failure says which rows differ (-1: not there).
template <typename T> std::vector<int> positions(QVector<T> const& values, QVector<T> const& reference)
{
    std::vector<int> result;
    for (T const& value : values)
        result.push_back(reference.indexOf(value));
    return result;
}

template <typename T> QVector<T> reversed(QVector<T> values)
{
    std::reverse(values.begin(), values.end());
    return values;
}

// The live scene of an engine root, alone in the strip with one free layer and nothing over it, and a preset of it
// over the fake view. Rows and the presenter speak the facades' IDs; the test looks at the engine through them.
struct Preset
{
    Preset()
    {
        collection = root.video()->boxCollection();
        controller = collection->objectController();
        for (int const id : collection->allBoxIDs()) {
            if (id >= 0 && id != collection->liveBoxID())
                collection->removeBoxByID(id);
        }
        collection->editBoxWithID(collection->liveBoxID());
        controller->stopEdit();
        box = collection->boxByID(collection->liveBoxID());
        reset(box);
        reset(collection->globalBox());
        settle();
    }

    // The store keeps what an earlier test left.
    static void reset(IBox* scene)
    {
        if (!scene)
            return;
        scene->setPipMode(pip::FreePip);
        while (scene->layerCount() > 1)
            scene->removeLayer(scene->layers().back());
        scene->clear();
        for (ObjectPtr const& object : scene->objects())
            scene->objectList()->deleteObject(object);
    }

    void withLayers(int count)
    {
        while (box->layerCount() < count)
            box->createLayer();
        settle();
    }

    // A new scene in the slot, with one layer.
    IBox* sceneAt(int slot) { return collection->boxByID(collection->createBoxAtIndex(std::size_t(slot))); }

    int addText(IBox* to = nullptr)
    {
        IBox* const target = to ? to : box;
        ObjectPtr const object(target->createObjectItem(IObjectItem::Type::Text, true));
        target->objectList()->appendObject(object);
        return idOf(object);
    }

    // The facades' IDs of the engine's objects and layers.
    int idOf(ObjectPtr const& object)
    {
        for (IBox* const scene : {box, collection->globalBox()})
            for (core::facade::ObjectInfo const& info : facades.objects().objects(scene->id()))
                if (objectOf(info.id) == object)
                    return info.id;
        for (int const id : collection->allBoxIDs())
            for (core::facade::ObjectInfo const& info : facades.objects().objects(id))
                if (objectOf(info.id) == object)
                    return info.id;
        return 0;
    }
    // The engine's object of the ID, found by its place in the scene's list.
    ObjectPtr objectOf(int id)
    {
        std::optional<core::facade::ObjectInfo> const info = facades.objects().object(id);
        IBox* const scene = info ? collection->boxByID(info->sceneId) : nullptr;
        if (!scene)
            return nullptr;
        QList<core::facade::ObjectInfo> const listed = facades.objects().objects(scene->id());
        std::vector<ObjectPtr> const held = scene->objects();
        for (int i = 0; i < listed.size() && i < int(held.size()); ++i)
            if (listed[i].id == id)
                return held[std::size_t(i)];
        return nullptr;
    }
    QVector<int> layersOf(IBox* scene) { return facades.layers().order(scene->id()).toVector(); }
    QVector<int> objectsOf(IBox* scene)
    {
        QVector<int> ids;
        for (core::facade::ObjectInfo const& info : facades.objects().objects(scene->id()))
            ids << info.id;
        return ids;
    }
    int selectedObject() { return facades.objects().selection().objectId; }

    void present()
    {
        presenter = std::make_unique<VideoPresetPresenter>(&view, &facades, box->id());
        settle();
    }

    test_support::Root root;
    core::facade::Facades facades{*root.root};
    core::video::box::ICollection* collection = nullptr;
    IBox* box = nullptr;
    ObjectController* controller = nullptr;
    FakePresetView view;
    std::unique_ptr<VideoPresetPresenter> presenter;
};

TEST(PresetPresenterStart, MakesTheHeaderNamesTheBoxAndShowsObjectsOverLayersInScreenOrder)
{
    Preset preset;
    preset.withLayers(3);
    QVector<int> const objects{preset.addText(), preset.addText()};
    preset.present();

    ASSERT_EQ(preset.view.headers.size(), 1);
    EXPECT_EQ(preset.view.headers.first(), preset.box->id());
    EXPECT_EQ(preset.view.names, QStringList{preset.box->name()});
    EXPECT_EQ(preset.view.shownObjects(), reversed(objects)) << "the object drawn last is the top row";
    EXPECT_EQ(preset.box->pipMode(), pip::FreePip);
    EXPECT_EQ(preset.view.shownLayers(), reversed(preset.layersOf(preset.box))) << "free layout: the top layer on top";

    preset.box->setName(QStringLiteral("Interview"));
    EXPECT_EQ(preset.view.names.size(), 1) << "the name follows one turn of the event loop later";
    settle();
    EXPECT_EQ(preset.view.names.last(), QStringLiteral("Interview"));
}

// A split layout lists its layers from the first, the free layout from the last; a switch that keeps the number
// of layers shows the new order too.
TEST(PresetPresenterLayers, DisplayOrderFollowsTheLayout)
{
    for (pip::Type const mode : {pip::VerticallySplitted, pip::HorizontallySplitted, pip::CrossSplitted}) {
        Preset preset;
        preset.withLayers(mode == pip::CrossSplitted ? 4 : 2);
        preset.present();
        ASSERT_TRUE(preset.box->setPipMode(mode)) << mode;
        settle();
        QVector<int> const layers = preset.layersOf(preset.box);
        EXPECT_EQ(positions(preset.view.shownLayers(), layers), positions(layers, layers)) << mode;
        EXPECT_EQ(preset.view.layerRows.size(), layers.size()) << mode;

        ASSERT_TRUE(preset.box->setPipMode(pip::FreePip));
        settle();
        EXPECT_EQ(positions(preset.view.shownLayers(), layers), positions(reversed(layers), layers))
            << "back in the free layout from " << mode;
    }

    // The global scene's layers are placed freely too, but listed from the first; a drop after the last row makes
    // the layer the last one, the bottom row.
    {
        Preset global;
        global.box = global.collection->globalBox();
        ASSERT_NE(global.box, nullptr);
        global.withLayers(3);
        ASSERT_EQ(global.box->pipMode(), pip::Global);
        global.present();
        QVector<int> const layers = global.layersOf(global.box);
        EXPECT_EQ(positions(global.view.shownLayers(), layers), positions(layers, layers));
        global.presenter->changeLayerPos(layers.first(), 3);
        settle();
        EXPECT_EQ(positions(global.layersOf(global.box), layers), (std::vector<int>{1, 2, 0}));
        EXPECT_EQ(global.view.shownLayers().last(), layers.first());
    }

    // A single layer in the free layout is shown as it is.
    Preset single;
    single.withLayers(1);
    single.present();
    EXPECT_EQ(single.view.shownLayers(), single.layersOf(single.box));
}

TEST(PresetPresenterLayers, DeletingTheLastLayerClearsTheBoxInstead)
{
    Preset preset;
    preset.withLayers(2);
    preset.present();
    int const top = preset.view.shownLayers().first();
    preset.presenter->removeLayer(top);
    settle();
    ASSERT_EQ(preset.box->layerCount(), 1);
    EXPECT_FALSE(preset.layersOf(preset.box).contains(top));
    EXPECT_EQ(preset.view.shownLayers(), preset.layersOf(preset.box));

    LayerPtr const lastLayer = preset.box->layers().first();
    int const last = preset.layersOf(preset.box).first();
    auto const playlist = lastLayer->player()->playlist();
    ASSERT_TRUE(playlist->pushSource(QSharedPointer<core::video::source::info::BlankInfo>::create(Qt::red)));
    // A row without a layer, with an unknown one, or still showing a layer of another scene, never clears the scene.
    IBox* const other = preset.sceneAt(1);
    preset.presenter->removeLayer(0);
    preset.presenter->removeLayer(987654);
    preset.presenter->removeLayer(preset.layersOf(other).first());
    EXPECT_EQ(playlist->count(), 1);
    EXPECT_EQ(other->layerCount(), 1);

    preset.presenter->removeLayer(last);
    settle();
    EXPECT_EQ(preset.box->layers(), QList<LayerPtr>{lastLayer}) << "the layer stays";
    EXPECT_EQ(playlist->count(), 0) << "its content went with the box's clear";
    EXPECT_EQ(preset.view.layerRows.size(), 1);
}

// Rows of a free layout with three layers and of a split layout with two and four: a row dragged to a drop row
// (counted with the dragged row in place) lands where it was dropped; a drop after the last row makes it the
// bottom row in every layout.
TEST(PresetPresenterLayers, DropsReorderTheBoxSoTheRowLandsWhereItWasDropped)
{
    struct Case
    {
        pip::Type mode;
        int layers;
        int from;
        int drop;
        std::vector<int> expected; // rows top to bottom, named by their row before the drop
    };
    std::vector<Case> const cases{
        {pip::FreePip, 3, 0, 2, {1, 0, 2}},  // down by one
        {pip::FreePip, 3, 2, 0, {2, 0, 1}},  // bottom to top
        {pip::FreePip, 3, 1, 1, {0, 1, 2}},  // onto its own place
        {pip::FreePip, 3, 1, 2, {0, 1, 2}},  // just below itself
        {pip::FreePip, 3, 0, 3, {1, 2, 0}},  // after the last row
        {pip::FreePip, 3, 0, 99, {1, 2, 0}}, // beyond the list
        {pip::VerticallySplitted, 2, 0, 2, {1, 0}},  {pip::VerticallySplitted, 2, 1, 0, {1, 0}},
        {pip::CrossSplitted, 4, 0, 4, {1, 2, 3, 0}}, {pip::CrossSplitted, 4, 3, 1, {0, 3, 1, 2}},
        {pip::CrossSplitted, 4, 1, 3, {0, 2, 1, 3}},
    };
    for (Case const& c : cases) {
        Preset preset;
        preset.withLayers(c.layers);
        preset.present();
        ASSERT_TRUE(preset.box->setPipMode(c.mode));
        preset.withLayers(c.layers);
        ASSERT_EQ(preset.box->layerCount(), c.layers);
        QVector<int> const before = preset.view.shownLayers();
        preset.presenter->changeLayerPos(before.at(c.from), c.drop);
        settle();
        QVector<int> expected;
        for (int const row : c.expected)
            expected << before.at(row);
        EXPECT_EQ(positions(preset.view.shownLayers(), before), c.expected)
            << "mode " << c.mode << " from " << c.from << " to " << c.drop;
        bool const reversedRows = c.mode == pip::FreePip;
        EXPECT_EQ(positions(preset.layersOf(preset.box), before),
                  positions(reversedRows ? reversed(expected) : expected, before))
            << "the engine's order";
    }
}

TEST(PresetPresenterLayers, ALayerOfNoRowIsNotMovedAndUpdatesReuseTheRows)
{
    Preset preset;
    preset.withLayers(3);
    preset.present();
    QVector<int> const ids = preset.view.layerIds();
    QVector<int> const before = preset.view.shownLayers();
    int const adds = preset.view.layerAdds;

    // No layer, an unknown one, and one of another scene.
    IBox* const other = preset.sceneAt(1);
    QVector<int> const otherBefore = preset.layersOf(other);
    for (int const foreign : {0, 987654, otherBefore.first()}) {
        preset.presenter->changeLayerPos(foreign, 0);
        settle();
        EXPECT_EQ(preset.view.shownLayers(), before) << foreign;
        EXPECT_EQ(preset.layersOf(preset.box), reversed(before)) << foreign;
    }
    EXPECT_EQ(preset.layersOf(other), otherBefore);

    int const sets = preset.view.layerSets;
    preset.presenter->changeLayerPos(before.at(2), 0);
    settle();
    EXPECT_EQ(preset.view.layerAdds, adds) << "a reorder makes no row";
    EXPECT_EQ(preset.view.layerIds(), ids) << "the same rows, re-assigned";
    EXPECT_EQ(preset.view.layerSets - sets, 3) << "one pass over the rows";

    preset.presenter->removeLayer(before.at(0));
    settle();
    EXPECT_EQ(preset.view.layerIds(), ids.mid(0, 2)) << "the surplus row goes from the bottom";
    EXPECT_EQ(preset.view.removed, QVector<int>{ids.at(2)});
    preset.box->createLayer();
    settle();
    EXPECT_EQ(preset.view.layerAdds, adds + 1);
    EXPECT_EQ(preset.view.layerIds().mid(0, 2), ids.mid(0, 2));
}

// Four objects, rows top to bottom 0..3 (the last object of the box on top): a row dragged by a number of rows.
TEST(PresetPresenterObjects, DraggedRowsMoveTheirObjectsInTheBoxList)
{
    struct Case
    {
        int row;
        int drop; // the row before which it is dropped, counted with the dragged row in place
        std::vector<int> expected;
    };
    std::vector<Case> const cases{
        {2, 1, {0, 2, 1, 3}},  // up by one
        {1, 3, {0, 2, 1, 3}},  // down by one
        {3, 0, {3, 0, 1, 2}},  // bottom to the top
        {0, 4, {1, 2, 3, 0}},  // top to after the bottom row
        {3, -5, {3, 0, 1, 2}}, // above the top, clamped by the list
        {0, 40, {1, 2, 3, 0}}, // below the bottom, clamped by the list
        {1, 1, {0, 1, 2, 3}},
    };
    for (Case const& c : cases) {
        Preset preset;
        for (int i = 0; i < 4; ++i)
            preset.addText();
        preset.present();
        QVector<int> const before = preset.view.shownObjects();
        int const adds = preset.view.objectAdds;
        preset.presenter->changeObjectPos(before.at(c.row), c.drop - c.row);
        QVector<int> expected;
        for (int const row : c.expected)
            expected << before.at(row);
        EXPECT_EQ(preset.view.shownObjects(), expected) << c.row << " to " << c.drop;
        EXPECT_EQ(preset.objectsOf(preset.box), reversed(expected)) << "the box's list";
        EXPECT_EQ(preset.view.objectAdds, adds);
    }

    Preset preset;
    preset.addText();
    IBox* const other = preset.sceneAt(1);
    preset.addText(other);
    int const foreign = preset.addText(other);
    preset.present();
    QVector<int> const before = preset.objectsOf(preset.box);
    QVector<int> const otherBefore = preset.objectsOf(other);
    preset.presenter->changeObjectPos(foreign, -1);
    preset.presenter->changeObjectPos(0, 1);
    preset.presenter->changeObjectPos(987654, 1);
    EXPECT_EQ(preset.objectsOf(preset.box), before);
    EXPECT_EQ(preset.objectsOf(other), otherBefore) << "an object of another scene stays where it is";
}

TEST(PresetPresenterObjects, SelectionMovesOffTheRowsThatGo)
{
    // Three objects; rows top to bottom show objects 2, 1, 0.
    struct Case
    {
        char const* what;
        int selectedRow;
        int deletedRow;
        int expectedRow; // -1: nothing selected
    };
    std::vector<Case> const cases{
        {"another object goes: the row above the selected one", 1, 2, 0},
        {"the selected one in the top row: the row below", 0, 2, 1},
        {"the object above the selected one goes: never a gone object", 1, 0, 1},
        {"the selected one goes through the controller: nothing", 1, 1, -1},
    };
    for (Case const& c : cases) {
        Preset preset;
        for (int i = 0; i < 3; ++i)
            preset.addText();
        preset.present();
        QVector<int> const rows = preset.view.shownObjects();
        preset.presenter->selectObject(rows.at(c.selectedRow));
        ASSERT_EQ(preset.view.objectSelection().at(c.selectedRow), true);
        preset.presenter->removeObject(rows.at(c.deletedRow));
        int const expected = c.expectedRow < 0 ? 0 : rows.at(c.expectedRow);
        EXPECT_EQ(preset.selectedObject(), expected) << c.what;
        EXPECT_EQ(preset.view.objectRows.size(), 2) << c.what;
        for (auto const& row : preset.view.objectRows)
            EXPECT_EQ(row.selected, expected && row.object == expected) << c.what;
    }

    // The box loses the selected object without the controller: its neighbour takes the selection, the row above
    // first, from the top row the one below.
    {
        Preset preset;
        for (int i = 0; i < 3; ++i)
            preset.addText();
        preset.present();
        QVector<int> const rows = preset.view.shownObjects();
        QVector<ObjectPtr> objects;
        for (int const row : rows)
            objects << preset.objectOf(row);
        preset.controller->selectObject(objects.at(1));
        preset.box->objectList()->deleteObject(objects.at(1));
        EXPECT_EQ(preset.controller->selectedObject(), objects.at(0));
        preset.box->objectList()->deleteObject(objects.at(0));
        EXPECT_EQ(preset.controller->selectedObject(), objects.at(2));
        EXPECT_EQ(preset.view.objectSelection(), QVector<bool>{true});
    }

    // The last object's going leaves the selection alone.
    Preset preset;
    ObjectPtr const first = preset.objectOf(preset.addText());
    ObjectPtr const second = preset.objectOf(preset.addText());
    preset.present();
    preset.controller->selectObject(second);
    preset.box->objectList()->deleteObject(first);
    EXPECT_EQ(preset.controller->selectedObject(), second);
    preset.box->objectList()->deleteObject(second);
    EXPECT_TRUE(preset.view.objectRows.isEmpty());
    EXPECT_EQ(preset.controller->selectedObject(), second) << "all gone: untouched";
}

TEST(PresetPresenterSelection, OnlyTheSelectionOfThisBoxIsMarkedByLiveness)
{
    // One engine root at a time: each preset makes its own.
    {
        Preset preset;
        preset.withLayers(2);
        int const text = preset.addText();
        preset.present();
        QVector<int> const rows = preset.view.shownLayers();

        preset.presenter->selectLayer(rows.at(1));
        EXPECT_EQ(preset.view.layerStates(), (QVector<int>{0, 1})) << "the live box's layer";
        preset.presenter->selectObject(text);
        EXPECT_EQ(preset.view.layerStates(), (QVector<int>{0, 0}));
        EXPECT_EQ(preset.view.objectSelection(), QVector<bool>{true});

        // A second scene selected elsewhere leaves this preset's rows at 0.
        IBox* const other = preset.sceneAt(1);
        preset.controller->selectLayer(other->layers().first());
        EXPECT_EQ(preset.view.layerStates(), (QVector<int>{0, 0}));
        EXPECT_EQ(preset.view.objectSelection(), QVector<bool>{false});
    }

    // The same scene edited while another one is live: state 2.
    Preset edited;
    IBox* const b = edited.sceneAt(1);
    edited.collection->editBoxWithID(b->id());
    edited.box = b;
    edited.present();
    ASSERT_FALSE(b->isLiveBox());
    edited.presenter->editLayer(edited.view.shownLayers().first());
    EXPECT_EQ(edited.view.layerStates().first(), 2);
    EXPECT_EQ(edited.controller->mode(), ObjectController::ObjectEditing);
}

TEST(PresetPresenterObjects, EditSelectsAndStartsEditingAndRowsFollowTheList)
{
    Preset preset;
    int const a = preset.addText();
    preset.present();
    EXPECT_EQ(preset.view.objectAdds, 1);
    preset.presenter->editObject(a);
    EXPECT_EQ(preset.selectedObject(), a);
    EXPECT_EQ(preset.controller->mode(), ObjectController::ObjectEditing);

    int const b = preset.addText();
    EXPECT_EQ((preset.view.shownObjects()), (QVector<int>{b, a})) << "objects follow at once";
    int const firstId = preset.view.objectRows.first().id;
    preset.presenter->removeObject(a);
    EXPECT_EQ(preset.view.shownObjects(), QVector<int>{b});
    EXPECT_EQ(preset.view.objectRows.first().id, firstId) << "the bottom row went";
    EXPECT_EQ(preset.controller->mode(), ObjectController::NoObjectEditing);

    // A row without an object, or with an ID that names none, leaves the selection as it is.
    preset.presenter->selectObject(b);
    for (int const none : {0, a, 987654}) {
        preset.presenter->selectObject(none);
        preset.presenter->editObject(none);
        preset.presenter->removeObject(none);
        EXPECT_EQ(preset.selectedObject(), b) << none;
        EXPECT_EQ(preset.controller->mode(), ObjectController::NoObjectEditing) << none;
    }
    EXPECT_EQ(preset.view.shownObjects(), QVector<int>{b});
}

TEST(PresetPresenterPreview, TransMakesThePreviewLiveAndCloseReturnsToTheLiveBox)
{
    Preset preset;
    int const live = preset.collection->liveBoxID();
    int const b = preset.sceneAt(1)->id();
    preset.collection->editBoxWithID(b);
    preset.box = preset.collection->boxByID(b);
    preset.present();
    preset.presenter->closePreview();
    EXPECT_EQ(preset.collection->previewBoxID(), live);
    EXPECT_EQ(preset.collection->liveBoxID(), live);

    preset.collection->editBoxWithID(b);
    preset.presenter->transToPreview();
    EXPECT_TRUE(test_support::eventuallyRunningEvents([&] { return preset.collection->liveBoxID() == b; }, 5000));
    EXPECT_EQ(preset.collection->previewBoxID(), b);
}

TEST(PresetPresenterLifetime, ABoxThatGoesLeavesAPresenterThatDoesNothing)
{
    Preset preset;
    preset.box = preset.sceneAt(1);
    int const b = preset.box->id();
    preset.box->createLayer();
    preset.present();
    int const layer = preset.view.shownLayers().first();
    int const rows = preset.view.layerRows.size();
    preset.box->createLayer(); // a queued update on its way
    preset.collection->removeBoxByID(b);
    ASSERT_EQ(preset.collection->boxByID(b), nullptr);
    settle();
    EXPECT_EQ(preset.view.layerRows.size(), rows) << "a scene gone leaves its rows as they were";
    preset.presenter->removeLayer(layer);
    preset.presenter->changeLayerPos(layer, 0);
    preset.presenter->changeObjectPos(0, 1);
    preset.controller->selectLayer(preset.collection->boxByID(preset.collection->liveBoxID())->layers().first());
    preset.presenter.reset();
    SUCCEED();
}

} // namespace

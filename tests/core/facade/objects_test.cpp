// The objects facade on a real engine root: the selection the object controller holds reaches it as plain values,
// overlay objects are named by IDs that reach the very object and are refused once it is gone, the layer's tool
// and the placing of a text go to the engine's own tool selection and mouse manager.

#include "core/facade/objects.h"

#include "core/facade/facades.h"
#include "core/facade/layers.h"
#include "libcore/audio/i_core.h"
#include "libcore/audio/microphone/microphone.h"
#include "libcore/audio/sources/i_player.h"
#include "libcore/media/microphones/mac/microphone.h"
#include "libcore/video/box/i_box.h"
#include "libcore/video/box/i_collection.h"
#include "libcore/video/box_selection.h"
#include "libcore/video/effects/dummy_effect.h"
#include "libcore/video/effects/stack.h"
#include "libcore/video/interfaces/i_core.h"
#include "libcore/video/layer/i_layer.h"
#include "libcore/video/layer/i_tool_selection.h"
#include "libcore/video/mouse/i_mouse_manager.h"
#include "libcore/video/object_controller.h"
#include "libcore/video/objects/object_items.h"
#include "libcore/video/objects/object_list.h"
#include "libcore/video/paint/paint_tool_settings.h"
#include "libcore/video/paint/shape.h"
#include "libcore/video/time/i_clock.h"
#include "libcore/video/time/time.h"
#include "tests/support/engine_root.h"
#include "tests/support/test_main.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QSharedPointer>
#include <QSignalSpy>

#include <gtest/gtest.h>

#include <algorithm>
#include <vector>

VZ_USE_TEST_MAIN(gui_application);

namespace objects_facade_test {

using core::facade::DrawingTool;
using core::facade::LayerTool;
using core::facade::SelectedKind;
using core::facade::Selection;
using core::video::IObjectItem;
using core::video::layer::IToolSelection;
using core::video::mouse::Mode;

class ObjectsFacade : public ::testing::Test
{
protected:
    void SetUp() override
    {
        boxes = root.video()->boxCollection();
        ASSERT_NE(boxes, nullptr);
        box = boxes->boxByID(boxes->liveBoxID());
        ASSERT_NE(box, nullptr);
        if (box->layerCount() == 0)
            ASSERT_TRUE(box->createLayer());
        controller()->selectLayer(box->layers().first());
    }

    void TearDown() override
    {
        // The objects first: they hold on to the engine's overlay clock and mouse dispatcher.
        made.clear();
    }

    QSharedPointer<IObjectItem> addObject(IObjectItem::Type type)
    {
        IObjectItem* const item = box->createObjectItem(type, true);
        EXPECT_NE(item, nullptr) << static_cast<int>(type);
        if (!item)
            return nullptr;
        QSharedPointer<IObjectItem> const object(item);
        box->objectList()->appendObject(object);
        made.append(object);
        return object;
    }

    // Deletes the object from the scene and waits until the engine has let it go: the video thread may still hold
    // the object it drew last, and lets go of it through the interface thread's events.
    ::testing::AssertionResult deleteAndLetGo(QSharedPointer<IObjectItem>& object)
    {
        box->objectList()->deleteObject(object);
        made.removeAll(object);
        QWeakPointer<IObjectItem> const weak = object.toWeakRef();
        object.reset();
        QElapsedTimer clock;
        clock.start();
        while (weak.toStrongRef() && clock.elapsed() < 5000)
            QCoreApplication::processEvents(QEventLoop::AllEvents, 20);
        if (weak.toStrongRef())
            return ::testing::AssertionFailure() << "the engine still holds the deleted object";
        return ::testing::AssertionSuccess();
    }

    core::video::ObjectController* controller() const { return boxes->objectController(); }
    IToolSelection* tools() const { return root.video()->layerToolSelection(); }
    core::video::mouse::IMouseManager* mouse() const { return boxes->mouseManager(); }

    test_support::Root root;
    core::facade::Facades facades{*root.root};
    core::facade::Objects& objects = facades.objects();
    core::video::box::ICollection* boxes = nullptr;
    core::video::box::IBox* box = nullptr;
    QList<QSharedPointer<IObjectItem>> made;
};

// Each kind of overlay object is told by its kind and an ID of its own, with the selected layer beside it; the
// signal carries the same values as the answer. The same object keeps its ID.
TEST_F(ObjectsFacade, TheSelectionOfEachObjectKindComesAsPlainValues)
{
    int const layerId = facades.layers().selectedLayer();
    ASSERT_GT(layerId, 0);
    EXPECT_EQ(objects.selection(), (Selection{SelectedKind::Layer, layerId, 0, {}}));

    struct Row
    {
        IObjectItem::Type type;
        SelectedKind kind;
    };
    std::vector<Row> const rows = {
        {IObjectItem::Type::Text, SelectedKind::Text},           {IObjectItem::Type::Time, SelectedKind::Time},
        {IObjectItem::Type::EffectStack, SelectedKind::Effects}, {IObjectItem::Type::Draw, SelectedKind::Drawing},
        {IObjectItem::Type::Title, SelectedKind::LowerThird},
    };
    QSignalSpy changes(&objects, &core::facade::Objects::selectionChanged);
    QList<int> ids;
    for (Row const& row : rows) {
        SCOPED_TRACE(static_cast<int>(row.type));
        auto const object = addObject(row.type);
        ASSERT_TRUE(object);
        changes.clear();
        controller()->selectObject(object);
        ASSERT_FALSE(changes.isEmpty());
        Selection const told = changes.last().at(0).value<Selection>();
        EXPECT_EQ(told.kind, row.kind);
        EXPECT_EQ(told.layerId, layerId);
        EXPECT_GT(told.objectId, 0);
        EXPECT_FALSE(ids.contains(told.objectId));
        EXPECT_EQ(objects.selection(), told);
        ids << told.objectId;
    }
    controller()->selectObject(made.first());
    EXPECT_EQ(objects.selection().objectId, ids.first()) << "the same object, the same ID";
}

// Sound sources: a microphone by the name the mix knows it by, the mix's player, and a source of another kind.
TEST_F(ObjectsFacade, TheSelectedSoundComesAsItsKind)
{
    auto const microphone = QSharedPointer<core::audio::microphone::Microphone>::create(
        std::make_shared<core::media::microphones::Microphone>(QStringLiteral("Desk"), QStringLiteral("Desk")));
    QSharedPointer<core::audio::player::IPlayer> const player = root.root->audioCore()->player();
    ASSERT_TRUE(player);
    QSignalSpy changes(&objects, &core::facade::Objects::selectionChanged);

    controller()->selectAudioSource(microphone);
    EXPECT_EQ(objects.selection().kind, SelectedKind::Microphone);
    EXPECT_EQ(objects.selection().microphoneId, QStringLiteral("Desk"));
    EXPECT_EQ(objects.selection().objectId, 0);
    controller()->selectAudioSource(player);
    EXPECT_EQ(objects.selection().kind, SelectedKind::AudioPlayer);
    EXPECT_TRUE(objects.selection().microphoneId.isEmpty());
    controller()->selectAudioSource(box->layers().first());
    EXPECT_EQ(objects.selection().kind, SelectedKind::OtherSound);
    ASSERT_GE(changes.count(), 3);
    EXPECT_EQ(changes.last().at(0).value<Selection>().kind, SelectedKind::OtherSound);
}

// Showing, hiding and readying a lower third reach the object of the ID; IDs that name no living object of the
// kind are refused and leave every object as it was.
TEST_F(ObjectsFacade, ObjectCommandsReachTheObjectAndUnknownIdsAreRefused)
{
    auto const text = addObject(IObjectItem::Type::Text);
    QSharedPointer<IObjectItem> other = addObject(IObjectItem::Type::Text);
    auto const title = addObject(IObjectItem::Type::Title);
    auto const held = addObject(IObjectItem::Type::Text);
    ASSERT_TRUE(text && other && title && held);
    controller()->selectObject(held);
    int const heldId = objects.selection().objectId;
    controller()->selectObject(text);
    int const textId = objects.selection().objectId;
    controller()->selectObject(title);
    int const titleId = objects.selection().objectId;
    ASSERT_TRUE(text->canChangeVisibility());
    bool const titleVisible = title->isVisible();

    ASSERT_TRUE(objects.setObjectVisible(textId, false));
    EXPECT_FALSE(text->isVisible());
    EXPECT_TRUE(other->isVisible());
    EXPECT_FALSE(objects.isObjectVisible(textId));
    ASSERT_TRUE(objects.setObjectVisible(textId, true));
    EXPECT_TRUE(text->isVisible());
    EXPECT_TRUE(objects.prepareLowerThird(titleId));
    EXPECT_FALSE(objects.prepareLowerThird(textId)) << "a text is no lower third";

    // An object the engine let go: its ID answers nothing.
    controller()->selectObject(other);
    int const goneId = objects.selection().objectId;
    controller()->selectObject(text);
    ASSERT_TRUE(deleteAndLetGo(other));
    // Taken out of its scene while something else still holds it, as a frame being drawn does for a moment.
    box->objectList()->deleteObject(held);
    ASSERT_EQ(controller()->selectedObject(), text);

    struct Row
    {
        char const* name;
        int id;
    };
    Row const rows[] = {{"no object", 0},
                        {"negative", -1},
                        {"never handed out", 1 << 20},
                        {"gone", goneId},
                        {"taken out of its scene, still alive", heldId}};
    for (Row const& row : rows) {
        SCOPED_TRACE(row.name);
        EXPECT_FALSE(objects.setObjectVisible(row.id, false));
        EXPECT_FALSE(objects.isObjectVisible(row.id));
        EXPECT_FALSE(objects.prepareLowerThird(row.id));
        EXPECT_FALSE(objects.selectObject(row.id));
        EXPECT_FALSE(objects.editObject(row.id));
        EXPECT_FALSE(objects.removeObject(row.id));
        EXPECT_EQ(controller()->selectedObject(), text) << "the selection stays";
    }
    EXPECT_TRUE(held->isVisible());
    EXPECT_TRUE(text->isVisible());
    EXPECT_EQ(title->isVisible(), titleVisible);
}

// The layer's tool goes to the engine's tool selection and back as a plain value; selecting the active layer drops
// the object and puts the layer's settings back.
TEST_F(ObjectsFacade, TheLayerToolAndTheActiveLayer)
{
    QSignalSpy toolChanges(&objects, &core::facade::Objects::layerToolChanged);
    objects.setLayerTool(LayerTool::VirtualBackground);
    EXPECT_EQ(tools()->selectedTool(), IToolSelection::BackgroundTool);
    EXPECT_EQ(objects.layerTool(), LayerTool::VirtualBackground);
    ASSERT_FALSE(toolChanges.isEmpty());
    EXPECT_EQ(toolChanges.last().at(0).value<LayerTool>(), LayerTool::VirtualBackground);

    auto const text = addObject(IObjectItem::Type::Text);
    controller()->selectObject(text);
    ASSERT_EQ(objects.selection().kind, SelectedKind::Text);
    objects.selectActiveLayer();
    EXPECT_EQ(controller()->selectedObject(), nullptr);
    EXPECT_EQ(objects.selection().kind, SelectedKind::Layer);
    EXPECT_EQ(objects.selection().layerId, facades.layers().selectedLayer());
    EXPECT_EQ(tools()->selectedTool(), IToolSelection::LayerSettings);
    EXPECT_EQ(toolChanges.last().at(0).value<LayerTool>(), LayerTool::Settings);
}

// Only the switch to placing a text is told; ending it leaves every other mouse mode alone.
TEST_F(ObjectsFacade, PlacingATextIsToldAndEndedAlone)
{
    QSignalSpy placing(&objects, &core::facade::Objects::placingTextStarted);
    struct Row
    {
        char const* name;
        Mode mode;
        bool told;
        Mode afterStop;
    };
    Row const rows[] = {
        {"placing a text", Mode::PlacingText, true, Mode::Normal},
        {"drawing", Mode::Drawing, false, Mode::Drawing},
        {"editing the blur", Mode::EditingBlur, false, Mode::EditingBlur},
        {"normal", Mode::Normal, false, Mode::Normal},
    };
    for (Row const& row : rows) {
        SCOPED_TRACE(row.name);
        mouse()->setMouseMode(Mode::Normal);
        placing.clear();
        mouse()->setMouseMode(row.mode);
        EXPECT_EQ(placing.count(), row.told ? 1 : 0);
        EXPECT_EQ(objects.isPlacingText(), row.mode == Mode::PlacingText);
        objects.stopPlacingText();
        EXPECT_EQ(mouse()->mouseMode(), row.afterStop);
    }
    mouse()->setMouseMode(Mode::Normal);
}

// The hot keys' scene: the selection's, else the one the overlay window shows, else none.
TEST_F(ObjectsFacade, TheTargetSceneIsTheSelectionsElseTheOverlayWindows)
{
    int const other = boxes->createBoxAtIndex(boxes->count() - 1);
    ASSERT_GE(other, 0);
    EXPECT_EQ(objects.targetScene(), box->id());
    controller()->selectLayer(nullptr);
    ASSERT_EQ(controller()->selectedBox(), nullptr);
    boxes->overlayBoxSelection()->setSelectedBoxId(other);
    EXPECT_EQ(objects.targetScene(), other);
    boxes->overlayBoxSelection()->setSelectedBoxId(1 << 20);
    EXPECT_EQ(objects.targetScene(), -1);
    boxes->removeBoxByID(other);
}

// A scene's first object of a kind, and an effect stack switched as a whole: any effect on reads as on; IDs of no
// effect stack are refused and change nothing.
TEST_F(ObjectsFacade, EffectStacksAreFoundAndSwitchedWhole)
{
    // A scene of its own, emptied of the objects a new scene may start with.
    int const sceneId = boxes->createBoxAtIndex(boxes->count() - 1);
    ASSERT_GE(sceneId, 0);
    core::video::box::IBox* const scene = boxes->boxByID(sceneId);
    ASSERT_NE(scene, nullptr);
    while (!scene->objects().empty())
        scene->objectList()->deleteObject(scene->objects().front());
    core::video::box::IBox* const live = box;
    box = scene;
    EXPECT_EQ(objects.firstObject(sceneId, SelectedKind::Effects), 0);
    auto const text = addObject(IObjectItem::Type::Text);
    auto const first = addObject(IObjectItem::Type::EffectStack);
    auto const second = addObject(IObjectItem::Type::EffectStack);
    box = live;
    ASSERT_TRUE(text && first && second);
    int const stackId = objects.firstObject(sceneId, SelectedKind::Effects);
    ASSERT_GT(stackId, 0);
    EXPECT_EQ(objects.firstObject(1 << 20, SelectedKind::Effects), 0);
    int const textId = objects.firstObject(sceneId, SelectedKind::Text);
    ASSERT_GT(textId, 0);
    EXPECT_NE(textId, stackId);

    auto const stackOf = [](QSharedPointer<IObjectItem> const& object) {
        return dynamic_cast<core::video::EffectsObjectItem*>(object.data())->effectsStack();
    };
    auto const stack = stackOf(first);
    stack->replaceEffects({QSharedPointer<core::video::effects::DummyEffect>::create(),
                           QSharedPointer<core::video::effects::DummyEffect>::create()});
    stackOf(second)->replaceEffects({QSharedPointer<core::video::effects::DummyEffect>::create()});
    stackOf(second)->setEnabled(0, true);
    stack->setEnabled(0, false);
    stack->setEnabled(1, true);
    EXPECT_TRUE(objects.anyEffectEnabled(stackId));
    ASSERT_TRUE(objects.setAllEffectsEnabled(stackId, false));
    EXPECT_FALSE(stack->isEnabled(0));
    EXPECT_FALSE(stack->isEnabled(1));
    EXPECT_FALSE(objects.anyEffectEnabled(stackId));
    EXPECT_TRUE(stackOf(second)->isEnabled(0)) << "the other stack is left alone";

    for (int const refused : {0, -1, 1 << 20, textId}) {
        SCOPED_TRACE(refused);
        EXPECT_FALSE(objects.anyEffectEnabled(refused));
        EXPECT_FALSE(objects.setAllEffectsEnabled(refused, true));
    }
    EXPECT_FALSE(stack->isEnabled(0));
    made.clear();
    boxes->removeBoxByID(sceneId);
}

// The tool strip's objects: a scene of its own, emptied of the objects a new scene may start with, made the edited
// one; the live scene is edited again afterwards and the scene removed.
class ObjectsFacadeStrip : public ObjectsFacade
{
protected:
    void SetUp() override
    {
        ObjectsFacade::SetUp();
        sceneId = boxes->createBoxAtIndex(boxes->count() - 1);
        ASSERT_GE(sceneId, 0);
        scene = boxes->boxByID(sceneId);
        ASSERT_NE(scene, nullptr);
        while (!scene->objects().empty())
            scene->objectList()->deleteObject(scene->objects().front());
        boxes->editBoxWithID(sceneId);
        ASSERT_EQ(boxes->previewBoxID(), sceneId);
    }

    void TearDown() override
    {
        ObjectsFacade::TearDown();
        if (sceneId >= 0) {
            controller()->selectObject(nullptr);
            boxes->editBoxWithID(boxes->liveBoxID());
            boxes->removeBoxByID(sceneId);
        }
    }

    std::vector<QSharedPointer<IObjectItem>> sceneObjectsOf(IObjectItem::Type type) const
    {
        std::vector<QSharedPointer<IObjectItem>> found;
        for (auto const& object : scene->objects())
            if (object && object->type() == type)
                found.push_back(object);
        return found;
    }

    // Waits for the queued reports to arrive.
    static void settleEvents()
    {
        for (int i = 0; i < 5; ++i)
            QCoreApplication::processEvents(QEventLoop::AllEvents, 20);
    }

    int sceneId = -1;
    core::video::box::IBox* scene = nullptr;
};

// Each overlay kind is made in the edited scene and selected; the kinds that are no overlay object make nothing.
TEST_F(ObjectsFacadeStrip, CreateObjectMakesTheKindInTheEditedScene)
{
    struct Row
    {
        SelectedKind kind;
        IObjectItem::Type type;
    };
    Row const rows[] = {
        {SelectedKind::Text, IObjectItem::Type::Text},        {SelectedKind::Drawing, IObjectItem::Type::Draw},
        {SelectedKind::Time, IObjectItem::Type::Time},        {SelectedKind::Effects, IObjectItem::Type::EffectStack},
        {SelectedKind::LowerThird, IObjectItem::Type::Title},
    };
    std::size_t const liveCount = box->objects().size();
    for (Row const& row : rows) {
        SCOPED_TRACE(static_cast<int>(row.kind));
        ASSERT_TRUE(objects.createObject(row.kind));
        auto const found = sceneObjectsOf(row.type);
        ASSERT_EQ(found.size(), 1u);
        EXPECT_EQ(controller()->selectedObject(), found.front());
        EXPECT_EQ(objects.selection().kind, row.kind);
        EXPECT_EQ(objects.selectedScene(), sceneId);
    }
    EXPECT_EQ(box->objects().size(), liveCount) << "the live scene is not the edited one";

    std::size_t const count = scene->objects().size();
    for (SelectedKind const refused : {SelectedKind::Nothing, SelectedKind::Layer, SelectedKind::OtherObject,
                                       SelectedKind::Microphone, SelectedKind::AudioPlayer, SelectedKind::OtherSound}) {
        SCOPED_TRACE(static_cast<int>(refused));
        EXPECT_FALSE(objects.createObject(refused));
        EXPECT_EQ(scene->objects().size(), count);
    }
}

// The scene of the selected object, else of the selected layer, else none.
TEST_F(ObjectsFacadeStrip, TheSelectedSceneIsTheObjectsElseTheLayers)
{
    controller()->selectLayer(box->layers().first());
    EXPECT_EQ(objects.selectedScene(), box->id());
    ASSERT_TRUE(objects.createObject(SelectedKind::Text));
    EXPECT_EQ(objects.selectedScene(), sceneId);
    controller()->selectObject(nullptr);
    controller()->selectLayer(nullptr);
    ASSERT_EQ(controller()->selectedBox(), nullptr);
    EXPECT_EQ(objects.selectedScene(), -1);
}

// The last object of a kind is found and its scene followed; the objects' overlays going on and off come with the
// object's ID and the state the answer gives.
TEST_F(ObjectsFacadeStrip, TheLastObjectOfAKindAndItsOverlayGoingOnAndOff)
{
    QSignalSpy listChanges(&objects, &core::facade::Objects::sceneObjectsChanged);
    QSignalSpy onChanges(&objects, &core::facade::Objects::objectOnChanged);
    EXPECT_EQ(objects.lastObject(sceneId, SelectedKind::Text), 0);
    ASSERT_TRUE(objects.createObject(SelectedKind::Text));
    ASSERT_TRUE(objects.createObject(SelectedKind::Text));
    ASSERT_TRUE(objects.createObject(SelectedKind::Time));
    settleEvents();
    ASSERT_FALSE(listChanges.isEmpty()) << "the scene asked about is followed";
    EXPECT_EQ(listChanges.last().at(0).toInt(), sceneId);

    auto const texts = sceneObjectsOf(IObjectItem::Type::Text);
    ASSERT_EQ(texts.size(), 2u);
    int const textId = objects.lastObject(sceneId, SelectedKind::Text);
    ASSERT_GT(textId, 0);
    controller()->selectObject(texts.back());
    EXPECT_EQ(objects.selection().objectId, textId) << "the last text, the one drawn on top";
    EXPECT_EQ(objects.lastObject(sceneId, SelectedKind::Drawing), 0);

    struct Row
    {
        char const* name;
        bool on;
    };
    Row const rows[] = {{"hidden", false}, {"shown", true}};
    for (Row const& row : rows) {
        SCOPED_TRACE(row.name);
        onChanges.clear();
        texts.back()->setVisible(row.on);
        settleEvents();
        ASSERT_FALSE(onChanges.isEmpty());
        EXPECT_EQ(onChanges.last().at(0).toInt(), textId);
        EXPECT_EQ(onChanges.last().at(1).toBool(), row.on);
        EXPECT_EQ(objects.isObjectOn(textId), row.on);
    }
    onChanges.clear();
    texts.front()->setVisible(false);
    settleEvents();
    for (QList<QVariant> const& told : onChanges)
        EXPECT_NE(told.at(0).toInt(), textId) << "the first text is not the last one";
    EXPECT_TRUE(objects.isObjectOn(textId));

    // A time is on while its clock, timer or stopwatch is; a new one starts with all of them off.
    int const timeId = objects.lastObject(sceneId, SelectedKind::Time);
    ASSERT_GT(timeId, 0);
    auto const time = qobject_cast<core::video::TimeObjectItem*>(sceneObjectsOf(IObjectItem::Type::Time).front().data())
                          ->timeInterface();
    ASSERT_FALSE(objects.isObjectOn(timeId));
    for (Row const& row : {Row{"shown", true}, Row{"hidden", false}}) {
        SCOPED_TRACE(row.name);
        onChanges.clear();
        if (row.on)
            time->clock()->enable();
        else
            time->clock()->disable();
        settleEvents();
        ASSERT_FALSE(onChanges.isEmpty());
        EXPECT_EQ(onChanges.last().at(0).toInt(), timeId);
        EXPECT_EQ(onChanges.last().at(1).toBool(), row.on);
        EXPECT_EQ(objects.isObjectOn(timeId), row.on);
    }
}

// IDs that name no living object and scenes that do not exist answer nothing.
TEST_F(ObjectsFacadeStrip, UnknownScenesAndGoneObjectsAnswerNothing)
{
    ASSERT_TRUE(objects.createObject(SelectedKind::Text));
    int const goneId = objects.lastObject(sceneId, SelectedKind::Text);
    ASSERT_GT(goneId, 0);
    ASSERT_TRUE(objects.isObjectOn(goneId));
    QWeakPointer<IObjectItem> weak = sceneObjectsOf(IObjectItem::Type::Text).front().toWeakRef();
    controller()->selectObject(nullptr);
    scene->objectList()->deleteObject(weak.toStrongRef());
    QElapsedTimer clock;
    clock.start();
    while (weak.toStrongRef() && clock.elapsed() < 5000)
        QCoreApplication::processEvents(QEventLoop::AllEvents, 20);
    ASSERT_FALSE(weak.toStrongRef()) << "the engine let the object go";

    for (int const id : {0, -1, 1 << 20, goneId}) {
        SCOPED_TRACE(id);
        EXPECT_FALSE(objects.isObjectOn(id));
    }
    for (int const unknown : {-1, 1 << 20}) {
        SCOPED_TRACE(unknown);
        EXPECT_EQ(objects.lastObject(unknown, SelectedKind::Text), 0);
    }
    EXPECT_EQ(objects.lastObject(sceneId, SelectedKind::Text), 0);
}

// Each drawing tool reaches the engine's paint tools and reads back; Other is refused and leaves them as they are.
TEST_F(ObjectsFacadeStrip, TheDrawingToolReachesThePaintTools)
{
    core::video::paint::PaintToolSettings* const paint = boxes->paintTools();
    ASSERT_NE(paint, nullptr);
    using core::video::ShapeType;
    using core::video::paint::PaintToolType;
    struct Row
    {
        DrawingTool tool;
        bool enabled;
        PaintToolType type;
        ShapeType shape;
    };
    Row const rows[] = {
        {DrawingTool::Arrow, true, PaintToolType::ShapeTool, ShapeType::Arrow},
        {DrawingTool::Rectangle, true, PaintToolType::ShapeTool, ShapeType::Rectangle},
        {DrawingTool::Ellipse, true, PaintToolType::ShapeTool, ShapeType::Ellipse},
        {DrawingTool::Pen, true, PaintToolType::PenTool, ShapeType::Ellipse},
        {DrawingTool::Off, false, PaintToolType::PenTool, ShapeType::Ellipse},
    };
    for (Row const& row : rows) {
        SCOPED_TRACE(static_cast<int>(row.tool));
        ASSERT_TRUE(objects.setDrawingTool(row.tool));
        EXPECT_EQ(paint->isEnabled(), row.enabled);
        EXPECT_EQ(paint->tool(), row.type);
        EXPECT_EQ(paint->shape(), row.shape);
        EXPECT_EQ(objects.drawingTool(), row.tool);
    }

    paint->setTool(PaintToolType::EraserTool);
    EXPECT_EQ(objects.drawingTool(), DrawingTool::Other);
    EXPECT_FALSE(objects.setDrawingTool(DrawingTool::Other));
    EXPECT_TRUE(paint->isEnabled());
    EXPECT_EQ(paint->tool(), PaintToolType::EraserTool);
    objects.setDrawingTool(DrawingTool::Off);
}

// The source menu's object entries: each starts a new object of its kind on the live scene, selected; a kind that is
// no overlay object's is refused and leaves the selection as it was.
TEST_F(ObjectsFacade, CreatesAnOverlayObjectOfTheKindAsked)
{
    struct Row
    {
        SelectedKind kind;
        IObjectItem::Type type;
    };
    Row const rows[] = {
        {SelectedKind::Drawing, IObjectItem::Type::Draw},        {SelectedKind::Time, IObjectItem::Type::Time},
        {SelectedKind::Effects, IObjectItem::Type::EffectStack}, {SelectedKind::LowerThird, IObjectItem::Type::Title},
        {SelectedKind::Text, IObjectItem::Type::Text},
    };
    for (Row const& row : rows) {
        SCOPED_TRACE(static_cast<int>(row.kind));
        controller()->selectLayer(box->layers().first());
        EXPECT_TRUE(objects.createObject(row.kind));
        Selection const selection = objects.selection();
        EXPECT_EQ(selection.kind, row.kind);
        EXPECT_GT(selection.objectId, 0);
        ASSERT_NE(controller()->selectedObject(), nullptr);
        EXPECT_EQ(controller()->selectedObject()->type(), row.type);
    }
    for (SelectedKind const kind :
         {SelectedKind::Nothing, SelectedKind::Layer, SelectedKind::OtherObject, SelectedKind::Microphone}) {
        SCOPED_TRACE(static_cast<int>(kind));
        controller()->selectLayer(box->layers().first());
        int const count = box->objects().size();
        Selection const before = objects.selection();
        EXPECT_FALSE(objects.createObject(kind));
        EXPECT_EQ(objects.selection(), before);
        EXPECT_EQ(box->objects().size(), count);
    }
}

// The scene rows: a scene's objects in drawing order with what a row shows of each, the same IDs the selection
// names, and the row's name and eye following the object.
TEST_F(ObjectsFacade, ListsTheScenesObjectsForItsRows)
{
    auto const text = addObject(IObjectItem::Type::Text);
    auto const drawing = addObject(IObjectItem::Type::Draw);
    auto const title = addObject(IObjectItem::Type::Title);
    ASSERT_TRUE(text && drawing && title);
    std::vector<QSharedPointer<IObjectItem>> const held = box->objects();

    QList<core::facade::ObjectInfo> const listed = objects.objects(box->id());
    ASSERT_EQ(listed.size(), int(held.size()));
    QList<int> ids;
    for (int i = 0; i < listed.size(); ++i) {
        SCOPED_TRACE(i);
        EXPECT_GT(listed[i].id, 0);
        EXPECT_FALSE(ids.contains(listed[i].id));
        ids << listed[i].id;
        EXPECT_EQ(listed[i].sceneId, box->id());
        EXPECT_EQ(listed[i].name, held[std::size_t(i)]->name());
        EXPECT_EQ(listed[i].visible, held[std::size_t(i)]->isVisible());
        EXPECT_EQ(listed[i].canChangeVisibility, held[std::size_t(i)]->canChangeVisibility());
        ASSERT_TRUE(objects.object(listed[i].id).has_value());
        EXPECT_EQ(objects.object(listed[i].id)->sceneId, box->id());
    }
    int const textId = listed[listed.size() - 3].id;
    EXPECT_EQ(listed[listed.size() - 3].kind, SelectedKind::Text);
    EXPECT_EQ(listed[listed.size() - 2].kind, SelectedKind::Drawing);
    EXPECT_EQ(listed[listed.size() - 1].kind, SelectedKind::LowerThird);
    controller()->selectObject(text);
    EXPECT_EQ(objects.selection().objectId, textId) << "the rows and the selection name an object alike";

    QSignalSpy visible(&objects, &core::facade::Objects::objectVisibleChanged);
    QSignalSpy renamed(&objects, &core::facade::Objects::objectRenamed);
    text->setVisible(false);
    ASSERT_TRUE(visible.wait(2000));
    EXPECT_EQ(visible.last().at(0).toInt(), textId);
    EXPECT_FALSE(visible.last().at(1).toBool());
    emit text->nameChanged();
    ASSERT_TRUE(renamed.count() > 0 || renamed.wait(2000));
    EXPECT_EQ(renamed.last().at(0).toInt(), textId);
    EXPECT_EQ(renamed.last().at(1).toString(), text->name());

    QSignalSpy listChanged(&objects, &core::facade::Objects::sceneObjectsChanged);
    addObject(IObjectItem::Type::Text);
    ASSERT_TRUE(listChanged.count() > 0 || listChanged.wait(2000)) << "listing a scene follows it";
    EXPECT_EQ(listChanged.last().at(0).toInt(), box->id());
    for (int const unknown : {777777, -1})
        EXPECT_TRUE(objects.objects(unknown).isEmpty()) << unknown;
}

// A row's click, double click, delete button and drag reach the object of the ID.
TEST_F(ObjectsFacade, RowCommandsReachTheObject)
{
    auto const first = addObject(IObjectItem::Type::Text);
    auto const second = addObject(IObjectItem::Type::Draw);
    ASSERT_TRUE(first && second);
    QList<core::facade::ObjectInfo> const listed = objects.objects(box->id());
    ASSERT_GE(listed.size(), 2);
    int const firstId = listed[listed.size() - 2].id;
    int const secondId = listed[listed.size() - 1].id;
    controller()->stopEdit();

    ASSERT_TRUE(objects.selectObject(secondId));
    EXPECT_EQ(controller()->selectedObject(), second);
    EXPECT_EQ(controller()->mode(), core::video::ObjectController::NoObjectEditing);
    ASSERT_TRUE(objects.editObject(firstId));
    EXPECT_EQ(controller()->selectedObject(), first);
    EXPECT_EQ(controller()->mode(), core::video::ObjectController::ObjectEditing);

    ASSERT_TRUE(objects.moveObject(secondId, 0));
    EXPECT_EQ(box->objects().front(), second);
    ASSERT_TRUE(objects.moveObject(secondId, 1000));
    EXPECT_EQ(box->objects().back(), second) << "a place beyond the end is the end";

    ASSERT_TRUE(objects.removeObject(firstId));
    std::vector<QSharedPointer<IObjectItem>> const after = box->objects();
    EXPECT_EQ(std::find(after.begin(), after.end(), first), after.end());
    EXPECT_FALSE(controller()->selectedObject()) << "the selected object went with its row";
    EXPECT_EQ(controller()->mode(), core::video::ObjectController::NoObjectEditing);
}

// IDs that name no living object are refused by every row command and change nothing.
TEST_F(ObjectsFacade, RowCommandsRefuseIdsOfNoLivingObject)
{
    auto const kept = addObject(IObjectItem::Type::Text);
    QSharedPointer<IObjectItem> other = addObject(IObjectItem::Type::Text);
    ASSERT_TRUE(kept && other);
    QList<core::facade::ObjectInfo> const listed = objects.objects(box->id());
    int const goneId = listed.back().id;
    ASSERT_TRUE(deleteAndLetGo(other));

    controller()->selectObject(kept);
    controller()->stopEdit();
    std::vector<QSharedPointer<IObjectItem>> const before = box->objects();
    struct Row
    {
        char const* name;
        int id;
    };
    Row const rows[] = {{"Removed", goneId}, {"Unknown", 777777}, {"Zero", 0}, {"Negative", -1}};
    for (Row const& row : rows) {
        SCOPED_TRACE(row.name);
        EXPECT_FALSE(objects.object(row.id).has_value());
        EXPECT_FALSE(objects.selectObject(row.id));
        EXPECT_FALSE(objects.editObject(row.id));
        EXPECT_FALSE(objects.removeObject(row.id));
        EXPECT_FALSE(objects.moveObject(row.id, 0));
        EXPECT_EQ(box->objects(), before);
        EXPECT_EQ(controller()->selectedObject(), kept);
        EXPECT_EQ(controller()->mode(), core::video::ObjectController::NoObjectEditing);
    }
}

} // namespace objects_facade_test

/*
 * Triggers the shortcuts for layers, effects and drawings on a real engine and checks the scenes
 * afterwards. Each test builds its own scenes, makes one the target by selecting a layer or object
 * or through the overlay window's selection, and then presses keys through the fixture. The
 * controllers act in queued calls, so a result can be read only after the event loop has turned;
 * press() does that, while a bare trigger() leaves it to the test.
 */
#include "core/facade/objects.h"
#include "libcore/video/box/i_box.h"
#include "libcore/video/box/i_collection.h"
#include "libcore/video/box_selection.h"
#include "libcore/video/effects/dummy_effect.h"
#include "libcore/video/effects/stack.h"
#include "libcore/video/interfaces/i_core.h"
#include "libcore/video/layer/i_layer.h"
#include "libcore/video/object_controller.h"
#include "libcore/video/objects/object_items.h"
#include "libcore/video/objects/object_list.h"
#include "libcore/video/player/player.h"
#include "libcore/video/player/playlist.h"
#include "libcore/video/source/info/blank_info.h"
#include "tests/support/test_main.h"
#include "tests/ui/shortcuts/controllers/controllers_fixture.h"
#include "ui/shortcuts/controllers/video/boxes.h"

#include <QSignalSpy>

#include <vector>

// Defines the entry that the recorder and stream tests name in VZ_USE_TEST_MAIN. The application
// object has to exist before any test runs, because the fixture delivers queued calls through it.
VZ_TEST_MAIN(controllers_engine)
{
    QGuiApplication application(argc, argv);
    ::testing::InitGoogleTest(&argc, argv);
    return RUN_ALL_TESTS();
}

namespace boxes_test {

using core::video::IObjectItem;
using LayerPtr = QSharedPointer<core::video::layer::ILayer>;
namespace sc = ui::shortcuts;

// Adds the scene collection and helpers for filling scenes to the engine fixture. The pointers it
// hands out belong to the engine and must not be used after the base TearDown has destroyed the
// root.
class BoxShortcuts : public controllers_fixture::EngineShortcuts
{
protected:
    void SetUp() override
    {
        // Must come first: it creates the root that the next line reads.
        EngineShortcuts::SetUp();
        collection = root->video()->boxCollection();
        ASSERT_NE(collection, nullptr);
    }

    // A new scene in a free slot holding exactly `layers` layers.
    core::video::box::IBox* newScene(int layers)
    {
        // An id of -1 marks a free slot. With slots 0 and 1 taken the search stops at 2, so scenes
        // that are already there are not replaced.
        std::size_t slot = 0;
        while (collection->idAtIndex(slot) != -1)
            ++slot;
        // The call returns the new scene's id, which is not its slot number; the lookup below
        // needs the id.
        int const id = collection->createBoxAtIndex(slot);
        core::video::box::IBox* const box = collection->boxByID(id);
        // The ASSERT macros return without a value and can't be used in a function that returns a
        // pointer. The failure is recorded here, and callers stop on the null.
        EXPECT_NE(box, nullptr);
        if (!box)
            return nullptr;
        // A new scene may start with fewer or more layers than asked for, so one of the two loops
        // evens it out and the other does nothing. Both rely on their call changing the count;
        // otherwise they would not end.
        while (box->layerCount() < layers)
            box->createLayer();
        while (box->layerCount() > layers)
            box->removeLayer(box->layers().back());
        // Delivers what building the scene has posted, so that it doesn't arrive in the middle of
        // a test.
        QCoreApplication::processEvents();
        return box;
    }

    // The shared pointer made here takes ownership of the new object. The returned raw pointer is
    // only borrowed and stays valid while the scene's list holds the object; it is null, with a
    // failure recorded, if none was made.
    IObjectItem* addObject(core::video::box::IBox* box, IObjectItem::Type type)
    {
        IObjectItem* const made = box->createObjectItem(type, true);
        EXPECT_NE(made, nullptr);
        if (made)
            box->objectList()->appendObject(QSharedPointer<IObjectItem>(made));
        return made;
    }

    core::video::ObjectController* objects() const { return collection->objectController(); }

    core::video::box::ICollection* collection = nullptr;
};

// Each case gets a new scene of three layers, L1 to L3, with one of them active. Moving by one
// step does nothing at the end of the list, whereas moving to the front or back hands the list
// back even if its order is the same.
TEST_F(BoxShortcuts, TheLayerOrderCommandsMoveTheActiveLayerAndSkipTheMovesThatChangeNothing)
{
    struct Case
    {
        char const* what;
        int active;
        sc::AppShortcut shortcut;
        // Indices into the order before the command: {1, 0, 2} means that the second layer now
        // comes first, the first one second, and the third stays.
        std::vector<int> order;
        // Whether layersChanged is expected, which is not the same as a changed order: L3 to the
        // front keeps {0, 1, 2} and still signals.
        bool reordered;
    };
    std::vector<Case> const cases = {
        {"L1 forward", 0, sc::bring_layer_forward, {1, 0, 2}, true},
        {"L3 forward: already last", 2, sc::bring_layer_forward, {0, 1, 2}, false},
        {"L1 to the front", 0, sc::bring_layer_to_front, {1, 2, 0}, true},
        {"L3 to the front: the same order, handed back all the same", 2, sc::bring_layer_to_front, {0, 1, 2}, true},
        {"L3 backward", 2, sc::send_layer_backward, {0, 2, 1}, true},
        {"L1 backward: already first", 0, sc::send_layer_backward, {0, 1, 2}, false},
        {"L3 to the back", 2, sc::send_layer_to_back, {2, 0, 1}, true},
        {"L1 to the back: the same order, handed back all the same", 0, sc::send_layer_to_back, {0, 1, 2}, true},
        {"L2 forward", 1, sc::bring_layer_forward, {0, 2, 1}, true},
        {"L2 backward", 1, sc::send_layer_backward, {1, 0, 2}, true},
    };
    for (Case const& c : cases) {
        SCOPED_TRACE(c.what);
        core::video::box::IBox* const box = newScene(3);
        ASSERT_NE(box, nullptr);
        QList<LayerPtr> const layers = box->layers();
        ASSERT_EQ(layers.size(), 3);
        objects()->selectLayer(layers[c.active]);
        ASSERT_EQ(box->activeLayer(), layers[c.active]);
        // Signals still pending from the selection have to be out before the spy is connected, or
        // a case that expects none could count them.
        QCoreApplication::processEvents();

        QSignalSpy changes(box, &core::video::box::IBox::layersChanged);
        // Uses trigger() instead of press(), which would turn the event loop and hide that the
        // order is still the old one at this point.
        ASSERT_TRUE(shortcuts->trigger(c.shortcut, 0));
        EXPECT_EQ(box->layers(), layers) << "the command waits for the key event to be handled";
        // Several turns leave room for work that the queued call itself posts.
        for (int i = 0; i < 5; ++i)
            QCoreApplication::processEvents();

        QList<LayerPtr> expected;
        for (int const index : c.order)
            expected.append(layers[index]);
        EXPECT_EQ(box->layers(), expected);
        // Only whether the signal came is compared, so the command may emit it more than once.
        EXPECT_EQ(changes.count() > 0, c.reordered);
        collection->removeBoxByID(box->id());
        QCoreApplication::processEvents();
    }
}

TEST_F(BoxShortcuts, WithoutASelectionTheSceneOfTheOverlayWindowIsTheTarget)
{
    core::video::box::IBox* const box = newScene(1);
    ASSERT_NE(box, nullptr);
    int const before = box->layerCount();

    // Nothing selected and the overlay window on the live scene: there is no target.
    objects()->selectLayer(nullptr);
    ASSERT_EQ(objects()->selectedBox(), nullptr);
    // A client takes the key even though there is no target; being taken does not mean that
    // something was changed.
    EXPECT_TRUE(press(sc::add_new_layer));
    EXPECT_EQ(box->layerCount(), before);

    // Now the overlay window's selection names the scene, and the same key adds a layer to it.
    collection->overlayBoxSelection()->setSelectedBoxId(box->id());
    press(sc::add_new_layer);
    EXPECT_EQ(box->layerCount(), before + 1);
}

TEST_F(BoxShortcuts, ClearLayerEmptiesTheSelectedLayerEvenWhenAnotherIsActive)
{
    core::video::box::IBox* const box = newScene(2);
    ASSERT_NE(box, nullptr);
    QList<LayerPtr> const layers = box->layers();
    // One source in each layer makes the outcome clear: the selected layer must drop to 0 while
    // the active one keeps 1.
    for (LayerPtr const& layer : layers)
        ASSERT_TRUE(layer->player()->playlist()->pushSource(
            QSharedPointer<core::video::source::info::BlankInfo>::create(QColor(Qt::red))));
    // The order matters: selecting a layer also makes it the active one, so the other layer has to
    // be activated afterwards for the two to differ.
    objects()->selectLayer(layers[0]);
    box->setActiveLayer(layers[1]);
    ASSERT_EQ(objects()->selectedLayer(), layers[0]);
    ASSERT_EQ(box->activeLayer(), layers[1]);

    press(sc::clear_layer);
    EXPECT_EQ(layers[0]->player()->playlist()->count(), 0);
    EXPECT_EQ(layers[1]->player()->playlist()->count(), 1);
}

TEST_F(BoxShortcuts, LockAndFitActOnTheTargetLayer)
{
    core::video::box::IBox* const box = newScene(2);
    ASSERT_NE(box, nullptr);
    LayerPtr const layer = box->layers()[1];
    objects()->selectLayer(layer);
    ASSERT_FALSE(layer->isLocked());
    // Read instead of assumed, since only a change of the other layer would be wrong.
    bool const otherLocked = box->layers()[0]->isLocked();

    press(sc::lock_unlock_layer);
    EXPECT_TRUE(layer->isLocked());
    press(sc::lock_unlock_layer);
    EXPECT_FALSE(layer->isLocked());
    EXPECT_EQ(box->layers()[0]->isLocked(), otherLocked) << "the other layer is left alone";

    QRectF const small(0.1, 0.2, 0.3, 0.4);
    // The layout may refuse the geometry. Without a smaller rectangle to start from, the fit would
    // prove nothing, so the rest is skipped; the lock checks above have already run.
    layer->setGeometryIfAllowed(small);
    if (layer->geometry() != small)
        GTEST_SKIP() << "this scene's layout fixes the layer's geometry";
    press(sc::fit_layer_to_screen);
    EXPECT_EQ(layer->geometry(), QRectF(0, 0, 1, 1));
}

TEST_F(BoxShortcuts, TheEffectsToggleDisablesAllWhileAnyIsOnAndElseEnablesAll)
{
    core::video::box::IBox* const box = newScene(1);
    ASSERT_NE(box, nullptr);
    // The cast of a null pointer is null too, so one assertion covers both a failed creation and a
    // wrong type.
    auto* const item = dynamic_cast<core::video::EffectsObjectItem*>(addObject(box, IObjectItem::Type::EffectStack));
    ASSERT_NE(item, nullptr);
    auto const stack = item->effectsStack();
    ASSERT_NE(stack, nullptr);
    // The engine's stand-in effects: the toggle reads and sets only the items' enabled flags.
    stack->replaceEffects({QSharedPointer<core::video::effects::DummyEffect>::create(),
                           QSharedPointer<core::video::effects::DummyEffect>::create()});
    ASSERT_EQ(stack->count(), 2);
    // One on and one off tells the rule from a plain flip: {true, false} must become {false,
    // false}, where flipping each would give {false, true}.
    stack->setEnabled(0, true);
    stack->setEnabled(1, false);
    ASSERT_TRUE(stack->isEnabled(0));
    objects()->selectLayer(box->layers()[0]);

    auto enabled = [&] { return std::vector<bool>{stack->isEnabled(0), stack->isEnabled(1)}; };
    press(sc::show_hide_all_effects);
    EXPECT_EQ(enabled(), (std::vector<bool>{false, false})) << "the first was on";
    press(sc::show_hide_all_effects);
    EXPECT_EQ(enabled(), (std::vector<bool>{true, true})) << "none was on";

    // The selected effects object wins over the first one of the target scene.
    core::video::box::IBox* const other = newScene(1);
    ASSERT_NE(other, nullptr);
    auto* const selected =
        dynamic_cast<core::video::EffectsObjectItem*>(addObject(other, IObjectItem::Type::EffectStack));
    ASSERT_NE(selected, nullptr);
    selected->effectsStack()->replaceEffects({QSharedPointer<core::video::effects::DummyEffect>::create()});
    selected->effectsStack()->setEnabled(0, false);
    // Selecting needs the shared pointer that the scene holds, so it is looked up by the raw
    // address.
    for (auto const& object : other->objects())
        if (object.data() == selected)
            objects()->selectObject(object);
    press(sc::show_hide_all_effects);
    EXPECT_TRUE(selected->effectsStack()->isEnabled(0));
    // Both effects of the first scene were on before the key; had it gone there, they would now be
    // {false, false}.
    EXPECT_EQ(enabled(), (std::vector<bool>{true, true})) << "the overlay window's scene is left alone";
}

TEST_F(BoxShortcuts, TheDrawingToggleHidesAndShowsTheDrawingAndWithoutOneDoesNothing)
{
    core::video::box::IBox* const box = newScene(1);
    ASSERT_NE(box, nullptr);
    objects()->selectLayer(box->layers()[0]);
    // An id of 0 means that the scene has no drawing; real ids are above it.
    EXPECT_EQ(ui::shortcuts::controllers::video::activeDrawObject(&root->facades), 0);
    EXPECT_TRUE(press(sc::show_hide_draw_overlay)) << "no drawing: nothing to do, and nothing breaks";

    IObjectItem* const drawing = addObject(box, IObjectItem::Type::Draw);
    ASSERT_NE(drawing, nullptr);
    int const drawingId = ui::shortcuts::controllers::video::activeDrawObject(&root->facades);
    EXPECT_GT(drawingId, 0);
    EXPECT_EQ(root->facades.objects().isObjectVisible(drawingId), drawing->isVisible());
    // The starting visibility is read, not assumed: the first press must invert it and the second
    // bring it back.
    bool const shown = drawing->isVisible();
    press(sc::show_hide_draw_overlay);
    EXPECT_EQ(drawing->isVisible(), !shown);
    press(sc::show_hide_draw_overlay);
    EXPECT_EQ(drawing->isVisible(), shown);
}

} // namespace boxes_test

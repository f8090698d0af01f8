/*
 * Runs an ObjectController against a collection of two boxes and checks what it selects, which
 * signals it emits and which box a change lands in. TwoScenes sets up the boxes, and NotedObject
 * records the select calls the controller makes on an object. Object, layer and audio source
 * compete for one selection, and the selected box follows from whichever of them counts. Signal
 * spies are created or cleared just before the step they measure, so their counts exclude the
 * setup.
 */
#include "libcore/video/object_controller.h"

#include "libcore/video/box/collection.h"
#include "libcore/video/layer/i_layer.h"
#include "libcore/video/objects/object_list.h"
#include "tests/libcore/video/box/collection_test_support.h"
#include "tests/support/test_main.h"

#include <QSignalSpy>

#include <gtest/gtest.h>

#include <vector>

VZ_USE_TEST_MAIN(gui_application);

namespace {

using collection_test::LoadedCollection;
using core::video::IObjectItem;
using core::video::ObjectController;
using core::video::box::IBox;

// An overlay object that notes what the controller tells it.
class NotedObject : public IObjectItem
{
public:
    explicit NotedObject(Type type = Type::Text) : m_type(type) {}
    Type type() const override { return m_type; }
    QString name() const override { return QStringLiteral("noted"); }
    void draw(QImage*) override {}
    // Kept as a list rather than a last value, so a test sees both how often it was called and
    // with what.
    void setSelect(bool selected) override { calls.push_back(selected); }
    void setVisible(bool visible) override { shown += visible ? 1 : 0; }
    void loadFromSettings() override {}
    bool saveToSettings(bool) override { return true; }

    std::vector<bool> calls;
    int shown = 0;

private:
    Type m_type;
};

// The object goes straight into the box's list, past the controller, so neither selection nor mode
// is touched. The list and the caller then share it.
QSharedPointer<NotedObject> addNoted(IBox* box, IObjectItem::Type type = IObjectItem::Type::Text)
{
    auto object = QSharedPointer<NotedObject>::create(type);
    box->objectList()->appendObject(object);
    return object;
}

int countOfType(IBox* box, IObjectItem::Type type)
{
    int count = 0;
    for (auto const& object : box->objects())
        count += object->type() == type ? 1 : 0;
    return count;
}

// Two scenes: A live and edited, B beside it with two layers.
struct TwoScenes : LoadedCollection
{
    // A is looked up by the live ID after B was added, which relies on the creation of B leaving
    // the live box alone.
    TwoScenes()
    {
        b = collection.boxByID(collection.createBoxAtIndex(1));
        a = collection.boxByID(collection.liveBoxID());
        b->createLayer();
        controller = collection.objectController();
    }

    // Borrowed from the collection in the base class, which is destroyed after these members; they
    // own nothing.
    IBox* a = nullptr;
    IBox* b = nullptr;
    ObjectController* controller = nullptr;
};

TEST(ObjectControllerSelection, ANewControllerTakesTheLiveBoxActiveLayerQuietly)
{
    TwoScenes scenes;
    ObjectController fresh(&scenes.core);
    // The spy starts after the constructor, so the count of 0 below says that asking for the
    // selected layer emits nothing.
    QSignalSpy changes(&fresh, &ObjectController::selectionChanged);
    auto const layer = fresh.selectedLayer();
    ASSERT_TRUE(layer);
    EXPECT_EQ(layer, scenes.a->activeLayer());
    EXPECT_EQ(changes.count(), 0);
    // B goes live here, but the selection stays on A's layer: the live box matters when the first
    // selection is taken, not afterwards.
    scenes.collection.cutTo(scenes.b->id());
    EXPECT_EQ(fresh.selectedLayer(), layer) << "kept once taken";
    EXPECT_EQ(fresh.selectedBox(), scenes.a);
}

TEST(ObjectControllerSelection, ObjectsLayersAndAudioSourcesReplaceOneAnother)
{
    TwoScenes scenes;
    ObjectController& controller = *scenes.controller;
    auto const first = addNoted(scenes.a);
    auto const second = addNoted(scenes.a);
    QSignalSpy changes(&controller, &ObjectController::selectionChanged);

    EXPECT_TRUE(controller.selectObject(first));
    EXPECT_TRUE(controller.selectObject(first));
    EXPECT_EQ(changes.count(), 1) << "the same object again emits nothing";
    EXPECT_TRUE(first->calls.empty()) << "the controller never selects the object itself";
    EXPECT_TRUE(controller.selectObject(second));
    EXPECT_EQ(first->calls, std::vector<bool>{false});
    EXPECT_EQ(changes.count(), 2);

    auto const source = scenes.b->layers().first();
    // Layers serve as audio sources. Unlike selectObject(), the second call with the same source
    // emits again, which takes the count from 2 to 4, yet second is deselected just once.
    controller.selectAudioSource(source);
    controller.selectAudioSource(source);
    EXPECT_EQ(changes.count(), 4) << "every audio selection emits";
    EXPECT_EQ(second->calls, std::vector<bool>{false});
    EXPECT_EQ(controller.selectedObject(), nullptr);
    EXPECT_EQ(controller.selectedAudioSource(), source);
    controller.selectObject(first);
    EXPECT_EQ(controller.selectedAudioSource(), nullptr);

    // A layer of B that is not its active one: B makes it active.
    auto const layers = scenes.b->layers();
    // B has two layers, so the end of the list that is not active is the other one. Selecting the
    // active layer would show nothing about the switch.
    auto const other = layers.first() == scenes.b->activeLayer() ? layers.last() : layers.first();
    changes.clear();
    controller.selectLayer(other);
    EXPECT_EQ(changes.count(), 1);
    EXPECT_EQ(controller.selectedLayer(), other);
    EXPECT_EQ(scenes.b->activeLayer(), other);
    EXPECT_EQ(controller.selectedObject(), nullptr);
    // One false came when second was selected, the other when the layer was.
    EXPECT_EQ(first->calls, (std::vector<bool>{false, false}));
    EXPECT_EQ(controller.selectedBox(), scenes.b);

    // The object's box wins over the layer's.
    auto const inA = addNoted(scenes.a);
    controller.selectObject(inA);
    EXPECT_EQ(controller.selectedBox(), scenes.a);

    // A layer no box holds is selected without a word.
    auto const orphan = scenes.b->createLayer();
    scenes.b->removeLayer(orphan);
    changes.clear();
    // inA was selected until this call. It is dropped too, otherwise selectedBox() would still
    // return A, but no signal tells of it.
    controller.selectLayer(orphan);
    EXPECT_EQ(changes.count(), 0);
    EXPECT_EQ(controller.selectedLayer(), orphan);
    EXPECT_EQ(controller.selectedBox(), nullptr);
}

TEST(ObjectControllerCreation, KindsHeldOnceSelectTheOneTheBoxHas)
{
    TwoScenes scenes;
    ObjectController& controller = *scenes.controller;
    for (auto const type : {IObjectItem::Type::Time, IObjectItem::Type::EffectStack, IObjectItem::Type::Draw}) {
        SCOPED_TRACE(int(type));
        controller.createObject(type);
        ASSERT_EQ(countOfType(scenes.a, type), 1);
        auto const made = controller.selectedObject();
        ASSERT_TRUE(made);
        EXPECT_EQ(made->type(), type);
        EXPECT_EQ(controller.mode(), ObjectController::ObjectEditing);

        // Mode and selection are both taken off the object, so the second createObject() has to
        // bring both back. The spy is made after that and counts the mode change of that call
        // alone.
        controller.stopEdit();
        controller.selectLayer(scenes.a->activeLayer());
        QSignalSpy modes(&controller, &ObjectController::modeChanged);
        std::size_t const objects = scenes.a->objects().size();
        controller.createObject(type);
        EXPECT_EQ(scenes.a->objects().size(), objects) << "nothing is created";
        EXPECT_EQ(controller.selectedObject(), made);
        EXPECT_EQ(controller.mode(), ObjectController::ObjectEditing);
        EXPECT_EQ(modes.count(), 1);
    }

    // Texts: this build allows several per preset.
    controller.createObject(IObjectItem::Type::Text);
    controller.createObject(IObjectItem::Type::Text);
    EXPECT_EQ(countOfType(scenes.a, IObjectItem::Type::Text), 2);

    // Overlays go to the box being edited.
    scenes.collection.editBoxWithID(scenes.b->id());
    // A already has a Time object, yet B gets its own: the limit of one holds per box, not for the
    // collection.
    controller.createObject(IObjectItem::Type::Time);
    EXPECT_EQ(countOfType(scenes.b, IObjectItem::Type::Time), 1);
    EXPECT_EQ(controller.selectedBox(), scenes.b);

    // A kind no box can make changes nothing.
    QSignalSpy changes(&controller, &ObjectController::selectionChanged);
    std::size_t const objects = scenes.a->objects().size();
    controller.createObject(IObjectItem::Type(0));
    EXPECT_EQ(scenes.a->objects().size(), objects);
    EXPECT_EQ(changes.count(), 0);
}

TEST(ObjectControllerDeletion, OnlyTheSelectedObjectTakesTheSelectionAndTheModeWithIt)
{
    TwoScenes scenes;
    ObjectController& controller = *scenes.controller;
    auto const kept = addNoted(scenes.a);
    auto const other = addNoted(scenes.b);
    controller.selectObject(kept);
    controller.startEdit();
    QSignalSpy changes(&controller, &ObjectController::selectionChanged);
    QSignalSpy modes(&controller, &ObjectController::modeChanged);

    // This object is in B while the selection is in A. It leaves its own box, and the edit of kept
    // goes on undisturbed.
    controller.deleteObject(other);
    EXPECT_EQ(changes.count(), 0);
    EXPECT_EQ(modes.count(), 0);
    EXPECT_EQ(controller.mode(), ObjectController::ObjectEditing);
    EXPECT_TRUE(scenes.b->objects().empty());

    // Deleting the selected object clears the selection and ends the edit, with one signal for
    // each.
    controller.deleteObject(kept);
    EXPECT_EQ(changes.count(), 1);
    EXPECT_EQ(modes.count(), 1);
    EXPECT_EQ(controller.mode(), ObjectController::NoObjectEditing);
    EXPECT_EQ(controller.selectedObject(), nullptr);
    EXPECT_TRUE(scenes.a->objects().empty());
}

TEST(ObjectControllerDeletion, MovesStayInTheObjectsBox)
{
    TwoScenes scenes;
    std::vector<QSharedPointer<IObjectItem>> objects;
    for (int i = 0; i < 3; ++i)
        objects.push_back(addNoted(scenes.b));
    // The box is found through the object, though A is the one being edited. Moving the last of
    // three to index 0 shifts the others back, so 0, 1, 2 becomes 2, 0, 1.
    scenes.controller->moveObject(objects[2], 0);
    EXPECT_EQ(scenes.b->objects(), (std::vector<QSharedPointer<IObjectItem>>{objects[2], objects[0], objects[1]}));
    EXPECT_TRUE(scenes.a->objects().empty());
}

} // namespace

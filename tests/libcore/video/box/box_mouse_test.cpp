/*
 * Drives a Box from outside through two shared collaborators of one loaded collection: its mouse
 * manager and its object controller. One test sends pointer events through the box's mouse
 * interface, then reads the result back both as layer geometry and as painted pixels. The other
 * saves a box, edits its stored selection and loads it again by id, looking at the controller
 * after each load.
 */
#include "libcore/video/box/box.h"

#include "libcore/video/layer/i_layer.h"
#include "libcore/video/mouse/i_mouse.h"
#include "libcore/video/object_controller.h"
#include "libcore/video/objects/object_list.h"
#include "tests/libcore/video/box/collection_test_support.h"
#include "tests/support/stored_values.h"
#include "tests/support/test_main.h"

#include <QImage>
#include <QPainter>

#include <gtest/gtest.h>

#include <memory>

VZ_USE_TEST_MAIN(gui_application);

namespace {

using collection_test::LoadedCollection;
using core::video::IObjectItem;
using core::video::box::Box;

// The preview's mouse reaches the box's layers through its dispatcher, and the box's overlay shows their frames.
TEST(BoxMouse, ThePreviewMouseMovesALayerAndTheOverlayFramesIt)
{
    LoadedCollection scenes;
    Box box(&scenes.core, true, false, nullptr, scenes.collection.mouseManager());
    auto const top = box.createLayer();
    ASSERT_TRUE(top);
    QRectF const before = top->geometry();
    QPointF const inside = before.center();

    auto const mouse = box.mouseInterface();
    EXPECT_TRUE(mouse->move(inside, Qt::NoModifier));
    EXPECT_TRUE(mouse->pressLeftButton(inside));
    EXPECT_EQ(box.activeLayer(), top);
    // Positions are fractions of the frame, as the geometry is, so this drags the layer a tenth of
    // the width right and a tenth of the height up.
    mouse->move(inside + QPointF(0.1, -0.1), Qt::NoModifier);
    mouse->releaseLeftButton(inside + QPointF(0.1, -0.1));
    QRectF const after = top->geometry();
    EXPECT_NEAR(after.left() - before.left(), 0.1, 0.021);
    EXPECT_NEAR(after.top() - before.top(), -0.1, 0.021);

    QImage image(640, 360, QImage::Format_RGB32);
    // Black everywhere first, so the frame colour looked for below can only come from drawForUser.
    image.fill(Qt::black);
    {
        // The inner scope ends the painter before the image's pixels are read.
        QPainter painter(&image);
        box.drawForUser(&painter, QRectF(0, 0, 640, 360));
    }
    // Halfway down the moved layer's left edge, in pixels: a left of 0.25 gives x = 160, and the
    // loop accepts a match anywhere from 158 to 162.
    QPoint const leftEdge(int(after.left() * 640), int(after.center().y() * 360));
    bool framed = false;
    for (int dx = -2; dx <= 2; ++dx)
        framed = framed || image.pixel(leftEdge + QPoint(dx, 0)) == QColor(QStringLiteral("#4094F7")).rgb();
    EXPECT_TRUE(framed) << "the hover frame of the layer under the pointer";
}

// The object the store names as selected is handed to the object controller when the box loads.
TEST(BoxMouse, TheStoredSelectedObjectIsSelectedAfterLoading)
{
    LoadedCollection scenes;
    core::video::ObjectController& controller = *scenes.collection.objectController();
    int boxId = -1;
    int secondId = -1;
    {
        Box saved(&scenes.core, false, false, nullptr, scenes.collection.mouseManager());
        saved.initIntoSettings();
        for (int i = 0; i < 2; ++i)
            saved.objectList()->appendObject(
                QSharedPointer<IObjectItem>(saved.createObjectItem(IObjectItem::Type::Time, true)));
        ASSERT_TRUE(saved.save(true));
        boxId = saved.id();
        secondId = saved.objects().at(1)->ID();
    }
    // The box's stored values hold the id of a separate "objects" record; the selection is written
    // into that one.
    test_support::StoredValues objects(test_support::StoredValues(boxId).getObjectID(QStringLiteral("objects")));

    struct Case
    {
        char const* name;
        int selected;
        int expectedIndex; // -1: nothing selected
    } const cases[] = {{"the second object", secondId, 1}, {"none", -1, -1}, {"an id of no object here", 0, -1}};
    for (auto const& c : cases) {
        SCOPED_TRACE(c.name);
        // The controller outlives each loaded box, so a selection left from before could otherwise
        // pass for one made by load().
        controller.selectObject({});
        ASSERT_TRUE(objects.setValue(QStringLiteral("selected_object"), c.selected));
        Box loaded(&scenes.core, false, false, nullptr, scenes.collection.mouseManager());
        loaded.load(boxId);
        auto const list = loaded.objects();
        ASSERT_EQ(list.size(), 2u);
        if (c.expectedIndex < 0) {
            EXPECT_FALSE(controller.selectedObject());
        } else {
            EXPECT_EQ(controller.selectedObject(), list.at(std::size_t(c.expectedIndex)));
            EXPECT_EQ(controller.selectedObject()->ID(), c.selected);
        }
        controller.selectObject({});
    }
}

} // namespace

#include "libcore/video/text/text_creation.h"

#include "libcore/misc/cursor.h"
#include "libcore/video/mouse/i_mouse_manager.h"
#include "libcore/video/mouse/mouse.h"
#include "libcore/video/object_controller.h"
#include "libcore/video/objects/object_items.h"
#include "libcore/video/text/text.h"
#include "tests/libcore/video/box/collection_test_support.h"
#include "tests/support/test_main.h"

#include <QRectF>

#include <gtest/gtest.h>

VZ_USE_TEST_MAIN(gui_application);

namespace text_creation_test {

using core::misc::CursorShape;
using core::video::mouse::Mouse;
using core::video::text::Text;
using core::video::text::TextCreation;

TEST(TextCreation, FollowsThePointerAndTakesEveryPress)
{
    TextCreation creation(nullptr);
    EXPECT_EQ(creation.position(), QPointF(0, 0));
    EXPECT_EQ(creation.cursorShape(), CursorShape::IBeam);
    EXPECT_TRUE(creation.mouseMoveEvent(QPointF(0.7, 0.2), Qt::NoModifier));
    EXPECT_EQ(creation.position(), QPointF(0.7, 0.2));
    // The press point is not taken: the dispatcher has moved there already.
    EXPECT_TRUE(creation.mouseLeftButtonPressEvent(QPointF(0.1, 0.1)));
    EXPECT_EQ(creation.position(), QPointF(0.7, 0.2));
    // A release without a press, and one after it, leave the position where the pointer was.
    creation.mouseLeftButtonReleaseEvent(QPointF(0.9, 0.9));
    creation.mouseLeftButtonReleaseEvent(QPointF(0.9, 0.9));
    EXPECT_EQ(creation.position(), QPointF(0.7, 0.2));
}

// Over a text, the waiting handler is asked first and keeps the text from taking the click; the position is the
// click's, also at the frame's edges and with no move before it.
TEST(TextCreation, OnADispatcherAClickAboveATextIsTheCreations)
{
    QPointF const clicks[] = {{0.3, 0.6}, {0.4, 0.5}, {0.0, 0.0}, {1.0, 1.0}};
    for (QPointF const& click : clicks) {
        Text text(QPointF(0.285, 0.375));
        Mouse mouse;
        mouse.registerHandler(&text, 0);
        TextCreation creation(nullptr);
        mouse.registerHandler(&creation, 3);

        EXPECT_TRUE(mouse.pressLeftButton(click)) << click.x() << "," << click.y();
        EXPECT_EQ(creation.position(), click);
        EXPECT_EQ(mouse.cursorShape(), CursorShape::IBeam);
        EXPECT_FALSE(text.isFocused()) << "the text under the creation is not hovered";
        EXPECT_TRUE(mouse.releaseLeftButton(click));
        EXPECT_EQ(text.rect().topLeft(), QPointF(0.285, 0.375)) << "the text was not dragged";

        // Once the creation is gone the text gets the pointer again.
        mouse.unregisterHandler(&creation);
        mouse.move(QPointF(0.5, 0.5), Qt::NoModifier);
        EXPECT_TRUE(text.isFocused());
        EXPECT_NE(mouse.cursorShape(), CursorShape::IBeam);
    }
}

// The whole way of a text placed by a click: the preview box waits, the click goes through the scenes' mouse
// manager, and the waiting handler asks the object controller for the text, which lands at the click.
TEST(TextCreation, AClickOnThePreviewPlacesANewTextThere)
{
    struct Case
    {
        QPointF click;
        bool pressFirst;
    } const cases[] = {{{0.3, 0.6}, true}, {{0.05, 0.8}, true}, {{0.3, 0.6}, false}};
    for (auto const& c : cases) {
        collection_test::LoadedCollection scenes;
        core::video::box::IBox* const box = scenes.collection.boxByID(scenes.collection.previewBoxID());
        ASSERT_TRUE(box);
        core::video::mouse::IMouseManager* const manager = scenes.collection.mouseManager();
        ASSERT_EQ(box->createObjectItem(core::video::IObjectItem::Type::Text, false), nullptr) << "it waits";
        std::size_t const before = box->objects().size();

        manager->move(QPointF(0.9, 0.1), Qt::NoModifier);
        if (c.pressFirst)
            manager->pressLeftButton(c.click);
        manager->releaseLeftButton(c.click);

        auto const objects = box->objects();
        if (!c.pressFirst) {
            EXPECT_EQ(objects.size(), before) << "a release without a press creates nothing";
            continue;
        }
        ASSERT_EQ(objects.size(), before + 1) << c.click.x() << "," << c.click.y();
        auto const* const item = qobject_cast<core::video::TextObjectItem const*>(objects.back().data());
        ASSERT_TRUE(item);
        EXPECT_EQ(item->textInterface()->rect(), QRectF(c.click, Text::rectSizeRelative));
        EXPECT_EQ(item->textInterface()->text(), QStringLiteral("Your text here"));
        EXPECT_EQ(scenes.collection.objectController()->selectedObject(), objects.back());
        EXPECT_EQ(manager->mouseMode(), core::video::mouse::Mode::Normal) << "the wait is over";
        scenes.collection.objectController()->selectObject({});
    }
}

} // namespace text_creation_test

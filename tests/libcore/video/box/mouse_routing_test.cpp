/*
 * Checks which box the mouse manager gives a press to and which signals it passes on. Boxes get
 * the manager at construction, but the tests also set them as global or current box before
 * expecting a press to arrive. Blur editing is switched on to make a box react, and the result is
 * read from the capture state, the stroke counts, the mode and the forwarded cursor shapes.
 */
#include "libcore/video/box/box.h"

#include "libcore/misc/cursor.h"
#include "libcore/video/blur/i_blur.h"
#include "libcore/video/mouse/i_mouse.h"
#include "libcore/video/mouse/mouse_manager.h"
#include "tests/libcore/video/box/box_test_support.h"
#include "tests/support/test_main.h"

#include <QSignalSpy>

#include <gtest/gtest.h>

VZ_USE_TEST_MAIN(gui_application);

namespace {

using box_test::TestCore;
using core::video::box::Box;
using core::video::mouse::Mode;
using core::video::mouse::MouseManager;

// Blur editing claims every position of its box, which shows which box a press reached first.
TEST(MouseRouting, NormalModeAsksTheGlobalBoxFirstOtherModesTheCurrentBox)
{
    TestCore core;
    MouseManager manager(&core);
    Box global(&core, false, true, nullptr, &manager);
    Box current(&core, false, false, nullptr, &manager);

    manager.pressLeftButton(QPointF(0.5, 0.5));
    EXPECT_FALSE(global.mouseInterface()->isCaptured()) << "dropped before a current box is set";

    manager.setGlobalBox(&global);
    manager.setCurrentBox(&current);
    // Both boxes must be able to take the press; with only one ready, the capture would not show
    // which was asked first.
    global.blurInterface()->setVisible(true);
    global.blurInterface()->setEnabled(true);
    current.blurInterface()->setVisible(true);
    current.blurInterface()->setEnabled(true);
    ASSERT_EQ(manager.mouseMode(), Mode::EditingBlur);

    struct Case
    {
        Mode mode;
        bool globalTakes;
    } const cases[] = {{Mode::Normal, true}, {Mode::EditingBlur, false}, {Mode::Drawing, false}};
    for (auto const& c : cases) {
        // Set anew for each case, since enabling the blur has already moved the manager to
        // EditingBlur.
        manager.setMouseMode(c.mode);
        manager.pressLeftButton(QPointF(0.2, 0.2));
        EXPECT_EQ(global.mouseInterface()->isCaptured(), c.globalTakes) << int(c.mode);
        EXPECT_EQ(current.mouseInterface()->isCaptured(), !c.globalTakes) << int(c.mode);
        manager.releaseLeftButton(QPointF(0.4, 0.4));
        EXPECT_FALSE(global.mouseInterface()->isCaptured());
        EXPECT_FALSE(current.mouseInterface()->isCaptured());
    }
    // Three strokes, each in the box that took its press.
    EXPECT_EQ(global.blurInterface()->vertices().size(), 1);
    // EditingBlur and Drawing each left one stroke here, Normal the single one in the global box.
    EXPECT_EQ(current.blurInterface()->vertices().size(), 2);
}

TEST(MouseRouting, ModeSignalAndCursorForwarding)
{
    TestCore core;
    MouseManager manager(&core);
    Box global(&core, false, true, nullptr, &manager);
    Box current(&core, false, false, nullptr, &manager);
    manager.setGlobalBox(&global);
    manager.setCurrentBox(&current);
    // Connected after both boxes have their roles, so the count covers only the blur switches
    // below; enabling twice still gives one signal.
    QSignalSpy modes(&manager, &MouseManager::mouseModeChanged);
    std::vector<core::misc::CursorShape> shapes;
    QObject::connect(&manager, &MouseManager::cursorShapeChanged,
                     [&](core::misc::CursorShape const& shape) { shapes.push_back(shape); });

    current.blurInterface()->setVisible(true);
    current.blurInterface()->setEnabled(true);
    current.blurInterface()->setEnabled(true);
    EXPECT_EQ(modes.count(), 1);
    manager.move(QPointF(0.3, 0.3), Qt::NoModifier);
    ASSERT_FALSE(shapes.empty());
    EXPECT_EQ(shapes.back(), core::misc::CursorShape::Brush);

    // A box set again in its role changes nothing; another box's mouse replaces the old one.
    manager.setCurrentBox(&current);
    Box other(&core, false, false, nullptr, &manager);
    manager.setCurrentBox(&other);
    // Drops the shapes seen so far, so that anything found at the end came after the change of
    // box. The calls below go to the old box's own mouse, not through the manager.
    shapes.clear();
    current.mouseInterface()->move(QPointF(0.6, 0.6), Qt::NoModifier);
    current.mouseInterface()->leave();
    current.blurInterface()->setEnabled(false);
    current.mouseInterface()->move(QPointF(0.7, 0.7), Qt::NoModifier);
    EXPECT_TRUE(shapes.empty()) << "the old current box is no longer listened to";
}

} // namespace

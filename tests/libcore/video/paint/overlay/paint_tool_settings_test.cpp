/*
 * Tests how the drawing tools' settings convert, signal, store and load their values. Setters are
 * called directly while signal spies, a reader on the store and the mouse manager show what each
 * call caused. Loading is tried on values planted under another object's ID, and then across
 * processes: one test saves the settings and a pen stroke, and the child process it starts reads
 * them back.
 */
#include "libcore/misc/cursor.h"
#include "libcore/video/mouse/mouse_manager.h"
#include "libcore/video/paint/paint.h"
#include "libcore/video/paint/paint_tool_settings.h"

#include "tests/support/child_process.h"
#include "tests/support/stored_values.h"
#include "tests/support/test_main.h"

#include <QSignalSpy>

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <vector>

VZ_USE_TEST_MAIN(gui_application);

namespace paint_tool_settings_test {

using core::misc::CursorShape;
using core::video::ShapeType;
using core::video::mouse::Mode;
using core::video::mouse::MouseManager;
using core::video::paint::Paint;
using core::video::paint::PaintToolSettings;
using core::video::paint::PaintToolType;

} // namespace paint_tool_settings_test

using namespace paint_tool_settings_test;

TEST(PaintTools, WeightsAreHeldToOneToTwenty)
{
    struct Case
    {
        float given;
        float kept;
    };
    float const nan = std::numeric_limits<float>::quiet_NaN();
    float const inf = std::numeric_limits<float>::infinity();
    // NaN compares false with either bound, so it needs a result of its own: it is kept as 1. The
    // infinities go to the bound on their side, 20 and 1.
    for (Case const c : {Case{0.5f, 1}, Case{1, 1}, Case{7.5f, 7.5f}, Case{20, 20}, Case{25, 20}, Case{-3, 1},
                         Case{0, 1}, Case{nan, 1}, Case{inf, 20}, Case{-inf, 1}}) {
        SCOPED_TRACE(c.given);
        EXPECT_EQ(validateWeight(c.given), c.kept);
    }
}

TEST(PaintTools, ToolNumbersAndCursors)
{
    struct Case
    {
        int value;
        PaintToolType loaded;
        CursorShape cursor;
    };
    using T = PaintToolType;
    // Numbers that name no loadable tool, here 1, 7 and -1, load as the pen. The cursor is looked
    // up from the raw number instead, so 1 loads as PenTool yet gives Arrow, and among these cases
    // only 0 gives Brush.
    for (Case const c : {Case{0, T::PenTool, CursorShape::Brush}, Case{1, T::PenTool, CursorShape::Arrow},
                         Case{2, T::FillTool, CursorShape::Fill}, Case{3, T::EraserTool, CursorShape::Eraser},
                         Case{4, T::ShapeTool, CursorShape::Arrow}, Case{5, T::MoveOverlayTool, CursorShape::Arrow},
                         Case{6, T::StampTool, CursorShape::Arrow}, Case{7, T::PenTool, CursorShape::Arrow},
                         Case{-1, T::PenTool, CursorShape::Arrow}}) {
        SCOPED_TRACE(c.value);
        EXPECT_EQ(core::video::paint::intToPaintToolType(c.value), c.loaded);
        EXPECT_EQ(toolShape(static_cast<PaintToolType>(c.value)), c.cursor);
    }
    EXPECT_EQ(core::video::paint::paintToolTypeToInt(PaintToolType::StampTool), 6);
}

TEST(PaintTools, ChangesAreStoredAndSignalledOnce)
{
    MouseManager mouse(nullptr);
    PaintToolSettings tools(&mouse);
    tools.initIntoSettings();
    test_support::StoredVariants stored(tools.ID());
    QSignalSpy weights(&tools, &PaintToolSettings::weightChanged);
    QSignalSpy colors(&tools, &PaintToolSettings::colorChanged);
    QSignalSpy shapes(&tools, &PaintToolSettings::shapeChanged);

    // 0.5 is clamped to 1 before it is compared with the current weight, so nothing has changed
    // and nothing is signalled.
    tools.setWeight(0.5f);
    EXPECT_EQ(tools.weight(), 1.0f);
    EXPECT_EQ(weights.count(), 0) << "1 is the weight already";
    // The first call clamps 25 to 20 and signals; the second clamps to the same 20 and the third
    // gives 20 itself, so the count stays at one.
    tools.setWeight(25);
    tools.setWeight(25);
    tools.setWeight(20);
    EXPECT_EQ(tools.weight(), 20.0f);
    EXPECT_EQ(weights.count(), 1);
    EXPECT_EQ(stored.stored(QStringLiteral("weight")).toFloat(), 20.0f);
    tools.setWeight(std::numeric_limits<float>::quiet_NaN());
    EXPECT_EQ(tools.weight(), 1.0f);
    EXPECT_EQ(stored.stored(QStringLiteral("weight")).toFloat(), 1.0f);

    tools.setColor(Qt::blue);
    tools.setColor(Qt::blue);
    EXPECT_EQ(colors.count(), 1);
    EXPECT_EQ(stored.stored(QStringLiteral("color")).value<QColor>(), QColor(Qt::blue));

    tools.setShape(ShapeType::Ellipse);
    tools.setShape(ShapeType::Ellipse);
    EXPECT_EQ(shapes.count(), 1);
    EXPECT_FALSE(stored.stored(QStringLiteral("shape")).isValid()) << "the shape is not stored";
}

TEST(PaintTools, ChoosingAToolSwitchesDrawingOn)
{
    MouseManager mouse(nullptr);
    PaintToolSettings tools(&mouse);
    tools.initIntoSettings();
    test_support::StoredVariants stored(tools.ID());
    QSignalSpy toolChanges(&tools, &PaintToolSettings::toolChanged);
    QSignalSpy enabled(&tools, &PaintToolSettings::enabledChanged);
    EXPECT_EQ(tools.tool(), PaintToolType::PenTool);
    EXPECT_FALSE(tools.isEnabled());

    // Choosing the tool already in use is no tool change, but it still enables drawing and takes
    // the mouse mode.
    tools.setTool(PaintToolType::PenTool);
    EXPECT_EQ(toolChanges.count(), 0);
    EXPECT_FALSE(stored.stored(QStringLiteral("tool")).isValid()) << "the same tool writes nothing";
    ASSERT_EQ(enabled.count(), 1);
    EXPECT_TRUE(enabled.at(0).at(0).toBool());
    EXPECT_TRUE(tools.isEnabled());
    EXPECT_EQ(mouse.mouseMode(), Mode::Drawing);

    tools.setTool(PaintToolType::FillTool);
    EXPECT_EQ(toolChanges.count(), 1);
    EXPECT_EQ(stored.stored(QStringLiteral("tool")).toInt(), 2);
    EXPECT_EQ(enabled.count(), 2) << "enabling signals also when already on";

    tools.disable();
    EXPECT_EQ(mouse.mouseMode(), Mode::Normal);
    EXPECT_FALSE(tools.isEnabled());

    // Another owner's mode stays when drawing is switched off.
    tools.enable();
    mouse.setMouseMode(Mode::EditingBlur);
    tools.disable();
    EXPECT_EQ(mouse.mouseMode(), Mode::EditingBlur);
    // One signal each from the two setTool calls, the two disable calls and the enable between
    // them; setting the mouse mode from outside adds none.
    EXPECT_EQ(enabled.count(), 5);
}

TEST(PaintTools, BadStoredValuesLoadAsDefaultsOrClamped)
{
    struct Case
    {
        char const* name;
        QVariant tool, weight, color;
        PaintToolType expectedTool;
        float expectedWeight;
        QColor expectedColor;
    };
    QVariant const none;
    float const nan = std::numeric_limits<float>::quiet_NaN();
    // A colour that is absent loads as red, while a stored value that is no colour, such as the
    // text in the fourth case or the number 12, loads as an invalid QColor. Texts that are no
    // numbers end up as the pen and weight 1.
    std::vector<Case> const cases = {
        {"nothing stored", none, none, none, PaintToolType::PenTool, 1, QColor(255, 0, 0)},
        {"tool 7, weight 0", 7, 0.0f, QColor(Qt::green), PaintToolType::PenTool, 1, QColor(Qt::green)},
        {"tool 1, weight NaN", 1, nan, QStringLiteral("#0000ff"), PaintToolType::PenTool, 1, QColor(Qt::blue)},
        {"tool -1, weight 25", -1, 25.0f, QStringLiteral("no colour"), PaintToolType::PenTool, 20, QColor()},
        {"texts", QStringLiteral("six"), QStringLiteral("heavy"), 12, PaintToolType::PenTool, 1, QColor()},
        {"good values", 6, 7.5, QColor(1, 2, 3), PaintToolType::StampTool, 7.5f, QColor(1, 2, 3)},
    };
    for (Case const& c : cases) {
        SCOPED_TRACE(c.name);
        test_support::StoredValues values;
        values.initIntoSettings();
        // An invalid variant is not written, so the name is absent from the store; that is how a
        // case stands for a missing value.
        if (c.tool.isValid())
            values.setValue(QStringLiteral("tool"), c.tool);
        if (c.weight.isValid())
            values.setValue(QStringLiteral("weight"), c.weight);
        if (c.color.isValid())
            values.setValue(QStringLiteral("color"), c.color);
        PaintToolSettings tools(nullptr);
        QSignalSpy toolChanges(&tools, &PaintToolSettings::toolChanged);
        tools.load(values.ID());
        EXPECT_EQ(tools.tool(), c.expectedTool);
        EXPECT_EQ(tools.weight(), c.expectedWeight);
        EXPECT_EQ(tools.color(), c.expectedColor);
        EXPECT_EQ(toolChanges.count(), 0) << "loading signals nothing";
        EXPECT_FALSE(tools.isEnabled());
    }
}

TEST(PaintTools, AnotherProcessReadsTheDrawingAndTheTools)
{
    // Linked under the root: unreferenced objects are dropped at the next start.
    PaintToolSettings tools(nullptr);
    tools.initFromRoot(QStringLiteral("paint_overlay_test_tools"));
    tools.setColor(QColor(0, 0, 255));
    tools.setWeight(12);
    // Choosing the tool already in use writes nothing, and a new object starts with the pen. Going
    // to the eraser and back makes the pen a stored value.
    tools.setTool(PaintToolType::EraserTool);
    tools.setTool(PaintToolType::PenTool);
    ASSERT_TRUE(tools.save(true));

    Paint paint(&tools);
    paint.initFromRoot(QStringLiteral("paint_overlay_test_paint"));
    paint.setVisible(true);
    // Positions are fractions of the picture: the stroke runs level at half height from 20% to 80%
    // of the width, so it crosses the centre that the child looks at.
    paint.mouseLeftButtonPressEvent({0.2, 0.5});
    paint.mouseMoveEvent({0.8, 0.5}, Qt::NoModifier);
    paint.mouseLeftButtonReleaseEvent({0.8, 0.5});
    ASSERT_TRUE(paint.save(true));

    // Both saves must come first: the child has its own objects and sees only what reached the
    // store.
    test_support::runChild("ReadsTheDrawingAndTheTools");
}

// The DISABLED_ prefix makes gtest skip this in a plain run; the test above starts it by name
// after saving what it expects.
TEST(Child, DISABLED_ReadsTheDrawingAndTheTools)
{
    PaintToolSettings tools(nullptr);
    tools.initFromRoot(QStringLiteral("paint_overlay_test_tools"));
    EXPECT_EQ(tools.color(), QColor(0, 0, 255));
    EXPECT_EQ(tools.weight(), 12.0f);
    EXPECT_EQ(tools.tool(), PaintToolType::PenTool);

    Paint paint(&tools);
    paint.initFromRoot(QStringLiteral("paint_overlay_test_paint"));
    EXPECT_TRUE(paint.isVisible());
    QImage const buffer = paint.copyBuffer();
    EXPECT_EQ(buffer.size(), QSize(1280, 720));
    // (640, 360) is half of 1280 by half of 720, on the stroke; (640, 200) lies 160 pixels above
    // it, far beyond a weight of 12.
    EXPECT_EQ(buffer.pixel(640, 360), qRgba(0, 0, 255, 255));
    EXPECT_EQ(qAlpha(buffer.pixel(640, 200)), 0);
    EXPECT_FALSE(paint.hasPrevStep()) << "the history is not stored";
}

#include "libcore/video/titles/movement_resizing_handler.h"

#include "libcore/misc/cursor.h"
#include "libcore/video/mouse/mouse.h"
#include "libcore/video/titles/i_movement_resizing_model.h"

#include <gtest/gtest.h>

#include <QRectF>

#include <cmath>
#include <memory>
#include <ostream>
#include <vector>

namespace core::video::lower_third {
// Readable failures.
inline void PrintTo(RectPosition const& r, std::ostream* os)
{
    *os << "{x " << r.x << ", bottom " << r.y << ", w " << r.width << ", h " << r.height << "}";
}
} // namespace core::video::lower_third

namespace movement_resizing_handler_test {

using core::misc::CursorShape;
using core::video::lower_third::IMovementResizingModel;
using core::video::lower_third::MovementResizingHandler;
using core::video::lower_third::RectPosition;
using core::video::mouse::Mouse;

// The title model as the handler sees it: it keeps the rectangle of the title on air, refuses a width below 0.2
// as the real one does, writes down every rectangle it is given, and draws the next frame, which hands the new
// rectangle back to the handler.
class PositionModel : public IMovementResizingModel
{
public:
    RectPosition getLowerThirdPosition() const override { return rect; }
    void setLowerThirdPosition(RectPosition const& r) override
    {
        told.push_back(r);
        if (r.width < 0.2)
            return;
        rect = r;
        drawFrame();
    }

    void drawFrame()
    {
        if (handler)
            handler->setLowerThirdViewRect(QRectF(rect.x, rect.y - rect.height, rect.width, rect.height));
    }

    RectPosition rect;
    std::vector<RectPosition> told;
    MovementResizingHandler* handler = nullptr;
};

// A box's mouse with the title handler registered as the box does it, and a title of ratio 4 on air:
// left 0.2, top 0.6, right 0.6, bottom 0.7.
struct Preview
{
    Preview()
    {
        model->rect = {0.2, 0.7, 0.4, 0.1};
        model->handler = &handler;
        mouse.registerHandler(&handler, 0);
    }
    ~Preview() { mouse.unregisterHandler(&handler); }

    std::shared_ptr<PositionModel> model = std::make_shared<PositionModel>();
    MovementResizingHandler handler{model};
    Mouse mouse;
};

constexpr double eps = 1e-9;

void expectRect(RectPosition const& actual, RectPosition const& expected)
{
    EXPECT_NEAR(actual.x, expected.x, eps) << testing::PrintToString(actual);
    EXPECT_NEAR(actual.y, expected.y, eps) << testing::PrintToString(actual);
    EXPECT_NEAR(actual.width, expected.width, eps) << testing::PrintToString(actual);
    EXPECT_NEAR(actual.height, expected.height, eps) << testing::PrintToString(actual);
}

TEST(TitleMovement, NothingToGrabBeforeTheFirstFrameOrAfterClear)
{
    Preview preview;
    EXPECT_FALSE(preview.mouse.move(QPointF(0.4, 0.65), Qt::NoModifier));
    EXPECT_FALSE(preview.mouse.pressLeftButton(QPointF(0.4, 0.65)));
    EXPECT_FALSE(preview.mouse.isCaptured());
    preview.mouse.releaseLeftButton(QPointF(0.4, 0.65));
    EXPECT_EQ(preview.mouse.cursorShape(), CursorShape::Arrow);
    EXPECT_FALSE(preview.handler.isFocused());

    preview.model->drawFrame();
    EXPECT_TRUE(preview.mouse.move(QPointF(0.4, 0.66), Qt::NoModifier));
    EXPECT_TRUE(preview.handler.isFocused());

    preview.handler.clear();
    EXPECT_FALSE(preview.handler.isFocused());
    EXPECT_FALSE(preview.handler.isHovered());
    EXPECT_FALSE(preview.mouse.move(QPointF(0.4, 0.65), Qt::NoModifier));
    EXPECT_FALSE(preview.mouse.pressLeftButton(QPointF(0.4, 0.65)));
    preview.mouse.releaseLeftButton(QPointF(0.4, 0.65));
    EXPECT_TRUE(preview.model->told.empty());

    // A drawn frame but nothing on air in the model (a zero rectangle): a drag has no ratio to keep, and the
    // model is not told anything.
    preview.model->drawFrame();
    preview.model->rect = {};
    ASSERT_TRUE(preview.mouse.pressLeftButton(QPointF(0.41, 0.65)));
    EXPECT_TRUE(preview.mouse.move(QPointF(0.3, 0.5), Qt::NoModifier));
    EXPECT_TRUE(preview.model->told.empty());
}

// The grip band lies 0.008 inside the title's border only; a corner takes precedence over its edges.
TEST(TitleMovement, TheCursorShowsWhatThePointerIsOver)
{
    struct Case
    {
        char const* where;
        QPointF point;
        bool claimed;
        CursorShape shape;
    };
    Case const cases[] = {
        {"0.005 inside the top-left corner", {0.205, 0.605}, true, CursorShape::SizeFDiag},
        {"0.005 inside the bottom-right corner", {0.595, 0.695}, true, CursorShape::SizeFDiag},
        {"0.005 inside the top-right corner", {0.595, 0.605}, true, CursorShape::SizeBDiag},
        {"0.005 inside the bottom-left corner", {0.205, 0.695}, true, CursorShape::SizeBDiag},
        {"the left edge itself", {0.2, 0.65}, true, CursorShape::SizeHor},
        {"0.007 inside the right edge", {0.593, 0.65}, true, CursorShape::SizeHor},
        {"0.005 inside the top edge", {0.4, 0.605}, true, CursorShape::SizeVer},
        {"the bottom edge itself", {0.4, 0.7}, true, CursorShape::SizeVer},
        {"0.009 inside the left edge", {0.209, 0.65}, true, CursorShape::Arrow},
        {"the middle", {0.4, 0.65}, true, CursorShape::Arrow},
        {"0.001 outside the left edge", {0.199, 0.65}, false, CursorShape::Arrow},
        {"0.005 above the top edge", {0.4, 0.595}, false, CursorShape::Arrow},
        {"far away", {0.9, 0.1}, false, CursorShape::Arrow},
    };
    for (auto const& c : cases) {
        SCOPED_TRACE(c.where);
        for (auto const modifiers :
             {Qt::KeyboardModifiers(), Qt::KeyboardModifiers(Qt::ShiftModifier | Qt::AltModifier)}) {
            Preview preview;
            preview.model->drawFrame();
            EXPECT_EQ(preview.mouse.move(c.point, modifiers), c.claimed);
            EXPECT_EQ(preview.handler.cursorShape(), c.shape);
            EXPECT_EQ(preview.handler.isFocused(), c.claimed);
            if (c.claimed) {
                EXPECT_EQ(preview.mouse.cursorShape(), c.shape);
            }
            EXPECT_EQ(preview.mouse.pressLeftButton(c.point), c.claimed);
            EXPECT_EQ(preview.mouse.isCaptured(), c.claimed);
            preview.mouse.releaseLeftButton(c.point);
            EXPECT_TRUE(preview.model->told.empty()) << "a press and a release at one place change nothing";
        }
    }
}

TEST(TitleMovement, ADragMovesTheTitleAndStopsAtTheFrameBorders)
{
    struct Case
    {
        char const* name;
        QPointF to;
        RectPosition expected;
    };
    // Grabbed 0.05 right of the left edge and 0.03 above the bottom: (0.25, 0.67).
    Case const cases[] = {
        {"within the frame", {0.35, 0.47}, {0.3, 0.5, 0.4, 0.1}},
        {"past the right border", {0.95, 0.47}, {0.6, 0.5, 0.4, 0.1}},
        {"past the left border", {-0.2, 0.47}, {0.0, 0.5, 0.4, 0.1}},
        {"up until the top reaches 0", {0.35, 0.01}, {0.3, 0.1, 0.4, 0.1}},
        {"down past the bottom border", {0.35, 1.4}, {0.3, 1.0, 0.4, 0.1}},
    };
    for (auto const& c : cases) {
        SCOPED_TRACE(c.name);
        for (auto const modifiers : {Qt::KeyboardModifiers(), Qt::KeyboardModifiers(Qt::ControlModifier)}) {
            Preview preview;
            preview.model->drawFrame();
            ASSERT_TRUE(preview.mouse.pressLeftButton(QPointF(0.25, 0.67)));
            EXPECT_TRUE(preview.mouse.move(c.to, modifiers));
            ASSERT_EQ(preview.model->told.size(), 1u);
            expectRect(preview.model->told.back(), c.expected);
            EXPECT_EQ(preview.mouse.cursorShape(), CursorShape::Arrow);
        }
    }
}

TEST(TitleMovement, AReleaseEndsTheOperationAndHoversAnew)
{
    Preview preview;
    preview.model->drawFrame();
    ASSERT_TRUE(preview.mouse.pressLeftButton(QPointF(0.4, 0.65)));
    preview.mouse.move(QPointF(0.5, 0.55), Qt::NoModifier);
    preview.mouse.releaseLeftButton(QPointF(0.5, 0.55));
    EXPECT_FALSE(preview.mouse.isCaptured());
    EXPECT_TRUE(preview.handler.isFocused()) << "the release hovers the title where it now lies";
    auto const toldBefore = preview.model->told.size();
    ASSERT_EQ(toldBefore, 1u);

    // The title now spans 0.3..0.7 and 0.5..0.6: its new right edge is hovered, and nothing moves any more.
    EXPECT_TRUE(preview.mouse.move(QPointF(0.695, 0.55), Qt::NoModifier));
    EXPECT_EQ(preview.handler.cursorShape(), CursorShape::SizeHor);
    EXPECT_EQ(preview.mouse.cursorShape(), CursorShape::SizeHor);
    EXPECT_FALSE(preview.mouse.move(QPointF(0.1, 0.1), Qt::NoModifier));
    EXPECT_EQ(preview.model->told.size(), toldBefore) << "moves after the release only hover";
    EXPECT_EQ(preview.handler.cursorShape(), CursorShape::Arrow);
}

TEST(TitleMovement, LeavingClearsTheHoverButNotADragInProgress)
{
    Preview preview;
    preview.model->drawFrame();
    ASSERT_TRUE(preview.mouse.move(QPointF(0.205, 0.65), Qt::NoModifier));
    ASSERT_TRUE(preview.handler.isFocused());
    preview.mouse.leave();
    EXPECT_FALSE(preview.handler.isFocused());
    EXPECT_EQ(preview.handler.cursorShape(), CursorShape::Arrow);

    // The mouse manager sends a leave before every move it routes; during a drag the drag goes on, the handler
    // keeps claiming the pointer, and the cursor keeps the shape of the running operation.
    ASSERT_TRUE(preview.mouse.pressLeftButton(QPointF(0.595, 0.65)));
    preview.mouse.leave();
    EXPECT_TRUE(preview.mouse.move(QPointF(0.7, 0.65), Qt::NoModifier));
    EXPECT_EQ(preview.handler.cursorShape(), CursorShape::SizeHor);
    ASSERT_FALSE(preview.model->told.empty());
    expectRect(preview.model->told.back(), {0.2, 0.725, 0.5, 0.125});
    preview.mouse.releaseLeftButton(QPointF(0.7, 0.65));

    // A clear (the painter changed) while the button is down leaves the drag waiting for the next frame; it goes
    // on from where the title was grabbed.
    preview.model->told.clear();
    ASSERT_TRUE(preview.mouse.pressLeftButton(QPointF(0.4, 0.65)));
    preview.handler.clear();
    EXPECT_FALSE(preview.mouse.move(QPointF(0.45, 0.65), Qt::NoModifier));
    EXPECT_TRUE(preview.model->told.empty());
    preview.model->drawFrame();
    EXPECT_TRUE(preview.mouse.move(QPointF(0.5, 0.65), Qt::NoModifier));
    ASSERT_EQ(preview.model->told.size(), 1u);
    EXPECT_NEAR(preview.model->told.back().x, 0.3, eps);
}

TEST(TitleMovement, OnlyAFocusedTitleCanBeSelected)
{
    Preview preview;
    preview.model->drawFrame();
    preview.mouse.move(QPointF(0.9, 0.9), Qt::NoModifier);
    preview.handler.setSelect(true);
    EXPECT_FALSE(preview.handler.isSelected());
    preview.mouse.move(QPointF(0.4, 0.65), Qt::NoModifier);
    preview.handler.setSelect(true);
    EXPECT_TRUE(preview.handler.isSelected());
    preview.handler.setSelect(false);
    EXPECT_FALSE(preview.handler.isSelected());
}

// Every rule keeps the ratio, the width at least 0.2 and the title inside the frame.
TEST(TitleResize, EdgesAndCornersResizeKeepingTheRatioInsideTheFrame)
{
    struct Case
    {
        char const* name;
        RectPosition title; // x, bottom, width, height
        QPointF grab;
        QPointF to;
        RectPosition expected;
    };
    RectPosition const t{0.2, 0.7, 0.4, 0.1}; // left 0.2, top 0.6, right 0.6, bottom 0.7
    // Low in the frame, its top at 0.8: growing to the right or to the left, the bottom border comes first.
    RectPosition const low{0.1, 0.9, 0.4, 0.1};
    RectPosition const lowRight{0.5, 0.9, 0.4, 0.1};
    // High in the frame, its top at 0.05: growing upwards, the top border comes first.
    RectPosition const high{0.05, 0.15, 0.4, 0.1};
    RectPosition const highRight{0.5, 0.15, 0.4, 0.1};
    Case const cases[] = {
        {"right edge out", t, {0.595, 0.65}, {0.7, 0.1}, {0.2, 0.725, 0.5, 0.125}},
        {"right edge to the border", t, {0.595, 0.65}, {1.0, 0.65}, {0.2, 0.8, 0.8, 0.2}},
        {"right edge beyond the border", t, {0.595, 0.65}, {1.3, 0.65}, {0.2, 0.8, 0.8, 0.2}},
        {"right edge, the bottom leaves first", low, {0.495, 0.85}, {1.2, 0.85}, {0.1, 1.0, 0.8, 0.2}},
        {"right edge in to the minimum", t, {0.595, 0.65}, {0.25, 0.65}, {0.2, 0.65, 0.2, 0.05}},
        {"right edge past the left edge", t, {0.595, 0.65}, {0.0, 0.65}, {0.2, 0.65, 0.2, 0.05}},
        {"bottom-right corner as the right edge", t, {0.595, 0.695}, {0.7, 0.9}, {0.2, 0.725, 0.5, 0.125}},
        {"left edge out", t, {0.205, 0.65}, {0.1, 0.65}, {0.1, 0.725, 0.5, 0.125}},
        {"left edge beyond the border", t, {0.205, 0.65}, {-0.5, 0.65}, {0.0, 0.75, 0.6, 0.15}},
        {"left edge, the bottom leaves first", lowRight, {0.505, 0.85}, {-0.5, 0.85}, {0.1, 1.0, 0.8, 0.2}},
        {"left edge in to the minimum", t, {0.205, 0.65}, {0.55, 0.65}, {0.4, 0.65, 0.2, 0.05}},
        {"bottom-left corner as the left edge", t, {0.205, 0.695}, {0.1, 0.3}, {0.1, 0.725, 0.5, 0.125}},
        {"top edge up", t, {0.4, 0.605}, {0.1, 0.55}, {0.2, 0.7, 0.6, 0.15}},
        {"top edge up to the right border", t, {0.4, 0.605}, {0.4, -1.0}, {0.2, 0.7, 0.8, 0.2}},
        {"top edge up, the top leaves first", high, {0.2, 0.055}, {0.2, -0.5}, {0.05, 0.15, 0.6, 0.15}},
        {"top edge down to the minimum", t, {0.4, 0.605}, {0.4, 0.69}, {0.2, 0.7, 0.2, 0.05}},
        {"bottom edge down", t, {0.4, 0.695}, {0.9, 0.75}, {0.2, 0.75, 0.6, 0.15}},
        {"bottom edge down to the right border", t, {0.4, 0.695}, {0.4, 0.8}, {0.2, 0.8, 0.8, 0.2}},
        {"bottom edge beyond the bottom border", t, {0.4, 0.695}, {0.4, 1.5}, {0.2, 0.8, 0.8, 0.2}},
        {"bottom edge up to the minimum", t, {0.4, 0.695}, {0.4, 0.3}, {0.2, 0.65, 0.2, 0.05}},
        {"top-left corner out", t, {0.205, 0.605}, {0.1, 0.2}, {0.1, 0.7, 0.5, 0.125}},
        {"top-left corner beyond the left border", t, {0.205, 0.605}, {-1.0, 0.6}, {0.0, 0.7, 0.6, 0.15}},
        {"top-left corner, the top leaves first", highRight, {0.505, 0.055}, {-0.5, 0.0}, {0.3, 0.15, 0.6, 0.15}},
        {"top-left corner in to the minimum", t, {0.205, 0.605}, {0.59, 0.69}, {0.4, 0.7, 0.2, 0.05}},
        {"top-right corner out", t, {0.595, 0.605}, {0.8, 0.9}, {0.2, 0.7, 0.6, 0.15}},
        {"top-right corner beyond the right border", t, {0.595, 0.605}, {1.5, 0.6}, {0.2, 0.7, 0.8, 0.2}},
        {"top-right corner, the top leaves first", high, {0.445, 0.055}, {1.0, 0.0}, {0.05, 0.15, 0.6, 0.15}},
        {"top-right corner in to the minimum", t, {0.595, 0.605}, {0.21, 0.69}, {0.2, 0.7, 0.2, 0.05}},
    };
    for (auto const& c : cases) {
        SCOPED_TRACE(c.name);
        Preview preview;
        preview.model->rect = c.title;
        preview.model->drawFrame();
        double const ratio = c.title.width / c.title.height;
        ASSERT_TRUE(preview.mouse.pressLeftButton(c.grab));
        EXPECT_TRUE(preview.mouse.move(c.to, Qt::NoModifier));
        ASSERT_EQ(preview.model->told.size(), 1u);
        RectPosition const r = preview.model->told.back();
        expectRect(r, c.expected);
        EXPECT_NEAR(r.width / r.height, ratio, 1e-9);
        EXPECT_GE(r.width, 0.2 - eps);
        EXPECT_GE(r.x, -eps);
        EXPECT_LE(r.x + r.width, 1 + eps);
        EXPECT_GE(r.y - r.height, -eps);
        preview.mouse.releaseLeftButton(c.to);
    }
}

// Bottom-left and bottom-right resizes may push the bottom past the frame when the title is very low; the
// handler keeps it inside, and it never hands the model a width the model would refuse.
TEST(TitleResize, ARunOfMovesNeverLeavesTheFrameNorGoesBelowTheMinimumWidth)
{
    QPointF const grabs[] = {{0.205, 0.605}, {0.595, 0.605}, {0.205, 0.695}, {0.595, 0.695}, {0.205, 0.65},
                             {0.595, 0.65},  {0.4, 0.605},   {0.4, 0.695},   {0.4, 0.65}};
    for (QPointF const grab : grabs) {
        SCOPED_TRACE(testing::Message() << grab.x() << " " << grab.y());
        Preview preview;
        preview.model->drawFrame();
        ASSERT_TRUE(preview.mouse.pressLeftButton(grab));
        // A pointer that wanders well outside the frame and back.
        for (int i = 0; i < 200; ++i) {
            double const a = i * 0.37;
            preview.mouse.move(QPointF(0.5 + 1.2 * std::cos(a), 0.5 + 1.2 * std::sin(a * 1.3)), Qt::NoModifier);
        }
        preview.mouse.releaseLeftButton(QPointF(0.5, 0.5));
        ASSERT_FALSE(preview.model->told.empty());
        for (RectPosition const& r : preview.model->told) {
            ASSERT_GE(r.width, 0.2 - eps);
            ASSERT_NEAR(r.width / r.height, 4.0, 1e-9);
            ASSERT_GE(r.x, -eps);
            ASSERT_LE(r.x + r.width, 1 + eps);
            ASSERT_GE(r.y - r.height, -eps);
            ASSERT_LE(r.y, 1 + eps);
        }
    }
}

} // namespace movement_resizing_handler_test

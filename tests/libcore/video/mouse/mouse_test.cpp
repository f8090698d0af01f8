/*
 * Drives a Mouse with scripted events and compares what the registered handlers heard, in order,
 * with an expected log. AreaHandler appends its name and the event to a vector shared by the
 * handlers of a test, then claims the event or lets it pass, and that answer steers what Mouse
 * does next. A claimed press captures the handler until the release. Registering a handler already
 * sends it a move, so a test clears the log before a step it checks on its own.
 */
#include "libcore/video/mouse/mouse.h"

#include "libcore/misc/cursor.h"
#include "libcore/video/mouse/handler.h"

#include <gtest/gtest.h>

#include <QRectF>

#include <string>
#include <vector>

namespace {

using core::misc::CursorShape;
using core::video::mouse::Handler;
using core::video::mouse::Mouse;

// A handler that claims what lies inside its area and writes every call into a shared log.
class AreaHandler : public Handler
{
public:
    // The log is borrowed and has to outlive the handler. The default area is the frame from 0 to
    // 1, so a handler made without one claims any point inside it.
    AreaHandler(std::string name, std::vector<std::string>* log, QRectF area = QRectF(0, 0, 1, 1),
                CursorShape shape = CursorShape::OpenHand)
        : m_name(std::move(name)), m_log(log), m_area(area), m_shape(shape)
    {}

    CursorShape cursorShape() const override { return m_shape; }
    void mouseEnterEvent() override { m_log->push_back(m_name + " enter"); }
    void mouseLeaveEvent() override { m_log->push_back(m_name + " leave"); }
    bool mouseMoveEvent(QPointF const& point, QFlags<Qt::KeyboardModifier>) override
    {
        // Logged before the answer is known, so a declined move shows in the log too. During a
        // drag the handler also claims points outside its area.
        m_log->push_back(m_name + " move");
        return m_dragging || m_area.contains(point);
    }
    bool mouseLeftButtonPressEvent(QPointF const& point) override
    {
        m_log->push_back(m_name + " press");
        m_dragging = m_area.contains(point);
        return m_dragging;
    }
    void mouseLeftButtonReleaseEvent(QPointF const&) override
    {
        m_log->push_back(m_name + " release");
        m_dragging = false;
    }
    bool mouseWheel(int, QFlags<Qt::KeyboardModifier>) override
    {
        m_log->push_back(m_name + " wheel");
        // The event carries no position, so the centre stands in for one. An area that ends at 0.5
        // still counts, because QRectF::contains includes the edges.
        return m_area.contains(QPointF(0.5, 0.5));
    }

private:
    std::string m_name;
    std::vector<std::string>* m_log;
    QRectF m_area;
    CursorShape m_shape;
    bool m_dragging = false;
};

TEST(MouseDispatch, HigherPriorityFirstAndNewestFirstAmongEquals)
{
    std::vector<std::string> log;
    // None of them claims a point outside the frame, so a move there is offered to all in list order.
    QRectF const frame(0, 0, 1, 1);
    AreaHandler objects("objects", &log, frame), pip("pip", &log, frame), blur("blur", &log, frame),
        text("text", &log, frame);
    Mouse mouse;
    // By priority this gives text (3), blur (1), then the two with 0, where objects comes before
    // pip because it was registered later.
    mouse.registerHandler(&pip, 0);
    mouse.registerHandler(&blur, 1);
    mouse.registerHandler(&objects, 0);
    mouse.registerHandler(&text, 3);
    log.clear();

    EXPECT_FALSE(mouse.move(QPointF(2, 2), Qt::NoModifier));
    EXPECT_EQ(log, (std::vector<std::string>{"text move", "blur move", "objects move", "pip move"}));

    log.clear();
    EXPECT_TRUE(mouse.move(QPointF(0.5, 0.5), Qt::NoModifier));
    EXPECT_EQ(log, std::vector<std::string>{"text move"}) << "the first claim ends the round";

    // An unchanged position is dropped before any handler sees it, and the call returns false
    // although text claimed the same point a moment ago.
    log.clear();
    EXPECT_FALSE(mouse.move(QPointF(0.5, 0.5), Qt::NoModifier)) << "the same position again";
    EXPECT_TRUE(log.empty());
}

TEST(MouseDispatch, RegistrationSendsThePositionAndUnregisteringUnknownIsHarmless)
{
    std::vector<std::string> log;
    AreaHandler first("first", &log), stranger("stranger", &log);
    Mouse mouse;
    mouse.registerHandler(&first, 0);
    EXPECT_EQ(log, std::vector<std::string>{"first move"});
    mouse.unregisterHandler(&stranger);
    log.clear();
    mouse.move(QPointF(0.3, 0.3), Qt::NoModifier);
    EXPECT_EQ(log, std::vector<std::string>{"first move"});
}

TEST(MouseDispatch, CaptureHoldsMovesAndWheelUntilRelease)
{
    std::vector<std::string> log;
    // The areas leave a gap between 0.5 and 0.6, and their cursors differ, so the shape tells
    // which handler is hovered.
    AreaHandler top("top", &log, QRectF(0.6, 0.6, 0.4, 0.4), CursorShape::SizeHor);
    AreaHandler bottom("bottom", &log, QRectF(0, 0, 0.5, 0.5), CursorShape::ClosedHand);
    Mouse mouse;
    std::vector<CursorShape> shapes;
    QObject::connect(&mouse, &Mouse::cursorShapeChanged, [&](CursorShape shape) { shapes.push_back(shape); });
    mouse.registerHandler(&top, 1);
    mouse.registerHandler(&bottom, 0);

    EXPECT_TRUE(mouse.pressLeftButton(QPointF(0.2, 0.2)));
    EXPECT_TRUE(mouse.isCaptured());
    EXPECT_TRUE(mouse.isLeftButtonPressed());
    EXPECT_EQ(mouse.cursorShape(), CursorShape::ClosedHand);
    log.clear();
    // Over the top handler's area, yet only the captured one hears of it.
    EXPECT_TRUE(mouse.move(QPointF(0.8, 0.8), Qt::NoModifier));
    EXPECT_TRUE(mouse.mouseWheel(120, Qt::NoModifier));
    EXPECT_EQ(log, (std::vector<std::string>{"bottom move", "bottom wheel"}));

    log.clear();
    // The point differs from the last one, so the captured handler gets a move to (0.81, 0.81)
    // before the release.
    EXPECT_TRUE(mouse.releaseLeftButton(QPointF(0.81, 0.81)));
    EXPECT_EQ(log, (std::vector<std::string>{"bottom move", "bottom release"}));
    EXPECT_FALSE(mouse.isCaptured());
    // Captured moves do not change the hovered handler: after the release the cursor is still the dragged one's.
    EXPECT_EQ(shapes, std::vector<CursorShape>{CursorShape::ClosedHand});
    log.clear();
    EXPECT_TRUE(mouse.move(QPointF(0.9, 0.9), Qt::NoModifier));
    EXPECT_EQ(shapes.back(), CursorShape::SizeHor);
    EXPECT_FALSE(mouse.releaseLeftButton(QPointF(0.82, 0.82))) << "nothing captured now";

    // A press that no handler takes leaves nothing captured.
    EXPECT_FALSE(mouse.pressLeftButton(QPointF(0.55, 0.05)));
    // (0.55, 0.05) lies right of bottom's area, which ends at 0.5, and left of top's, which starts
    // at 0.6.
    EXPECT_FALSE(mouse.isCaptured());
}

TEST(MouseDispatch, UnregisteringTheCapturedHandlerMidDrag)
{
    std::vector<std::string> log;
    AreaHandler dragged("dragged", &log, QRectF(0, 0, 0.5, 0.5));
    AreaHandler other("other", &log, QRectF(0.5, 0.5, 0.5, 0.5));
    Mouse mouse;
    mouse.registerHandler(&dragged, 1);
    mouse.registerHandler(&other, 0);
    ASSERT_TRUE(mouse.pressLeftButton(QPointF(0.1, 0.1)));

    // Unregistering removes the handler that took the press but not the fact that a press was
    // taken, so moves go to the remaining handlers while isCaptured() stays true.
    mouse.unregisterHandler(&dragged);
    log.clear();
    EXPECT_TRUE(mouse.move(QPointF(0.7, 0.7), Qt::NoModifier)) << "offered as a plain move";
    EXPECT_EQ(log, std::vector<std::string>{"other move"});
    EXPECT_TRUE(mouse.isCaptured()) << "the press lasts until the release";
    log.clear();
    EXPECT_FALSE(mouse.releaseLeftButton(QPointF(0.7, 0.7)));
    EXPECT_TRUE(log.empty()) << "the release reaches no handler";
    EXPECT_FALSE(mouse.isCaptured());
}

TEST(MouseDispatch, LeaveTellsEveryHandlerAndForgetsThePosition)
{
    std::vector<std::string> log;
    AreaHandler a("a", &log), b("b", &log);
    Mouse mouse;
    mouse.registerHandler(&a, 0);
    mouse.registerHandler(&b, 0);
    mouse.move(QPointF(0.4, 0.4), Qt::NoModifier);
    log.clear();
    mouse.enter();
    mouse.leave();
    // Both handlers hear of enter and leave whatever their areas, newest first like moves.
    EXPECT_EQ(log, (std::vector<std::string>{"b enter", "a enter", "b leave", "a leave"}));
    EXPECT_EQ(mouse.position(), QPointF(0, 0));
    log.clear();
    // The point equals the one before the leave; had the position been kept, this move would be
    // dropped as unchanged.
    EXPECT_TRUE(mouse.move(QPointF(0.4, 0.4), Qt::NoModifier)) << "dispatched again after the leave";
    EXPECT_FALSE(log.empty());
}

} // namespace

#include "libcore/misc/cursor.h"
#include "tests/support/test_main.h"
#include "ui/application.h"
#include "ui/helpers/dpi.h"
#include "ui/video/mouse_area.h"

#include <QMouseEvent>
#include <QStringList>
#include <QTest>
#include <QWheelEvent>
#include <QWidget>

#include <gtest/gtest.h>

#include <memory>

VZ_USE_TEST_MAIN(interface_application);

namespace {

// What the area hands on, as the preview facade receives it: every signal written down with its position in
// hundredths.
class WrittenInput : public QObject
{
public:
    explicit WrittenInput(ui::video::MouseArea* area)
    {
        using ui::video::MouseArea;
        connect(area, &MouseArea::entered, this, [this] { calls << QStringLiteral("enter"); });
        connect(area, &MouseArea::left, this, [this] { calls << QStringLiteral("leave"); });
        connect(area, &MouseArea::moved, this, [this](QPointF p, Qt::KeyboardModifiers m) { note("move", p, int(m)); });
        connect(area, &MouseArea::pressed, this,
                [this](QPointF p, Qt::MouseButton b) { note(b == Qt::LeftButton ? "press left" : "press right", p); });
        connect(area, &MouseArea::released, this, [this](QPointF p, Qt::MouseButton b) {
            note(b == Qt::LeftButton ? "release left" : "release right", p);
        });
        connect(area, &MouseArea::wheelTurned, this,
                [this](QPointF p, int steps, Qt::KeyboardModifiers m) { note("wheel", p, int(m), steps); });
    }

    void note(char const* name, QPointF const& p, int modifiers = 0, int delta = 0)
    {
        QString line =
            QStringLiteral("%1 %2,%3").arg(QLatin1String(name)).arg(qRound(p.x() * 100)).arg(qRound(p.y() * 100));
        if (modifiers)
            line += QStringLiteral(" mods %1").arg(modifiers, 0, 16);
        if (delta)
            line += QStringLiteral(" steps %1").arg(delta);
        calls << line;
        last = p;
    }
    QStringList take() { return std::exchange(calls, {}); }

    QStringList calls;
    QPointF last;
};

// The widget under the area: which of the area's events travel on to it.
class Under : public QWidget
{
public:
    QStringList seen;

protected:
    void mousePressEvent(QMouseEvent*) override { seen << QStringLiteral("press"); }
    void mouseReleaseEvent(QMouseEvent*) override { seen << QStringLiteral("release"); }
    void mouseMoveEvent(QMouseEvent*) override { seen << QStringLiteral("move"); }
};

class MouseAreaTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        application = std::make_unique<ui::Application>();
        under.resize(400, 300);
        // The preview under the area follows the pointer too; without tracking Qt would not hand it the moves.
        under.setMouseTracking(true);
        area = new ui::video::MouseArea(nullptr, &under);
        manager = std::make_unique<WrittenInput>(area);
        // A 200 x 100 picture at (50, 40), grown by the band on every side as the owners place it.
        area->setGeometry(QRect(50, 40, 200, 100).adjusted(-band(true), -band(false), band(true), band(false)));
    }

    static int band(bool horizontal)
    {
        return horizontal ? ui::helpers::considerDpiX(16) : ui::helpers::considerDpiY(16);
    }

    std::unique_ptr<ui::Application> application;
    Under under;
    ui::video::MouseArea* area = nullptr;
    std::unique_ptr<WrittenInput> manager;
};

TEST_F(MouseAreaTest, RectIsThePictureInsideTheBand)
{
    EXPECT_EQ(area->rect(), QRect(band(true), band(false), 200, 100));
    EXPECT_EQ(area->QWidget::rect().size(), QSize(200 + 2 * band(true), 100 + 2 * band(false)));
    EXPECT_FALSE(area->acceptDrops());
    EXPECT_TRUE(area->testAttribute(Qt::WA_MouseTracking));
}

// Presses at the picture's corners, in the band and in the middle give fractions of the picture; the band lies
// outside 0 to 1.
TEST_F(MouseAreaTest, PressesGivePictureRelativePositions)
{
    struct Case
    {
        QPoint point; // in the area
        char const* expected;
    };
    QPoint const origin = area->rect().topLeft();
    Case const cases[] = {
        {origin, "press left 0,0"},
        {origin + QPoint(200, 100), "press left 100,100"},
        {origin + QPoint(100, 50), "press left 50,50"},
        {origin + QPoint(-band(true), 50), "press left -8,50"},
        {origin + QPoint(50, -band(false)), "press left 25,-16"},
    };
    for (Case const& c : cases) {
        QTest::mousePress(area, Qt::LeftButton, Qt::NoModifier, c.point);
        QTest::mouseRelease(area, Qt::LeftButton, Qt::NoModifier, c.point);
        QStringList const calls = manager->take();
        ASSERT_EQ(calls.size(), 2);
        EXPECT_EQ(calls.front(), QLatin1String(c.expected)) << c.point.x() << "," << c.point.y();
    }
    QTest::mousePress(area, Qt::LeftButton, Qt::NoModifier, origin + QPoint(-band(true), 0));
    EXPECT_LT(manager->last.x(), 0.0) << "the band left of the picture is negative";
    QTest::mouseRelease(area, Qt::LeftButton, Qt::NoModifier, origin);
}

// Each button reaches its own call; the middle button none. Presses stop at the area, releases and moves travel on
// to the widget under it.
TEST_F(MouseAreaTest, ButtonsAndWhereTheEventsGoOn)
{
    QPoint const p = area->rect().topLeft();
    QTest::mousePress(area, Qt::RightButton, Qt::NoModifier, p);
    QTest::mouseRelease(area, Qt::RightButton, Qt::NoModifier, p);
    EXPECT_EQ(manager->take(), (QStringList{"press right 0,0", "release right 0,0"}));
    EXPECT_EQ(under.seen, QStringList{"release"});
    under.seen.clear();

    QTest::mousePress(area, Qt::MiddleButton, Qt::NoModifier, p);
    QTest::mouseRelease(area, Qt::MiddleButton, Qt::NoModifier, p);
    EXPECT_TRUE(manager->take().isEmpty()) << "the middle button reaches no call";
    EXPECT_EQ(under.seen, QStringList{"release"});
    under.seen.clear();

    QMouseEvent move(QEvent::MouseMove, QPointF(p + QPoint(100, 50)), Qt::NoButton, Qt::NoButton, Qt::ShiftModifier);
    QCoreApplication::sendEvent(area, &move);
    EXPECT_EQ(manager->take(), QStringList{QStringLiteral("move 50,50 mods %1").arg(int(Qt::ShiftModifier), 0, 16)});
    EXPECT_EQ(under.seen, QStringList{"move"});
}

// One usual notch (120 eighths of a degree) is 15 steps either way; half a notch rounds to 8.
TEST_F(MouseAreaTest, WheelNotchesAreDegreesOfTurn)
{
    struct Case
    {
        int angle;
        int steps;
    };
    for (Case const c : {Case{120, 15}, Case{-120, -15}, Case{60, 8}, Case{240, 30}}) {
        QPointF const at(area->rect().topLeft());
        QWheelEvent wheel(at, QPointF(area->mapToGlobal(at.toPoint())), QPoint(), QPoint(0, c.angle), Qt::NoButton,
                          Qt::NoModifier, Qt::NoScrollPhase, false);
        QCoreApplication::sendEvent(area, &wheel);
        EXPECT_EQ(manager->take(), QStringList{QStringLiteral("wheel 0,0 steps %1").arg(c.steps)}) << c.angle;
    }
}

TEST_F(MouseAreaTest, CursorTakesTheShapeAsked)
{
    area->onCursorShapeChanged(core::misc::CursorShape::ClosedHand);
    EXPECT_EQ(area->cursor().shape(), Qt::ClosedHandCursor);
    area->onCursorShapeChanged(core::misc::CursorShape::SizeHor);
    EXPECT_EQ(area->cursor().shape(), Qt::SizeHorCursor);
}

TEST_F(MouseAreaTest, EnterAndLeaveAreHandedOn)
{
    QEvent enter(QEvent::Enter);
    QCoreApplication::sendEvent(area, &enter);
    QEvent leave(QEvent::Leave);
    QCoreApplication::sendEvent(area, &leave);
    EXPECT_EQ(manager->take(), (QStringList{"enter", "leave"}));
}

} // namespace

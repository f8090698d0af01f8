/*
 * Drives a scroll area and its bar with synthetic wheel, mouse, hover and drag events and compares
 * positions, geometry, signals and painted pixels with worked-out values. A fixture owns a parent
 * widget that counts the wheel turns reaching it; the area is its child and the content lives
 * inside the area, so destroying the parent ends them together. Some effects arrive through posted
 * events, so tests deliver those before they read the result. Animations advance when a test steps
 * the clock to an absolute time, whereas drag scrolling runs on a real timer and is waited for.
 */
#include "tests/support/pictures.h"
#include "tests/support/test_main.h"
#include "tests/support/wheel_counter.h"
#include "tests/ui/helpers/animation/stepped_animations.h"
#include "ui/common/color_table.h"
#include "ui/containers/scrolling/scroll_area.h"
#include "ui/containers/scrolling/scroll_bar.h"

#include <QApplication>
#include <QBoxLayout>
#include <QDragMoveEvent>
#include <QMimeData>
#include <QPainter>
#include <QPointer>
#include <QSignalSpy>
#include <QTest>
#include <QWheelEvent>
#include <QtTest/qtestspontaneevent.h>

#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <vector>

// Wheel propagation and the drag distance are the widget application's.
VZ_TEST_MAIN(widgets_application)
{
    // The application must exist before a test creates a widget. It also takes the arguments it
    // recognises, such as the platform choice, out of argc and argv before GoogleTest parses the
    // rest.
    QApplication application(argc, argv);
    ::testing::InitGoogleTest(&argc, argv);
    return RUN_ALL_TESTS();
}

namespace {

using ui::containers::scrolling::ScrollArea;
using ui::containers::scrolling::ScrollBar;

// Content of a chosen size hint, painted in bands so that the pictures show how far it is scrolled.
class Content : public QWidget
{
public:
    explicit Content(QSize hint, QWidget* parent = nullptr) : QWidget(parent), hint(hint) {}

    QSize sizeHint() const override { return hint; }

    // Public so that a test can change it while the widget is shown. The new value has no effect
    // until updateGeometry() is called and the posted layout request is delivered.
    QSize hint;

protected:
    void paintEvent(QPaintEvent*) override
    {
        QPainter painter(this);
        // The bands run along the longer side, and a square counts as vertical.
        bool const vertical = height() >= width();
        int const length = vertical ? height() : width();
        // A band is drawn as long as its start lies inside the widget. A length of 120 gives bands
        // at 0, 50 and 100, the last one clipped by the widget's edge.
        for (int band = 0; band * 50 < length; ++band) {
            QRect const r = vertical ? QRect(0, band * 50, width(), 50) : QRect(band * 50, 0, 50, height());
            painter.fillRect(r, band % 2 ? QColor(0x2A, 0x2E, 0x36) : QColor(0x3B, 0x41, 0x4C));
        }
    }
};

// Content whose height follows its width, like wrapped text.
class WrappingContent : public QWidget
{
public:
    QSize sizeHint() const override { return QSize(100, 50); }
    bool hasHeightForWidth() const override { return true; }
    // Keeps the covered area constant: a width of 200 gives a height of 1000, and 400 gives 500.
    int heightForWidth(int width) const override { return 200000 / width; }
};

// Records the area's own hooks in the order they ran.
class RecordingArea : public ScrollArea
{
public:
    using ScrollArea::ScrollArea;

    // Positions passed to the hook, oldest first. A test can therefore tell a move that called the
    // hook from one that did not, such as a drag of the bar.
    std::vector<int> moves;
    int widgetsSet = 0;

protected:
    void viewedPosChanged(int position) override { moves.push_back(position); }
    void widgetSetted() override { ++widgetsSet; }
};

// The parent an area passes unwanted wheel turns on to.
using WheelCatcher = test_support::WheelCounter;

// The wheel as the window system delivers it: spontaneous, so that Qt passes an unaccepted turn to the parent.
void sendWheel(QWidget* target, QPoint angleDelta)
{
    // The pixel delta is left null, so the angle delta alone carries the turn. A negative y is a
    // turn towards the user.
    QWheelEvent event(QPointF(10, 10), QPointF(10, 10), QPoint(), angleDelta, Qt::NoButton, Qt::NoModifier,
                      Qt::NoScrollPhase, false);
    QSpontaneKeyEvent::setSpontaneous(&event);
    // Delivered through notify() because sendEvent() would clear the spontaneous flag set just
    // above, and the turn would then not travel on to the parent.
    qApp->notify(target, &event);
}

// Content that takes drops, as a drop target in a panel does; Qt sends drag moves only to such a widget.
class DropTarget : public Content
{
public:
    using Content::Content;

protected:
    void dragEnterEvent(QDragEnterEvent* event) override { event->acceptProposedAction(); }
    void dragMoveEvent(QDragMoveEvent* event) override { event->acceptProposedAction(); }
    void dropEvent(QDropEvent* event) override { event->acceptProposedAction(); }
};

// Builds the event that fits the type; a type other than enter, drop or leave is sent as a move.
// The position is in the target's own coordinates and is ignored for a leave. The event only
// points to the mime data on this stack frame, so it has to be delivered synchronously and could
// not be posted.
void sendDrag(QWidget* target, QEvent::Type type, QPoint pos)
{
    QMimeData data;
    data.setText(QStringLiteral("dragged"));
    if (type == QEvent::DragEnter) {
        QDragEnterEvent event(pos, Qt::CopyAction, &data, Qt::LeftButton, Qt::NoModifier);
        QCoreApplication::sendEvent(target, &event);
    } else if (type == QEvent::Drop) {
        QDropEvent event(pos, Qt::CopyAction, &data, Qt::LeftButton, Qt::NoModifier);
        QCoreApplication::sendEvent(target, &event);
    } else if (type == QEvent::DragLeave) {
        QDragLeaveEvent event;
        QCoreApplication::sendEvent(target, &event);
    } else {
        QDragMoveEvent event(pos, Qt::CopyAction, &data, Qt::LeftButton, Qt::NoModifier);
        QCoreApplication::sendEvent(target, &event);
    }
}

// A move with the left button held; QTest's own move only sets the cursor of the window system.
void dragTo(QWidget* target, QPoint pos)
{
    // A move has no button that caused it, hence NoButton first; the left button appears in the
    // set of buttons held during the move.
    QMouseEvent event(QEvent::MouseMove, pos, target->mapToGlobal(pos), Qt::NoButton, Qt::LeftButton, Qt::NoModifier);
    QSpontaneKeyEvent::setSpontaneous(&event);
    qApp->notify(target, &event);
}

// Hover is simulated by the event alone, so the real pointer stays where it is and does not
// influence the result.
void sendEnter(QWidget* target, bool enter)
{
    QEvent event(enter ? QEvent::Enter : QEvent::Leave);
    QCoreApplication::sendEvent(target, &event);
}

// A vertical area of 200 by 300 in a shown parent; the content scrolls 700 pixels at 1000 high.
class ScrollAreaTest : public test_support::SteppedAnimations
{
protected:
    void SetUp() override
    {
        SteppedAnimations::SetUp();
        host = std::make_unique<WheelCatcher>();
        host->resize(400, 400);
    }

    void TearDown() override
    {
        // Deletes the area and its content while the animation support of the base class is still
        // set up. The area pointer must not be used after this.
        host.reset();
        SteppedAnimations::TearDown();
    }

    // Replaces the fixture's current area. A null content leaves the area empty. Showing the host
    // and flushing come last, so that the caller finds the layout settled and can read geometry
    // straight away.
    RecordingArea* makeArea(Qt::Orientation orientation, QSize size, QWidget* content)
    {
        area = new RecordingArea(orientation, host.get());
        area->setGeometry(QRect(QPoint(0, 0), size));
        if (content)
            area->setWidget(content);
        host->show();
        flush();
        return area;
    }

    // The hint's width of 100 differs from the viewport's 200, so a content width of 200 in a test
    // proves that it was taken from the viewport.
    Content* makeVertical(int contentHeight = 1000)
    {
        auto* content = new Content(QSize(100, contentHeight));
        makeArea(Qt::Vertical, QSize(200, 300), content);
        return content;
    }

    // Looked up afresh on each call, so it gives null once the area has deleted its bar.
    ScrollBar* bar() const { return area->findChild<ScrollBar*>(); }

    // Whether the area kept the turn rather than letting it reach its parent.
    bool turnWheel(QPoint angleDelta)
    {
        // The parent's counter rises when a turn is passed on, so an unchanged count means that
        // the area accepted it.
        int const before = host->wheels;
        sendWheel(area, angleDelta);
        return host->wheels == before;
    }

    // Events posted while posted events are delivered wait for the next pass: a shown row's layout request, say.
    static void flush()
    {
        for (int pass = 0; pass < 3; ++pass)
            QCoreApplication::sendPostedEvents();
    }

    // Takes an absolute time, not an interval, and the tests' clock starts at 1000. The flush
    // afterwards delivers what the step has posted, so positions and geometry can be read at once.
    void stepTo(qint64 now)
    {
        stepAt(now);
        flush();
    }

    // Owns the area through Qt's parent and child relation; the area pointer below is only a view
    // of it.
    std::unique_ptr<WheelCatcher> host;
    RecordingArea* area = nullptr;
};

TEST_F(ScrollAreaTest, WheelStepsStopAtEitherEndAndAnUnusedTurnGoesToTheParent)
{
    Content* const content = makeVertical();
    ASSERT_EQ(area->insideWidgetLength(), 1000);
    EXPECT_EQ(content->geometry(), QRect(0, 0, 200, 1000)) << "across the axis the content takes the viewport";
    EXPECT_FALSE(bar()->isSliderHidden());
    // The handle's length is the visible share of the content: 300 / 1000.
    EXPECT_DOUBLE_EQ(bar()->sliderLength(), 0.3);

    // The rows build on each other, so their order matters. From 480 a turn of -240 would lead to
    // 720; it stops at 700 and still counts as used because the content moved by 220. The next
    // -120 finds nothing left to scroll and is refused.
    struct Turn
    {
        int delta;
        bool accepted;
        int position;
    } const turns[] = {
        {120, false, 0},                       // already at the start
        {-120, true, 120},                     // a notch towards the user scrolls towards the end
        {-360, true, 480},  {-240, true, 700}, // stops at the end of the 700-pixel range
        {-120, false, 700}, {60, true, 640},
    };
    int caught = 0;
    for (Turn const& turn : turns) {
        EXPECT_EQ(turnWheel(QPoint(0, turn.delta)), turn.accepted) << turn.delta << " to " << turn.position;
        EXPECT_EQ(area->viewedPos(), turn.position);
        EXPECT_EQ(content->y(), -turn.position);
        EXPECT_DOUBLE_EQ(bar()->sliderPos(), turn.position / 700.0);
        if (!turn.accepted)
            ++caught;
        EXPECT_EQ(host->wheels, caught) << "only an unused turn reaches the parent";
    }
    // The refused turns at 0 and at 700 leave no entry here.
    EXPECT_EQ(area->moves, (std::vector<int>{120, 480, 700, 640}));

    // The sideways component of the wheel is not used.
    EXPECT_FALSE(turnWheel(QPoint(-120, 0)));
    EXPECT_EQ(area->viewedPos(), 640);
}

TEST_F(ScrollAreaTest, TheSpeedMultiplierScalesEachNotchAndZeroMeansOne)
{
    struct Case
    {
        double multiplier;
        int position;
    } const cases[] = {{1.0, 120}, {1.2, 144}, {0.0, 120}, {0.5, 60}};
    makeVertical();
    for (Case const& c : cases) {
        // Goes back to the start so that the result is the distance of a single notch: 120 x 1.2 =
        // 144, 120 x 0.5 = 60.
        area->moveViewedPos(0);
        area->setScrollingSpeedMultiplier(c.multiplier);
        turnWheel(QPoint(0, -120));
        EXPECT_EQ(area->viewedPos(), c.position) << c.multiplier;
    }
}

TEST_F(ScrollAreaTest, AHorizontalAreaScrollsSidewaysByTheVerticalWheel)
{
    auto* content = new Content(QSize(900, 40));
    makeArea(Qt::Horizontal, QSize(300, 80), content);
    EXPECT_EQ(content->size(), QSize(900, 80)) << "across the axis the content takes the viewport's height";
    EXPECT_TRUE(turnWheel(QPoint(0, -120)));
    EXPECT_EQ(area->viewedPos(), 120);
    EXPECT_EQ(content->pos(), QPoint(-120, 0));
    // The bar is 4 thick and keeps 3 pixels from the edge, which puts its top at 73 in an area 80
    // high.
    EXPECT_EQ(bar()->geometry(), QRect(0, 80 - 4 - 3, 300, 4)) << "the bar lies along the bottom edge";
    test_support::keepWidgetPicture(*area, QStringLiteral("horizontal_scrolled_120"));
}

TEST_F(ScrollAreaTest, ShortContentHidesTheSliderKeepsTheWheelForTheParentAndCanBeStretched)
{
    // 120 pixels of content in a viewport of 300 leave no range to scroll.
    Content* const content = makeVertical(120);
    EXPECT_TRUE(bar()->isSliderHidden());
    EXPECT_TRUE(bar()->isVisible()) << "the bar widget stays unless it is hiddable";
    EXPECT_EQ(content->geometry(), QRect(0, 0, 200, 120));
    EXPECT_FALSE(turnWheel(QPoint(0, -120)));
    EXPECT_EQ(host->wheels, 1);
    EXPECT_EQ(area->viewedPos(), 0);

    area->setStretchingWidget(true);
    EXPECT_EQ(content->geometry(), QRect(0, 0, 200, 300)) << "stretched over the whole viewport";

    area->setScrollBarHiddable(true);
    EXPECT_FALSE(bar()->isVisible());
    content->hint = QSize(100, 800);
    // This only posts a layout request to the parent; the area resizes the content when the flush
    // delivers it.
    content->updateGeometry();
    flush();
    // Stretching is still on, but it sets only a lower limit: 800 exceeds the viewport's 300, so
    // the hint wins.
    EXPECT_EQ(content->geometry(), QRect(0, 0, 200, 800)) << "a grown hint is followed";
    EXPECT_FALSE(bar()->isSliderHidden());
    EXPECT_TRUE(bar()->isVisible());
    test_support::keepWidgetPicture(*area, QStringLiteral("vertical_at_start"));
}

TEST_F(ScrollAreaTest, ContentLaidOutByItsLayoutFollowsRowsAddedAndRemoved)
{
    auto* content = new QWidget;
    auto* layout = new QVBoxLayout(content);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    auto addRow = [layout] {
        auto* row = new Content(QSize(100, 100));
        // A fixed height keeps the layout from squeezing or stretching the rows, so the content's
        // height is exactly 100 times their number.
        row->setFixedHeight(100);
        layout->addWidget(row);
        return row;
    };
    addRow();
    addRow();
    makeArea(Qt::Vertical, QSize(200, 300), content);
    // Created after the area has been filled, so the first sizing is not counted. The number of
    // signals per change is left open; the check below asks for at least one.
    QSignalSpy sizeChanged(area, &ScrollArea::widgetSizeChanged);
    EXPECT_EQ(content->size(), QSize(200, 200));
    EXPECT_TRUE(bar()->isSliderHidden());

    addRow();
    QWidget* const fourth = addRow();
    flush();
    EXPECT_EQ(content->size(), QSize(200, 400));
    EXPECT_FALSE(bar()->isSliderHidden());
    EXPECT_DOUBLE_EQ(bar()->sliderLength(), 0.75);
    EXPECT_GE(sizeChanged.count(), 1);

    // The end of the range for four rows: 400 - 300. Deleting a row leaves 300 pixels, which just
    // fit, so the range shrinks to nothing and the position has to return to 0.
    area->moveViewedPos(100);
    delete fourth;
    flush();
    EXPECT_EQ(content->size(), QSize(200, 300));
    EXPECT_EQ(area->viewedPos(), 0) << "the position is pulled back into the shorter range";
    EXPECT_TRUE(bar()->isSliderHidden());
}

TEST_F(ScrollAreaTest, ContentThatAsksToExpandOrHasAHeightForWidthIsGrown)
{
    auto* expanding = new Content(QSize(100, 120));
    expanding->setSizePolicy(QSizePolicy::Preferred, QSizePolicy::Expanding);
    makeArea(Qt::Vertical, QSize(200, 300), expanding);
    EXPECT_EQ(expanding->size(), QSize(200, 300));
    EXPECT_TRUE(bar()->isSliderHidden());

    auto* wrapping = new WrappingContent;
    // The area deletes its previous content here, so the expanding widget must not be touched from
    // now on.
    area->setWidget(wrapping);
    EXPECT_EQ(wrapping->size(), QSize(200, 1000)) << "the height for the viewport's width";
    EXPECT_TRUE(area->hasHeightForWidth());
    // The area answers with its content's own function: 200000 / 400.
    EXPECT_EQ(area->heightForWidth(400), 500);
    EXPECT_FALSE(bar()->isSliderHidden());
}

TEST_F(ScrollAreaTest, SizeHintsComeFromTheContentWithinItsLimits)
{
    makeArea(Qt::Vertical, QSize(200, 300), nullptr);
    // An invalid size is Qt's way of saying that there is no hint.
    EXPECT_EQ(area->sizeHint(), QSize(-1, -1));
    EXPECT_EQ(area->minimumSizeHint(), QSize(-1, -1));
    EXPECT_FALSE(area->hasHeightForWidth());
    EXPECT_EQ(area->heightForWidth(100), -1);
    EXPECT_EQ(area->insideWidgetLength(), -1);
    EXPECT_EQ(area->sizePolicy().verticalPolicy(), QSizePolicy::Ignored);
    EXPECT_EQ(area->focusPolicy(), Qt::WheelFocus);

    // Each dimension meets a different limit: the width of 150 lies below the minimum of 160, and
    // the height of 400 lies above the maximum of 350.
    auto* content = new Content(QSize(150, 400));
    content->setMinimumSize(160, 10);
    content->setMaximumSize(500, 350);
    area->setWidget(content);
    EXPECT_EQ(area->sizeHint(), QSize(160, 350)) << "raised to the minimum, cut to the maximum";
    EXPECT_EQ(area->minimumSizeHint(), QSize(160, 10));

    // Created without a parent, so the unique_ptr is its sole owner.
    std::unique_ptr<ScrollArea> horizontal(ScrollArea::createHorizontalDefault(nullptr));
    EXPECT_EQ(horizontal->sizePolicy().horizontalPolicy(), QSizePolicy::Ignored);
    EXPECT_EQ(horizontal->sizePolicy().verticalPolicy(), QSizePolicy::Preferred);
}

TEST_F(ScrollAreaTest, MoveViewedPosClampsAndReportsOnlyARealMove)
{
    Content* const content = makeVertical();
    area->moveViewedPos(250);
    area->moveViewedPos(250);
    area->moveViewedPos(5000);
    area->moveViewedPos(-20);
    // Four calls give three entries: the repeated 250 changes nothing, 5000 is cut to 700 and -20
    // is raised to 0.
    EXPECT_EQ(area->moves, (std::vector<int>{250, 700, 0}));
    EXPECT_EQ(content->y(), 0);

    // A resize that shortens the range pulls the position back into it.
    area->moveViewedPos(700);
    // With 500 visible the range is 1000 - 500, so the old position of 700 falls back to 500, the
    // new end.
    area->resize(200, 500);
    flush();
    EXPECT_EQ(area->viewedPos(), 500);
    EXPECT_EQ(content->y(), -500);
    EXPECT_DOUBLE_EQ(bar()->sliderPos(), 1.0);
}

TEST_F(ScrollAreaTest, AClickOnTheTrackCentresTheHandleThereAndTheDragKeepsTheGrabPoint)
{
    Content* const content = makeVertical();
    ScrollBar* const scrollBar = bar();
    ASSERT_EQ(scrollBar->geometry(), QRect(200 - 4 - 3, 0, 4, 300));
    QSignalSpy moved(scrollBar, &ScrollBar::sliderMoved);
    QSignalSpy byUser(scrollBar, &ScrollBar::scrolledByUser);

    // The handle is 90 long (0.3 of 300) with 210 of travel. A press at 150 centres it there: start 105.
    QTest::mousePress(scrollBar, Qt::LeftButton, Qt::NoModifier, QPoint(2, 150));
    EXPECT_EQ(moved.count(), 1);
    EXPECT_EQ(byUser.count(), 1);
    // The press puts the start at 150 - 45 = 105, and 105 / 210 is half of the travel. Half of the
    // 700-pixel range is the 350 expected after the flush.
    EXPECT_DOUBLE_EQ(scrollBar->sliderPos(), 0.5);
    EXPECT_EQ(area->viewedPos(), 0) << "the content follows the bar after the press has been handled";
    flush();
    EXPECT_EQ(area->viewedPos(), 350);
    EXPECT_EQ(content->y(), -350);
    stepTo(1120);
    test_support::keepWidgetPicture(*area, QStringLiteral("vertical_handle_pressed"));

    // Held at its middle, the handle follows the pointer: at 250 it starts at 205.
    dragTo(scrollBar, QPoint(2, 250));
    flush();
    EXPECT_DOUBLE_EQ(scrollBar->sliderPos(), 205.0 / 210.0);
    // The position is truncated, not rounded: 683.33 becomes 683. The expression keeps the
    // fraction as it is so that floating-point error is the same on both sides.
    EXPECT_EQ(area->viewedPos(), int(700 * (205.0 / 210.0)));
    EXPECT_TRUE(area->moves.empty()) << "a drag of the bar does not call the position hook";

    // Beyond the track it stays at the end; a move that changes nothing still counts as the user's.
    dragTo(scrollBar, QPoint(2, 1000));
    // Read only after the handle has reached the end, so that the next drag, still beyond the
    // track, can be shown to add no move.
    int const movesBefore = moved.count();
    dragTo(scrollBar, QPoint(2, 900));
    flush();
    EXPECT_EQ(moved.count(), movesBefore);
    // The press and three drags: to 250, to 1000 and to 900.
    EXPECT_EQ(byUser.count(), 4);
    EXPECT_EQ(area->viewedPos(), 700);
    QTest::mouseRelease(scrollBar, Qt::LeftButton, Qt::NoModifier, QPoint(2, 900));

    // A press on the handle itself does not move it; the drag then keeps the point where it was taken.
    QTest::mousePress(scrollBar, Qt::LeftButton, Qt::NoModifier, QPoint(2, 250));
    EXPECT_EQ(moved.count(), movesBefore);
    EXPECT_DOUBLE_EQ(scrollBar->sliderPos(), 1.0);
    dragTo(scrollBar, QPoint(2, 40));
    flush();
    EXPECT_DOUBLE_EQ(scrollBar->sliderPos(), 0.0) << "grabbed 40 below its start, at 40 it starts at 0";
    EXPECT_EQ(area->viewedPos(), 0);
    QTest::mouseRelease(scrollBar, Qt::LeftButton, Qt::NoModifier, QPoint(2, 40));

    // Other buttons are not the bar's, and neither is a drag with them.
    QTest::mousePress(scrollBar, Qt::RightButton, Qt::NoModifier, QPoint(2, 280));
    dragTo(scrollBar, QPoint(2, 200));
    flush();
    EXPECT_DOUBLE_EQ(scrollBar->sliderPos(), 0.0);
    EXPECT_EQ(area->viewedPos(), 0);
}

TEST_F(ScrollAreaTest, AShortHandleIsDrawnAtItsMinimumAndStillMapsTheWholeRange)
{
    makeVertical(30000);
    ScrollBar* const scrollBar = bar();
    // 300 x 0.01 would be 3 pixels: 16 it is, with 284 of travel.
    QTest::mousePress(scrollBar, Qt::LeftButton, Qt::NoModifier, QPoint(2, 8));
    dragTo(scrollBar, QPoint(2, 150));
    flush();
    EXPECT_DOUBLE_EQ(scrollBar->sliderPos(), 142.0 / 284.0);
    EXPECT_EQ(area->viewedPos(), int(29700 * (142.0 / 284.0)));
    dragTo(scrollBar, QPoint(2, 292));
    flush();
    EXPECT_EQ(area->viewedPos(), 29700) << "the handle's end of travel is the content's end";
    QTest::mouseRelease(scrollBar, Qt::LeftButton, Qt::NoModifier, QPoint(2, 292));
    stepTo(1200);
    QImage const painted = test_support::paintedAlone(*scrollBar);
    // At the end the handle covers rows 284 to 299. Rows 286 and 291 lie inside it, and 281 lies
    // just above it.
    EXPECT_GT(painted.pixelColor(2, 291).alpha(), 0) << "the handle covers the last 16 pixels";
    EXPECT_GT(painted.pixelColor(2, 286).alpha(), 0);
    EXPECT_EQ(painted.pixelColor(2, 281).alpha(), 0) << "and no more";
    test_support::keepWidgetPicture(*area, QStringLiteral("vertical_minimum_handle_at_end"));
}

TEST_F(ScrollAreaTest, TheHandleColourFollowsHoverAndPressAndTheThinBarGrowsUnderThePointer)
{
    makeVertical();
    ScrollBar* const scrollBar = bar();
    QImage const normal = test_support::paintedAlone(*scrollBar);
    test_support::keepWidgetPicture(*area, QStringLiteral("vertical_bar_normal"));
    // Row 45 is the middle of the 90-pixel handle, away from its rounded ends.
    QColor const faint = normal.pixelColor(2, 45);
    EXPECT_NEAR(faint.alphaF(), 0.3, 0.01) << "the resting handle is translucent";

    sendEnter(scrollBar, true);
    stepTo(1060);
    // Halfway through the transition the exact colour is not fixed here, only that the handle has
    // become more opaque than at rest.
    EXPECT_GT(test_support::paintedAlone(*scrollBar).pixelColor(2, 45).alpha(), faint.alpha());
    stepTo(1120);
    EXPECT_EQ(test_support::paintedAlone(*scrollBar).pixelColor(2, 45), QColor(0x8F, 0xA7, 0xB0));
    test_support::keepWidgetPicture(*area, QStringLiteral("vertical_bar_hover"));
    EXPECT_EQ(scrollBar->geometry().width(), 4) << "the default bar keeps its thickness under the pointer";
    sendEnter(scrollBar, false);
    stepTo(1240);
    EXPECT_NEAR(test_support::paintedAlone(*scrollBar).pixelColor(2, 45).alphaF(), 0.3, 0.01);

    // New colours apply at once, without a transition.
    ui::common::ColorTable colors{QColor(Qt::red), QColor(Qt::green), QColor(Qt::blue), QColor(Qt::gray)};
    area->setSliderColors(colors);
    // The first colour of the table is the one used for the resting handle.
    EXPECT_EQ(test_support::paintedAlone(*scrollBar).pixelColor(2, 45), QColor(Qt::red));

    // The thin bar: 2 at rest, 4 under the pointer, re-placed at every step in between.
    std::unique_ptr<ScrollArea> thin(ScrollArea::createWithThinSlider(host.get()));
    thin->setGeometry(0, 0, 200, 300);
    thin->setWidget(new Content(QSize(100, 1000)));
    thin->show();
    flush();
    ScrollBar* const thinBar = thin->findChild<ScrollBar*>();
    EXPECT_EQ(thinBar->thickness(), 2);
    EXPECT_EQ(thinBar->hoveredThickness(), 4);
    EXPECT_EQ(thinBar->geometry(), QRect(200 - 2 - 3, 0, 2, 300));
    sendEnter(thinBar, true);
    // The pointer entered at 1240. At 1300 the bar is on its way from 2 to 4 and is 3 thick; its x
    // moves along with it, so the gap of 3 to the edge stays the same.
    stepTo(1300);
    EXPECT_EQ(thinBar->currentThickness(), 3);
    EXPECT_EQ(thinBar->geometry(), QRect(200 - 3 - 3, 0, 3, 300));
    stepTo(1400);
    EXPECT_EQ(thinBar->geometry(), QRect(200 - 4 - 3, 0, 4, 300));
    test_support::keepWidgetPicture(*thin, QStringLiteral("thin_bar_hover"));

    // The padding is the gap between bar and edge, and it takes effect without a flush: x is 200 -
    // 4 - 10 = 186.
    thin->setScrollPadding(10);
    EXPECT_EQ(thinBar->geometry(), QRect(200 - 4 - 10, 0, 4, 300));
}

TEST_F(ScrollAreaTest, TheBarPaintsItsTrackUnlessHidableAndNothingWhileTheSliderIsHidden)
{
    // A bar on its own, without an area; the local name hides the fixture's bar().
    ScrollBar bar(Qt::Vertical);
    // The widget is wider than the normal thickness of 4, so the track fills only columns 2 to 5
    // and column 0 stays empty. With a length of 0.2 the handle covers rows 0 to 19, so row 90
    // shows the track and row 10 the handle.
    bar.resize(6, 100);
    bar.setSliderLength(0.2);
    bar.setBackColor(Qt::yellow);
    bar.setRounded(false);
    QImage const picture = test_support::paintedAlone(bar);
    EXPECT_EQ(picture.pixelColor(4, 90), QColor(Qt::yellow)) << "the strip of the normal thickness at the edge";
    EXPECT_EQ(picture.pixelColor(0, 90).alpha(), 0) << "nothing beyond the strip";
    // 76 is the resting handle's opacity of 0.3 on a scale of 255.
    EXPECT_NEAR(picture.pixelColor(0, 10).alpha(), 76, 1) << "a square handle fills its corner";

    bar.setBackgroundHidable(true);
    EXPECT_EQ(test_support::paintedAlone(bar).pixelColor(4, 90).alpha(), 0);

    bar.hideSlider();
    QImage const hidden = test_support::paintedAlone(bar);
    EXPECT_EQ(hidden.pixelColor(2, 10).alpha(), 0);

    // The owner's setters move the handle quietly; the user's move is announced, once per change.
    QSignalSpy moved(&bar, &ScrollBar::sliderMoved);
    // Out-of-range values are cut to the interval from 0 to 1. Of the three calls only
    // moveSliderTo(-1.0) is announced: it takes the handle from 1 to 0, and the call after it
    // finds the handle already there.
    bar.setSliderPos(1.5);
    EXPECT_DOUBLE_EQ(bar.sliderPos(), 1.0);
    bar.moveSliderTo(-1.0);
    bar.moveSliderTo(0.0);
    EXPECT_DOUBLE_EQ(bar.sliderPos(), 0.0);
    EXPECT_EQ(moved.count(), 1);
}

class AutoScrollTest : public ScrollAreaTest
{
protected:
    // Targets at 600 and 100 in 1000 pixels of content shown 300 at a time.
    void SetUp() override
    {
        ScrollAreaTest::SetUp();
        content = makeVertical();
        // The targets are children of the content, so their geometry is in content coordinates and
        // they are deleted together with it.
        far = new QWidget(content);
        far->setGeometry(0, 600, 50, 50);
        near = new QWidget(content);
        near->setGeometry(0, 100, 50, 50);
    }

    Content* content = nullptr;
    QWidget* far = nullptr;
    QWidget* near = nullptr;
};

TEST_F(AutoScrollTest, AWidgetIsBroughtInSoItsFarEdgeMeetsTheAreasFarEdge)
{
    area->autoScrollToWidget(far);
    // The target's lower edge at 650 minus the 300 visible gives 350, reached in a straight line
    // over 200 ms. At 1050 that is 350 x 50 / 200 = 87.5, cut to 87, and at 1199 it is 348.25, cut
    // to 348. A step past the end lands exactly on 350.
    struct Tick
    {
        qint64 now;
        int position;
    } const ticks[] = {{1000, 0}, {1050, 87}, {1100, 175}, {1199, 348}, {1260, 350}};
    for (Tick const& tick : ticks) {
        stepTo(tick.now);
        EXPECT_EQ(area->viewedPos(), tick.position) << "at " << tick.now;
    }
    EXPECT_EQ(content->y(), -350);
    EXPECT_DOUBLE_EQ(bar()->sliderPos(), 0.5);
    // The first step, at 1000, moves nothing and so reports nothing.
    EXPECT_EQ(area->moves, (std::vector<int>{87, 175, 348, 350}));

    // Within the first screen it goes back to the start, over the duration set.
    area->setAutoScrollDuration(100);
    area->autoScrollToWidget(near);
    stepTo(1310);
    EXPECT_EQ(area->viewedPos(), 175);
    stepTo(1400);
    EXPECT_EQ(area->viewedPos(), 0);
    test_support::keepWidgetPicture(*area, QStringLiteral("vertical_auto_scrolled_back"));

    // Only what lies inside the content is scrolled to.
    QWidget outsider(host.get());
    area->autoScrollToWidget(&outsider);
    area->autoScrollToWidget(nullptr);
    area->autoScrollToWidget(host.get());
    stepTo(1600);
    EXPECT_EQ(area->viewedPos(), 0);
    EXPECT_FALSE(ui::helpers::animation::AnimationManager::instance()->isTimerActive());
}

TEST_F(AutoScrollTest, TheWheelTheBarANewTargetAndTheTargetsDestructionEachCancelARunningScroll)
{
    // The cases run one after another on the same area and clock. Destruction must stay last,
    // because the cases before it still scroll to the widget that it deletes.
    struct Case
    {
        char const* name;
        std::function<void()> interrupt;
        int position;
    } const cases[] = {
        {"wheel", [this] { turnWheel(QPoint(0, -120)); }, 175 + 120},
        {"bar press", [this] { QTest::mousePress(bar(), Qt::LeftButton, Qt::NoModifier, QPoint(2, 100)); }, 175},
        {"destruction", [this] { delete far; }, 175},
    };
    qint64 now = 1000;
    for (Case const& c : cases) {
        area->moveViewedPos(0);
        area->autoScrollToWidget(far);
        // Half of the 200 ms duration, hence half of the 350 pixels.
        stepTo(now += 100);
        ASSERT_EQ(area->viewedPos(), 175) << c.name;
        c.interrupt();
        flush();
        // The two steps go well past the end of the scroll, so one that was still running would
        // have arrived at 350.
        stepTo(now += 50);
        stepTo(now += 200);
        EXPECT_EQ(area->viewedPos(), c.position) << c.name << ": a cancelled scroll moves nothing more";
        // Ends the press of the second case so that the bar is not still held when the next case
        // starts; in the others it has no press to end.
        QTest::mouseRelease(bar(), Qt::LeftButton, Qt::NoModifier, QPoint(2, 100));
    }

    // A new target takes over from where the content is.
    area->moveViewedPos(0);
    // The content itself is a valid target. Its lower edge leads to 1000 - 300 = 700, of which
    // half is reached after 100 ms. The scroll to the near widget then starts from 350, not from
    // 0.
    area->autoScrollToWidget(content);
    stepTo(now += 100);
    EXPECT_EQ(area->viewedPos(), 350);
    area->autoScrollToWidget(near);
    stepTo(now += 100);
    EXPECT_EQ(area->viewedPos(), 175);
    stepTo(now += 100);
    EXPECT_EQ(area->viewedPos(), 0);
}

TEST_F(AutoScrollTest, ARectangleIsScrolledToTheTopWithinTheRange)
{
    area->scrollToRectAtTop(QRect(0, 400, 10, 10));
    stepTo(1050);
    EXPECT_EQ(area->viewedPos(), 100);
    stepTo(1200);
    EXPECT_EQ(area->viewedPos(), 400);

    area->scrollToRectAtTop(QRect(0, 5000, 10, 10));
    stepTo(1300);
    // Only half of the time has passed, yet the end is reached: the path leads towards 5000, about
    // 2700 at this point, and the position is cut to the range at the step. A target cut
    // beforehand would give 550 here.
    EXPECT_EQ(area->viewedPos(), 700) << "beyond the range it stops at the end";
    stepTo(1400);
    EXPECT_EQ(area->viewedPos(), 700);

    // A widget scroll in progress gives way to a rectangle.
    area->autoScrollToWidget(near);
    stepTo(1450);
    // Interrupts the scroll to the near widget 50 ms after its start. The new one runs its full
    // 200 ms from 1450, so 1750 is past its end.
    area->scrollToRectAtTop(QRect(0, 600, 10, 10));
    stepTo(1750);
    EXPECT_EQ(area->viewedPos(), 600);
}

TEST_F(AutoScrollTest, DestroyingTheContentLeavesAnEmptyAreaWithAHiddenSlider)
{
    area->autoScrollToWidget(far);
    stepTo(1100);
    // Takes the scroll's target along while the scroll is halfway. The steps afterwards show that
    // the animation no longer touches either widget.
    delete content;
    flush();
    stepTo(1300);
    EXPECT_EQ(area->insideWidgetLength(), -1);
    EXPECT_TRUE(bar()->isSliderHidden());
    EXPECT_EQ(area->viewedPos(), 0);
    EXPECT_FALSE(turnWheel(QPoint(0, -120))) << "an empty area lets the wheel pass";
}

TEST_F(ScrollAreaTest, SetWidgetDeletesThePreviousContentAndStartsTheNewOneAtTheTop)
{
    Content* const first = makeVertical();
    auto* child = new QWidget(first);
    area->moveViewedPos(300);
    EXPECT_EQ(area->widgetsSet, 1);

    // The new content may come from inside the old one; it is taken out before the old one goes.
    QPointer<Content> old(first);
    auto* second = new Content(QSize(100, 600), child);
    area->setWidget(second);
    EXPECT_TRUE(old.isNull());
    // The content's direct parent is a widget in between, and that one belongs to the area.
    EXPECT_EQ(second->parentWidget()->parentWidget(), area);
    // The test never calls show() on it; the area makes its content visible.
    EXPECT_TRUE(second->isVisible());
    EXPECT_EQ(area->viewedPos(), 0);
    EXPECT_EQ(area->insideWidgetLength(), 600);
    EXPECT_EQ(area->widgetsSet, 2);

    // The same widget again is kept.
    area->moveViewedPos(100);
    area->setWidget(second);
    QPointer<Content> kept(second);
    EXPECT_FALSE(kept.isNull());
    EXPECT_EQ(area->viewedPos(), 0);

    area->moveViewedPos(100);
    area->setWidget(nullptr);
    EXPECT_TRUE(kept.isNull());
    EXPECT_EQ(area->viewedPos(), 0);
    EXPECT_EQ(area->insideWidgetLength(), -1);
    EXPECT_TRUE(bar()->isSliderHidden());
    // Four calls of setWidget() have been made, and the hook ran for three of them.
    EXPECT_EQ(area->widgetsSet, 3);
}

class DragScrollTest : public ScrollAreaTest
{
protected:
    // The drag timer is a real 12 ms timer: wait for the content to get somewhere.
    bool waitForPosition(std::function<bool(int)> const& reached)
    {
        // Processes events while it waits, which lets the drag timer tick. Returns false after ten
        // seconds, so a scroll that never starts fails the test and does not hang it.
        return QTest::qWaitFor([&] { return reached(area->viewedPos()); }, 10000);
    }
};

TEST_F(DragScrollTest, ADragNearAnEdgeScrollsTowardsItUntilItLeavesOrDrops)
{
    // The drag arrives at a child that covers the content, as drops usually do.
    auto* content = new Content(QSize(100, 1000));
    auto* watched = new DropTarget(QSize(200, 1000), content);
    watched->setGeometry(0, 0, 200, 1000);
    watched->setAcceptDrops(true);
    makeArea(Qt::Vertical, QSize(200, 300), content);

    // 5 pixels from the bottom of the area (content coordinates at position 0).
    sendDrag(watched, QEvent::DragEnter, QPoint(50, 295));
    sendDrag(watched, QEvent::DragMove, QPoint(50, 295));
    // A single move is enough: the timer goes on scrolling while the pointer rests near the edge.
    // Forty pixels are ten ticks, though more may have passed by the time the wait returns.
    ASSERT_TRUE(waitForPosition([](int p) { return p >= 40; }));
    EXPECT_EQ(area->viewedPos() % 4, 0) << "four pixels a tick";
    EXPECT_EQ(content->y(), -area->viewedPos());
    EXPECT_TRUE(area->moves.empty()) << "drag scrolling does not call the position hook";

    sendDrag(watched, QEvent::Drop, QPoint(50, 295));
    int const stopped = area->viewedPos();
    // About five ticks of the timer, time enough for a scroll still running to show itself.
    QTest::qWait(60);
    EXPECT_EQ(area->viewedPos(), stopped);

    // Near the top it goes back, and leaving the edge zone ends it at the next tick.
    sendDrag(watched, QEvent::DragEnter, QPoint(50, stopped + 3));
    sendDrag(watched, QEvent::DragMove, QPoint(50, stopped + 3));
    ASSERT_TRUE(waitForPosition([stopped](int p) { return p <= stopped - 8; }));
    int const now = area->viewedPos();
    // The middle of the 300 visible pixels, far from both edges.
    sendDrag(watched, QEvent::DragMove, QPoint(50, now + 150));
    QTest::qWait(60);
    int const settled = area->viewedPos();
    EXPECT_EQ(settled, now) << "the next tick finds the pointer outside the edges and stops";
    QTest::qWait(60);
    EXPECT_EQ(area->viewedPos(), settled);

    sendDrag(watched, QEvent::DragMove, QPoint(50, settled + 2));
    ASSERT_TRUE(waitForPosition([settled](int p) { return p < settled; }));
    sendDrag(watched, QEvent::DragLeave, QPoint());
    int const left = area->viewedPos();
    QTest::qWait(60);
    EXPECT_EQ(area->viewedPos(), left);
}

TEST_F(DragScrollTest, WithoutItsBarTheAreaStillWheelsButNoLongerDragScrollsAndIgnoresBarSetters)
{
    auto* content = new DropTarget(QSize(900, 40));
    content->setAcceptDrops(true);
    makeArea(Qt::Horizontal, QSize(300, 80), content);
    area->deleteScrollBar();
    EXPECT_EQ(bar(), nullptr);
    // There is nothing left for these setters to change. The calls show that they can be made
    // without a bar and leave the area working, as the wheel turn after them confirms.
    area->setScrollThickness(8, 10);
    area->setScrollBackColor(Qt::red);
    area->setBackgroundHidable(true);
    area->setSliderColors(ui::common::ColorTable(QColor(Qt::red)));
    area->setSliderRounded(false);
    area->setScrollBarHiddable(true);
    area->setScrollPadding(5);

    EXPECT_TRUE(turnWheel(QPoint(0, -120)));
    EXPECT_EQ(area->viewedPos(), 120);

    // In content coordinates, 5 pixels from the right edge of the visible part, which now starts
    // at 120. The same distance from an edge starts a scroll in an area that has its bar.
    sendDrag(content, QEvent::DragEnter, QPoint(120 + 295, 40));
    sendDrag(content, QEvent::DragMove, QPoint(120 + 295, 40));
    QTest::qWait(60);
    EXPECT_EQ(area->viewedPos(), 120);
}

} // namespace

#include "tests/support/pictures.h"
#include "tests/support/test_main.h"
#include "ui/controls/balloon.h"
#include "ui/controls/base_popup.h"
#include "ui/helpers/mac/native_window.h"

#include <QApplication>
#include <QBrush>
#include <QCursor>
#include <QMargins>
#include <QPainter>
#include <QPointer>
#include <QRegularExpression>
#include <QScreen>
#include <QSignalSpy>
#include <QTest>
#include <QTimer>

#include <gtest/gtest.h>

#include <memory>

VZ_USE_TEST_MAIN(widgets_application);

namespace {

using ui::controls::Balloon;

// At 72 DPI the arrow of a balloon above or below is 14 by 6 pixels, and 6 by 14 beside.
int const arrowLength = 14;
int const arrowDepth = 6;

class BalloonContent : public QWidget
{
public:
    explicit BalloonContent(QSize hint) : hint(hint) {}
    QSize sizeHint() const override { return hint; }
    QSize minimumSizeHint() const override { return hint; }
    void setHint(QSize size)
    {
        hint = size;
        updateGeometry();
    }

protected:
    void paintEvent(QPaintEvent*) override
    {
        QPainter painter(this);
        painter.setPen(QColor(0xF0, 0xF0, 0xF0));
        painter.drawText(rect(), Qt::AlignCenter, QStringLiteral("content"));
    }

private:
    QSize hint;
};

class BalloonTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        QCursor::setPos(790, 590);
        content = std::make_unique<BalloonContent>(QSize(120, 50));
        balloon = std::make_unique<Balloon>(true);
        balloon->setContentWidget(content.get());
    }

    void TearDown() override
    {
        balloon.reset();
        content.reset();
        anchors.clear();
    }

    // A frameless top-level anchor window, so that the pointer's enter and leave reach it directly and its
    // geometry is its place on the screen.
    QWidget* anchorWindow(QRect const& geometry)
    {
        anchors.push_back(std::make_unique<QWidget>(nullptr, Qt::FramelessWindowHint));
        QWidget* const anchor = anchors.back().get();
        anchor->setGeometry(geometry);
        anchor->show();
        EXPECT_TRUE(QTest::qWaitForWindowExposed(anchor));
        return anchor;
    }

    QRect contentOnScreen() const { return QRect(balloon->window()->mapToGlobal(content->pos()), content->size()); }

    QTimer* hideTimer() const { return balloon->window()->findChild<QTimer*>(QStringLiteral("hoverHideTimer")); }

    std::unique_ptr<BalloonContent> content;
    std::unique_ptr<Balloon> balloon;
    std::vector<std::unique_ptr<QWidget>> anchors;
};

TEST_F(BalloonTest, WindowKinds)
{
    ui::controls::BasePopup tool(true);
    EXPECT_EQ(tool.windowType(), Qt::Tool);
    EXPECT_TRUE(tool.windowFlags().testFlag(Qt::WindowStaysOnTopHint));
    ui::controls::BasePopup popup(false);
    EXPECT_EQ(popup.windowType(), Qt::Popup);
    EXPECT_FALSE(popup.windowFlags().testFlag(Qt::WindowStaysOnTopHint));
    for (QWidget const* window : {static_cast<QWidget const*>(&tool), static_cast<QWidget const*>(&popup)}) {
        EXPECT_TRUE(window->windowFlags().testFlag(Qt::FramelessWindowHint));
        EXPECT_TRUE(window->windowFlags().testFlag(Qt::NoDropShadowWindowHint));
        EXPECT_TRUE(window->testAttribute(Qt::WA_TranslucentBackground));
        EXPECT_TRUE(window->testAttribute(Qt::WA_ShowWithoutActivating));
    }

    balloon->setTransparentForInput(true);
    EXPECT_TRUE(balloon->window()->windowFlags().testFlag(Qt::WindowTransparentForInput));
    balloon->setTransparentForInput(false);
    EXPECT_FALSE(balloon->window()->windowFlags().testFlag(Qt::WindowTransparentForInput));
}

// Where the body and its arrow go, against the 800 by 600 offscreen screen.
TEST_F(BalloonTest, PlacesTheBodyAndArrowOnTheFirstSideThatFits)
{
    struct Case
    {
        char const* name;
        QRect anchor;
        Qt::Edge requested;
        Qt::Edge placed;
    };
    Case const cases[] = {
        {"above, with room", QRect(300, 300, 40, 20), Qt::TopEdge, Qt::TopEdge},
        {"below, with room", QRect(300, 300, 40, 20), Qt::BottomEdge, Qt::BottomEdge},
        {"left, with room", QRect(300, 300, 40, 20), Qt::LeftEdge, Qt::LeftEdge},
        {"right, with room", QRect(300, 300, 40, 20), Qt::RightEdge, Qt::RightEdge},
        {"above at the screen's top goes below", QRect(300, 10, 40, 20), Qt::TopEdge, Qt::BottomEdge},
        {"below at the screen's foot goes above", QRect(300, 570, 40, 20), Qt::BottomEdge, Qt::TopEdge},
        {"left at the screen's left goes right", QRect(10, 300, 40, 20), Qt::LeftEdge, Qt::RightEdge},
        {"right at the screen's right goes left", QRect(750, 300, 40, 20), Qt::RightEdge, Qt::LeftEdge},
        // Above and below a full-height anchor there is no room: the left side comes before the right.
        {"above a full-height anchor goes left", QRect(400, 0, 40, 600), Qt::TopEdge, Qt::LeftEdge},
        {"left of a full-width anchor goes above", QRect(0, 300, 800, 20), Qt::LeftEdge, Qt::TopEdge},
    };
    for (Case const& c : cases) {
        SCOPED_TRACE(c.name);
        balloon->show(nullptr, c.requested, c.anchor, false);
        ASSERT_TRUE(balloon->isVisible());
        QRect const body = contentOnScreen();
        QRect const window = balloon->window()->geometry();
        EXPECT_EQ(body.size(), QSize(120, 50));
        EXPECT_TRUE(QRect(0, 0, 800, 600).contains(body));
        // Without a shadow the window is the body and the arrow, which lies between body and anchor.
        switch (c.placed) {
        case Qt::TopEdge:
            EXPECT_EQ(body.bottom() + 1 + arrowDepth, c.anchor.top());
            EXPECT_EQ(window.bottom(), c.anchor.top() - 1);
            EXPECT_EQ(body.left(), c.anchor.left() + c.anchor.width() / 2 - arrowLength / 2 + arrowLength / 2 - 60);
            break;
        case Qt::BottomEdge:
            EXPECT_EQ(body.top(), c.anchor.bottom() + 1 + arrowDepth);
            EXPECT_EQ(window.top(), c.anchor.bottom() + 1);
            break;
        case Qt::LeftEdge:
            EXPECT_EQ(body.right() + 1 + arrowDepth, c.anchor.left());
            EXPECT_EQ(window.right(), c.anchor.left() - 1);
            EXPECT_EQ(body.top(), c.anchor.top() + c.anchor.height() / 2 - arrowLength / 2 + arrowLength / 2 - 25);
            break;
        case Qt::RightEdge:
            EXPECT_EQ(body.left(), c.anchor.right() + 1 + arrowDepth);
            EXPECT_EQ(window.left(), c.anchor.right() + 1);
            break;
        }
        test_support::keepWidgetPicture(*balloon->window(),
                                        QStringLiteral("balloon_%1")
                                            .arg(QString::fromLatin1(c.name).replace(
                                                QRegularExpression(QStringLiteral("[^a-z]+")), QStringLiteral("_"))));
        balloon->hide();
    }
}

TEST_F(BalloonTest, WhenNoSideFitsTheRequestedOneIsMovedIntoTheScreen)
{
    // An anchor over most of the screen from its top-left corner: no side has room for 300 by 250.
    content->setHint(QSize(300, 250));
    QRect const anchor(0, 0, 600, 400);
    balloon->show(nullptr, Qt::TopEdge, anchor, false);
    // The body slides down to the screen's top; the arrow stays above the anchor, off the screen and apart from
    // the body it belongs to.
    EXPECT_EQ(contentOnScreen(), QRect(300 - 150, 0, 300, 250));
    EXPECT_EQ(balloon->window()->geometry().top(), -arrowDepth);

    // Wider than the screen: centred on it.
    content->setHint(QSize(1000, 40));
    balloon->show(nullptr, Qt::BottomEdge, QRect(100, 100, 40, 20), false);
    QRect const wide = contentOnScreen();
    EXPECT_EQ(wide.left(), 400 - 500);
    EXPECT_EQ(wide.top(), 120 + arrowDepth);
}

TEST_F(BalloonTest, AnAnchorWidgetAndItsRectangleAreTakenOnTheScreen)
{
    QWidget* const anchor = anchorWindow(QRect(200, 200, 100, 40));
    // The whole widget while the rectangle is invalid...
    balloon->show(anchor, Qt::BottomEdge, QRect(), false);
    EXPECT_EQ(contentOnScreen().top(), 240 + arrowDepth);
    EXPECT_EQ(contentOnScreen().left(), 200 + 50 - 7 + 7 - 60);
    // ...and the rectangle of it otherwise.
    balloon->show(anchor, Qt::BottomEdge, QRect(0, 0, 20, 10), false);
    EXPECT_EQ(contentOnScreen().top(), 210 + arrowDepth);
    EXPECT_EQ(contentOnScreen().left(), 200 + 10 - 7 + 7 - 60);

    // The owner re-places it after the anchor moved.
    anchor->move(260, 220);
    balloon->updatePopupGeometry();
    EXPECT_EQ(contentOnScreen().top(), 230 + arrowDepth);
}

TEST_F(BalloonTest, BoundsComeFromTheWidgetTheRectangleOrTheScreen)
{
    QWidget* const bound = anchorWindow(QRect(100, 100, 400, 300));
    QRect const anchor(250, 120, 40, 20);
    balloon->show(nullptr, Qt::TopEdge, anchor, false);
    // On the screen there is room above the anchor.
    EXPECT_EQ(contentOnScreen().bottom() + 1 + arrowDepth, anchor.top());

    // Inside the widget less 10 pixels on each side there is none: the balloon goes below, at once.
    balloon->setBoundWidget(bound, QMargins(10, 10, 10, 10));
    EXPECT_EQ(contentOnScreen().top(), anchor.bottom() + 1 + arrowDepth);

    // A rectangle replaces the widget; one ending left of the anchor's middle pushes the body left.
    balloon->setBoundRect(QRect(0, 0, 290, 600));
    EXPECT_EQ(contentOnScreen().right(), 289);
    EXPECT_EQ(contentOnScreen().bottom() + 1 + arrowDepth, anchor.top());

    balloon->clearBounds();
    EXPECT_EQ(contentOnScreen().left(), 270 - 7 + 7 - 60);

    // A bound widget that goes is forgotten.
    balloon->setBoundWidget(bound, QMargins());
    anchors.clear();
    balloon->updatePopupGeometry();
    EXPECT_EQ(contentOnScreen().bottom() + 1 + arrowDepth, anchor.top());
}

TEST_F(BalloonTest, ShadowRoomAndPicture)
{
    QRect const anchor(300, 300, 40, 20);
    balloon->show(nullptr, Qt::BottomEdge, anchor, false);
    QRect const plain = balloon->window()->geometry();
    QRect const body = contentOnScreen();
    balloon->setShadowEnabled(true);
    QRect const shaded = balloon->window()->geometry();
    // The body stays; the window grows round it, more at the bottom where the shadow falls.
    EXPECT_EQ(contentOnScreen(), body);
    EXPECT_LT(shaded.left(), plain.left());
    EXPECT_GT(shaded.bottom() - body.bottom(), body.top() - shaded.top());
    EXPECT_EQ(shaded.right() - body.right(), body.left() - shaded.left());

    QColor white(Qt::white);
    balloon->setBackground(QBrush(white));
    QApplication::processEvents();
    QImage const image = test_support::widgetPicture(*balloon->window());
    // In the body, and in the arrow just above the body's middle: the background.
    QPoint const origin = balloon->window()->pos();
    EXPECT_EQ(QColor(image.pixel(body.topLeft() + QPoint(10, 10) - origin)), white);
    EXPECT_EQ(QColor(image.pixel(QPoint(anchor.left() + 20, body.top() - 2) - origin)), white);
    test_support::keepPicture(image, QStringLiteral("balloon_shadow_white"));
}

TEST_F(BalloonTest, AContentThatChangesItsSizeHintMovesTheShownBalloon)
{
    QRect const anchor(300, 300, 40, 20);
    balloon->show(nullptr, Qt::TopEdge, anchor, false);
    content->setHint(QSize(200, 90));
    QApplication::processEvents();
    EXPECT_EQ(contentOnScreen().size(), QSize(200, 90));
    EXPECT_EQ(contentOnScreen().bottom() + 1 + arrowDepth, anchor.top());
}

TEST_F(BalloonTest, ContentIsNeverDeletedAndItsLossHidesTheBalloon)
{
    QSignalSpy hided(balloon.get(), &Balloon::hided);
    balloon->show(nullptr, Qt::TopEdge, QRect(300, 300, 40, 20), false);
    EXPECT_EQ(content->parentWidget(), balloon->window());

    balloon->setContentWidget(nullptr);
    EXPECT_FALSE(balloon->isVisible());
    EXPECT_EQ(hided.count(), 1);
    EXPECT_EQ(content->parentWidget(), nullptr);
    EXPECT_FALSE(content->isVisible());
    EXPECT_EQ(balloon->contentWidget(), nullptr);

    // Without content nothing shows.
    balloon->show(nullptr, Qt::TopEdge, QRect(300, 300, 40, 20), false);
    EXPECT_FALSE(balloon->isVisible());

    // A content deleted by its owner is forgotten and hides the balloon.
    auto* const other = new BalloonContent(QSize(60, 30));
    balloon->setContentWidget(other);
    balloon->show(nullptr, Qt::TopEdge, QRect(300, 300, 40, 20), false);
    ASSERT_TRUE(balloon->isVisible());
    delete other;
    EXPECT_FALSE(balloon->isVisible());
    EXPECT_EQ(balloon->contentWidget(), nullptr);

    // The balloon's end hands the content back.
    balloon->setContentWidget(content.get());
    balloon->show(nullptr, Qt::TopEdge, QRect(300, 300, 40, 20), false);
    balloon.reset();
    EXPECT_EQ(content->parentWidget(), nullptr);
}

TEST_F(BalloonTest, AWidgetThatIsBothBoundAndAnchorIsWatchedUntilItHoldsNeither)
{
    QWidget* const both = anchorWindow(QRect(100, 100, 400, 300));
    QWidget* const other = anchorWindow(QRect(600, 100, 100, 40));
    balloon->setBoundWidget(both, QMargins());
    balloon->show(both, Qt::TopEdge, QRect(), false);
    // A new anchor: the bound widget keeps its watch.
    balloon->show(other, Qt::TopEdge, QRect(), false);
    ASSERT_TRUE(balloon->isVisible());
    for (std::unique_ptr<QWidget>& anchor : anchors)
        if (anchor.get() == both)
            anchor.reset();
    // Placing again reads no deleted widget: the bounds are the screen's again.
    balloon->updatePopupGeometry();
    EXPECT_TRUE(balloon->isVisible());
    EXPECT_GT(contentOnScreen().right(), 500) << "still held inside the deleted widget's rectangle";
}

TEST_F(BalloonTest, AnAnchorThatIsDestroyedHidesTheBalloon)
{
    QWidget* const anchor = anchorWindow(QRect(200, 200, 100, 40));
    balloon->show(anchor, Qt::TopEdge, QRect(), false);
    ASSERT_TRUE(balloon->isVisible());
    anchors.clear();
    EXPECT_FALSE(balloon->isVisible());
    // Shown again, it uses the anchor rectangle on its own.
    balloon->show(nullptr, Qt::TopEdge, QRect(300, 300, 40, 20), false);
    EXPECT_TRUE(balloon->isVisible());
}

TEST_F(BalloonTest, HoverModeClosesHalfASecondAfterThePointerLeftBoth)
{
    QWidget* const anchor = anchorWindow(QRect(200, 300, 100, 40));
    QCursor::setPos(250, 320);
    QApplication::processEvents();
    QSignalSpy hided(balloon.get(), &Balloon::hided);
    balloon->show(anchor, Qt::TopEdge, QRect(), true);
    ASSERT_TRUE(balloon->isVisible());
    // On the screen, where the pointer can reach it.
    ASSERT_TRUE(QTest::qWaitForWindowExposed(balloon->window()));
    EXPECT_TRUE(balloon->window()->hasMouseTracking());
    QTimer* const timer = hideTimer();
    ASSERT_NE(timer, nullptr);
    EXPECT_EQ(timer->interval(), 500);
    EXPECT_TRUE(timer->isSingleShot());

    // From the anchor into the balloon: it stays open.
    QCursor::setPos(contentOnScreen().center());
    QApplication::processEvents();
    EXPECT_FALSE(timer->isActive());
    EXPECT_TRUE(balloon->isVisible());

    // Out of both: the close waits for the delay...
    QCursor::setPos(700, 100);
    QApplication::processEvents();
    EXPECT_TRUE(timer->isActive());
    EXPECT_TRUE(balloon->isVisible());
    // ...and coming back to the anchor within it keeps the balloon.
    QCursor::setPos(250, 320);
    QApplication::processEvents();
    EXPECT_FALSE(timer->isActive());
    EXPECT_TRUE(balloon->isVisible());

    // Leaving again and letting the delay end closes it.
    QCursor::setPos(700, 100);
    QApplication::processEvents();
    ASSERT_TRUE(timer->isActive());
    QMetaObject::invokeMethod(timer, "timeout");
    EXPECT_FALSE(balloon->isVisible());
    EXPECT_EQ(hided.count(), 1);
    EXPECT_FALSE(balloon->window()->hasMouseTracking());
}

TEST_F(BalloonTest, TheDelayEndingWithThePointerBackOverTheBalloonKeepsIt)
{
    QWidget* const anchor = anchorWindow(QRect(200, 300, 100, 40));
    QCursor::setPos(250, 320);
    balloon->show(anchor, Qt::TopEdge, QRect(), true);
    QCursor::setPos(700, 100);
    QApplication::processEvents();
    ASSERT_TRUE(hideTimer()->isActive());
    // The pointer is over the anchor again when the timer ends, whatever events came.
    QCursor::setPos(250, 320);
    QMetaObject::invokeMethod(hideTimer(), "timeout");
    EXPECT_TRUE(balloon->isVisible());
}

TEST_F(BalloonTest, HoverModeSwitchedOnElsewhereOrAHiddenAnchorClosesAtOnce)
{
    QWidget* const anchor = anchorWindow(QRect(200, 300, 100, 40));
    QCursor::setPos(700, 100);
    QApplication::processEvents();
    balloon->show(anchor, Qt::TopEdge, QRect(), false);
    ASSERT_TRUE(balloon->isVisible());
    balloon->setHoverMode(true);
    EXPECT_FALSE(balloon->isVisible());

    // Over the anchor it stays; hiding the anchor then closes it.
    QCursor::setPos(250, 320);
    QApplication::processEvents();
    balloon->show(anchor, Qt::TopEdge, QRect(), true);
    ASSERT_TRUE(balloon->isVisible());
    anchor->hide();
    EXPECT_FALSE(balloon->isVisible());

    // Without hover mode the anchor's events are not watched.
    anchor->show();
    balloon->setHoverMode(false);
    balloon->show(anchor, Qt::TopEdge, QRect(), false);
    QCursor::setPos(700, 100);
    QApplication::processEvents();
    EXPECT_FALSE(hideTimer()->isActive());
    anchor->hide();
    EXPECT_TRUE(balloon->isVisible());
}

TEST_F(BalloonTest, TheWindowLevelIsAppliedOnEveryShow)
{
    balloon->setWindowLevel(3);
    EXPECT_EQ(ui::helpers::mac::getWindowLevel(balloon->window()), 0);
    balloon->show(nullptr, Qt::TopEdge, QRect(300, 300, 40, 20), false);
    EXPECT_EQ(ui::helpers::mac::getWindowLevel(balloon->window()), 3);
    // A visible balloon takes a new level at once.
    balloon->setWindowLevel(5);
    EXPECT_EQ(ui::helpers::mac::getWindowLevel(balloon->window()), 5);
}

TEST_F(BalloonTest, APopupWindowBalloonClosesOnAClickOutside)
{
    QWidget* const host = anchorWindow(QRect(100, 100, 400, 300));
    auto popupBalloon = std::make_unique<Balloon>(false);
    popupBalloon->setContentWidget(content.get());
    QSignalSpy hided(popupBalloon.get(), &Balloon::hided);
    popupBalloon->show(host, Qt::BottomEdge, QRect(150, 100, 40, 20), false);
    ASSERT_TRUE(popupBalloon->isVisible());
    QTest::mousePress(host->windowHandle(), Qt::LeftButton, Qt::NoModifier, QPoint(5, 5));
    QTest::mouseRelease(host->windowHandle(), Qt::LeftButton, Qt::NoModifier, QPoint(5, 5));
    EXPECT_FALSE(popupBalloon->isVisible());
    EXPECT_EQ(hided.count(), 1);
    popupBalloon.reset();
    EXPECT_EQ(content->parentWidget(), nullptr);
}

} // namespace

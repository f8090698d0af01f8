/*
 * Drives the drag-and-drop wrappers, the favourite star, the drag grip and the item base class
 * through real widgets, and checks what they emit, where they place their parts and what they
 * paint. Most tests build a widget, hand it to the fixture for ownership, show it where geometry
 * or window events matter, then act on it and read signals, geometry, cursors or pixels. Widgets
 * whose own ending is under test are watched through QPointer, which turns null on destruction.
 * Deferred deletions are run by hand, and transitions are brought to their end by stepping the
 * clock before colours are compared. The last test needs no widget and checks only how an id is
 * streamed.
 */
#include "tests/support/pictures.h"
#include "tests/support/pointer.h"
#include "tests/support/test_main.h"
#include "tests/ui/themed_widgets.h"
#include "ui/application.h"
#include "ui/common/svg_icon/svg_icon_renderer.h"
#include "ui/common/theme/theme.h"
#include "ui/common/theme/theme_manager.h"
#include "ui/containers/drag_and_drop/container.h"
#include "ui/containers/drag_and_drop/drag_starter.h"
#include "ui/containers/drag_and_drop/dragable_favorite_wrapper.h"
#include "ui/containers/drag_and_drop/dragable_simple_wrapper.h"
#include "ui/containers/drag_and_drop/favorite_icon.h"
#include "ui/tools/widget_id.h"

#include <QApplication>
#include <QDataStream>
#include <QHBoxLayout>
#include <QLabel>
#include <QMouseEvent>
#include <QPainter>
#include <QPointer>
#include <QSignalSpy>
#include <QTest>
#include <QWindow>

#include <gtest/gtest.h>

#include <memory>
#include <vector>

VZ_USE_TEST_MAIN(widgets_application);

namespace {

using ui::containers::drag_and_drop::Container;
using ui::containers::drag_and_drop::DragableAbstract;
using ui::containers::drag_and_drop::DragableFavoriteWrapper;
using ui::containers::drag_and_drop::DragableSimpleWrapper;
using ui::containers::drag_and_drop::DragStarter;
using ui::containers::drag_and_drop::FavoriteIcon;
using ui::tools::WidgetId;

// Content of a fixed height in a plain colour; it takes no mouse events of its own, so presses reach the wrapper.
class Content : public QWidget
{
public:
    // Only the height is fixed. The width comes from whatever holds the content, so expected
    // geometries below take their height from here and their width from the wrapper.
    Content(QColor color, int height) : color(color) { setFixedHeight(height); }

protected:
    void paintEvent(QPaintEvent*) override
    {
        QPainter painter(this);
        painter.fillRect(rect(), color);
    }

private:
    QColor color;
};

// A tool widget with an id of its own, as the favourites page's widgets have.
class ToolWrapper : public DragableFavoriteWrapper
{
public:
    using DragableFavoriteWrapper::DragableFavoriteWrapper;
    // The star click test expects this same 12 as the first argument of favouriteStatusChanged.
    WidgetId widgetId() override { return WidgetId(12); }
};

// A real application object (for the theme) and the icon store, with animations on the test's clock. At 72 DPI
// a design point is a pixel.
class WrapperTest : public test_support::ThemedWidgets
{
protected:
    void SetUp() override { ThemedWidgets::SetUp(); }

    void TearDown() override
    {
        // Kept widgets are destroyed before the base fixture tears down, while everything it set
        // up still exists.
        widgets.clear();
        ThemedWidgets::TearDown();
    }

    // Takes ownership of the widget and hands back a borrowed pointer, valid until TearDown. Pass
    // only widgets that no parent will delete. Content given to a wrapper is not kept, because it
    // goes with its parent.
    template <typename T> T* keep(T* widget)
    {
        widgets.emplace_back(widget);
        return widget;
    }

    // The step is counted from the current m_now rather than being a fixed time, so a test can
    // call this after each change of state.
    void finishAnimations() { stepAt(m_now + 1000); }

    std::vector<std::unique_ptr<QWidget>> widgets;
};

TEST_F(WrapperTest, SimpleWrapperAsksForADragOnlyWhileAllowed)
{
    auto* const wrapper = keep(new DragableSimpleWrapper(new Content(Qt::darkCyan, 30)));
    // The spy has to exist before the first needDrag(), since it records only signals emitted
    // after its construction.
    QSignalSpy wishes(wrapper, &DragableAbstract::wantToBeDragged);

    wrapper->needDrag();
    EXPECT_EQ(wishes.count(), 0) << "no wish before the container allows it";
    wrapper->enableDragWish();
    wrapper->needDrag();
    ASSERT_EQ(wishes.count(), 1);
    // The signal carries the wrapper itself as a pointer to its base class, so a receiver can tell
    // which item asked.
    EXPECT_EQ(wishes.at(0).at(0).value<DragableAbstract*>(), wrapper);
    wrapper->disableDragWish();
    wrapper->needDrag();
    EXPECT_EQ(wishes.count(), 1);
}

TEST_F(WrapperTest, SimpleWrapperEndsWithItsContentAndLeavesItsContainer)
{
    // Only the container is kept. The wrapper is expected to delete itself during the test, so it
    // is merely observed through a QPointer.
    auto* const container = keep(new Container);
    QPointer<QWidget> first = new Content(QColor(0x27, 0xAE, 0x60), 30);
    QPointer<DragableSimpleWrapper> wrapper = new DragableSimpleWrapper(first);
    container->addDragable(wrapper);
    container->resize(200, 100);
    showTopLevel(container);
    EXPECT_EQ(first->geometry(), QRect(0, 0, 200, 30)) << "the content fills the wrapper";
    test_support::keepWidgetPicture(*container, QStringLiteral("simple_wrapper_in_container"));

    // Replacing the content deletes the old one at once, and that does not end the wrapper.
    QPointer<QWidget> second = new Content(QColor(0x29, 0x80, 0xB9), 20);
    wrapper->setWidget(second);
    EXPECT_TRUE(first.isNull());
    // Runs any deletion that was only scheduled. Without this, a wrapper that had called
    // deleteLater() on itself would still look alive in the next check.
    QApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    ASSERT_FALSE(wrapper.isNull());
    EXPECT_EQ(second->parentWidget(), wrapper.data());

    // Content destroyed elsewhere takes the wrapper along, and the wrapper leaves the container.
    delete second.data();
    EXPECT_FALSE(wrapper.isNull()) << "the wrapper goes later, not inside the content's destruction";
    QApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    EXPECT_TRUE(wrapper.isNull());
    // The count is read after the deferred deletion has run, so it shows that a destroyed wrapper
    // leaves no entry behind.
    EXPECT_EQ(container->dragableItemCount(), 0);
}

TEST_F(WrapperTest, FavoriteWrapperPlacesGripStarAndContent)
{
    auto* const content = new Content(QColor(0x3B, 0x41, 0x4C), 60);
    auto* const wrapper = keep(new DragableFavoriteWrapper(content));
    // 73 is the 13 above the content plus the content's fixed 60, so the content fits exactly.
    wrapper->resize(200, 73);
    showTopLevel(wrapper);

    DragStarter* const grip = test_support::descendantOfType<DragStarter>(wrapper);
    FavoriteIcon* const star = test_support::descendantOfType<FavoriteIcon>(wrapper);
    ASSERT_NE(grip, nullptr);
    ASSERT_NE(star, nullptr);
    EXPECT_EQ(grip->sizeHint(), QSize(16, 6));
    // Centred means (200 - 16) / 2 = 92. The star's left edge in the next check is 200 - 5 - 11 =
    // 184.
    EXPECT_EQ(grip->geometry(), QRect(92, 1, 16, 6)) << "centred at the top";
    EXPECT_EQ(star->geometry(), QRect(184, 1, 11, 11)) << "5 points from the right edge";
    // Below both: the largest of 13, the grip's bottom (7) and the star's (12).
    EXPECT_EQ(content->geometry(), QRect(0, 13, 200, 60));

    // The frame's own colour is the theme's light background.
    QColor const background = application->themeManager()->currentTheme()->backgroundLight();
    QImage const picture = test_support::paintedAlone(*wrapper);
    // The point (20, 5) lies left of the grip, which starts at x = 92, and above the content,
    // which starts at y = 13, so only the frame is painted there.
    EXPECT_EQ(picture.pixelColor(20, 5), background);
    test_support::keepWidgetPicture(*wrapper, QStringLiteral("favorite_wrapper"));

    // And follows a switch of theme.
    application->themeManager()->load(QStringLiteral(":/themes/standard-day.json"));
    QColor const dayBackground = application->themeManager()->currentTheme()->backgroundLight();
    // If both themes had the same background, the next check would pass even for a wrapper that
    // had kept the old colour.
    ASSERT_NE(dayBackground, background) << "the day theme should differ from the night one";
    EXPECT_EQ(test_support::paintedAlone(*wrapper).pixelColor(20, 5), dayBackground);
    test_support::keepWidgetPicture(*wrapper, QStringLiteral("favorite_wrapper_day_theme"));

    wrapper->resize(300, 73);
    // Lets posted events be handled before positions are read. At a width of 300 the grip moves to
    // (300 - 16) / 2 = 142 and the star to 300 - 5 - 11 = 284.
    QApplication::processEvents();
    EXPECT_EQ(grip->geometry().topLeft(), QPoint(142, 1));
    EXPECT_EQ(star->geometry().topLeft(), QPoint(284, 1));

    wrapper->setFavoriteIconVisible(false);
    EXPECT_TRUE(star->isHidden());
    test_support::keepWidgetPicture(*wrapper, QStringLiteral("favorite_wrapper_star_hidden"));
}

TEST_F(WrapperTest, FavoriteWrapperTakesItsContentFromALayout)
{
    auto* const row = new QHBoxLayout;
    row->setContentsMargins(0, 0, 0, 0);
    auto* const label = new QLabel(QStringLiteral("Text"));
    row->addWidget(label);
    auto* const wrapper = keep(new DragableFavoriteWrapper(row));
    wrapper->resize(200, 60);
    showTopLevel(wrapper);
    // Stops the test here if the label has no parent, because the next line goes through that
    // parent. A layout is not a widget, so an extra widget between label and wrapper is expected
    // to hold it.
    ASSERT_NE(label->parentWidget(), nullptr);
    EXPECT_EQ(label->parentWidget()->parentWidget(), wrapper);
    // Mapped into the wrapper's coordinates, since the label's own position is relative to its
    // holder. Only a lower bound is checked: the label may sit anywhere below the strip with the
    // grip and star.
    EXPECT_GE(label->mapTo(wrapper, QPoint(0, 0)).y(), 13);

    // Fetched before the content is replaced. Deleting the holder deletes the label as its child,
    // so label must not be used after setContent().
    QPointer<QWidget> const holder = label->parentWidget();
    auto* const other = new Content(Qt::darkRed, 20);
    wrapper->setContent(other);
    EXPECT_TRUE(holder.isNull()) << "the old content is deleted at once";
    EXPECT_EQ(other->parentWidget(), wrapper);
}

// Content handed over again, or deleted by its owner, must not be deleted a second time by the wrapper.
TEST_F(WrapperTest, ContentGivenAgainOrDeletedElsewhereIsNotDeletedTwice)
{
    // The simple wrapper keeps content it is given again, and stays alive.
    QPointer<QWidget> const kept = new Content(Qt::darkCyan, 30);
    QPointer<DragableSimpleWrapper> const simple = new DragableSimpleWrapper(kept);
    keep(simple.data());
    simple->setWidget(kept);
    // A deletion that setWidget() had only scheduled, of the content or of the wrapper, would take
    // effect here and show in the checks below.
    QApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    ASSERT_FALSE(kept.isNull());
    ASSERT_FALSE(simple.isNull());
    EXPECT_EQ(kept->parentWidget(), simple.data());

    // So does the favourite wrapper.
    QPointer<QWidget> const tool = new Content(Qt::darkGray, 40);
    auto* const favourite = keep(new DragableFavoriteWrapper(tool));
    favourite->setContent(tool);
    ASSERT_FALSE(tool.isNull());
    EXPECT_EQ(tool->parentWidget(), favourite);

    // Its content deleted by the owner is forgotten: a new content takes its place and the old one is not touched.
    delete tool.data();
    QPointer<QWidget> const next = new Content(Qt::darkRed, 20);
    favourite->setContent(next);
    ASSERT_FALSE(next.isNull());
    EXPECT_EQ(next->parentWidget(), favourite);
    // 33 is the 13 above the content plus the new content's 20.
    favourite->resize(200, 33);
    showTopLevel(favourite);
    EXPECT_EQ(next->geometry(), QRect(0, 13, 200, 20));
}

TEST_F(WrapperTest, StarToolTipFollowsALanguageSwitch)
{
    auto* const star = keep(new FavoriteIcon);
    for (bool const favourite : {false, true}) {
        SCOPED_TRACE(favourite);
        star->setFavourite(favourite);
        // The tool tip is blanked after setFavourite(), so the text found below can only come from
        // handling the language change.
        star->setToolTip(QString());
        QEvent change(QEvent::LanguageChange);
        // sendEvent() delivers at once, so the tool tip can be read on the next line without
        // running an event loop.
        QApplication::sendEvent(star, &change);
        EXPECT_EQ(star->toolTip(),
                  favourite ? QStringLiteral("Remove from favorites") : QStringLiteral("Add to favorites"));
    }
}

// Only a press on the grip (or just beside it) and a move past the start distance ask for a drag, and only while
// the container allows it.
TEST_F(WrapperTest, FavoriteWrapperDragsOnlyFromTheGrip)
{
    struct Case
    {
        char const* what;
        // In the wrapper's coordinates, which are also the window's because the wrapper is shown
        // as a top-level widget.
        QPoint press;
        // Whether enableDragWish() is called before the press.
        bool wish;
        // Whether the closed hand on the press and exactly one wish after the long move are
        // expected.
        bool drags;
    };
    // At a width of 200 the grip covers x 92 to 107 and y 1 to 6. So (100, 4) is on it, (90, 8)
    // misses it by two pixels each way and still counts, (60, 4) is level with it but 32 pixels to
    // the left, and (100, 40) is in the content, which starts at y = 13.
    std::vector<Case> const cases = {
        {"on the grip", QPoint(100, 4), true, true},
        {"just beside the grip", QPoint(90, 8), true, true},
        {"on the grip without the wish", QPoint(100, 4), false, false},
        {"on the frame beside the grip", QPoint(60, 4), true, false},
        {"on the content", QPoint(100, 40), true, false},
    };
    for (Case const& c : cases) {
        SCOPED_TRACE(c.what);
        // Each case gets a new wrapper, so no cursor, press point or permission carries over from
        // the case before.
        auto* const wrapper = keep(new DragableFavoriteWrapper(new Content(Qt::darkGray, 50)));
        if (c.wish)
            wrapper->enableDragWish();
        wrapper->resize(200, 63);
        showTopLevel(wrapper);
        DragStarter* const grip = test_support::descendantOfType<DragStarter>(wrapper);
        QSignalSpy wishes(wrapper, &DragableAbstract::wantToBeDragged);

        // The window handle is fetched after showing, when the native window exists. Events sent
        // to the window are routed by Qt to the widget under the point, so the cases also cover
        // how a press on a child reaches the wrapper.
        QWindow* const window = wrapper->windowHandle();
        QTest::mousePress(window, Qt::LeftButton, Qt::NoModifier, c.press);
        // The cursor closes on the press itself, before any move. Without permission it stays open
        // even on the grip.
        EXPECT_EQ(grip->cursor().shape(), c.drags ? Qt::ClosedHandCursor : Qt::OpenHandCursor);
        QTest::mouseMove(window, c.press + QPoint(1, 1));
        EXPECT_EQ(wishes.count(), 0) << "not yet past the start distance";
        // The vertical part alone exceeds the start distance. With a distance of 10, a press at
        // (100, 4) is followed by a move to (100, 16).
        QTest::mouseMove(window, c.press + QPoint(0, QApplication::startDragDistance() + 2));
        EXPECT_EQ(wishes.count(), c.drags ? 1 : 0);
        if (c.drags) {
            EXPECT_EQ(wrapper->draggingPosInPixmap(), c.press) << "the picture is held where the grip was grabbed";
        }
        QTest::mouseRelease(window, Qt::LeftButton, Qt::NoModifier, c.press);
        EXPECT_EQ(grip->cursor().shape(), Qt::OpenHandCursor);
        // The wrapper lives until TearDown, so it is hidden here to keep its window out of the
        // next case.
        wrapper->hide();
    }
}

TEST_F(WrapperTest, StarClickTogglesTheFavouriteAndReportsTheWidgetsId)
{
    // The spy can store a WidgetId argument only if the type is known to the meta-type system, so
    // this comes before the spy is made.
    qRegisterMetaType<WidgetId>();
    auto* const wrapper = keep(new ToolWrapper(new Content(Qt::darkGray, 50)));
    wrapper->resize(200, 63);
    showTopLevel(wrapper);
    FavoriteIcon* const star = test_support::descendantOfType<FavoriteIcon>(wrapper);
    QSignalSpy changes(wrapper, &DragableFavoriteWrapper::favouriteStatusChanged);
    EXPECT_EQ(star->toolTip(), QStringLiteral("Add to favorites"));

    // The star's geometry is relative to its parent. It serves as a window position here because
    // the wrapper is the top-level window.
    test_support::pointerClick(wrapper->windowHandle(), Qt::LeftButton, Qt::NoModifier, star->geometry().center());
    ASSERT_EQ(changes.count(), 1);
    EXPECT_EQ(changes.at(0).at(0).value<WidgetId>(), WidgetId(12));
    // The second argument is the new state: true after this click, false after the next one.
    EXPECT_EQ(changes.at(0).at(1).toBool(), true);
    EXPECT_TRUE(star->favourite());
    EXPECT_EQ(star->toolTip(), QStringLiteral("Remove from favorites"));

    test_support::pointerClick(wrapper->windowHandle(), Qt::LeftButton, Qt::NoModifier, star->geometry().center());
    ASSERT_EQ(changes.count(), 2);
    EXPECT_EQ(changes.at(1).at(1).toBool(), false);

    // Set by the owner: the star follows, nothing is reported back.
    wrapper->setFavoriteStatus(true);
    EXPECT_TRUE(star->favourite());
    EXPECT_EQ(changes.count(), 2);
}

// The star's looks, at the end of their transitions: an outline, lit while hovered, filled for a favourite.
TEST_F(WrapperTest, FavoriteIconShowsItsStates)
{
    auto* const star = keep(new FavoriteIcon);
    EXPECT_EQ(star->sizeHint(), QSize(11, 11));
    // An odd size larger than the hint gives an exact middle pixel: with 21 pixels, 10 lie on each
    // side of (10, 10).
    star->resize(21, 21);
    showTopLevel(star);
    finishAnimations();
    QPoint const centre(10, 10);
    QImage const outline = test_support::paintedAlone(*star);
    EXPECT_EQ(qAlpha(outline.pixel(centre)), 0) << "the outline star is empty inside";
    EXPECT_GT(qAlpha(outline.pixel(10, 5)), 0) << "the outline star is drawn centred";
    test_support::keepPicture(outline, QStringLiteral("favorite_icon_normal"));

    // Hover is entered and left through plain events sent to the star, so the result does not
    // depend on where the real pointer is.
    QEvent enter(QEvent::Enter);
    QApplication::sendEvent(star, &enter);
    finishAnimations();
    test_support::keepPicture(test_support::paintedAlone(*star), QStringLiteral("favorite_icon_hover"));
    QEvent leave(QEvent::Leave);
    // The hover ends before the star becomes a favourite, so the colour checked below belongs to
    // the favourite state alone.
    QApplication::sendEvent(star, &leave);

    star->setFavourite(true);
    finishAnimations();
    QImage const filled = test_support::paintedAlone(*star);
    // The colour must match exactly, which is why the transition is finished first: a frame from
    // the middle of it could show a blend.
    EXPECT_EQ(filled.pixelColor(centre), QColor(0xF5, 0xB7, 0x31)) << "a favourite's star is filled";
    test_support::keepPicture(filled, QStringLiteral("favorite_icon_favourite"));

    star->setEnabled(false);
    finishAnimations();
    test_support::keepPicture(test_support::paintedAlone(*star), QStringLiteral("favorite_icon_disabled"));
}

TEST_F(WrapperTest, DragStarterShowsItsGripAndHandCursors)
{
    auto* const grip = keep(new DragStarter);
    EXPECT_EQ(grip->cursor().shape(), Qt::OpenHandCursor);
    grip->setClosedCursor(true);
    EXPECT_EQ(grip->cursor().shape(), Qt::ClosedHandCursor);
    grip->setClosedCursor(false);
    EXPECT_EQ(grip->cursor().shape(), Qt::OpenHandCursor);

    // Three times the hint of 16 by 6, so 48 by 18.
    grip->resize(grip->sizeHint() * 3);
    showTopLevel(grip);
    QImage const picture = test_support::paintedAlone(*grip);
    // Counts the pixels that are not fully transparent, each comparison adding 0 or 1. The check
    // asks only that something is painted and leaves the pattern to the kept picture.
    int drawn = 0;
    for (int y = 0; y < picture.height(); ++y)
        for (int x = 0; x < picture.width(); ++x)
            drawn += qAlpha(picture.pixel(x, y)) > 0;
    EXPECT_GT(drawn, 0) << "the grip's dots fill the area it is given";
    test_support::keepPicture(picture, QStringLiteral("drag_starter"));
}

// A plain item in opaque red, for the base's own press handling and pictures.
class PlainItem : public DragableAbstract
{
public:
    // The item is never shown or laid out, so this size is what its pictures are expected to have.
    PlainItem() { resize(30, 20); }
    // Both switches are empty, so a wish from this item depends only on how the base handles the
    // press and the move.
    void enableDragWish() override {}
    void disableDragWish() override {}

protected:
    void paintEvent(QPaintEvent*) override
    {
        QPainter painter(this);
        painter.fillRect(rect(), Qt::red);
    }
};

// Sends the event straight to the widget, with no window routing, so the target need not be shown.
// The parameter button is the one that caused the event, and buttons are those held down during
// it; a move has Qt::NoButton as its cause.
void sendMouse(QWidget* target, QEvent::Type type, QPoint position, Qt::MouseButton button, Qt::MouseButtons buttons)
{
    QMouseEvent event(type, position, target->mapToGlobal(position), button, buttons, Qt::NoModifier);
    QApplication::sendEvent(target, &event);
}

// A press and a move with the left button further than the start distance ask once; a press exactly at the
// top-left pixel records nothing, and so never starts a drag.
TEST_F(WrapperTest, ItemAsksForADragAfterALeftPressAndAMovePastTheDistance)
{
    int const distance = QApplication::startDragDistance();
    struct Case
    {
        char const* what;
        QPoint press;
        Qt::MouseButton button;
        QPoint move;
        int wishes;
    };
    // The distance must be exceeded, not just reached. With a start distance of 10, the move from
    // (5, 5) to (5, 16) covers 11 and asks, while the one to (5, 15) covers 10 and does not. The
    // third case moves 30, so only its press point can hold it back.
    std::vector<Case> const cases = {
        {"past the distance", QPoint(5, 5), Qt::LeftButton, QPoint(5, 6 + distance), 1},
        {"within the distance", QPoint(5, 5), Qt::LeftButton, QPoint(5, 5 + distance), 0},
        {"from the top-left pixel", QPoint(0, 0), Qt::LeftButton, QPoint(0, 20 + distance), 0},
        {"with the right button", QPoint(5, 5), Qt::RightButton, QPoint(5, 6 + distance), 0},
    };
    for (Case const& c : cases) {
        SCOPED_TRACE(c.what);
        // A new item for each case, so a press left unused by one case cannot start a drag in the
        // next.
        PlainItem item;
        QSignalSpy wishes(&item, &DragableAbstract::wantToBeDragged);
        sendMouse(&item, QEvent::MouseButtonPress, c.press, c.button, c.button);
        sendMouse(&item, QEvent::MouseMove, c.move, Qt::NoButton, c.button);
        // The press point is used up by the wish: the same move again asks no more.
        sendMouse(&item, QEvent::MouseMove, c.move, Qt::NoButton, c.button);
        EXPECT_EQ(wishes.count(), c.wishes);
    }
}

TEST_F(WrapperTest, ItemsInsertPictureIsItselfTwoThirdsOpaque)
{
    PlainItem item;
    QImage const moving = item.draggingPixmap().toImage();
    EXPECT_EQ(moving.size(), QSize(30, 20));
    EXPECT_EQ(qAlpha(moving.pixel(10, 10)), 255);

    // In this format colour is stored apart from alpha, so red stays 255 at two thirds opacity. A
    // premultiplied format would store about 170 instead.
    QImage const insert = item.draggingInsertPixmap().toImage().convertToFormat(QImage::Format_ARGB32);
    EXPECT_EQ(insert.size(), QSize(30, 20));
    QColor const pixel = insert.pixelColor(10, 10);
    // Two thirds of 255 is 170, and the tolerance of 1 leaves room for rounding.
    EXPECT_NEAR(pixel.alpha(), 170, 1);
    EXPECT_EQ(pixel.red(), 255);
    EXPECT_EQ(pixel.green(), 0);
}

// A tool widget's id is written as one signed byte; "no widget" is 255, that is -1.
TEST(WidgetIdTest, StreamsAsOneSignedByte)
{
    QByteArray bytes;
    {
        // The block ends the writing stream before its bytes are examined and read back.
        QDataStream out(&bytes, QIODevice::WriteOnly);
        out << WidgetId::noWidget << WidgetId(12);
    }
    // Two ids give exactly two bytes, with no header or length: 0xFF is -1 as a signed byte, and
    // 0x0C is 12.
    EXPECT_EQ(bytes, QByteArray("\xFF\x0C", 2));
    QDataStream in(bytes);
    // Both start at 0, which is neither expected value, so the checks pass only if the stream
    // really filled them in.
    WidgetId first = WidgetId(0);
    WidgetId second = WidgetId(0);
    in >> first >> second;
    EXPECT_EQ(first, WidgetId::noWidget);
    EXPECT_EQ(second, WidgetId(12));
}

} // namespace

#include "tests/support/pictures.h"
#include "tests/support/test_main.h"
#include "ui/controls/popup.h"

#include <QApplication>
#include <QLayout>
#include <QPainter>
#include <QPointer>
#include <QScreen>
#include <QSignalSpy>
#include <QTest>

#include <gtest/gtest.h>

#include <memory>

VZ_TEST_MAIN(widgets_application)
{
    QApplication application(argc, argv);
    ::testing::InitGoogleTest(&argc, argv);
    return RUN_ALL_TESTS();
}

namespace {

using ui::controls::Popup;

// Content of a chosen size hint, painted in one colour so that pictures show where it sits in the window.
class Box : public QWidget
{
public:
    explicit Box(QSize hint) : hint(hint) {}
    QSize sizeHint() const override { return hint; }
    QSize hint;

protected:
    void paintEvent(QPaintEvent*) override { QPainter(this).fillRect(rect(), QColor(0x30, 0x90, 0xD0)); }
};

QRect screenRect()
{
    return QGuiApplication::primaryScreen()->geometry();
}

// Where the content lies on the screen: the window less the room kept for arrow and shadow.
QRect placedContent(Popup const& popup)
{
    QWidget const* const window = popup.popupWidget();
    return window->geometry().marginsRemoved(window->layout()->contentsMargins());
}

// The window as it paints itself, over transparency.
QImage paintedWindow(Popup const& popup)
{
    return test_support::paintedAlone(*popup.popupWidget());
}

class PopupTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        host = std::make_unique<QWidget>();
        host->setGeometry(40, 40, 700, 500);
        host->show();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(host.get()));
    }

    // A 40 by 20 anchor widget inside the host whose top-left corner is at the global point.
    QWidget* anchorAt(QPoint const& global)
    {
        auto* const anchor = new QWidget(host.get());
        anchor->setGeometry(QRect(host->mapFromGlobal(global), QSize(40, 20)));
        anchor->show();
        return anchor;
    }

    std::unique_ptr<Popup> popupWith(QSize contentSize, QWidget* parent = nullptr)
    {
        auto popup = std::make_unique<Popup>(false, parent);
        popup->setContent(new Box(contentSize));
        return popup;
    }

    std::unique_ptr<QWidget> host;
};

TEST_F(PopupTest, ShowUnderWidgetPutsTheContentOnTheRowBelowCentredOnTheWidget)
{
    QWidget* const anchor = anchorAt(QPoint(300, 200));
    auto popup = popupWith(QSize(120, 60));
    QSignalSpy shown(popup.get(), &Popup::popupShown);
    popup->showUnderWidget(anchor);
    ASSERT_TRUE(popup->isVisible());
    EXPECT_EQ(shown.count(), 1);

    QRect const anchorRect(anchor->mapToGlobal(QPoint(0, 0)), anchor->size());
    QRect const content = placedContent(*popup);
    EXPECT_EQ(content.size(), QSize(120, 60));
    EXPECT_EQ(content.top(), anchorRect.bottom() + 1);
    EXPECT_EQ(content.left(), (anchorRect.left() + anchorRect.right()) / 2 - (120 - 1) / 2);

    // The layout puts the content exactly there.
    QApplication::processEvents();
    QRect const laidOut(popup->popupWidget()->mapToGlobal(popup->content()->pos()), popup->content()->size());
    EXPECT_EQ(laidOut, content);

    // Showing again while visible reports the show again.
    popup->showUnderWidget(anchor);
    EXPECT_EQ(shown.count(), 2);
}

// Each side touches the anchor, which is grown by the arrow's height while the arrow is on.
TEST_F(PopupTest, EachRequestedSideTouchesTheAnchorWithRoomForTheArrow)
{
    QRect const anchor(360, 260, 40, 20);
    int const arrow = 7; // 7 points at 72 DPI
    struct Case
    {
        Qt::Edge edge;
        bool arrowEnabled;
    };
    for (Case const c :
         {Case{Qt::TopEdge, false}, Case{Qt::BottomEdge, false}, Case{Qt::LeftEdge, false}, Case{Qt::RightEdge, false},
          Case{Qt::TopEdge, true}, Case{Qt::BottomEdge, true}, Case{Qt::LeftEdge, true}, Case{Qt::RightEdge, true}}) {
        SCOPED_TRACE(::testing::Message() << "edge " << c.edge << " arrow " << c.arrowEnabled);
        auto popup = popupWith(QSize(100, 50));
        popup->setArrowEnabled(c.arrowEnabled);
        popup->show(anchor, c.edge);
        QRect const a = c.arrowEnabled ? anchor.adjusted(-arrow, -arrow, arrow, arrow) : anchor;
        QRect const content = placedContent(*popup);
        switch (c.edge) {
        case Qt::TopEdge:
            EXPECT_EQ(content.bottom(), a.top());
            break;
        case Qt::BottomEdge:
            EXPECT_EQ(content.top(), a.bottom() + 1);
            break;
        case Qt::LeftEdge:
            EXPECT_EQ(content.right(), a.left());
            break;
        case Qt::RightEdge:
            EXPECT_EQ(content.left(), a.right() + 1);
            break;
        }
        if (c.edge == Qt::TopEdge || c.edge == Qt::BottomEdge)
            EXPECT_EQ(content.left(), (a.left() + a.right()) / 2 - (100 - 1) / 2);
        else
            EXPECT_EQ(content.top(), (a.top() + a.bottom()) / 2 - (50 - 1) / 2);
        test_support::keepPicture(paintedWindow(*popup),
                                  QStringLiteral("popup_edge_%1_arrow_%2").arg(int(c.edge)).arg(c.arrowEnabled));
    }
}

// Near the screen's edges the popup takes the next side of the requested one's list, and slides along the anchor's
// side to stay on the screen.
TEST_F(PopupTest, FallsBackToTheNextSideThatFitsOnTheScreen)
{
    QRect const screen = screenRect();
    QSize const size(100, 80);
    struct Case
    {
        char const* name;
        QRect anchor;
        Qt::Edge requested;
        Qt::Edge expected;
    };
    Case const cases[] = {
        {"bottom at the screen's foot goes on top", QRect(300, screen.bottom() - 30, 40, 20), Qt::BottomEdge,
         Qt::TopEdge},
        {"top at the screen's head goes below", QRect(300, 10, 40, 20), Qt::TopEdge, Qt::BottomEdge},
        {"left at the screen's left goes right", QRect(20, 200, 40, 20), Qt::LeftEdge, Qt::RightEdge},
        {"right at the screen's right goes left", QRect(screen.right() - 50, 200, 40, 20), Qt::RightEdge, Qt::LeftEdge},
        // A tall anchor as high as the screen leaves only the sides, the right one first.
        {"bottom beside a full-height anchor goes right", QRect(300, 0, 40, screen.height()), Qt::BottomEdge,
         Qt::RightEdge},
        {"left beside a full-width anchor goes below", QRect(0, 200, screen.width(), 20), Qt::LeftEdge, Qt::BottomEdge},
    };
    for (Case const& c : cases) {
        SCOPED_TRACE(c.name);
        auto popup = popupWith(size);
        popup->show(c.anchor, c.requested);
        QRect const content = placedContent(*popup);
        EXPECT_TRUE(screen.contains(content)) << content.x() << "," << content.y();
        switch (c.expected) {
        case Qt::TopEdge:
            EXPECT_EQ(content.bottom(), c.anchor.top());
            break;
        case Qt::BottomEdge:
            EXPECT_EQ(content.top(), c.anchor.bottom() + 1);
            break;
        case Qt::LeftEdge:
            EXPECT_EQ(content.right(), c.anchor.left());
            break;
        case Qt::RightEdge:
            EXPECT_EQ(content.left(), c.anchor.right() + 1);
            break;
        }
    }

    // Under an anchor in the screen's left corner the content slides right to start at the screen's edge.
    auto popup = popupWith(size);
    popup->show(QRect(0, 100, 20, 20), Qt::BottomEdge);
    EXPECT_EQ(placedContent(*popup).topLeft(), QPoint(screen.left(), 120));
}

TEST_F(PopupTest, WithoutAFittingSideTheContentCoversTheAnchorCentred)
{
    QRect const screen = screenRect();
    QRect const anchor(200, 150, 41, 21);
    QRect const centred(QPoint((anchor.left() + anchor.right()) / 2 - (screen.width() + 99) / 2,
                               (anchor.top() + anchor.bottom()) / 2 - (screen.height() + 100 - 1) / 2),
                        screen.size() + QSize(100, 100));

    // Larger than the screen: no side can hold it.
    auto popup = popupWith(screen.size() + QSize(100, 100));
    popup->show(anchor, Qt::BottomEdge);
    EXPECT_EQ(placedContent(*popup), centred);

    // Not one of the four sides: no candidate at all, even for a small content.
    for (Qt::Edge const edge : {Qt::Edge(0), static_cast<Qt::Edge>(Qt::TopEdge + Qt::LeftEdge)}) {
        auto small = popupWith(QSize(30, 10));
        small->show(anchor, edge);
        EXPECT_EQ(placedContent(*small).center(), QRect(anchor.topLeft(), QSize(41, 21)).center());
    }

    // The arrow keeps the side of the last placement that fitted: shown above the anchor, then grown past the
    // screen with the bottom asked for, it still stands out of the content's bottom edge and not its top.
    auto pointing = popupWith(QSize(100, 40));
    pointing->setArrowEnabled(true);
    pointing->setBackgroundColor(QColor(0x20, 0x20, 0x20));
    pointing->show(anchor, Qt::TopEdge);
    static_cast<Box*>(pointing->content())->hint = screen.size() + QSize(100, 100);
    pointing->show(anchor, Qt::BottomEdge);
    QRect const covering = placedContent(*pointing).translated(-pointing->popupWidget()->pos());
    int const middle = anchor.left() + anchor.width() / 2 - pointing->popupWidget()->x();
    QImage const pointed = paintedWindow(*pointing);
    EXPECT_EQ(QColor(pointed.pixel(middle, covering.bottom() + 3)), QColor(0x20, 0x20, 0x20));
    EXPECT_LT(qAlpha(pointed.pixel(middle, covering.top() - 3)), 128);

    // An anchor on no screen has no bounds to fit into either.
    auto away = popupWith(QSize(30, 10));
    away->show(QRect(-5000, -5000, 41, 21), Qt::TopEdge);
    EXPECT_EQ(placedContent(*away).topLeft(), QPoint(-4980 - 14, -4990 - 4));
}

// The window of a popup with a parent is still a window on the screen: its place follows the anchor's global
// rectangle, whichever of the two shows is used, and not the parent's own coordinates.
TEST_F(PopupTest, APopupWithAParentIsPlacedBesideTheGlobalAnchor)
{
    QWidget* const anchor = anchorAt(QPoint(250, 300));
    QRect const anchorRect(anchor->mapToGlobal(QPoint(0, 0)), anchor->size());
    auto popup = popupWith(QSize(160, 90), anchor);
    EXPECT_EQ(popup->parent(), anchor);

    popup->show(anchorRect, Qt::BottomEdge);
    EXPECT_EQ(placedContent(*popup).top(), anchorRect.bottom() + 1);
    popup->hide();
    popup->show(anchor, Qt::TopEdge, 5);
    EXPECT_EQ(placedContent(*popup).bottom(), anchorRect.top() - 5);

    // The popup goes with its parent.
    QPointer<QWidget> const window = popup->popupWidget();
    Popup* const released = popup.release();
    QSignalSpy destroyed(released, &QObject::destroyed);
    delete anchor;
    EXPECT_EQ(destroyed.count(), 1);
    EXPECT_TRUE(window.isNull());
}

TEST_F(PopupTest, ContentSizeFollowsTheSizeHintOnEveryShow)
{
    auto popup = std::make_unique<Popup>(false, nullptr);
    auto* const resized = new Box(QSize(100, 40));
    resized->resize(60, 30);
    popup->setContent(resized);
    // An explicit size is kept by setContent...
    EXPECT_EQ(resized->size(), QSize(60, 30));
    // ...and a show takes the size hint again.
    popup->show(QRect(300, 300, 10, 10), Qt::BottomEdge);
    EXPECT_EQ(placedContent(*popup).size(), QSize(100, 40));

    // Without an explicit size the content starts at its hint.
    auto* const plain = new Box(QSize(70, 20));
    popup->setContent(plain);
    EXPECT_EQ(plain->size(), QSize(70, 20));
}

TEST_F(PopupTest, ReplacingOrClearingTheContentDeletesTheOldOne)
{
    auto popup = popupWith(QSize(50, 50));
    QPointer<QWidget> const first = popup->content();
    auto* const second = new Box(QSize(30, 30));
    popup->setContent(second);
    EXPECT_TRUE(first.isNull());
    EXPECT_EQ(popup->content(), second);
    EXPECT_EQ(second->parentWidget(), popup->popupWidget());

    // The content given again is kept, not deleted.
    QPointer<QWidget> const kept = second;
    popup->setContent(second);
    ASSERT_FALSE(kept.isNull());
    EXPECT_EQ(popup->content(), second);

    popup->setContent(nullptr);
    EXPECT_TRUE(kept.isNull());
    EXPECT_EQ(popup->content(), nullptr);

    // Without content nothing shows.
    QSignalSpy shown(popup.get(), &Popup::popupShown);
    popup->show(QRect(300, 300, 10, 10), Qt::BottomEdge);
    popup->updatePopupSize();
    EXPECT_FALSE(popup->isVisible());
    EXPECT_EQ(shown.count(), 0);

    // A content its maker deletes leaves the popup empty instead of holding a dead widget, and the next content
    // takes its place without a second delete.
    popup->setContent(new Box(QSize(40, 40)));
    delete popup->content();
    EXPECT_EQ(popup->content(), nullptr);
    popup->show(QRect(300, 300, 10, 10), Qt::BottomEdge);
    EXPECT_FALSE(popup->isVisible());
    popup->setContent(new Box(QSize(30, 20)));
    popup->show(QRect(300, 300, 10, 10), Qt::BottomEdge);
    EXPECT_TRUE(popup->isVisible());
    EXPECT_EQ(placedContent(*popup).size(), QSize(30, 20));
    EXPECT_EQ(shown.count(), 1);
}

TEST_F(PopupTest, UpdatePopupSizeKeepsThePlaceWhileAContentResizeMovesIt)
{
    auto popup = popupWith(QSize(100, 40));
    QRect const anchor(300, 300, 40, 20);
    popup->show(anchor, Qt::TopEdge);
    QRect const before = popup->popupWidget()->geometry();
    auto* const box = static_cast<Box*>(popup->content());

    // A taller hint taken by updatePopupSize grows the window downwards, from where it was.
    box->hint = QSize(100, 80);
    popup->updatePopupSize();
    QRect const refit = popup->popupWidget()->geometry();
    EXPECT_EQ(refit.topLeft(), before.topLeft());
    EXPECT_EQ(refit.height(), before.height() + 40);

    // A content resized while shown places the popup again: it stays on top of the anchor.
    box->resize(100, 120);
    EXPECT_EQ(placedContent(*popup).size(), QSize(100, 120));
    EXPECT_EQ(placedContent(*popup).bottom(), anchor.top());
}

TEST_F(PopupTest, HidingReportsAClickOnlyWhileAButtonIsDown)
{
    QWidget* const anchor = anchorAt(QPoint(300, 200));
    auto popup = popupWith(QSize(100, 40));
    QStringList order;
    QObject::connect(popup.get(), &Popup::popupHidenByMouseClick, [&] { order << QStringLiteral("click"); });
    QObject::connect(popup.get(), &Popup::popupHidden, [&] { order << QStringLiteral("hidden"); });

    popup->showUnderWidget(anchor);
    popup->hide();
    EXPECT_EQ(order, QStringList{QStringLiteral("hidden")});

    // A press outside the popup window closes it with the button held.
    order.clear();
    popup->showUnderWidget(anchor);
    ASSERT_TRUE(popup->isVisible());
    ASSERT_EQ(QApplication::activePopupWidget(), popup->popupWidget());
    // Through the window system, as a real click comes, so that the application knows the button is down.
    QTest::mousePress(host->windowHandle(), Qt::LeftButton, Qt::NoModifier, QPoint(5, 5));
    QTest::mouseRelease(host->windowHandle(), Qt::LeftButton, Qt::NoModifier, QPoint(5, 5));
    EXPECT_FALSE(popup->isVisible());
    EXPECT_EQ(order, (QStringList{QStringLiteral("click"), QStringLiteral("hidden")}));

    // Escape closes it as code would, without a click.
    order.clear();
    popup->showUnderWidget(anchor);
    ASSERT_TRUE(popup->isVisible());
    QTest::keyClick(popup->popupWidget(), Qt::Key_Escape);
    EXPECT_FALSE(popup->isVisible());
    EXPECT_EQ(order, QStringList{QStringLiteral("hidden")});
}

// A tool-tip window lets clicks through and stays until code hides it.
TEST_F(PopupTest, ATipWindowIgnoresClicksOutside)
{
    QWidget* const anchor = anchorAt(QPoint(300, 200));
    Popup tip(true, nullptr);
    tip.setContent(new Box(QSize(80, 30)));
    QSignalSpy tipHidden(&tip, &Popup::popupHidden);
    tip.showUnderWidget(anchor);
    ASSERT_TRUE(tip.isVisible());
    QTest::mousePress(host->windowHandle(), Qt::LeftButton, Qt::NoModifier, QPoint(5, 5));
    QTest::mouseRelease(host->windowHandle(), Qt::LeftButton, Qt::NoModifier, QPoint(5, 5));
    EXPECT_TRUE(tip.isVisible());
    EXPECT_EQ(tipHidden.count(), 0);
    tip.hide();
    EXPECT_EQ(tipHidden.count(), 1);
}

TEST_F(PopupTest, WindowKindsAndStoredLooks)
{
    Popup popupWindow(false, nullptr);
    EXPECT_EQ(popupWindow.popupWidget()->windowType(), Qt::Popup);
    EXPECT_FALSE(popupWindow.popupWidget()->testAttribute(Qt::WA_TransparentForMouseEvents));
    EXPECT_TRUE(popupWindow.popupWidget()->testAttribute(Qt::WA_TranslucentBackground));
    EXPECT_TRUE(popupWindow.popupWidget()->windowFlags().testFlag(Qt::FramelessWindowHint));

    Popup tipWindow(true, nullptr);
    EXPECT_EQ(tipWindow.popupWidget()->windowType(), Qt::ToolTip);
    EXPECT_TRUE(tipWindow.popupWidget()->testAttribute(Qt::WA_TransparentForMouseEvents));
    EXPECT_TRUE(tipWindow.popupWidget()->testAttribute(Qt::WA_TranslucentBackground));

    tipWindow.setCornerRadius(4.7, 3.2);
    EXPECT_EQ(tipWindow.cornerRadius(), QSize(4, 3));
    EXPECT_FALSE(tipWindow.isArrowEnabled());
    tipWindow.setArrowEnabled(true);
    EXPECT_TRUE(tipWindow.isArrowEnabled());
}

// The arrow stands out of the background towards the anchor, unless the anchor is too small and too near a
// rounded corner for it; the colour is taken when the background is rendered again.
TEST_F(PopupTest, ArrowAndBackgroundColourInTheRenderedWindow)
{
    QRect const anchor(300, 300, 40, 20);
    auto popup = popupWith(QSize(120, 60));
    popup->setArrowEnabled(true);
    popup->setCornerRadius(4, 4);
    popup->setBackgroundColor(QColor(0x20, 0x20, 0x20));
    popup->show(anchor, Qt::BottomEdge);
    QRect const content = placedContent(*popup);
    QPoint const windowPos = popup->popupWidget()->pos();
    // Three pixels above the content's top edge, in the middle of the anchor: inside the arrow.
    QPoint const inArrow = QPoint(anchor.center().x(), content.top() - 3) - windowPos;
    QImage image = paintedWindow(*popup);
    EXPECT_EQ(QColor(image.pixel(inArrow)), QColor(0x20, 0x20, 0x20));
    // Beside the arrow, the same distance above the content, only the shadow's faint edge, if anything.
    EXPECT_LT(qAlpha(image.pixel(inArrow - QPoint(20, 0))), 128);
    test_support::keepPicture(image, QStringLiteral("popup_arrow_dark"));

    // A new colour waits for the next rendering.
    popup->setBackgroundColor(QColor(0xE0, 0x40, 0x40));
    image = paintedWindow(*popup);
    EXPECT_EQ(QColor(image.pixel(inArrow)), QColor(0x20, 0x20, 0x20));
    popup->show(anchor, Qt::BottomEdge);
    image = paintedWindow(*popup);
    EXPECT_EQ(QColor(image.pixel(inArrow)), QColor(0xE0, 0x40, 0x40));

    // A 4-pixel anchor at the screen's left edge: the content is pushed to the screen's edge and the arrow would
    // have to leave the anchor's span to clear the rounded corner, so none is drawn (its room stays).
    auto corner = popupWith(QSize(120, 60));
    corner->setArrowEnabled(true);
    corner->setCornerRadius(6, 6);
    corner->show(QRect(0, 200, 4, 10), Qt::BottomEdge);
    QRect const cornerContent = placedContent(*corner);
    EXPECT_EQ(cornerContent.top(), 200 + 10 + 7);
    QImage const cornerImage = paintedWindow(*corner);
    QPoint const windowCorner = corner->popupWidget()->pos();
    for (int x = 0; x < 20; ++x)
        EXPECT_LT(qAlpha(cornerImage.pixel(QPoint(x, cornerContent.top() - 3) - windowCorner)), 128) << x;
    test_support::keepPicture(cornerImage, QStringLiteral("popup_arrow_omitted_near_corner"));
}

} // namespace

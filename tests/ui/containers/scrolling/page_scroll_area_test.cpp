#include "tests/support/pictures.h"
#include "tests/support/pointer.h"
#include "tests/support/test_main.h"
#include "tests/ui/themed_widgets.h"
#include "ui/application.h"
#include "ui/common/svg_icon/svg_icon_renderer.h"
#include "ui/containers/scrolling/abstract_page_fixed_element_container.h"
#include "ui/containers/scrolling/page_scroll_area.h"
#include "ui/containers/scrolling/scroll_bar.h"
#include "ui/controls/base_button.h"

#include <QApplication>
#include <QPainter>
#include <QTest>
#include <QWheelEvent>
#include <QtTest/qtestspontaneevent.h>

#include <gtest/gtest.h>

#include <memory>

VZ_USE_TEST_MAIN(widgets_application);

namespace {

using ui::containers::scrolling::AbstractPageFixedElementContainer;
using ui::containers::scrolling::PageScrollArea;

// A row of elements, painted as the tiles they stand for.
class Row : public QWidget
{
public:
    explicit Row(int width) : hint(width, 60) {}
    QSize sizeHint() const override { return hint; }

protected:
    void paintEvent(QPaintEvent*) override
    {
        QPainter painter(this);
        painter.fillRect(rect(), QColor(0x1E, 0x22, 0x28));
        for (int x = 0; x < width(); x += 143)
            painter.fillRect(QRect(x + 4, 4, 135, height() - 8), QColor(0x3B, 0x41, 0x4C));
    }

private:
    QSize hint;
};

class FixedElements : public AbstractPageFixedElementContainer
{
public:
    explicit FixedElements(int length) : length(length) {}
    int elementLength() const override { return length; }
    int length;
};

// A paged area 300 by 100 over a row 1000 wide: 700 pixels to scroll.
class PageScrollAreaTest : public test_support::ThemedWidgets
{
protected:
    void SetUp() override
    {
        ThemedWidgets::SetUp();
        area = std::make_unique<PageScrollArea>();
        area->resize(300, 100);
        area->setWidget(new Row(1000));
        area->show();
        settle();
    }

    void TearDown() override
    {
        area.reset();
        ThemedWidgets::TearDown();
    }

    // The buttons in the order they were made: left, then right.
    ui::controls::BaseButton* button(int side) const
    {
        return area->findChildren<ui::controls::BaseButton*>(QString(), Qt::FindDirectChildrenOnly).value(side);
    }
    ui::controls::BaseButton* left() const { return button(0); }
    ui::controls::BaseButton* right() const { return button(1); }

    // How far each button has slid in; 0 for a hidden one.
    static int shown(ui::controls::BaseButton* b) { return b->isVisible() ? b->width() : 0; }

    // Lets the slides of 150 ms end.
    void settle()
    {
        QCoreApplication::sendPostedEvents();
        stepAt(m_now + 200);
        QCoreApplication::sendPostedEvents();
    }

    void click(ui::controls::BaseButton* b)
    {
        ASSERT_TRUE(b->isVisible());
        test_support::pointerClick(b, Qt::LeftButton);
        settle();
    }

    std::unique_ptr<PageScrollArea> area;
};

TEST_F(PageScrollAreaTest, EachArrowSlidesInWhileThereIsContentBeyondItsEnd)
{
    EXPECT_EQ(area->findChild<ui::containers::scrolling::ScrollBar*>(), nullptr) << "the arrows replace the bar";

    struct Case
    {
        char const* picture;
        int position;
        int left, right;
    } const cases[] = {
        {"page_at_start", 0, 0, 26},
        {"page_in_the_middle", 300, 26, 26},
        {"page_at_the_end", 700, 26, 0},
    };
    for (Case const& c : cases) {
        area->moveViewedPos(c.position);
        settle();
        EXPECT_EQ(shown(left()), c.left) << c.picture;
        EXPECT_EQ(shown(right()), c.right) << c.picture;
        test_support::keepWidgetPicture(*area, QString::fromLatin1(c.picture));
    }
    EXPECT_EQ(left()->geometry(), QRect(0, 0, 26, 100));

    // Back to the start the left arrow slides out over 150 ms while the right one slides in.
    area->moveViewedPos(0);
    stepAt(m_now + 75);
    EXPECT_EQ(left()->geometry(), QRect(0, 0, 13, 100));
    EXPECT_EQ(right()->geometry(), QRect(300 - 13, 0, 13, 100));
    test_support::keepWidgetPicture(*area, QStringLiteral("page_arrows_sliding"));
    stepAt(m_now + 75);
    EXPECT_EQ(shown(left()), 0);
    EXPECT_FALSE(left()->isVisible());
    EXPECT_EQ(right()->geometry(), QRect(274, 0, 26, 100));

    // Content that fits needs neither; a wider area shows everything.
    area->setWidget(new Row(250));
    settle();
    EXPECT_EQ(shown(left()), 0);
    EXPECT_EQ(shown(right()), 0);
    area->setWidget(new Row(1000));
    area->resize(1000, 100);
    settle();
    EXPECT_EQ(shown(right()), 0);
}

TEST_F(PageScrollAreaTest, TheArrowsPageToTheDelegatesBoundariesAndStopAtTheEnd)
{
    FixedElements elements(143);
    area->setScrollableDelegate(&elements);

    click(right());
    EXPECT_EQ(area->viewedPos(), 143);
    click(right());
    EXPECT_EQ(area->viewedPos(), 286);

    area->moveViewedPos(200);
    click(left());
    EXPECT_EQ(area->viewedPos(), 143) << "from inside an element back to its start";
    click(left());
    EXPECT_EQ(area->viewedPos(), 0) << "from a boundary one element back";
    EXPECT_EQ(shown(left()), 0);

    // From within the last page the next boundary (715) lies beyond the range.
    area->moveViewedPos(650);
    settle();
    click(right());
    EXPECT_EQ(area->viewedPos(), 700);
    EXPECT_EQ(shown(right()), 0);

    // Without a delegate the arrows go to the two ends.
    area->setScrollableDelegate(nullptr);
    click(left());
    EXPECT_EQ(area->viewedPos(), 0);
    click(right());
    EXPECT_EQ(area->viewedPos(), 700);
}

TEST_F(PageScrollAreaTest, TheWheelMovesTheArrowsLikePaging)
{
    QWheelEvent event(QPointF(10, 10), QPointF(10, 10), QPoint(), QPoint(0, -120), Qt::NoButton, Qt::NoModifier,
                      Qt::NoScrollPhase, false);
    QSpontaneKeyEvent::setSpontaneous(&event);
    qApp->notify(area.get(), &event);
    EXPECT_EQ(area->viewedPos(), 120);
    settle();
    EXPECT_EQ(shown(left()), 26);
    EXPECT_EQ(shown(right()), 26);
}

TEST_F(PageScrollAreaTest, APressedArrowDarkensItsCircleAndShowsItsIcon)
{
    ui::controls::BaseButton* const arrow = right();
    QImage const rest = test_support::paintedAlone(*arrow);
    // The circle, 60 across and centred on the button's middle, bulges from the right end: its left edge at 0.
    EXPECT_EQ(rest.pixelColor(3, 50), QColor(0x8F, 0xA7, 0xB0));
    EXPECT_EQ(rest.pixelColor(3, 15).alpha(), 0) << "above the circle";
    // The arrow icon, 7 from the button's left edge and centred: somewhere in it a light stroke.
    bool light = false;
    for (int y = 44; y < 56; ++y)
        for (int x = 7; x < 19; ++x)
            light = light || rest.pixelColor(x, y).lightness() > 200;
    EXPECT_TRUE(light) << "the arrow icon was not drawn";

    test_support::moveCursorTo(arrow);
    QTest::mousePress(arrow, Qt::LeftButton);
    stepAt(m_now + 60);
    QColor const halfway = test_support::paintedAlone(*arrow).pixelColor(3, 50);
    EXPECT_LT(halfway.red(), 0x8F);
    EXPECT_GT(halfway.red(), 0x66);
    stepAt(m_now + 60);
    EXPECT_EQ(test_support::paintedAlone(*arrow).pixelColor(3, 50), QColor(0x66, 0x7A, 0x83));
    test_support::keepWidgetPicture(*area, QStringLiteral("page_right_arrow_pressed"));

    QTest::mouseRelease(arrow, Qt::LeftButton);
    stepAt(m_now + 120);
    EXPECT_EQ(test_support::paintedAlone(*arrow).pixelColor(3, 50), QColor(0x8F, 0xA7, 0xB0));
    EXPECT_EQ(area->viewedPos(), 700) << "the release was a click";
}

TEST(PageFixedElements, PagingGoesToTheNearestElementBoundaryOnEitherSide)
{
    struct Case
    {
        int length, pos, left, right;
    } const cases[] = {
        {143, 0, -143, 143},
        {143, 143, 0, 286},
        {143, 200, 143, 286},
        {143, 286, 143, 429},
        {100, 99, 0, 100},
        // Without a length there is nowhere to page to.
        {0, 50, 50, 50},
        {-5, 50, 50, 50},
    };
    for (Case const& c : cases) {
        FixedElements elements(c.length);
        EXPECT_EQ(elements.moveLeft(c.pos, 300), c.left) << c.length << " from " << c.pos;
        EXPECT_EQ(elements.moveRight(c.pos, 300), c.right) << c.length << " from " << c.pos;
        EXPECT_EQ(elements.moveRight(c.pos, 0), c.right) << "the view's length plays no part";
    }
}

} // namespace

#include "tests/support/pictures.h"
#include "tests/support/test_main.h"
#include "tests/ui/controls/lists/lists_test_support.h"
#include "tests/ui/themed_widgets.h"
#include "ui/containers/scrolling/scroll_area.h"
#include "ui/controls/scroll.h"

#include <QApplication>
#include <QPainter>
#include <QPointer>
#include <QScrollBar>
#include <QTest>
#include <QWheelEvent>

#include <gtest/gtest.h>

#include <memory>

VZ_USE_TEST_MAIN(lists_widgets);

namespace {

using ui::containers::scrolling::ScrollArea;

// Content of a chosen size hint, optionally with a height for its width, painted in bands so that pictures show
// where it is scrolled to.
class ScrollAreaTestContent : public QWidget
{
public:
    explicit ScrollAreaTestContent(QSize hint, int area = 0) : hint(hint), area(area)
    {
        if (area > 0) {
            QSizePolicy policy = sizePolicy();
            policy.setHeightForWidth(true);
            setSizePolicy(policy);
        }
    }

    QSize sizeHint() const override { return hint; }
    QSize minimumSizeHint() const override { return QSize(10, 10); }
    // An area of pixels to fill: the narrower, the taller.
    int heightForWidth(int width) const override { return area > 0 ? area / width : -1; }

    QSize hint;
    int area;

protected:
    void paintEvent(QPaintEvent*) override
    {
        QPainter painter(this);
        for (int y = 0; y < height(); y += 20)
            painter.fillRect(0, y, width(), 10, (y / 20) % 2 ? QColor(0x30, 0x90, 0xD0) : QColor(0xD0, 0x90, 0x30));
    }
};

// The scroll area with the lists' styled bar, 200 by 150 in a window. At 72 DPI a design point is a pixel.
class ScrollAreaTest : public test_support::ThemedWidgets
{
protected:
    void SetUp() override
    {
        ThemedWidgets::SetUp();
        host = std::make_unique<lists_test::WheelHost>();
        host->resize(220, 170);
        area = ScrollArea::createWithStyledBar(host.get());
        area->setGeometry(10, 10, 200, 150);
        host->show();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(host.get()));
    }

    void TearDown() override
    {
        host.reset();
        ThemedWidgets::TearDown();
    }

    QScrollBar* bar() const { return area->findChild<ui::controls::Scroll*>(); }

    void wheel(int delta) { lists_test::turnWheel(area, delta); }

    std::unique_ptr<lists_test::WheelHost> host;
    ScrollArea* area = nullptr;
};

// A content shorter than the view fills it, within its own bounds.
TEST_F(ScrollAreaTest, ShortContentTakesTheViewAsItsPolicyAllows)
{
    struct Case
    {
        char const* name;
        QSizePolicy::Policy vertical;
        int maximumWidth;
        QSize expected;
    };
    Case const cases[] = {
        {"preferred grows", QSizePolicy::Preferred, QWIDGETSIZE_MAX, QSize(200, 150)},
        {"expanding grows", QSizePolicy::Expanding, QWIDGETSIZE_MAX, QSize(200, 150)},
        {"fixed grows", QSizePolicy::Fixed, QWIDGETSIZE_MAX, QSize(200, 150)},
        {"a maximum width bounds it", QSizePolicy::Preferred, 120, QSize(120, 150)},
    };
    for (Case const& c : cases) {
        SCOPED_TRACE(c.name);
        auto* const content = new ScrollAreaTestContent(QSize(100, 50));
        content->setSizePolicy(QSizePolicy::Preferred, c.vertical);
        content->setMaximumWidth(c.maximumWidth);
        area->setWidget(content);
        EXPECT_EQ(content->size(), c.expected);
        EXPECT_EQ(content->pos(), QPoint(0, 0));
        EXPECT_FALSE(bar()->isVisible());
    }
}

// A taller content keeps the full width under the bar, which shows over its right 8 points; the wheel scrolls it
// 12 pixels a notch, nothing for a fine trackpad step, and keeps the turn from the parent.
TEST_F(ScrollAreaTest, TallContentScrollsUnderTheBar)
{
    auto* const content = new ScrollAreaTestContent(QSize(100, 400));
    content->setMinimumHeight(400);
    area->setWidget(content);
    QScrollBar* const scroll = bar();
    EXPECT_EQ(content->size(), QSize(200, 400));
    EXPECT_TRUE(scroll->isVisible());
    EXPECT_EQ(scroll->geometry(), QRect(192, 0, 8, 150));
    EXPECT_EQ(scroll->contentsMargins(), QMargins(2, 5, 2, 5));
    EXPECT_EQ(scroll->pageStep(), 150);
    EXPECT_EQ(scroll->maximum(), 250);

    wheel(-120);
    EXPECT_EQ(content->y(), -12);
    wheel(5);
    EXPECT_EQ(content->y(), -12);
    wheel(-130);
    EXPECT_EQ(content->y(), -25);
    wheel(-10000);
    EXPECT_EQ(content->y(), -250);
    EXPECT_EQ(host->wheels, 0);
    test_support::keepWidgetPicture(*area, QStringLiteral("scroll_area_scrolled"));
    wheel(120);
    EXPECT_EQ(content->y(), -238);

    // Dragging the bar moves the content with it.
    scroll->setSliderPosition(100);
    EXPECT_EQ(content->y(), -100);

    // A taller area shows it all.
    area->resize(200, 500);
    EXPECT_FALSE(scroll->isVisible());
    EXPECT_EQ(content->size(), QSize(200, 500));
    EXPECT_EQ(content->y(), 0);

    scroll->setContentsMargins(0, 0, 0, 0);
    area->setScrollBarMargins(QMargins(1, 2, 3, 4));
    EXPECT_EQ(scroll->contentsMargins(), QMargins(1, 2, 3, 4));
}

TEST_F(ScrollAreaTest, ContentThatGrowsOrWrapsGetsTheBar)
{
    auto* const content = new ScrollAreaTestContent(QSize(100, 50));
    area->setWidget(content);
    EXPECT_FALSE(bar()->isVisible());
    // A new minimum asks the view for a layout, which the area answers.
    content->setMinimumHeight(300);
    QCoreApplication::sendPostedEvents(nullptr, QEvent::LayoutRequest);
    EXPECT_EQ(content->height(), 300);
    EXPECT_TRUE(bar()->isVisible());
    EXPECT_EQ(bar()->maximum(), 150);

    // A content with a height for its width: 40000 pixels at 200 wide are 200 high, at 400 wide less than the view.
    auto* const wrapping = new ScrollAreaTestContent(QSize(100, 50), 40000);
    area->setWidget(wrapping);
    EXPECT_EQ(wrapping->size(), QSize(200, 200));
    EXPECT_TRUE(bar()->isVisible());
    area->resize(400, 150);
    EXPECT_EQ(wrapping->size(), QSize(400, 150));
    EXPECT_FALSE(bar()->isVisible());
}

TEST_F(ScrollAreaTest, ReplacingTheContentDeletesItAndGoesBackToTheTop)
{
    EXPECT_EQ(area->sizeHint(), QSize(-1, -1));
    EXPECT_EQ(area->minimumSizeHint(), QSize(-1, -1));
    EXPECT_EQ(area->widget(), nullptr);

    auto* const first = new ScrollAreaTestContent(QSize(100, 400));
    first->setMinimumHeight(400);
    area->setWidget(first);
    wheel(-240);
    EXPECT_EQ(first->y(), -24);
    // The same content again is kept, back at the top.
    area->setWidget(first);
    EXPECT_EQ(first->y(), 0);

    QPointer<QWidget> const old = first;
    auto* const second = new ScrollAreaTestContent(QSize(80, 500));
    second->setMinimumHeight(500);
    area->setWidget(second);
    EXPECT_TRUE(old.isNull());
    EXPECT_EQ(area->widget(), second);
    EXPECT_EQ(second->y(), 0);
    EXPECT_EQ(bar()->sliderPosition(), 0);
    EXPECT_TRUE(second->isVisible());

    EXPECT_EQ(area->sizeHint(), QSize(80, 500));

    // Clearing deletes the content and takes the bar away.
    QPointer<QWidget> const gone = second;
    area->setWidget(nullptr);
    EXPECT_TRUE(gone.isNull());
    EXPECT_FALSE(bar()->isVisible());
    EXPECT_EQ(area->sizeHint(), QSize(-1, -1));

    // A content deleted by its maker leaves the area empty instead of dangling, and takes its bar with it.
    auto* const dropped = new ScrollAreaTestContent(QSize(100, 400));
    dropped->setMinimumHeight(400);
    area->setWidget(dropped);
    ASSERT_TRUE(bar()->isVisible());
    delete dropped;
    EXPECT_EQ(area->widget(), nullptr);
    EXPECT_FALSE(bar()->isVisible());
    area->resize(200, 100);
    area->setWidget(new ScrollAreaTestContent(QSize(100, 50)));
    EXPECT_NE(area->widget(), nullptr);
}

} // namespace

#include "tests/support/pictures.h"
#include "tests/support/pointer.h"
#include "tests/support/test_main.h"
#include "tests/ui/themed_widgets.h"
#include "ui/common/color_table.h"
#include "ui/common/theme/theme.h"
#include "ui/common/theme_access.h"
#include "ui/controls/scroll.h"

#include <QStyle>
#include <QStyleOptionSlider>

#include <gtest/gtest.h>

#include <memory>

VZ_USE_TEST_MAIN(lists_widgets);

namespace {

using ui::controls::Scroll;

// A vertical bar 20 by 200 over a range whose handle covers a third of the bar, in a window of its own. At 72 DPI a
// design point is a pixel.
class ScrollTest : public test_support::ThemedWidgets
{
protected:
    void SetUp() override
    {
        ThemedWidgets::SetUp();
        bar = std::make_unique<Scroll>(Qt::Vertical);
        bar->setRange(0, 200);
        bar->setPageStep(100);
        bar->resize(20, 300);
    }

    void TearDown() override
    {
        bar.reset();
        ThemedWidgets::TearDown();
    }

    void finishAnimations() { stepAt(m_now + 1000); }

    // Where the style puts the handle: the bar's hit area for dragging.
    QRect styleHandle() const
    {
        QStyleOptionSlider option;
        option.initFrom(bar.get());
        option.orientation = bar->orientation();
        option.minimum = bar->minimum();
        option.maximum = bar->maximum();
        option.sliderPosition = bar->sliderPosition();
        option.sliderValue = bar->value();
        option.pageStep = bar->pageStep();
        option.singleStep = bar->singleStep();
        option.upsideDown = false;
        option.subControls = QStyle::SC_All;
        return bar->style()->subControlRect(QStyle::CC_ScrollBar, &option, QStyle::SC_ScrollBarSlider, bar.get());
    }

    static QColor handleColor(bool hovered)
    {
        QColor color = ui::common::currentTheme()->icon().hover(0);
        color.setAlphaF(hovered ? 0.4 : 0.2);
        return color;
    }

    // The alpha painted at the middle of the handle.
    int centreAlpha()
    {
        QImage const image = test_support::paintedAlone(*bar);
        return qAlpha(image.pixel(styleHandle().center()));
    }

    void hover(bool in)
    {
        QEvent event(in ? QEvent::Enter : QEvent::Leave);
        QCoreApplication::sendEvent(bar.get(), &event);
    }

    std::unique_ptr<Scroll> bar;
};

TEST_F(ScrollTest, OnlyTheHandleIsPaintedInTheFaintIconColour)
{
    EXPECT_TRUE(bar->testAttribute(Qt::WA_MouseTracking));
    EXPECT_FALSE(bar->testAttribute(Qt::WA_OpaquePaintEvent));
    QImage const image = test_support::paintedAlone(*bar);
    QRect const handle = styleHandle();
    ASSERT_FALSE(handle.isEmpty());
    QColor const painted = QColor::fromRgba(image.pixel(handle.center()));
    QColor const expected = handleColor(false);
    EXPECT_EQ(painted.alpha(), expected.alpha());
    // Premultiplied painting and back may round a channel by one.
    EXPECT_NEAR(painted.red(), expected.red(), 2);
    EXPECT_NEAR(painted.green(), expected.green(), 2);
    EXPECT_NEAR(painted.blue(), expected.blue(), 2);
    // No groove and no arrows: everything off the handle stays clear.
    for (int y = 0; y < image.height(); y += 3) {
        if (!handle.contains(QPoint(10, y))) {
            EXPECT_EQ(qAlpha(image.pixel(10, y)), 0) << y;
        }
    }
    test_support::keepPicture(image, QStringLiteral("scroll_normal"));
}

// Hovering brightens the handle over 150 ms; leaving half way turns back from where the colour had got to.
TEST_F(ScrollTest, HoverFadesAndAQuickLeaveReversesFromWhereItIs)
{
    int const faint = handleColor(false).alpha();
    int const bright = handleColor(true).alpha();
    ASSERT_LT(faint, bright);

    hover(true);
    stepAt(m_now + 75);
    int const halfway = centreAlpha();
    EXPECT_GT(halfway, faint + 5);
    EXPECT_LT(halfway, bright - 5);

    hover(false);
    stepAt(m_now + 20);
    int const turned = centreAlpha();
    EXPECT_LT(turned, halfway);
    EXPECT_GT(turned, faint);

    finishAnimations();
    EXPECT_EQ(centreAlpha(), faint);

    hover(true);
    finishAnimations();
    EXPECT_EQ(centreAlpha(), bright);
    test_support::keepPicture(test_support::paintedAlone(*bar), QStringLiteral("scroll_hovered"));
}

TEST_F(ScrollTest, ThemeChangeRecolours)
{
    QColor const before = handleColor(false);
    application->themeManager()->load(QStringLiteral(":/themes/standard-day.json"));
    QColor const after = handleColor(false);
    ASSERT_NE(before.rgba(), after.rgba());
    finishAnimations();
    QColor const painted = QColor::fromRgba(test_support::paintedAlone(*bar).pixel(styleHandle().center()));
    EXPECT_EQ(painted.alpha(), after.alpha());
    EXPECT_NEAR(painted.red(), after.red(), 2);
    EXPECT_NEAR(painted.blue(), after.blue(), 2);
}

// The contents margins cut the drawn handle; the shorter side decides the radius, so a handle cut shorter than it
// is wide gets round ends on its left and right; margins that leave nothing paint nothing.
TEST_F(ScrollTest, MarginsCutTheDrawnHandleAndTheShortSideIsRound)
{
    QRect const handle = styleHandle();
    struct Case
    {
        char const* name;
        QMargins margins;
    };
    Case const cases[] = {
        {"side margins", QMargins(6, 0, 6, 0)},
        {"end margins make it shorter than wide",
         QMargins(0, (handle.height() - 10) / 2, 0, (handle.height() - 10) / 2)},
        {"nothing left", QMargins(0, handle.height(), 0, 0)},
    };
    for (Case const& c : cases) {
        SCOPED_TRACE(c.name);
        bar->setContentsMargins(c.margins);
        QRect const drawn = handle.adjusted(c.margins.left(), c.margins.top(), -c.margins.right(), -c.margins.bottom());
        QImage const image = test_support::paintedAlone(*bar);
        test_support::keepPicture(image, QStringLiteral("scroll_margins_%1").arg(c.margins.top()));
        if (drawn.isEmpty()) {
            for (int y = 0; y < image.height(); ++y)
                for (int x = 0; x < image.width(); ++x)
                    ASSERT_EQ(qAlpha(image.pixel(x, y)), 0) << x << "," << y;
            continue;
        }
        int const radius = std::min(drawn.width(), drawn.height()) / 2;
        // Solid in the middle, clear outside, clear at the rounded corners.
        EXPECT_GT(qAlpha(image.pixel(drawn.center())), 0);
        if (c.margins.left() > 0) {
            EXPECT_EQ(qAlpha(image.pixel(drawn.left() - 2, drawn.center().y())), 0);
            EXPECT_EQ(qAlpha(image.pixel(drawn.right() + 2, drawn.center().y())), 0);
        }
        if (c.margins.top() > 0) {
            EXPECT_EQ(qAlpha(image.pixel(drawn.center().x(), drawn.top() - 2)), 0);
            EXPECT_EQ(qAlpha(image.pixel(drawn.center().x(), drawn.bottom() + 2)), 0);
        }
        EXPECT_EQ(qAlpha(image.pixel(drawn.topLeft())), 0);
        EXPECT_EQ(qAlpha(image.pixel(drawn.bottomRight())), 0);
        if (drawn.height() < drawn.width()) {
            // Circle ends: the middle row is solid right to the ends, the corners are clear.
            EXPECT_GT(qAlpha(image.pixel(drawn.left() + 1, drawn.center().y())), 0);
            EXPECT_EQ(qAlpha(image.pixel(drawn.left() + 1, drawn.top())), 0);
            EXPECT_EQ(radius, drawn.height() / 2);
        }
    }
}

// A press beside the drawn handle but on the style's handle still drags the handle instead of paging.
TEST_F(ScrollTest, MarginsLeaveTheHitAreaAlone)
{
    bar->setContentsMargins(8, 10, 8, 10);
    showTopLevel(bar.get());
    QRect const handle = styleHandle();
    QPoint const press(handle.left() + 2, handle.top() + 4);
    QTest::mousePress(bar.get(), Qt::LeftButton, Qt::NoModifier, press);
    EXPECT_EQ(bar->value(), 0);
    test_support::dragTo(bar.get(), press + QPoint(0, 15));
    QTest::mouseRelease(bar.get(), Qt::LeftButton, Qt::NoModifier, press + QPoint(0, 15));
    // Dragged by 15 pixels over a travel of 200 pixels for the range of 200: neither 0 nor a page of 100.
    EXPECT_GT(bar->value(), 0);
    EXPECT_LT(bar->value(), 100);
}

} // namespace

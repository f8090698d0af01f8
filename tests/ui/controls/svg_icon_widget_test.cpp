/*
 * Paints an icon widget and a separator line off screen and reads the pixels back to check what
 * they draw. The icon tests take the widget through having no icon, gaining one by its path and
 * losing it again, and compare what the widget reports with the state and animation type of the
 * icon inside it. Where repainting matters, a paint counter is read after the pending events have
 * run, which tells a setter that schedules a paint from one that does not.
 */
#include "tests/support/paint_counter.h"
#include "tests/support/pictures.h"
#include "tests/support/test_main.h"
#include "tests/ui/themed_widgets.h"
#include "ui/common/state.h"
#include "ui/common/svg_icon/svg_icon.h"
#include "ui/controls/separator.h"
#include "ui/controls/svg_icon_widget.h"

#include <QApplication>
#include <QImage>
#include <QMouseEvent>

#include <gtest/gtest.h>

#include <memory>

VZ_USE_TEST_MAIN(widgets_application);

namespace {

using ui::common::State;
using ui::common::SVGIconAnimationType;
using ui::common::VisualState;

// Any alpha above zero counts, so faint smoothed edges are included and a result of 0 means a
// fully transparent picture.
int paintedPixels(QImage const& image)
{
    int count = 0;
    for (int y = 0; y < image.height(); ++y)
        for (int x = 0; x < image.width(); ++x)
            count += qAlpha(image.pixel(x, y)) > 0 ? 1 : 0;
    return count;
}

// At 72 DPI a design point is a pixel.
using SvgIconWidgetTest = test_support::ThemedWidgets;

TEST_F(SvgIconWidgetTest, WithoutAnIconItAsksForSixteenPointsAndPaintsNothing)
{
    ui::controls::SvgIconWidget empty;
    EXPECT_EQ(empty.sizeHint(), QSize(16, 16));
    EXPECT_EQ(empty.state(), State());
    EXPECT_EQ(empty.availableStateCount(), 0);
    EXPECT_EQ(empty.icon(), nullptr);
    empty.setState(State(1, VisualState::hover)); // nothing to do, no crash
    empty.resize(16, 16);
    EXPECT_EQ(paintedPixels(test_support::paintedAlone(empty)), 0);

    // Four different margins show that each side is added to the right dimension: 16 + 2 + 4 = 22
    // wide and 16 + 3 + 5 = 24 high.
    empty.setContentsMargins(2, 3, 4, 5);
    EXPECT_EQ(empty.sizeHint(), QSize(22, 24));
    EXPECT_EQ(empty.minimumSizeHint(), empty.sizeHint());
    EXPECT_TRUE(empty.testAttribute(Qt::WA_TransparentForMouseEvents));
    EXPECT_EQ(empty.sizePolicy().horizontalPolicy(), QSizePolicy::Fixed);
}

TEST_F(SvgIconWidgetTest, ShowsTheThemeIconAndKeepsItsAnimationTypeAcrossPaths)
{
    ui::controls::SvgIconWidget icon(QStringLiteral("menu_check"), nullptr);
    ASSERT_NE(icon.icon(), nullptr);
    EXPECT_GT(icon.availableStateCount(), 0);
    EXPECT_EQ(icon.sizeHint(), icon.icon()->recomendedSize());
    icon.resize(icon.sizeHint());
    QImage const picture = test_support::paintedAlone(icon);
    EXPECT_GT(paintedPixels(picture), 0);
    test_support::keepPicture(picture, QStringLiteral("svg_icon_menu_check"));

    // The type is set while one icon is shown and read back after the path has changed, so the
    // widget has to carry it over.
    icon.setSvgAnimationType(SVGIconAnimationType::CrossFade);
    icon.setPath(QStringLiteral("pin"));
    ASSERT_NE(icon.icon(), nullptr);
    EXPECT_EQ(icon.icon()->svgAnimationType(), SVGIconAnimationType::CrossFade);

    // An empty path removes the icon, and the state falls back to the default one, as in a widget
    // that never had an icon.
    icon.setPath(QString());
    EXPECT_EQ(icon.icon(), nullptr);
    EXPECT_EQ(icon.state(), State());
}

TEST_F(SvgIconWidgetTest, RemovingTheIconDoesNotRepaintAndATypeChosenWithoutIconIsKept)
{
    QWidget window;
    window.resize(40, 40);
    auto* const icon = new ui::controls::SvgIconWidget(QStringLiteral("menu_check"), &window);
    icon->resize(icon->sizeHint());
    showTopLevel(&window);
    test_support::PaintCounter paints(icon);

    icon->setPath(QString());
    // A requested repaint is only queued, so the count of 0 means something only once the events
    // have been processed.
    QApplication::processEvents();
    EXPECT_EQ(paints.paints, 0);
    EXPECT_EQ(icon->icon(), nullptr);

    // Without an icon the type waits for the next one.
    icon->setSvgAnimationType(SVGIconAnimationType::CrossFade);
    icon->setRotation(90); // nothing to turn, no crash
    icon->transToState(State(0, VisualState::hover));
    icon->finishAnimation();
    icon->setPath(QStringLiteral("pin"));
    ASSERT_NE(icon->icon(), nullptr);
    EXPECT_EQ(icon->icon()->svgAnimationType(), SVGIconAnimationType::CrossFade);
    QApplication::processEvents();
    EXPECT_GE(paints.paints, 1) << "a new icon is shown at once";

    // A state change is passed on: animated, then finished at its target.
    icon->transToState(State(0, VisualState::hover));
    icon->finishAnimation();
    EXPECT_EQ(icon->state(), State(0, VisualState::hover));
    // Setting the state needs no finishing step, and it is read from the inner icon to show that
    // the widget passed it on.
    icon->setState(State(0, VisualState::pressed));
    EXPECT_EQ(icon->icon()->state(), State(0, VisualState::pressed));
}

TEST(SeparatorTest, TheContentsMarginsMakeTheLine)
{
    ui::controls::Separator separator;
    EXPECT_EQ(separator.backgroundColor().alpha(), 0);
    EXPECT_EQ(separator.fillColor(), QColor(QStringLiteral("#DEEAF0")));
    separator.resize(40, 10);
    // Of 10 rows, 4 above and 5 below are margin, which leaves the single row y = 4 for the fill.
    separator.setContentsMargins(0, 4, 0, 5);
    QImage const picture = test_support::paintedAlone(separator);
    for (int y = 0; y < 10; ++y)
        EXPECT_EQ(picture.pixelColor(20, y), y == 4 ? separator.fillColor() : QColor(0, 0, 0, 0)) << "row " << y;
    test_support::keepPicture(picture, QStringLiteral("separator"));

    // The setter only stores: the colour shows at the next paint, which it does not ask for.
    separator.show();
    // The first paints of showing the window must be over before the counter starts, or they would
    // be counted against the setters.
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&separator));
    QApplication::processEvents();
    test_support::PaintCounter paints(&separator);
    separator.setFillColor(Qt::red);
    separator.setBackgroundColor(Qt::green);
    QApplication::processEvents();
    EXPECT_EQ(paints.paints, 0);
    separator.setBackgroundColor(QColor(0, 0, 0, 0));
    EXPECT_EQ(test_support::paintedAlone(separator).pixelColor(20, 4), QColor(Qt::red));
}

// Margins that meet or cross in the middle leave no line: the fill is not drawn back over the margins.
TEST(SeparatorTest, MarginsThatLeaveNoRoomShowNoLine)
{
    ui::controls::Separator separator;
    separator.resize(40, 10);
    // 6 + 6 exceeds the height of 10, so the contents height would be negative.
    separator.setContentsMargins(0, 6, 0, 6);
    QImage const crossing = test_support::paintedAlone(separator);
    for (int y = 0; y < 10; ++y)
        EXPECT_EQ(crossing.pixelColor(20, y), QColor(0, 0, 0, 0)) << "row " << y;
    // The same across the width: 25 + 25 exceeds 40, with no vertical margins to hide the line
    // instead.
    separator.setContentsMargins(25, 0, 25, 0);
    QImage const sideways = test_support::paintedAlone(separator);
    for (int x = 0; x < 40; ++x)
        EXPECT_EQ(sideways.pixelColor(x, 5), QColor(0, 0, 0, 0)) << "column " << x;
}

} // namespace

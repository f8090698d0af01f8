#include "tests/support/contrast.h"
#include "tests/support/pictures.h"
#include "tests/support/test_main.h"
#include "tests/ui/helpers/animation/stepped_animations.h"
#include "tests/ui/legibility.h"
#include "tests/ui/themed_widgets.h"
#include "ui/common/color_table.h"
#include "ui/common/theme/theme.h"
#include "ui/common/theme/theme_manager.h"
#include "ui/common/theme_access.h"
#include "ui/controls/animated_slider.h"

#include <QApplication>
#include <QMouseEvent>
#include <QScrollArea>
#include <QScrollBar>
#include <QVBoxLayout>
#include <QWheelEvent>
#include <QtTest/qtestspontaneevent.h>

#include <gtest/gtest.h>

#include <cmath>

VZ_TEST_MAIN(widgets_application)
{
    QApplication application(argc, argv);
    ::testing::InitGoogleTest(&argc, argv);
    return RUN_ALL_TESTS();
}

namespace {

using ui::controls::AnimatedSlider;

// The handle's ring and disc are the only strongly blue pixels; the lines are grey.
bool isHandleBlue(QRgb pixel)
{
    return qAlpha(pixel) > 0 && qBlue(pixel) - qRed(pixel) > 60;
}

// The bounding box of the handle's blue pixels.
QRectF blueBounds(QImage const& image)
{
    int left = image.width(), right = -1, top = image.height(), bottom = -1;
    for (int y = 0; y < image.height(); ++y)
        for (int x = 0; x < image.width(); ++x)
            if (isHandleBlue(image.pixel(x, y))) {
                left = std::min(left, x);
                right = std::max(right, x);
                top = std::min(top, y);
                bottom = std::max(bottom, y);
            }
    if (right < 0)
        return QRectF();
    return QRectF(QPointF(left, top), QPointF(right + 1, bottom + 1));
}

class AnimatedSliderTest : public test_support::SteppedAnimations
{
protected:
    void enter(QWidget& widget)
    {
        QEvent event(QEvent::Enter);
        QApplication::sendEvent(&widget, &event);
    }
    void leave(QWidget& widget)
    {
        QEvent event(QEvent::Leave);
        QApplication::sendEvent(&widget, &event);
    }
    void doubleClick(QWidget& widget, QPoint position)
    {
        QMouseEvent event(QEvent::MouseButtonDblClick, position, widget.mapToGlobal(position), Qt::LeftButton,
                          Qt::LeftButton, Qt::NoModifier);
        QApplication::sendEvent(&widget, &event);
    }
};

struct HandleCase
{
    Qt::Orientation orientation;
    int value;
    double expectedAlong; // pixels from the start of the slider's length
};

class AnimatedSliderHandleTest : public AnimatedSliderTest, public ::testing::WithParamInterface<HandleCase>
{
};

// The handle keeps 6 points from either end; between them it moves linearly with the value, downward for a
// vertical slider. The fully grown disc (radius 6) shows where its centre is.
TEST_P(AnimatedSliderHandleTest, HandleCentreKeepsTheEndMarginsAndFollowsTheValue)
{
    HandleCase const c = GetParam();
    AnimatedSlider slider(c.orientation);
    slider.setRange(0, 100);
    slider.setValue(c.value);
    if (c.orientation == Qt::Horizontal)
        slider.resize(212, 24);
    else
        slider.resize(24, 212);
    enter(slider);
    stepAt(m_now + 200);

    QRectF const disc = blueBounds(test_support::widgetPicture(slider));
    ASSERT_FALSE(disc.isNull());
    double const along = c.orientation == Qt::Horizontal ? disc.center().x() : disc.center().y();
    double const size = c.orientation == Qt::Horizontal ? disc.width() : disc.height();
    EXPECT_NEAR(along, c.expectedAlong, 1.0);
    EXPECT_NEAR(size, 12.0, 1.5);
    // Across the axis the handle sits on the line, in the middle of the 24-pixel band, whole.
    double const across = c.orientation == Qt::Horizontal ? disc.center().y() : disc.center().x();
    EXPECT_NEAR(across, 12.0, 1.0);
}

INSTANTIATE_TEST_SUITE_P(Positions, AnimatedSliderHandleTest,
                         ::testing::Values(HandleCase{Qt::Horizontal, 0, 6.0}, HandleCase{Qt::Horizontal, 100, 206.0},
                                           HandleCase{Qt::Horizontal, 50, 106.0}, HandleCase{Qt::Vertical, 0, 6.0},
                                           HandleCase{Qt::Vertical, 100, 206.0}, HandleCase{Qt::Vertical, 25, 56.0}));

// At rest the handle is a white circle with a thin ring; the pointer grows a blue disc over it in 200 ms, and
// leaving shrinks it again.
TEST_F(AnimatedSliderTest, HoverGrowsAndShrinksTheDisc)
{
    AnimatedSlider slider;
    slider.setRange(0, 100);
    slider.setValue(50);
    slider.resize(212, 24);

    QImage const rest = test_support::widgetPicture(slider);
    QRectF const ring = blueBounds(rest);
    ASSERT_FALSE(ring.isNull());
    QPoint const centre = ring.center().toPoint();
    EXPECT_NEAR(ring.width(), 9.0 + 1.1, 1.5);
    EXPECT_EQ(QColor(rest.pixel(centre)), QColor(Qt::white));

    enter(slider);
    stepAt(m_now + 100);
    QImage const half = test_support::widgetPicture(slider);
    EXPECT_NEAR(blueBounds(half).width(), 9.0 + 1.1, 1.5) << "the ring still shows round a 3-point disc";
    EXPECT_TRUE(isHandleBlue(half.pixel(centre)));

    stepAt(m_now + 100);
    QImage const full = test_support::widgetPicture(slider);
    EXPECT_NEAR(blueBounds(full).width(), 12.0, 1.5);
    test_support::keepWidgetPicture(slider, QStringLiteral("slider_hovered"));

    leave(slider);
    stepAt(m_now + 200);
    QImage const back = test_support::widgetPicture(slider);
    EXPECT_EQ(QColor(back.pixel(centre)), QColor(Qt::white));
    EXPECT_NEAR(blueBounds(back).width(), 9.0 + 1.1, 1.5);
    test_support::keepWidgetPicture(slider, QStringLiteral("slider_rest"));
}

// Enter and leave are ignored while the slider is disabled: a disc shown stays at its size, painted white.
TEST_F(AnimatedSliderTest, DisabledSliderKeepsItsDiscAndPaintsItWhite)
{
    AnimatedSlider slider;
    slider.setRange(0, 100);
    slider.setValue(50);
    slider.resize(212, 24);
    enter(slider);
    stepAt(m_now + 200);
    QPoint const centre = blueBounds(test_support::widgetPicture(slider)).center().toPoint();

    slider.setEnabled(false);
    leave(slider);
    stepAt(m_now + 200);
    QImage const disabled = test_support::widgetPicture(slider);
    EXPECT_TRUE(blueBounds(disabled).isNull()) << "no blue while disabled";
    EXPECT_EQ(QColor(disabled.pixel(centre)), QColor(Qt::white));
    test_support::keepWidgetPicture(slider, QStringLiteral("slider_disabled_hovered"));

    AnimatedSlider resting;
    resting.setRange(0, 100);
    resting.setValue(50);
    resting.resize(212, 24);
    resting.setEnabled(false);
    enter(resting);
    stepAt(m_now + 200);
    EXPECT_EQ(QColor(test_support::widgetPicture(resting).pixel(centre)), QColor("#dddddd"))
        << "a disabled slider grows no disc and fills its circle grey";
}

// The line before the handle glows cyan only with the option on and the slider enabled; after the handle it
// stays grey.
TEST_F(AnimatedSliderTest, ColorizedSubPage)
{
    AnimatedSlider slider;
    slider.setRange(0, 100);
    slider.setValue(50);
    slider.resize(212, 24);
    int const row = qRound(blueBounds(test_support::widgetPicture(slider)).center().y() - 0.5);

    auto bluestIn = [&](QImage const& image, int from, int to) {
        int best = -1000;
        for (int x = from; x < to; ++x)
            for (int y = row - 2; y <= row + 2; ++y)
                best = std::max(best, qBlue(image.pixel(x, y)) - qRed(image.pixel(x, y)));
        return best;
    };

    QImage const plain = test_support::widgetPicture(slider);
    EXPECT_LT(bluestIn(plain, 20, 90), 20);

    slider.setColorizeSubPage(true);
    EXPECT_TRUE(slider.colorizeSubPage());
    QImage const colored = test_support::widgetPicture(slider);
    EXPECT_GT(bluestIn(colored, 20, 90), 60) << "before the handle";
    EXPECT_LT(bluestIn(colored, 120, 190), 20) << "after the handle";
    test_support::keepWidgetPicture(slider, QStringLiteral("slider_colorized"));

    slider.setEnabled(false);
    EXPECT_LT(bluestIn(test_support::widgetPicture(slider), 20, 90), 20);
}

// A double click never acts as a press: with the reset off nothing moves, with it on the value becomes the
// default.
TEST_F(AnimatedSliderTest, DoubleClick)
{
    AnimatedSlider slider;
    slider.setRange(0, 100);
    slider.setValue(30);
    slider.setDefaultValue(70);
    slider.resize(212, 24);

    doubleClick(slider, QPoint(200, 12));
    EXPECT_EQ(slider.value(), 30);

    slider.activateSetDefaultValueByDoubleClick(true);
    doubleClick(slider, QPoint(10, 12));
    EXPECT_EQ(slider.value(), 70);
}

// The wheel over the slider scrolls the panel around it and leaves the value alone.
TEST_F(AnimatedSliderTest, WheelScrollsTheSurroundingPanel)
{
    QScrollArea area;
    auto* const content = new QWidget;
    auto* const layout = new QVBoxLayout(content);
    auto* const slider = new AnimatedSlider;
    slider->setRange(0, 100);
    slider->setValue(50);
    layout->addWidget(slider);
    layout->addSpacing(2000);
    area.setWidget(content);
    area.resize(300, 200);
    area.show();
    QApplication::processEvents();
    ASSERT_EQ(area.verticalScrollBar()->value(), 0);

    QPoint const inside(slider->width() / 2, slider->height() / 2);
    QWheelEvent wheel(QPointF(inside), QPointF(slider->mapToGlobal(inside)), QPoint(), QPoint(0, -120), Qt::NoButton,
                      Qt::NoModifier, Qt::NoScrollPhase, false);
    // The application passes an ignored wheel event on to the parents only when it came from the window system.
    QSpontaneKeyEvent::setSpontaneous(&wheel);
    qApp->notify(slider, &wheel);
    EXPECT_EQ(slider->value(), 50);
    EXPECT_GT(area.verticalScrollBar()->value(), 0);
}

struct FractionCase
{
    int minimum;
    int maximum;
    double fraction;
    int expectedValue;
    double expectedFraction;
};

class AnimatedSliderFractionTest : public ::testing::TestWithParam<FractionCase>
{
};

// setValueF truncates minimum + range × fraction and leaves the clamping to the slider; an empty range reads as 0
// rather than a division by zero.
TEST_P(AnimatedSliderFractionTest, FractionsOfTheRange)
{
    FractionCase const c = GetParam();
    AnimatedSlider slider;
    slider.setRange(c.minimum, c.maximum);
    slider.setValueF(c.fraction);
    EXPECT_EQ(slider.value(), c.expectedValue);
    EXPECT_DOUBLE_EQ(slider.valueF(), c.expectedFraction);
}

INSTANTIATE_TEST_SUITE_P(Ranges, AnimatedSliderFractionTest,
                         ::testing::Values(FractionCase{0, 100, 0.5, 50, 0.5}, FractionCase{0, 10, 0.37, 3, 0.3},
                                           FractionCase{-50, 50, 0.25, -25, 0.25}, FractionCase{0, 100, 1.5, 100, 1.0},
                                           FractionCase{0, 100, -1.0, 0, 0.0}, FractionCase{20, 20, 0.5, 20, 0.0}));

// An empty range paints its handle at the start instead of at a position computed from 0 / 0.
TEST_F(AnimatedSliderTest, EmptyRangeDrawsTheHandleAtTheStart)
{
    AnimatedSlider slider;
    slider.setRange(5, 5);
    slider.resize(212, 24);
    enter(slider);
    stepAt(m_now + 200);
    QRectF const disc = blueBounds(test_support::widgetPicture(slider));
    ASSERT_FALSE(disc.isNull());
    EXPECT_NEAR(disc.center().x(), 6.0, 1.0);
}

class ThemedAnimatedSliderTest : public test_support::ThemedWidgets,
                                 public ::testing::WithParamInterface<ui::common::theme::StandardTheme>
{
};

// With a theme the slider takes its accent for the part before the handle and for the handle, not a fixed cyan;
// the hover disc changes its look, and disabled it stands out less from the window than enabled.
TEST_P(ThemedAnimatedSliderTest, TakesTheThemesAccentAndFadesWhenDisabled)
{
    application->themeManager()->load(standardThemePath(GetParam()));
    auto const theme = ui::common::currentTheme();
    QColor const ground = test_support::windowGround(*theme);
    AnimatedSlider slider;
    slider.setRange(0, 100);
    slider.setValue(50);
    slider.setColorizeSubPage(true);
    slider.resize(120, 20);
    QString const name = QStringLiteral("animated_slider_%1_").arg(test_support::themeTag(GetParam()));
    auto picture = [&](QString const& state) {
        stepAt(m_now + 1000);
        QImage const image = test_support::paintedOn(slider, ground);
        test_support::keepPicture(image, name + state);
        return image;
    };

    QImage const normal = picture(QStringLiteral("normal"));
    QEvent enter(QEvent::Enter);
    QApplication::sendEvent(&slider, &enter);
    QImage const hover = picture(QStringLiteral("hover"));
    QEvent leave(QEvent::Leave);
    QApplication::sendEvent(&slider, &leave);
    slider.setEnabled(false);
    QImage const disabled = picture(QStringLiteral("disabled"));

    QColor const accent = theme->accent().normal(0);
    // The middle of the part before the handle, on the line's row.
    QColor const subPage = normal.pixelColor(30, slider.height() / 2);
    EXPECT_LE(std::abs(subPage.hue() - accent.hue()), 4) << subPage.name().toStdString();
    QColor const disc = hover.pixelColor(60, slider.height() / 2);
    EXPECT_LE(std::abs(disc.hue() - accent.hue()), 4) << disc.name().toStdString();
    EXPECT_GT(test_support::differingPixels(normal, hover), 0);
    EXPECT_LT(test_support::meanContrast(disabled, ground), test_support::meanContrast(normal, ground));
    EXPECT_LT(test_support::peakContrast(disabled, ground), test_support::peakContrast(normal, ground));
}

INSTANTIATE_TEST_SUITE_P(Themes, ThemedAnimatedSliderTest,
                         ::testing::Values(ui::common::theme::StandardTheme::night,
                                           ui::common::theme::StandardTheme::day));

} // namespace

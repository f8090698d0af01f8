#include "tests/support/contrast.h"
#include "tests/support/paint_counter.h"
#include "tests/support/pictures.h"
#include "tests/support/test_main.h"
#include "tests/ui/themed_widgets.h"
#include "ui/common/color_table.h"
#include "ui/common/theme/theme.h"
#include "ui/common/theme/theme_manager.h"
#include "ui/controls/spinner_animation.h"
#include "ui/controls/waiting_animation.h"

#include <QApplication>
#include <QPainter>
#include <QTest>
#include <QTimer>

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>

VZ_USE_TEST_MAIN(widgets_application);

namespace {

using ui::controls::SpinnerAnimation;
using ui::controls::WaitingAnimation;

// The spinner's sweep starts at the gradient's angle in full colour and fades counter-clockwise round to nothing,
// so going counter-clockwise the ring's alpha jumps up at that angle. Returns it in degrees, 0 to 359,
// counter-clockwise from three o'clock, read on the middle of the stroke of a ring centred in the picture.
int spinnerSeamAngle(QImage const& image, double radius)
{
    double const centre = image.width() / 2.0;
    auto const alphaAt = [&](int degrees) {
        double const radians = degrees * M_PI / 180.0;
        return qAlpha(image.pixel(static_cast<int>(centre + radius * std::cos(radians)),
                                  static_cast<int>(centre - radius * std::sin(radians))));
    };
    int seam = -1;
    int biggestRise = -1;
    for (int degrees = 0; degrees < 360; ++degrees) {
        int const rise = alphaAt(degrees + 4) - alphaAt(degrees - 4);
        if (rise > biggestRise) {
            biggestRise = rise;
            seam = degrees;
        }
    }
    return seam;
}

int spinnerAngleDistance(int a, int b)
{
    int const d = std::abs(a - b) % 360;
    return std::min(d, 360 - d);
}

class SpinnerAnimationTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        spinner.resize(48, 48);
        spinner.setLineThickness(4);
        spinner.setClock([this] { return now; });
    }

    void expectSeamAt(int degrees, char const* when)
    {
        int const seam = spinnerSeamAngle(test_support::paintedAlone(spinner), 22);
        EXPECT_LE(spinnerAngleDistance(seam, degrees), 4) << when << ": seam at " << seam;
    }

    QTimer* frameTimer() { return spinner.findChild<QTimer*>(QStringLiteral("frameTimer")); }

    qint64 now = 5000;
    SpinnerAnimation spinner;
};

// At 96 rotations a minute the ring turns 576 degrees a second, clockwise: one second after the show its sweep
// starts at -216 degrees, which is 144 counter-clockwise.
TEST_F(SpinnerAnimationTest, TurnsClockwiseAtItsRotationsPerMinute)
{
    EXPECT_EQ(spinner.rotationsPerMinute(), 96.0);
    spinner.show();
    expectSeamAt(0, "at the show");
    test_support::keepPicture(test_support::paintedAlone(spinner), QStringLiteral("spinner_at_the_show"));
    now += 1000;
    expectSeamAt(144, "a second later");
    test_support::keepPicture(test_support::paintedAlone(spinner), QStringLiteral("spinner_after_a_second"));
    now += 250;
    expectSeamAt(0, "a quarter second on: 720 degrees");

    spinner.setRotationsPerMinute(30);
    EXPECT_EQ(spinner.rotationsPerMinute(), 30.0);
    now += 500;
    // 1750 ms at 30 rotations a minute: 315 degrees clockwise.
    expectSeamAt(45, "at the new speed");
}

// Frames come every 33 ms while the ring is shown; each showing starts again from angle 0.
TEST_F(SpinnerAnimationTest, TurnsOnlyWhileShownAndRestartsOnShow)
{
    ASSERT_NE(frameTimer(), nullptr);
    EXPECT_FALSE(frameTimer()->isActive());
    spinner.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&spinner));
    EXPECT_TRUE(frameTimer()->isActive());
    EXPECT_EQ(frameTimer()->interval(), 33);
    EXPECT_EQ(frameTimer()->timerType(), Qt::PreciseTimer);

    test_support::PaintCounter counter(&spinner);
    QMetaObject::invokeMethod(frameTimer(), "timeout");
    QApplication::processEvents();
    EXPECT_GE(counter.paints, 1) << "a frame repaints";

    now += 700;
    spinner.hide();
    EXPECT_FALSE(frameTimer()->isActive());
    now += 2000;
    spinner.show();
    expectSeamAt(0, "at the second show");
    now += 125;
    // 72 degrees clockwise from the second show; from the first it would be 1627 degrees.
    expectSeamAt(288, "an eighth of a second into the second show");
}

// The ring lies inside the contents rectangle, its stroke centred half a line in from the edge.
TEST_F(SpinnerAnimationTest, TheRingLiesInsideTheContents)
{
    spinner.setContentsMargins(4, 4, 4, 4);
    spinner.setLineThickness(2);
    spinner.show();
    now += 300;
    QImage const image = test_support::paintedAlone(spinner);
    test_support::keepPicture(image, QStringLiteral("spinner_with_margins"));
    int strongest = 0;
    for (int x = 0; x < 48; ++x)
        strongest = std::max(strongest, qAlpha(image.pixel(x, 5)));
    EXPECT_GT(strongest, 60) << "the stroke's top row";
    for (int x = 0; x < 48; ++x)
        for (int y : {0, 1, 2, 3, 44, 45, 46, 47})
            ASSERT_EQ(qAlpha(image.pixel(x, y)), 0) << x << "," << y << " is in the margin";
}

// The spokes drawn by hand, as another painter would draw them.
QImage waitingSpokes(QSize const& size, int step, QColor const& color)
{
    QImage image(size, QImage::Format_ARGB32_Premultiplied);
    image.fill(Qt::transparent);
    QPainter painter(&image);
    ui::controls::drawWaitingAnimation(&painter, QRect(QPoint(), size), step, color);
    painter.end();
    return image.convertToFormat(QImage::Format_ARGB32);
}

// The strongest alpha near a point, which an antialiased spoke reaches on its middle line.
int waitingAlphaNear(QImage const& image, QPointF const& at)
{
    int strongest = 0;
    for (int dx = -1; dx <= 1; ++dx)
        for (int dy = -1; dy <= 1; ++dy)
            strongest = std::max(strongest, qAlpha(image.pixel(qRound(at.x()) + dx, qRound(at.y()) + dy)));
    return strongest;
}

// In 32 by 32 pixels the spokes run from the centre (16, 16) to a radius of about 14.2; spoke i points at angle
// i * 30 degrees from straight down, anticlockwise on screen, and shows at the opacity of its distance behind the
// step: the step's own spoke at 0.3, the one before it at 0.3 + 0.7 * 11 / 12.
TEST(WaitingAnimation, SpokesFadeBehindTheStep)
{
    for (int step : {0, 5, 11}) {
        QImage const image = waitingSpokes(QSize(32, 32), step, Qt::black);
        for (int spoke = 0; spoke < 12; ++spoke) {
            double const angle = spoke * M_PI / 6;
            QPointF const outer(16 + 11 * std::sin(angle), 16 + 11 * std::cos(angle));
            double const opacity = ((spoke - step + 12) % 12) * 0.7 / 12 + 0.3;
            EXPECT_NEAR(waitingAlphaNear(image, outer), 255 * opacity, 12) << "step " << step << " spoke " << spoke;
            QPointF const inner(16 + 3 * std::sin(angle), 16 + 3 * std::cos(angle));
            EXPECT_EQ(qAlpha(image.pixel(inner.toPoint())), 0) << "the centre is left out, spoke " << spoke;
        }
    }
    // Spoke 0 points down and reaches about 14 pixels out; spoke 6 points up, spoke 3 right.
    QImage const image = waitingSpokes(QSize(32, 32), 0, Qt::black);
    EXPECT_GT(qAlpha(image.pixel(16, 29)), 40);
    EXPECT_GT(qAlpha(image.pixel(16, 4)), 40);
    EXPECT_GT(qAlpha(image.pixel(29, 16)), 40);
    test_support::keepPicture(image, QStringLiteral("waiting_spokes_step_0"));
}

// Another painter may count its steps on without wrapping them: a step is taken round the twelve spokes, so that
// every spoke keeps an opacity between 0.3 and 1 instead of fading out below the faintest.
TEST(WaitingAnimation, StepsBeyondTheTwelveSpokesGoRound)
{
    struct
    {
        int step;
        int same;
    } const cases[] = {{12, 0}, {25, 1}, {-1, 11}, {-13, 11}, {-24, 0}};
    for (auto const& c : cases)
        EXPECT_EQ(waitingSpokes(QSize(32, 32), c.step, Qt::black), waitingSpokes(QSize(32, 32), c.same, Qt::black))
            << "step " << c.step;
}

// Rectangles too small for spokes of any width draw hairline spokes instead, with the centre still left out and
// nothing outside the rectangle; one of a single pixel has no room and draws nothing.
int waitingPaintedPixels(QImage const& image)
{
    int painted = 0;
    for (int y = 0; y < image.height(); ++y)
        for (int x = 0; x < image.width(); ++x)
            painted += qAlpha(image.pixel(x, y)) > 0 ? 1 : 0;
    return painted;
}

TEST(WaitingAnimation, SmallRectanglesDrawHairlinesOrNothing)
{
    for (int side : {2, 8, 12})
        EXPECT_GT(waitingPaintedPixels(waitingSpokes(QSize(side, side), 0, Qt::black)), 0) << side << " pixels";
    QImage const small = waitingSpokes(QSize(12, 12), 0, Qt::black);
    EXPECT_EQ(qAlpha(small.pixel(6, 6)), 0) << "the centre is left out";
    test_support::keepPicture(small, QStringLiteral("waiting_spokes_12"));

    // Drawn into the middle of a larger picture, the spokes stay inside their rectangle.
    QImage framed(QSize(32, 32), QImage::Format_ARGB32_Premultiplied);
    framed.fill(Qt::transparent);
    {
        QPainter painter(&framed);
        ui::controls::drawWaitingAnimation(&painter, QRect(10, 10, 12, 12), 0, Qt::black);
    }
    framed = framed.convertToFormat(QImage::Format_ARGB32);
    EXPECT_EQ(waitingPaintedPixels(framed.copy(10, 10, 12, 12)), waitingPaintedPixels(framed));

    EXPECT_EQ(waitingPaintedPixels(waitingSpokes(QSize(1, 1), 0, Qt::black)), 0);
}

// The spokes step every 70 ms while shown; hidden, the indicator keeps its step, and shown again goes on from it.
TEST(WaitingAnimation, StepsOnlyWhileShownAndKeepsItsPlace)
{
    QColor const blue(0x40, 0x94, 0xF7);
    WaitingAnimation waiting(blue);
    waiting.resize(32, 32);
    auto* const timer = waiting.findChild<QTimer*>(QStringLiteral("stepTimer"));
    ASSERT_NE(timer, nullptr);
    EXPECT_FALSE(timer->isActive());
    EXPECT_EQ(test_support::paintedAlone(waiting), waitingSpokes(QSize(32, 32), 0, blue));

    // The timer is fired by hand from here on, so that no real tick slips in.
    waiting.show();
    ASSERT_TRUE(timer->isActive());
    EXPECT_EQ(timer->interval(), 70);
    timer->stop();
    for (int i = 0; i < 3; ++i)
        QMetaObject::invokeMethod(timer, "timeout");
    EXPECT_EQ(test_support::paintedAlone(waiting), waitingSpokes(QSize(32, 32), 3, blue));
    test_support::keepWidgetPicture(waiting, QStringLiteral("waiting_animation_step_3"));

    waiting.hide();
    EXPECT_FALSE(timer->isActive());
    waiting.show();
    EXPECT_TRUE(timer->isActive());
    timer->stop();
    EXPECT_EQ(test_support::paintedAlone(waiting), waitingSpokes(QSize(32, 32), 3, blue));

    for (int i = 0; i < 10; ++i)
        waiting.onTimeout();
    EXPECT_EQ(test_support::paintedAlone(waiting), waitingSpokes(QSize(32, 32), 1, blue)) << "round past 11";
}

// A new colour repaints the indicator; the same colour again does not.
TEST(WaitingAnimation, RepaintsForANewColourOnly)
{
    QColor const blue(0x40, 0x94, 0xF7);
    WaitingAnimation waiting(blue);
    waiting.resize(32, 32);
    waiting.show();
    waiting.findChild<QTimer*>(QStringLiteral("stepTimer"))->stop();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&waiting));
    QApplication::processEvents();
    test_support::PaintCounter counter(&waiting);
    waiting.setColor(blue);
    QApplication::processEvents();
    EXPECT_EQ(counter.paints, 0);
    waiting.setColor(Qt::red);
    QApplication::processEvents();
    EXPECT_EQ(counter.paints, 1);
    EXPECT_EQ(test_support::paintedAlone(waiting), waitingSpokes(QSize(32, 32), 0, Qt::red));
}

class WaitingAnimationThemes : public test_support::ThemedWidgets
{
};

// The indicator sits on the theme's middle or light ground. The owner's colour stays where its strongest spoke
// reads there (3:1, as an icon); where it does not, as the usual mid blue on the day theme's white, the first step
// of the theme's accent that reads stands in. The free drawing function keeps whatever colour it is given.
TEST_F(WaitingAnimationThemes, TheStrongestSpokeReadsOnEveryGroundOfEitherTheme)
{
    using ui::common::theme::StandardTheme;
    QColor const blue(0x40, 0x94, 0xF7);
    struct
    {
        StandardTheme theme;
        char const* name;
        QColor owners;
        char const* drawn;
    } const cases[] = {
        {StandardTheme::night, "night", blue, "#4094f7"},
        {StandardTheme::day, "day", blue, "#0e73f6"},
        {StandardTheme::day, "day, a dark colour of the owner's", QColor(0x20, 0x20, 0x20), "#202020"},
    };
    for (auto const& c : cases) {
        SCOPED_TRACE(c.name);
        application->themeManager()->load(ui::common::theme::standardThemePath(c.theme));
        auto const theme = application->themeManager()->currentTheme();
        WaitingAnimation waiting(c.owners);
        waiting.resize(32, 32);
        EXPECT_EQ(test_support::paintedAlone(waiting), waitingSpokes(QSize(32, 32), 0, QColor(c.drawn)));
        for (QColor const& ground : {theme->backgroundMiddle(), theme->backgroundLight()}) {
            QImage picture(32, 32, QImage::Format_ARGB32);
            picture.fill(ground);
            QPainter painter(&picture);
            painter.drawImage(0, 0, test_support::paintedAlone(waiting));
            painter.end();
            test_support::keepPicture(picture, QStringLiteral("waiting_animation_%1_%2_on_%3")
                                                   .arg(QLatin1String(c.theme == StandardTheme::day ? "day" : "night"),
                                                        c.owners.name().mid(1), ground.name().mid(1)));
            auto const contrast = test_support::measureTextContrast(picture, picture.rect());
            EXPECT_GE(contrast.ratio, 3.0)
                << contrast.text.name().toStdString() << " on " << ground.name().toStdString();
        }
    }
}

} // namespace

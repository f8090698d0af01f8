#include "tests/support/paint_counter.h"
#include "tests/support/pictures.h"
#include "tests/support/test_main.h"
#include "tests/ui/helpers/animation/stepped_animations.h"
#include "tests/ui/theme_variant.h"
#include "ui/application.h"
#include "ui/common/color_table.h"
#include "ui/common/ellipse_progress_renderer.h"
#include "ui/common/theme/theme.h"
#include "ui/common/theme/theme_manager.h"
#include "ui/common/theme_access.h"
#include "ui/controls/animated_load.h"
#include "ui/controls/ellipse_progress_shield.h"
#include "ui/controls/face_detector/progress_bar.h"
#include "ui/controls/plain_text.h"
#include "ui/controls/progress_label.h"
#include "ui/helpers/animation/animation_manager.h"

#include <QApplication>
#include <QJsonObject>
#include <QPainter>
#include <QTemporaryDir>
#include <QTest>
#include <QVBoxLayout>

#include <gtest/gtest.h>

#include <cmath>
#include <memory>

VZ_TEST_MAIN(widgets_application)
{
    QApplication application(argc, argv);
    ::testing::InitGoogleTest(&argc, argv);
    return RUN_ALL_TESTS();
}

namespace {

using ui::controls::AnimatedLoad;
using ui::controls::EllipseProgressShield;
using ui::controls::face_detector::ProgressBar;

// The ring's gradient starts at its angle in full colour and fades counter-clockwise to nothing, so the most
// opaque point of the ring lies just past the angle. Returns that point's angle, in degrees from 0 to 360,
// counter-clockwise from three o'clock, sampled on the middle of the ring's stroke.
struct RingReading
{
    double angle;
    QColor brightest;
};

RingReading readRing(QImage const& image)
{
    QPointF const centre((image.width() - 1) / 2.0, (image.height() - 1) / 2.0);
    double const radius = (image.width() - 8) / 2.0;
    RingReading reading{-1, QColor()};
    int bestAlpha = -1;
    for (int step = 0; step < 720; ++step) {
        double const degrees = step * 0.5;
        double const radians = degrees * M_PI / 180.0;
        QPoint const at(qRound(centre.x() + radius * std::cos(radians)),
                        qRound(centre.y() - radius * std::sin(radians)));
        QRgb const pixel = image.pixel(at);
        if (qAlpha(pixel) > bestAlpha) {
            bestAlpha = qAlpha(pixel);
            reading = RingReading{degrees, QColor::fromRgba(pixel)};
        }
    }
    return reading;
}

// The distance between two angles, round the circle.
double angularDistance(double a, double b)
{
    double const d = std::fmod(std::fabs(a - b), 360.0);
    return std::min(d, 360.0 - d);
}

class AnimatedLoadTest : public test_support::SteppedAnimations
{
protected:
    void SetUp() override
    {
        SteppedAnimations::SetUp();
        application = std::make_unique<ui::Application>();
    }
    void TearDown() override
    {
        application.reset();
        SteppedAnimations::TearDown();
    }

    void expectAngle(AnimatedLoad& load, double degrees, char const* when)
    {
        RingReading const reading = readRing(test_support::paintedAlone(load));
        EXPECT_LT(angularDistance(reading.angle, degrees), 10.0) << when << ": read " << reading.angle;
    }

    std::unique_ptr<ui::Application> application;
};

// A shown ring turns clockwise once a second, from 360 degrees down to 0, and starts the next turn by itself.
TEST_F(AnimatedLoadTest, TurnsOnceASecondWhileVisible)
{
    AnimatedLoad load;
    load.resize(48, 48);
    load.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&load));
    qint64 const start = m_now;

    expectAngle(load, 0.0, "at the show");
    stepAt(start + 250);
    expectAngle(load, 270.0, "a quarter second in");
    test_support::keepPicture(test_support::paintedAlone(load), QStringLiteral("animated_load_270"));
    stepAt(start + 750);
    expectAngle(load, 90.0, "three quarters in");
    stepAt(start + 1000);
    stepAt(start + 1250);
    expectAngle(load, 270.0, "a quarter into the second turn");
    EXPECT_TRUE(ui::helpers::animation::AnimationManager::instance()->isTimerActive());
}

// Hiding stops the turn and the timer with it; showing again starts a fresh turn at 360 degrees.
TEST_F(AnimatedLoadTest, HidingStopsAndShowingRestartsAt360)
{
    AnimatedLoad load;
    load.resize(48, 48);
    load.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&load));
    stepAt(m_now + 400);
    load.hide();
    EXPECT_FALSE(ui::helpers::animation::AnimationManager::instance()->isTimerActive());
    stepAt(m_now + 2000);
    EXPECT_FALSE(ui::helpers::animation::AnimationManager::instance()->isTimerActive()) << "no turn after a hide";

    load.show();
    qint64 const start = m_now;
    expectAngle(load, 0.0, "at the second show");
    stepAt(start + 500);
    expectAngle(load, 180.0, "half a second after the second show");
}

// A theme file like the day theme with another accent hover colour, for a switch that changes the ring's colour
// (the two built-in themes share it).
QString writeThemeWithAccentHover(QTemporaryDir const& folder, QString const& hover)
{
    return test_support::writeThemeVariant(folder, QStringLiteral(":/themes/standard-day.json"),
                                           QStringLiteral("test-accent"), [&hover](QJsonObject& colors) {
                                               QJsonObject accent = colors.value(QStringLiteral("accent")).toObject();
                                               accent.insert(QStringLiteral("hover"), hover);
                                               colors.insert(QStringLiteral("accent"), accent);
                                           });
}

void expectSameColour(QColor const& shown, QColor const& expected, char const* when)
{
    EXPECT_LE(std::abs(shown.red() - expected.red()), 3) << when;
    EXPECT_LE(std::abs(shown.green() - expected.green()), 3) << when;
    EXPECT_LE(std::abs(shown.blue() - expected.blue()), 3) << when;
}

// The ring is drawn in the accent table's hover colour and follows a theme switch once the event loop has run.
TEST_F(AnimatedLoadTest, RingColourFollowsTheThemeAfterTheEventLoop)
{
    AnimatedLoad load;
    load.resize(48, 48);
    QColor const before = ui::common::currentTheme()->accent().hover(0);
    QColor const shownBefore = readRing(test_support::paintedAlone(load)).brightest;
    expectSameColour(shownBefore, before, "at the start");

    QTemporaryDir folder;
    ASSERT_TRUE(folder.isValid());
    application->themeManager()->load(writeThemeWithAccentHover(folder, QStringLiteral("#C03020")));
    ASSERT_EQ(ui::common::currentTheme()->accent().hover(0), QColor("#C03020"));

    EXPECT_EQ(readRing(test_support::paintedAlone(load)).brightest.rgb(), shownBefore.rgb()) << "queued: not yet";
    QApplication::processEvents();
    expectSameColour(readRing(test_support::paintedAlone(load)).brightest, QColor("#C03020"), "after the event loop");
}

// Without the animation timer a turn ends as it starts; showing the ring must still return (it once started the
// next turn from the end of the last, for ever).
TEST(AnimatedLoadWithoutAnimations, ShowingReturns)
{
    ASSERT_EQ(ui::helpers::animation::AnimationManager::instance(), nullptr);
    AnimatedLoad load;
    load.resize(48, 48);
    load.show();
    load.hide();
    load.show();
    EXPECT_TRUE(load.isVisible());
}

struct BarCase
{
    double progress;
    double storedProgress;
    int fillRightEdge; // the last cyan column on the middle row of a 300 by 10 bar
};

class ProgressBarTest : public ::testing::TestWithParam<BarCase>
{
};

bool isFill(QRgb pixel)
{
    return qAlpha(pixel) > 128 && qBlue(pixel) - qRed(pixel) > 80;
}

// The fill always shows its left cap, grows with the progress and covers the track at 1; values beyond the range
// are clamped, so the bar never paints past its ends.
TEST_P(ProgressBarTest, FillFollowsTheClampedProgress)
{
    BarCase const c = GetParam();
    ProgressBar bar;
    EXPECT_EQ(bar.sizeHint(), QSize(300, 10));
    bar.resize(300, 10);
    bar.setProgress(c.progress);
    EXPECT_DOUBLE_EQ(bar.progress(), c.storedProgress);

    QImage const image = test_support::paintedAlone(bar);
    int right = -1;
    for (int x = 0; x < image.width(); ++x)
        if (isFill(image.pixel(x, 5)))
            right = x;
    EXPECT_NEAR(right, c.fillRightEdge, 1);
    if (c.storedProgress < 1.0) {
        EXPECT_EQ(QColor(image.pixel(294, 5)), QColor("#ededed")) << "the track shows beyond the fill";
    }
    test_support::keepPicture(image, QStringLiteral("progress_bar_%1").arg(int(c.progress * 100)).replace('-', 'm'));
}

INSTANTIATE_TEST_SUITE_P(Progress, ProgressBarTest,
                         ::testing::Values(BarCase{-0.5, 0.0, 11}, BarCase{0.0, 0.0, 11}, BarCase{0.5, 0.5, 149},
                                           BarCase{1.0, 1.0, 299}, BarCase{1.7, 1.0, 299}));

// The bar repaints before setProgress returns, without waiting for the event loop.
TEST(ProgressBarPainting, RepaintsAtOnce)
{
    ProgressBar bar;
    bar.resize(300, 10);
    bar.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&bar));
    QApplication::processEvents();
    test_support::PaintCounter counter(&bar);
    bar.setProgress(0.3);
    EXPECT_EQ(counter.paints, 1);
}

struct ShieldCase
{
    QSize size;
    double progress;
};

class EllipseProgressShieldTest : public ::testing::TestWithParam<ShieldCase>
{
};

// The shield is the renderer's progress with the 40-point ellipse centred in the widget (integer halves), and
// the value as given.
TEST_P(EllipseProgressShieldTest, PaintsTheRendererCentred)
{
    ShieldCase const c = GetParam();
    EllipseProgressShield shield;
    shield.resize(c.size);
    shield.setProgress(c.progress);
    EXPECT_DOUBLE_EQ(shield.progress(), c.progress);

    QImage expected(c.size, QImage::Format_ARGB32_Premultiplied);
    expected.fill(Qt::transparent);
    {
        QPainter painter(&expected);
        QRect const ellipse((c.size.width() - 40) / 2, (c.size.height() - 40) / 2, 40, 40);
        ui::common::EllipseProgressRenderer().renderProgress(painter, QRect(QPoint(), c.size), ellipse, c.progress);
    }
    QImage const painted = test_support::paintedAlone(shield);
    EXPECT_EQ(painted, expected.convertToFormat(QImage::Format_ARGB32));
    test_support::keepPicture(
        painted,
        QStringLiteral("ellipse_shield_%1x%2_%3").arg(c.size.width()).arg(c.size.height()).arg(int(c.progress * 100)));
}

INSTANTIATE_TEST_SUITE_P(Sizes, EllipseProgressShieldTest,
                         ::testing::Values(ShieldCase{QSize(100, 100), 0.25}, ShieldCase{QSize(101, 77), 0.75},
                                           ShieldCase{QSize(40, 40), 1.0}, ShieldCase{QSize(120, 60), 1.5}));

// In a row wider than it needs, the elapsed and the total time stay side by side at the left, read as one text.
TEST(ProgressLabelLayout, StretchedLabelKeepsItsTwoTextsTogether)
{
    QWidget window;
    auto* const layout = new QVBoxLayout(&window);
    auto* const label = new ui::controls::ProgressLabel(&window);
    label->setDuration(200000);
    label->setProgress(0.325);
    layout->addWidget(label);
    window.resize(400, 40);
    window.show();
    QApplication::processEvents();
    QList<ui::controls::PlainText*> const texts = label->findChildren<ui::controls::PlainText*>();
    ASSERT_EQ(texts.size(), 2);
    ASSERT_GT(label->width(), label->sizeHint().width() + 100) << "the label is stretched";
    ui::controls::PlainText* const first = texts[0]->x() < texts[1]->x() ? texts[0] : texts[1];
    ui::controls::PlainText* const second = first == texts[0] ? texts[1] : texts[0];
    EXPECT_EQ(first->x(), 0);
    EXPECT_EQ(second->x(), first->x() + first->sizeHint().width()) << "the total follows the elapsed time at once";
    EXPECT_EQ(first->width(), first->sizeHint().width());
    test_support::keepWidgetPicture(window, QStringLiteral("progress_label_stretched"));
}

} // namespace

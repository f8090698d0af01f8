#include "libcore/video/helpers/loading_animation.h"

#include <gtest/gtest.h>

#include <QImage>
#include <QPainter>
#include <QTime>

#include <stdexcept>

namespace {

using core::video::helpers::draw_loading_animation;

QImage drawn(QTime const& time, QRectF const& rect, QSize canvas = QSize(100, 30))
{
    QImage image(canvas, QImage::Format_ARGB32_Premultiplied);
    image.fill(Qt::black);
    QPainter painter(&image);
    QBrush const brush(Qt::red);
    painter.setBrush(brush);
    draw_loading_animation(&painter, rect, time);
    // The painter's state is given back as it was.
    EXPECT_EQ(painter.brush(), brush);
    EXPECT_EQ(painter.pen().style(), Qt::SolidLine);
    EXPECT_FALSE(painter.testRenderHint(QPainter::Antialiasing));
    return image;
}

// The bright dot at each time: 7 phases per 500 ms, 5 and 6 light none; seconds count in the same way.
TEST(LoadingAnimationTest, BrightDotFollowsTheClock)
{
    struct Case
    {
        QTime time;
        int bright;
    } const cases[] = {
        {QTime(9, 0, 0, 0), 0},   {QTime(9, 0, 0, 71), 0},     {QTime(9, 0, 0, 72), 1},   {QTime(9, 0, 0, 215), 3},
        {QTime(9, 0, 0, 357), 4}, {QTime(9, 0, 0, 358), -1},   {QTime(9, 0, 0, 499), -1}, {QTime(9, 0, 0, 500), 0},
        {QTime(9, 0, 3, 100), 1}, {QTime(23, 59, 59, 800), 4},
    };
    for (Case const& c : cases) {
        QImage const image = drawn(c.time, QRectF(0, 0, 100, 30));
        for (int i = 0; i < 5; ++i) {
            // Dot centres: x = (100 - 70) / 2 + 15 i + 5, y = (30 - 10) / 2 + 5. White at alpha 200 or 100 over
            // the black disc on black.
            QRgb const centre = image.pixel(20 + 15 * i, 15);
            int const want = i == c.bright ? 200 : 100;
            EXPECT_NEAR(qRed(centre), want, 1) << c.time.toString("ss.zzz").toStdString() << ", dot " << i;
            EXPECT_EQ(qRed(centre), qBlue(centre));
        }
    }
}

TEST(LoadingAnimationTest, GeometryFollowsTheRectangle)
{
    QImage const image = drawn(QTime(0, 0, 0, 0), QRectF(50, 40, 170, 50), QSize(300, 120));
    // Row from x = 50 + (170 - 70) / 2 = 100 to 170, dots from y = 40 + (50 - 10) / 2 = 60 to 70.
    EXPECT_NEAR(qRed(image.pixel(105, 65)), 200, 1);
    EXPECT_NEAR(qRed(image.pixel(165, 65)), 100, 1);
    // The outer ring: only the black disc at alpha 20, nothing of the white one.
    EXPECT_EQ(image.pixel(100, 65), qRgb(0, 0, 0));
    // Between the dots and around the row nothing is painted.
    for (QPoint const p : {QPoint(112, 65), QPoint(99, 65), QPoint(171, 65), QPoint(105, 58), QPoint(105, 71)})
        EXPECT_EQ(image.pixel(p), qRgb(0, 0, 0)) << p.x() << ", " << p.y();
}

TEST(LoadingAnimationTest, DotsAreTranslucent)
{
    QImage image(100, 30, QImage::Format_ARGB32_Premultiplied);
    image.fill(Qt::transparent);
    QPainter painter(&image);
    draw_loading_animation(&painter, QRectF(0, 0, 100, 30), QTime(0, 0, 0, 400));
    painter.end();
    // No dot is bright at 400 ms; a white disc at alpha 100 over a black one at alpha 20.
    int const alpha = qAlpha(image.pixel(35, 15));
    EXPECT_NEAR(alpha, 100 + 20 * (255 - 100) / 255, 1);
}

TEST(LoadingAnimationTest, NullPainterIsRefused)
{
    EXPECT_THROW(draw_loading_animation(nullptr, QRectF(0, 0, 1, 1)), std::invalid_argument);
}

} // namespace

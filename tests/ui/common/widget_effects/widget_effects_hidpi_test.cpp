#include "tests/support/pictures.h"
#include "tests/support/test_main.h"
#include "tests/ui/common/widget_effects/effect_fixture.h"
#include "ui/common/widget_effects/rounded_corners.h"

#include <QGuiApplication>
#include <QScreen>

#include <gtest/gtest.h>

VZ_USE_TEST_MAIN(widgets_application);

namespace {

using namespace widget_effects_test;
using ui::common::widget_effects::RoundedCorners;

// The test runs with a scale factor of 2: the grab holds two device pixels per widget pixel.
TEST(RoundedCornersHighDensity, ClipsToTheWidgetsSizeNotItsPixelCount)
{
    ASSERT_EQ(qApp->primaryScreen()->devicePixelRatio(), 2.0);
    QRect const swatchRect(30, 30, 100, 50);
    EffectHost fixture(swatchRect);
    auto* corners = new RoundedCorners;
    corners->setRadii(8, 8);
    fixture.setEffect(corners);
    QImage const image = fixture.grab();
    ASSERT_EQ(image.size(), QSize(320, 200));
    test_support::keepPicture(image, "rounded_corners_device_pixel_ratio_2");

    // In device pixels the swatch covers (60, 60) to (259, 159).
    for (QPoint const p : {QPoint(60, 60), QPoint(259, 60), QPoint(60, 159), QPoint(259, 159)})
        EXPECT_TRUE(near(image.pixel(p), background, 0)) << p.x() << "," << p.y() << " " << describe(image.pixel(p));
    for (QPoint const p : {QPoint(160, 60), QPoint(259, 110), QPoint(160, 159), QPoint(60, 110), QPoint(160, 110)})
        EXPECT_TRUE(near(image.pixel(p), content, 0)) << p.x() << "," << p.y() << " " << describe(image.pixel(p));
    // The corner's arc spans 16 device pixels.
    EXPECT_TRUE(near(image.pixel(62, 62), background, 0));
    EXPECT_TRUE(near(image.pixel(76, 76), content, 0));
}

} // namespace

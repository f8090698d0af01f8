#include "libcore/video/chromakey/hsl/argb_blurrer.h"
#include "libcore/video/chromakey/hsl/cpu_engine.h"
#include "libcore/video/chromakey/hsl/settings.h"
#include "tests/support/eventually.h"
#include "tests/support/green_screen.h"
#include "tests/support/pictures.h"
#include "tests/support/test_main.h"

#include <QImage>

#include <gtest/gtest.h>

#include <cstdio>

namespace green_screen_test {

namespace hsl = core::video::chromakey::hsl;

using test_support::GreenScreen;

// As a layer keys: the mask computed from a copy softened by the default blur radius.
QImage softened(QImage const& frame)
{
    QImage soft(frame.size(), QImage::Format_ARGB32);
    core::video::chromakey::utils::ARGBBlurrer blurrer(4);
    EXPECT_TRUE(blurrer.blur(soft, frame));
    return soft;
}

// Keys the fixture with the settings, saves the result over a checkerboard and checks it against the known alpha:
// mean error at most 3 % of full scale, and the masks of alpha above one half overlapping by 97 % or more.
void expectKeyedClose(GreenScreen const& fixture, std::shared_ptr<hsl::Settings> const& settings, QString const& name)
{
    hsl::CPUEngine engine(settings);
    QImage keyed = fixture.composite.copy();
    engine.apply(nullptr, &keyed, softened(keyed));

    test_support::KeyQuality const quality = test_support::keyQuality(keyed, fixture.alpha);
    test_support::keepPicture(test_support::overCheckerboard(keyed, 32), name + QStringLiteral("_keyed"));
    test_support::keepPicture(fixture.composite, name + QStringLiteral("_composite"));
    std::printf("%s: mean alpha error %.4f, IoU %.4f\n", name.toUtf8().constData(), quality.meanError, quality.iou);
    EXPECT_LE(quality.meanError, 0.03);
    EXPECT_GE(quality.iou, 0.97);
}

void autosetupAndWait(std::shared_ptr<hsl::Settings> const& settings, QImage const& frame)
{
    settings->autosetup(frame);
    ASSERT_TRUE(test_support::eventuallyRunningEvents([&] { return settings->isValid(); }, 20000));
}

TEST(HslGreenScreen, AnAutosetupKeysTheGreenScreenCloseToTheKnownAlpha)
{
    GreenScreen const& fixture = test_support::greenScreenOf(QStringLiteral("green"));
    ASSERT_FALSE(fixture.composite.isNull());
    ASSERT_EQ(fixture.alpha.size(), fixture.composite.size());
    auto const settings = hsl::Settings::create();
    ASSERT_NO_FATAL_FAILURE(autosetupAndWait(settings, fixture.composite));
    EXPECT_TRUE(settings->spillReductionEnabled());
    EXPECT_EQ(hsl::getReducingColor(settings->hueFilter()), 2);
    expectKeyedClose(fixture, settings, QStringLiteral("hsl_green_screen_autosetup"));
}

TEST(HslBlueScreen, AnAutosetupKeysTheBlueScreenCloseToTheKnownAlpha)
{
    GreenScreen const& fixture = test_support::greenScreenOf(QStringLiteral("blue"));
    ASSERT_FALSE(fixture.composite.isNull());
    auto const settings = hsl::Settings::create();
    ASSERT_NO_FATAL_FAILURE(autosetupAndWait(settings, fixture.composite));
    EXPECT_EQ(hsl::getReducingColor(settings->hueFilter()), 3);
    expectKeyedClose(fixture, settings, QStringLiteral("hsl_blue_screen_autosetup"));
}

TEST(HslGreenScreen, ThreePickedScreenColoursKeyCloseToTheKnownAlpha)
{
    GreenScreen const& fixture = test_support::greenScreenOf(QStringLiteral("green"));
    ASSERT_FALSE(fixture.composite.isNull());
    // The pipette reads the picture the key is computed from: the brightest corner, the darkest and the middle of
    // the screen's right side.
    QImage const soft = softened(fixture.composite);
    auto const settings = hsl::Settings::create();
    for (QPoint point : {QPoint(40, 40), QPoint(1880, 1040), QPoint(1800, 540)})
        settings->onColorPicked(QColor(soft.pixel(point)));
    // A pick already inside the ranges is not kept.
    EXPECT_GE(settings->pickedColors().size(), 2);
    ASSERT_TRUE(settings->isValid());
    expectKeyedClose(fixture, settings, QStringLiteral("hsl_green_screen_picked"));
}

} // namespace green_screen_test

VZ_USE_TEST_MAIN(core_application);

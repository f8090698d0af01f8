/*
 * Takes a green and a blue screen picture with a known alpha through the whole keying path:
 * autosetup finds the key, CPUEngine applies it to a copy of the picture, and the resulting alpha
 * is measured against the known one. The fit arrives by signal while events run, so the engine is
 * built only after ellipsoidDescChanged has come and the key is valid.
 */
#include "libcore/video/chromakey/yuv_ellipsoid/cpu_engine.h"
#include "libcore/video/chromakey/yuv_ellipsoid/settings.h"

#include "tests/support/eventually.h"
#include "tests/support/green_screen.h"
#include "tests/support/pictures.h"
#include "tests/support/test_main.h"

#include <QImage>
#include <QSignalSpy>

#include <gtest/gtest.h>

#include <cstdio>
#include <string>

VZ_USE_TEST_MAIN(core_application);

// A screen frame composited by numpy with a known alpha, keyed by the automatic set-up and the software engine.
namespace green_screen_test {

using core::video::chromakey::yuv_ellipsoid::CPUEngine;
using core::video::chromakey::yuv_ellipsoid::ISettings;
using core::video::chromakey::yuv_ellipsoid::Settings;

using test_support::GreenScreen;

TEST(YuvEllipsoidGreenScreen, AutosetupKeysTheScreenCloseToTheKnownAlpha)
{
    for (QString const& screen : {QStringLiteral("green"), QStringLiteral("blue")}) {
        SCOPED_TRACE(screen.toStdString());
        GreenScreen const& fixture = test_support::greenScreenOf(screen, QSize(960, 540));
        // An ASSERT_ leaves the whole test, so a failure here with green skips blue as well; the
        // quality checks further down are EXPECT_ and let both screens be measured.
        ASSERT_FALSE(fixture.composite.isNull());
        ASSERT_EQ(fixture.alpha.size(), fixture.composite.size());

        auto const settings = Settings::create();
        QSignalSpy changed(settings.get(), &ISettings::ellipsoidDescChanged);
        settings->autosetup(fixture.composite);
        ASSERT_TRUE(test_support::eventuallyRunningEvents([&] { return changed.count() > 0; }, 20000));
        ASSERT_TRUE(settings->isValid());

        CPUEngine engine(settings);
        QImage keyed = fixture.composite.copy();
        engine.apply(nullptr, &keyed, fixture.composite);
        // The pictures are kept before any quality check, so a failing run leaves them to look at
        // too.
        test_support::keepPicture(test_support::overCheckerboard(keyed, 16),
                                  QStringLiteral("yuv_ellipsoid_autosetup_%1").arg(screen));
        test_support::keepPicture(fixture.composite, QStringLiteral("yuv_ellipsoid_fixture_%1").arg(screen));
        test_support::keepPicture(fixture.alpha, QStringLiteral("yuv_ellipsoid_fixture_%1_alpha").arg(screen));

        test_support::KeyQuality const quality = test_support::keyQuality(keyed, fixture.alpha);
        auto const key = settings->ellipsoidDesc();
        // The screen's name is part of the property name because a second value recorded under the
        // same name would replace the first.
        RecordProperty(("mean_error_" + screen.toStdString()).c_str(), std::to_string(quality.meanError));
        RecordProperty(("iou_" + screen.toStdString()).c_str(), std::to_string(quality.iou));
        EXPECT_LE(quality.meanError, 0.03) << "key " << key.yCenter << "," << key.uCenter << "," << key.vCenter
                                           << " radii " << key.yRadius << "," << key.uRadius << "," << key.vRadius;
        EXPECT_GE(quality.iou, 0.97);
        // Printed on success as well, whereas the text streamed into EXPECT_LE shows only on a
        // failure.
        std::printf("%s: mean error %.4f, IoU %.4f, key (%d, %d, %d) radii (%d, %d, %d)\n", screen.toUtf8().constData(),
                    quality.meanError, quality.iou, key.yCenter, key.uCenter, key.vCenter, key.yRadius, key.uRadius,
                    key.vRadius);
    }
}

} // namespace green_screen_test

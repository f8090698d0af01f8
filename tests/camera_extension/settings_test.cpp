/*
 * Checks that the forced resolution and the frame rate survive in an ini file named after the
 * bundle identifier, and that missing or unusable values fall back to the caller's default. Values
 * are written through one Settings object and read through a new one, or placed in the file with
 * QSettings directly, so both the key names and the reading are held to. PreferencesHome has to
 * exist before the file path is used, as the path lies under it.
 */
#include "camera_extension/settings.h"

#include "libcore/feature/feature_manager.h"
#include "libcore/feature/feature_video_device.h"
#include "tests/camera_extension/extension_test_support.h"

#include <gtest/gtest.h>

#include <QFile>
#include <QSettings>

using namespace camera_extension;
using extension_test::LogCollector;
using extension_test::PreferencesHome;

TEST(CameraExtensionSettings, ForcedResolutionSurvivesInTheBundlesPreferencesFile)
{
    PreferencesHome home;
    LogCollector log;
    QString const id = qEnvironmentVariable("VZ_CAMERA_EXTENSION_BUNDLE_ID");
    EXPECT_EQ(Settings::filePath(), QString::fromStdString(home.path()) + "/" + id + "/" + id + ".ini");

    Settings settings;
    EXPECT_EQ(settings.loadForcedResolution(), (Resolution{0, 0}));
    EXPECT_EQ(settings.loadForcedResolutionWithDefault({7, 9}), (Resolution{7, 9}));
    settings.saveForcedResolution({1366, 768});
    EXPECT_EQ(Settings().loadForcedResolution(), (Resolution{1366, 768}));

    QSettings file(Settings::filePath(), QSettings::IniFormat);
    EXPECT_EQ(file.value("ForcedWidth").toInt(), 1366);
    EXPECT_EQ(file.value("ForcedHeight").toInt(), 768);
    EXPECT_EQ(log.count("force resoluton saved 1366x768, 1"), 1);
    // Counts one load only, since the two loads before the save found nothing and so had no
    // 1366x768 to report.
    EXPECT_EQ(log.count("force resoluton loaded 1366x768"), 1);
}

TEST(CameraExtensionSettings, MissingKeyTakesTheDefaultsField)
{
    PreferencesHome home;
    LogCollector log;
    {
        // The inner scope ends the QSettings object, whose destructor writes the key out before
        // Settings reads the file.
        QSettings file(Settings::filePath(), QSettings::IniFormat);
        file.setValue("ForcedHeight", 1080);
    }
    // Each field falls back by itself: the width is missing and becomes 640, the stored height
    // 1080 wins over 480.
    EXPECT_EQ(Settings().loadForcedResolutionWithDefault({640, 480}), (Resolution{640, 1080}));
}

TEST(CameraExtensionSettings, FrameRateSurvivesAndAStoredValueOutOfRangeGivesTheDefault)
{
    PreferencesHome home;
    EXPECT_EQ(Settings().loadFrameRate(30), 30) << "nothing kept";
    Settings().saveFrameRate(25);
    EXPECT_EQ(Settings().loadFrameRate(30), 25);
    EXPECT_EQ(QSettings(Settings::filePath(), QSettings::IniFormat).value("FrameRate").toInt(), 25);

    struct Case
    {
        char const* what;
        QVariant stored;
        int loaded;
    };
    // The accepted range is 1 to 240 with both ends in it, so 240 is kept and 241 gives 30. The
    // last text is a number, but too large for a 32-bit int.
    Case const cases[] = {
        {"the lowest", 1, 1},
        {"the highest", 240, 240},
        {"zero", 0, 30},
        {"negative", -25, 30},
        {"too high", 241, 30},
        {"not a number", "fast", 30},
        {"overflowing", "99999999999", 30},
    };
    for (Case const& c : cases) {
        QSettings(Settings::filePath(), QSettings::IniFormat).setValue("FrameRate", c.stored);
        EXPECT_EQ(Settings().loadFrameRate(30), c.loaded) << c.what;
    }
}

TEST(CameraExtensionSettings, BundleIdentifierIsTheMainProgramsAndMayBeOverridden)
{
    // The two programs meet only through this name: a mismatch leaves the main program without a camera.
    EXPECT_EQ(bundleIdentifier().toStdString(), core::feature::manager()->videoDevice()->cameraExtensionBundleId());

    QByteArray const saved = qgetenv("VZ_CAMERA_EXTENSION_ID");
    qputenv("VZ_CAMERA_EXTENSION_ID", "test.camera.one");
    EXPECT_EQ(bundleIdentifier(), QStringLiteral("test.camera.one"));
    EXPECT_TRUE(Settings::filePath().endsWith("/test.camera.one/test.camera.one.ini"));
    // A null array means the variable was unset, which differs from set but empty. The identifier
    // and the settings path follow this variable, so a leftover value would move the file for
    // later tests.
    if (saved.isNull())
        qunsetenv("VZ_CAMERA_EXTENSION_ID");
    else
        qputenv("VZ_CAMERA_EXTENSION_ID", saved);
}

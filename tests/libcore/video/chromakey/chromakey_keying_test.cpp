#include "libcore/video/chromakey/chromakey.h"

#include "libcore/video/chromakey/hsl/argb_blurrer.h"
#include "libcore/video/chromakey/hsl/cpu_engine.h"
#include "libcore/video/chromakey/hsl/settings.h"
#include "libcore/video/chromakey/i_algorithm_settings.h"
#include "libcore/video/chromakey/i_setupable.h"
#include "libcore/video/chromakey/yuv_ellipsoid/settings.h"
#include "libcore/video/virtual_background/video_source.h"
#include "tests/libcore/video/virtual_background/background_source/video_source_fixtures.h"
#include "tests/support/eventually.h"
#include "tests/support/pictures.h"
#include "tests/support/stored_values.h"
#include "tests/support/temp_folder.h"
#include "tests/support/test_main.h"

#include <QColor>
#include <QCoreApplication>
#include <QElapsedTimer>
#include <QImage>
#include <QPainter>

#include <gtest/gtest.h>

#include <memory>

namespace chromakey_keying_test {

using core::video::chromakey::AlgorithmType;
using core::video::chromakey::Chromakey;
using core::video::chromakey::ISetupable;
using core::video::chromakey::SetupMode;
namespace hsl = core::video::chromakey::hsl;
namespace yuv = core::video::chromakey::yuv_ellipsoid;
using core::video::virtual_background::VideoSource;

QRgb const screenGreen = qRgb(40, 200, 60);
QRgb const figureRed = qRgb(200, 40, 40);

// 64 x 48: a lit green screen with a red figure over columns 20 to 43 and rows 12 to 35.
QImage greenScreen()
{
    QImage picture(QSize(64, 48), QImage::Format_ARGB32);
    picture.fill(screenGreen);
    QPainter painter(&picture);
    painter.fillRect(20, 12, 24, 24, QColor(figureRed));
    return picture;
}

std::shared_ptr<hsl::Settings> hslSettingsOf(Chromakey const& key)
{
    return std::dynamic_pointer_cast<hsl::Settings>(key.currentAlgorithmSettings());
}

// A key on HSL keying, enabled, whose filters come from the screen colour picked once.
void pickTheScreen(Chromakey& key, unsigned int blurRadius)
{
    key.setBlurRadius(blurRadius);
    key.setEnabled(true);
    auto* setup = dynamic_cast<ISetupable*>(key.currentAlgorithmSettings().get());
    ASSERT_NE(setup, nullptr);
    setup->onColorPicked(QColor(screenGreen));
    ASSERT_TRUE(setup->isValid());
}

// What the HSL engine alone makes of the frame with the key's settings, from the frame itself or from a copy blurred
// with that radius.
QImage keyedByTheEngine(Chromakey const& key, QImage frame, unsigned int blurRadius)
{
    hsl::CPUEngine engine(hslSettingsOf(key));
    QImage source = frame.copy();
    if (blurRadius != 0) {
        core::video::chromakey::utils::ARGBBlurrer blurrer{int(blurRadius)};
        EXPECT_TRUE(blurrer.blur(source, frame));
    }
    engine.apply(nullptr, &frame, source);
    return frame;
}

TEST(ChromakeyKeying, AFrameIsKeyedOnlyWhileTheKeyIsOnAndFromTheBlurredCopyWhenItBlurs)
{
    Chromakey key(nullptr);
    QImage untouched = greenScreen();
    key.apply(nullptr, &untouched);
    EXPECT_EQ(untouched, greenScreen()) << "a new key is off";

    for (unsigned int const radius : {0u, 4u}) {
        SCOPED_TRACE(testing::Message() << "blur radius " << radius);
        pickTheScreen(key, radius);
        QImage frame = greenScreen();
        key.apply(nullptr, &frame);
        EXPECT_EQ(frame, keyedByTheEngine(key, greenScreen(), radius));
        EXPECT_EQ(qAlpha(frame.pixel(4, 4)), 0) << "the screen";
        EXPECT_EQ(qAlpha(frame.pixel(32, 24)), 255) << "the figure";
        test_support::keepPicture(frame, QStringLiteral("chromakey_keying_radius_%1").arg(radius));
    }

    key.setEnabled(false);
    QImage off = greenScreen();
    key.apply(nullptr, &off);
    EXPECT_EQ(off, greenScreen()) << "switched off again";
}

TEST(ChromakeyKeying, EachAlgorithmKeepsItsSettingsAcrossSwitchesUntilAReset)
{
    Chromakey key(nullptr);
    auto const hslBefore = key.currentAlgorithmSettings();
    ASSERT_NE(hslSettingsOf(key), nullptr);
    hslSettingsOf(key)->setHueFilter({0.3, 0.1, 0.02, 0.02});

    key.setAlgorithmType(AlgorithmType::yuv_ellipsoid);
    auto const yuvBefore = key.currentAlgorithmSettings();
    ASSERT_NE(std::dynamic_pointer_cast<yuv::Settings>(yuvBefore), nullptr);
    key.setAlgorithmType(AlgorithmType::hsl_keying);
    EXPECT_EQ(key.currentAlgorithmSettings(), hslBefore);
    EXPECT_EQ(hslSettingsOf(key)->hueFilter(), (hsl::Filter{0.3, 0.1, 0.02, 0.02}));
    key.setAlgorithmType(AlgorithmType::yuv_ellipsoid);
    EXPECT_EQ(key.currentAlgorithmSettings(), yuvBefore);

    key.reset();
    EXPECT_EQ(key.currentAlgorithmType(), AlgorithmType::hsl_keying);
    EXPECT_NE(key.currentAlgorithmSettings(), hslBefore);
    EXPECT_EQ(hslSettingsOf(key)->hueFilter(), hsl::Filter{});
    key.setAlgorithmType(AlgorithmType::yuv_ellipsoid);
    EXPECT_NE(key.currentAlgorithmSettings(), yuvBefore);
}

// An enabled key in autosetup mode without a valid set-up asks for one; the next software frame runs it (its result
// arrives on the settings' thread) and clears the request. In picker mode a frame clears the request and sets up
// nothing.
TEST(ChromakeyKeying, ARequestedSetupRunsOnTheNextFrameOnlyInAutosetupMode)
{
    Chromakey key(nullptr);
    key.setSetupMode(SetupMode::autosetup);
    key.setEnabled(true);
    ASSERT_TRUE(key.isAutosetupRequired());
    QImage frame = greenScreen();
    key.apply(nullptr, &frame);
    EXPECT_FALSE(key.isAutosetupRequired());
    auto const settings = hslSettingsOf(key);
    ASSERT_TRUE(test_support::eventuallyRunningEvents([&] { return settings->isValid(); }));
    frame = greenScreen();
    key.apply(nullptr, &frame);
    EXPECT_EQ(qAlpha(frame.pixel(4, 4)), 0);
    EXPECT_EQ(qAlpha(frame.pixel(32, 24)), 255);

    Chromakey picking(nullptr);
    picking.setEnabled(true);
    picking.requestAutosetup();
    QImage other = greenScreen();
    picking.apply(nullptr, &other);
    EXPECT_FALSE(picking.isAutosetupRequired());
    // Had a set-up run, its result would be posted to this thread.
    QElapsedTimer waited;
    waited.start();
    while (waited.elapsed() < 200)
        QCoreApplication::processEvents(QEventLoop::AllEvents, 20);
    EXPECT_FALSE(dynamic_cast<ISetupable*>(picking.currentAlgorithmSettings().get())->isValid());
}

// A set-up on a frame without a screen (the layer's picture still loading, say) finds nothing; the key keeps trying
// on later frames, once a second, until a set-up succeeds, and then stops.
TEST(ChromakeyKeying, AFailedSetupIsTriedAgainOnALaterFrame)
{
    Chromakey key(nullptr);
    key.setSetupMode(SetupMode::autosetup);
    key.setEnabled(true);
    auto const settings = hslSettingsOf(key);
    QImage blank(greenScreen().size(), QImage::Format_ARGB32);
    blank.fill(Qt::transparent);
    key.apply(nullptr, &blank);
    QImage frame = greenScreen();
    key.apply(nullptr, &frame);
    QElapsedTimer waited;
    waited.start();
    while (waited.elapsed() < 300)
        QCoreApplication::processEvents(QEventLoop::AllEvents, 20);
    EXPECT_FALSE(settings->isValid()) << "not tried again at once";
    EXPECT_TRUE(test_support::eventuallyRunningEvents([&] {
        QImage next = greenScreen();
        key.apply(nullptr, &next);
        return settings->isValid() && qAlpha(next.pixel(4, 4)) == 0;
    }));
}

// The background shows where the key made the frame transparent, stretched over the whole frame; a source without
// a picture (a file that is not there) leaves those places transparent.
TEST(ChromakeyKeying, TheBackgroundSourceFillsWhatTheKeyTookAway)
{
    test_support::TempFolder folder;
    video_source_fixtures::SoftwareCore core;
    QImage blue(QSize(16, 12), QImage::Format_ARGB32);
    blue.fill(qRgb(0, 0, 255));
    QString const picture = video_source_fixtures::pathIn(folder, "blue.png");
    ASSERT_TRUE(blue.save(picture));

    struct Case
    {
        char const* name;
        QString path;
        int screenAlpha;
        QRgb screenColour;
    };
    Case const cases[] = {
        {"a picture", picture, 255, qRgb(0, 0, 255)},
        {"a missing picture", video_source_fixtures::pathIn(folder, "gone.png"), 0, 0},
        {"a file that is no picture", video_source_fixtures::pathIn(folder, "notes.txt"), 0, 0},
    };
    for (Case const& c : cases) {
        SCOPED_TRACE(c.name);
        Chromakey key(&core);
        pickTheScreen(key, 0);
        key.setBackgroundSource(std::make_shared<VideoSource>(&core, c.path));
        QImage frame = greenScreen();
        key.apply(nullptr, &frame);
        EXPECT_EQ(qAlpha(frame.pixel(4, 4)), c.screenAlpha);
        if (c.screenAlpha == 255)
            EXPECT_EQ(frame.pixel(4, 4), c.screenColour);
        EXPECT_EQ(frame.pixel(32, 24) | 0xff000000u, figureRed);
        test_support::keepPicture(frame, QStringLiteral("chromakey_keying_background_%1").arg(&c - cases));

        // Taking the source away leaves the keyed frame over nothing.
        key.setBackgroundSource(nullptr);
        EXPECT_EQ(key.currentBackgroundSample(), nullptr);
        frame = greenScreen();
        key.apply(nullptr, &frame);
        EXPECT_EQ(qAlpha(frame.pixel(4, 4)), 0);
    }
}

// Frames that give the engines nothing to work with pass without harm.
TEST(ChromakeyKeying, DegenerateFramesAreKeyedWithoutHarm)
{
    for (AlgorithmType const algorithm : {AlgorithmType::hsl_keying, AlgorithmType::yuv_ellipsoid}) {
        Chromakey key(nullptr);
        key.setAlgorithmType(algorithm);
        key.setEnabled(true);
        if (algorithm == AlgorithmType::hsl_keying)
            pickTheScreen(key, 4);
        for (QSize const size : {QSize(1, 1), QSize(3, 1), QSize(1, 5), QSize(7, 5)}) {
            for (QRgb const fill : {screenGreen, qRgb(128, 128, 128), qRgba(0, 0, 0, 0)}) {
                QImage frame(size, QImage::Format_ARGB32);
                frame.fill(fill);
                key.apply(nullptr, &frame);
                EXPECT_EQ(frame.size(), size);
            }
        }
        QImage null;
        key.apply(nullptr, &null);
        key.apply(nullptr, nullptr);
        key.autosetupByImage(QImage());
    }
}

// The current algorithm's settings come back with the key: its values and its link in the store.
TEST(ChromakeyKeying, TheCurrentSettingsComeBackWithTheKey)
{
    int id = -1;
    hsl::Filter const hue{0.31, 0.08, 0.03, 0.03};
    {
        Chromakey key(nullptr);
        key.initIntoSettings();
        id = key.ID();
        key.setAlgorithmType(AlgorithmType::hsl_keying);
        hslSettingsOf(key)->setHueFilter(hue);
        hslSettingsOf(key)->setShrinkCountours(2);
        ASSERT_TRUE(key.save(true));
    }
    Chromakey restarted(nullptr);
    restarted.load(id);
    auto const settings = hslSettingsOf(restarted);
    ASSERT_NE(settings, nullptr);
    EXPECT_EQ(settings->hueFilter(), hue);
    EXPECT_EQ(settings->shrinkCountours(), 2);
}

} // namespace chromakey_keying_test

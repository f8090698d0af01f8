#include "libcore/video/chromakey/chromakey.h"

#include "libcore/video/chromakey/algorithm_type.h"
#include "libcore/video/chromakey/i_algorithm_settings.h"
#include "libcore/video/chromakey/i_setupable.h"
#include "libcore/video/chromakey/pipette.h"
#include "tests/support/eventually.h"
#include "tests/support/green_screen.h"
#include "tests/support/pictures.h"
#include "tests/support/test_main.h"

#include <QColor>
#include <QDir>
#include <QFile>
#include <QImage>

#include <gtest/gtest.h>

#include <cmath>
#include <cstdio>
#include <memory>
#include <vector>

VZ_USE_TEST_MAIN(core_application);

// The chroma key as a layer drives it on the software back-end: set up, then `apply` on each frame, with the
// default blur of the key source.
namespace known_alpha_test {

using core::video::chromakey::AlgorithmType;
using core::video::chromakey::Chromakey;
using core::video::chromakey::ISetupable;
using core::video::chromakey::SetupMode;

using test_support::GreenScreen;
using test_support::greenScreenOf;

enum class KeySetup
{
    hslAutosetup,
    hslPicked,
    yuvAutosetup
};

char const* nameOf(KeySetup setup)
{
    switch (setup) {
    case KeySetup::hslAutosetup:
        return "hsl_autosetup";
    case KeySetup::hslPicked:
        return "hsl_picked";
    case KeySetup::yuvAutosetup:
        return "yuv_autosetup";
    }
    return "";
}

ISetupable* setupableOf(Chromakey const& key)
{
    return dynamic_cast<ISetupable*>(key.currentAlgorithmSettings().get());
}

// The automatic set-up as a layer gets it: enabling the key in autosetup mode asks for one, the next frame runs it
// on its blurred copy and the result arrives on this (the settings') thread.
void setUpAutomatically(Chromakey& key, QImage const& frame)
{
    key.setSetupMode(SetupMode::autosetup);
    key.setEnabled(true);
    ASSERT_TRUE(key.isAutosetupRequired());
    QImage first = frame.copy();
    key.apply(nullptr, &first);
    EXPECT_FALSE(key.isAutosetupRequired());
    ASSERT_TRUE(test_support::eventuallyRunningEvents([&] { return setupableOf(key)->isValid(); }, 20000))
        << "the set-up found no key";
}

// Three screen colours clicked with the pipette on the layer's frame, as the layer hands it the frame before keying:
// the brightest corner, the darkest and the middle of the right side.
void setUpByPicking(Chromakey& key, QImage const& frame)
{
    key.setEnabled(true);
    key.setPipetteActivated(true);
    core::video::chromakey::Pipette* const pipette = key.pipette();
    ASSERT_TRUE(pipette->isEnabled());
    for (QPointF const pixel : {QPointF(40, 40), QPointF(1880, 1040), QPointF(1800, 540)}) {
        QPointF const relative((pixel.x() + 0.5) / 1920.0, (pixel.y() + 0.5) / 1080.0);
        pipette->mouseMoveEvent(relative);
        QImage shown = frame.copy();
        pipette->updateColor(&shown);
        ASSERT_TRUE(pipette->mouseLeftButtonPressEvent(relative));
    }
    ASSERT_TRUE(setupableOf(key)->isValid()) << "the picked colours made no key";
}

std::unique_ptr<Chromakey> keySetUp(KeySetup setup, QImage const& frame)
{
    auto key = std::make_unique<Chromakey>(nullptr);
    if (setup == KeySetup::yuvAutosetup)
        key->setAlgorithmType(AlgorithmType::yuv_ellipsoid);
    if (setup == KeySetup::hslPicked)
        setUpByPicking(*key, frame);
    else
        setUpAutomatically(*key, frame);
    return key;
}
// Keys the screen's fixture through the key's own apply after the set-up and checks it against the known alpha:
// mean error at most 3 % of full scale and the masks of alpha above one half overlapping by 97 % or more.
void expectKeyedCloseToTheKnownAlpha(QString const& screen, KeySetup setup)
{
    QString const name = QStringLiteral("%1_%2").arg(QString::fromLatin1(nameOf(setup)), screen);
    SCOPED_TRACE(name.toStdString());
    GreenScreen const& fixture = greenScreenOf(screen);
    ASSERT_FALSE(fixture.composite.isNull());
    ASSERT_EQ(fixture.alpha.size(), fixture.composite.size());
    std::unique_ptr<Chromakey> key;
    ASSERT_NO_FATAL_FAILURE(key = keySetUp(setup, fixture.composite));
    EXPECT_EQ(key->blurRadius(), 4u);

    QImage keyed = fixture.composite.copy();
    key->apply(nullptr, &keyed);
    ASSERT_EQ(keyed.size(), fixture.composite.size());
    test_support::keepPicture(test_support::overCheckerboard(keyed, 32), QStringLiteral("keyed_%1").arg(name));
    test_support::KeyQuality const quality = test_support::keyQuality(keyed, fixture.alpha);
    std::printf("%s: mean alpha error %.4f, IoU %.4f\n", name.toUtf8().constData(), quality.meanError, quality.iou);
    testing::Test::RecordProperty("mean_error_" + name.toStdString(), std::to_string(quality.meanError));
    testing::Test::RecordProperty("iou_" + name.toStdString(), std::to_string(quality.iou));
    EXPECT_LE(quality.meanError, 0.03);
    EXPECT_GE(quality.iou, 0.97);
}

// A PNG file kept in the test's pictures folder under the name as it is: packing the noisy 1080p fixture again took
// seconds.
void keepPictureFile(QString const& path, QString const& name)
{
    QString const folder = test_support::picturesFolder();
    ASSERT_FALSE(folder.isEmpty()) << "no pictures folder for " << name.toStdString();
    QDir().mkpath(folder);
    QString const kept = folder + QLatin1Char('/') + name + QStringLiteral(".png");
    QFile::remove(kept);
    EXPECT_TRUE(QFile::copy(path, kept)) << path.toStdString() << " to " << kept.toStdString();
}

// The screen's fixture kept as pictures, then keyed with each set-up.
void expectEachSetUpKeyedCloseToTheKnownAlpha(QString const& screen)
{
    GreenScreen const& fixture = greenScreenOf(screen);
    keepPictureFile(fixture.compositePath, QStringLiteral("fixture_%1").arg(screen));
    keepPictureFile(fixture.alphaPath, QStringLiteral("fixture_%1_alpha").arg(screen));
    for (KeySetup const setup : {KeySetup::hslAutosetup, KeySetup::hslPicked, KeySetup::yuvAutosetup})
        expectKeyedCloseToTheKnownAlpha(screen, setup);
}

TEST(ChromakeyKnownAlpha, EachSetUpKeysTheGreenScreenCloseToTheKnownAlpha)
{
    expectEachSetUpKeyedCloseToTheKnownAlpha(QStringLiteral("green"));
}

// The automatic HSL set-up runs on the blurred copy, where the screen's hues crowd within a few degrees at the low end
// of its box: the case that shows the hue range's low end must stay where the screen's hues begin.
TEST(ChromakeyKnownAlpha, EachSetUpKeysTheBlueScreenCloseToTheKnownAlpha)
{
    expectEachSetUpKeyedCloseToTheKnownAlpha(QStringLiteral("blue"));
}

struct OddFrame
{
    char const* name;
    QImage image;
    // The alpha every pixel must come out with: 0 keyed, 255 kept; -1 for the subject, checked by region.
    int alpha;
};

QImage filled(QSize size, QRgb colour)
{
    QImage image(size, QImage::Format_ARGB32);
    image.fill(colour);
    return image;
}

QRgb const oddGrey = qRgb(128, 128, 128);

// Keys each frame with a key set up on a small green-screen fixture (scaled to the layer's 1080p) and checks that
// the frame keeps its size and format and every pixel the alpha it must have.
void expectOddFramesSane(KeySetup setup, std::vector<OddFrame> const& frames)
{
    SCOPED_TRACE(nameOf(setup));
    GreenScreen const& fixture = greenScreenOf(QStringLiteral("green"), QSize(480, 270));
    ASSERT_FALSE(fixture.composite.isNull());
    std::unique_ptr<Chromakey> key;
    ASSERT_NO_FATAL_FAILURE(key = keySetUp(setup, fixture.composite.scaled(1920, 1080)));
    for (OddFrame const& frame : frames) {
        SCOPED_TRACE(frame.name);
        QImage keyed = frame.image.copy();
        key->apply(nullptr, &keyed);
        ASSERT_EQ(keyed.size(), frame.image.size());
        ASSERT_EQ(keyed.format(), QImage::Format_ARGB32);
        if (frame.alpha < 0) {
            // The screen at the sides keyed, the middle of the subject kept.
            EXPECT_LT(qAlpha(keyed.pixel(5, 5)), 20);
            EXPECT_LT(qAlpha(keyed.pixel(keyed.width() - 6, keyed.height() - 6)), 20);
            EXPECT_GT(qAlpha(keyed.pixel(keyed.width() / 2, keyed.height() * 2 / 3)), 235);
            test_support::keepPicture(test_support::overCheckerboard(keyed, 32),
                                      QStringLiteral("odd_%1_%2").arg(nameOf(setup), frame.name));
            continue;
        }
        int wrong = 0;
        for (int y = 0; y < keyed.height(); ++y)
            for (int x = 0; x < keyed.width(); ++x)
                wrong += std::abs(qAlpha(keyed.pixel(x, y)) - frame.alpha) > 20;
        EXPECT_EQ(wrong, 0) << "of " << keyed.width() * keyed.height() << " pixels off alpha " << frame.alpha
                            << ", the first at " << qAlpha(keyed.pixel(0, 0));
        // A grey without a trace of the screen's colour keeps its colour too.
        if (frame.alpha == 255)
            EXPECT_EQ(keyed.pixel(0, 0) & 0xffffff, oddGrey & 0xffffff);
    }
}

// Frames a layer may hand the key besides a camera's: a single pixel and sizes below and past the blur's and the
// erosion's reach, a grey frame with no screen colour, and the subject at an odd size.
std::vector<OddFrame> tinyOddAndGreyFrames()
{
    GreenScreen const& fixture = greenScreenOf(QStringLiteral("green"), QSize(480, 270));
    QRgb const screen = fixture.composite.pixel(470, 135);
    return {
        {"screen_1x1", filled({1, 1}, screen), 0},          {"grey_1x1", filled({1, 1}, oddGrey), 255},
        {"screen_3x2", filled({3, 2}, screen), 0},          {"grey_2x7", filled({2, 7}, oddGrey), 255},
        {"grey_641x359", filled({641, 359}, oddGrey), 255}, {"subject_481x271", fixture.composite.scaled(481, 271), -1},
    };
}

// A frame whose pixels are all transparent already (a picture layer with nothing drawn yet, say), black or grey
// under the alpha: keying may only take alpha away.
std::vector<OddFrame> transparentFrames()
{
    return {
        {"transparent_1x1", filled({1, 1}, qRgba(0, 0, 0, 0)), 0},
        {"transparent_480x270", filled({480, 270}, qRgba(0, 0, 0, 0)), 0},
        {"transparent_grey_33x17", filled({33, 17}, qRgba(128, 128, 128, 0)), 0},
    };
}

TEST(ChromakeyOddFrames, TinyOddAndGreyFramesComeOutSaneWithEverySetUp)
{
    for (KeySetup const setup : {KeySetup::hslAutosetup, KeySetup::hslPicked, KeySetup::yuvAutosetup})
        expectOddFramesSane(setup, tinyOddAndGreyFrames());
}

// Keying only takes alpha away, with either algorithm.
TEST(ChromakeyOddFrames, TransparentFramesStayTransparentWithEverySetUp)
{
    for (KeySetup const setup : {KeySetup::hslAutosetup, KeySetup::hslPicked, KeySetup::yuvAutosetup})
        expectOddFramesSane(setup, transparentFrames());
}

} // namespace known_alpha_test

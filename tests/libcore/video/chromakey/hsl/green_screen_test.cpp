#include "libcore/video/chromakey/hsl/argb_blurrer.h"
#include "libcore/video/chromakey/hsl/cpu_engine.h"
#include "libcore/video/chromakey/hsl/settings.h"
#include "tests/support/eventually.h"
#include "tests/support/pictures.h"
#include "tests/support/temp_folder.h"
#include "tests/support/test_main.h"

#include <QDir>
#include <QImage>
#include <QPainter>
#include <QProcess>

#include <gtest/gtest.h>

#include <cmath>
#include <map>

namespace green_screen_test {

namespace hsl = core::video::chromakey::hsl;

struct Fixture
{
    QImage composite;
    QImage alpha;
};

// Made by numpy and scikit-image: the astronaut inside a feathered silhouette with a fringe, over a lit, noisy
// green or blue screen, with the alpha it was composited with.
Fixture makeFixture(QString const& folder, QString const& screen)
{
    QString const composite = folder + QStringLiteral("/composite.png");
    QString const alpha = folder + QStringLiteral("/alpha.png");
    QProcess python;
    python.setProcessChannelMode(QProcess::ForwardedErrorChannel);
    python.start(QStringLiteral("/usr/bin/python3"),
                 {qEnvironmentVariable("VZ_SOURCE_DIR") +
                      QStringLiteral("/tests/libcore/video/chromakey/hsl/green_screen_fixture.py"),
                  QStringLiteral("1920"), QStringLiteral("1080"), composite, alpha, screen});
    bool const finished = python.waitForFinished(30000);
    if (!finished) {
        python.kill();
        python.waitForFinished();
    }
    EXPECT_TRUE(finished && python.exitStatus() == QProcess::NormalExit && python.exitCode() == 0)
        << "the fixture script failed";
    return {QImage(composite).convertToFormat(QImage::Format_ARGB32),
            QImage(alpha).convertToFormat(QImage::Format_Grayscale8)};
}

QImage overCheckerboard(QImage const& keyed)
{
    QImage board(keyed.size(), QImage::Format_ARGB32);
    QPainter painter(&board);
    for (int y = 0; y < board.height(); y += 32)
        for (int x = 0; x < board.width(); x += 32)
            painter.fillRect(x, y, 32, 32, ((x + y) / 32) % 2 ? QColor(200, 200, 200) : QColor(90, 90, 90));
    painter.drawImage(0, 0, keyed);
    return board;
}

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
void expectKeyedClose(Fixture const& fixture, std::shared_ptr<hsl::Settings> const& settings, QString const& name)
{
    hsl::CPUEngine engine(settings);
    QImage keyed = fixture.composite.copy();
    engine.apply(nullptr, &keyed, softened(keyed));

    double error = 0.0;
    long long both = 0, either = 0;
    for (int y = 0; y < keyed.height(); ++y) {
        auto const* pixels = reinterpret_cast<QRgb const*>(keyed.constScanLine(y));
        std::uint8_t const* known = fixture.alpha.constScanLine(y);
        for (int x = 0; x < keyed.width(); ++x) {
            int const ours = qAlpha(pixels[x]);
            error += std::abs(ours - known[x]) / 255.0;
            bool const a = ours > 127, b = known[x] > 127;
            both += a && b;
            either += a || b;
        }
    }
    double const meanError = error / (double(keyed.width()) * keyed.height());
    double const iou = either ? double(both) / double(either) : 0.0;
    test_support::keepPicture(overCheckerboard(keyed), name + QStringLiteral("_keyed"));
    test_support::keepPicture(fixture.composite, name + QStringLiteral("_composite"));
    std::printf("%s: mean alpha error %.4f, IoU %.4f\n", name.toUtf8().constData(), meanError, iou);
    EXPECT_LE(meanError, 0.03);
    EXPECT_GE(iou, 0.97);
}

void autosetupAndWait(std::shared_ptr<hsl::Settings> const& settings, QImage const& frame)
{
    settings->autosetup(frame);
    ASSERT_TRUE(test_support::eventuallyRunningEvents([&] { return settings->isValid(); }, 20000));
}

// One fixture of each screen for the whole program: making one takes seconds.
Fixture const& fixtureOf(QString const& screen)
{
    static test_support::TempFolder folder;
    static std::map<QString, Fixture> made;
    auto found = made.find(screen);
    if (found == made.end()) {
        test_support::TempFolder const& place = folder;
        QDir(QString::fromStdString(place.str())).mkpath(screen);
        found = made.emplace(screen, makeFixture(QString::fromStdString(place.str()) + '/' + screen, screen)).first;
    }
    return found->second;
}

TEST(HslGreenScreen, AnAutosetupKeysTheGreenScreenCloseToTheKnownAlpha)
{
    Fixture const& fixture = fixtureOf(QStringLiteral("green"));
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
    Fixture const& fixture = fixtureOf(QStringLiteral("blue"));
    ASSERT_FALSE(fixture.composite.isNull());
    auto const settings = hsl::Settings::create();
    ASSERT_NO_FATAL_FAILURE(autosetupAndWait(settings, fixture.composite));
    EXPECT_EQ(hsl::getReducingColor(settings->hueFilter()), 3);
    expectKeyedClose(fixture, settings, QStringLiteral("hsl_blue_screen_autosetup"));
}

TEST(HslGreenScreen, ThreePickedScreenColoursKeyCloseToTheKnownAlpha)
{
    Fixture const& fixture = fixtureOf(QStringLiteral("green"));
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

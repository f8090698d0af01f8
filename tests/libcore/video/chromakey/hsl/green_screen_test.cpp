#include "libcore/video/chromakey/hsl/argb_blurrer.h"
#include "libcore/video/chromakey/hsl/cpu_engine.h"
#include "libcore/video/chromakey/hsl/settings.h"
#include "tests/support/eventually.h"
#include "tests/support/pictures.h"
#include "tests/support/temp_folder.h"
#include "tests/support/test_main.h"

#include <QImage>
#include <QPainter>
#include <QProcess>

#include <gtest/gtest.h>

#include <cmath>

namespace green_screen_test {

namespace hsl = core::video::chromakey::hsl;

struct Fixture
{
    QImage composite;
    QImage alpha;
};

// Made by numpy and scikit-image: the astronaut inside a feathered silhouette with a fringe, over a lit, noisy
// green screen, with the alpha it was composited with.
Fixture makeFixture(test_support::TempFolder const& folder, int width, int height)
{
    QString const composite = QString::fromStdString((folder.path() / "composite.png").string());
    QString const alpha = QString::fromStdString((folder.path() / "alpha.png").string());
    QProcess python;
    python.setProcessChannelMode(QProcess::ForwardedErrorChannel);
    python.start(QStringLiteral("/usr/bin/python3"),
                 {qEnvironmentVariable("VZ_SOURCE_DIR") +
                      QStringLiteral("/tests/libcore/video/chromakey/hsl/green_screen_fixture.py"),
                  QString::number(width), QString::number(height), composite, alpha});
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

TEST(HslGreenScreen, AnAutosetupKeysTheScreenCloseToTheKnownAlpha)
{
    test_support::TempFolder folder;
    Fixture const fixture = makeFixture(folder, 1920, 1080);
    ASSERT_FALSE(fixture.composite.isNull());
    ASSERT_EQ(fixture.alpha.size(), fixture.composite.size());

    auto const settings = hsl::Settings::create();
    settings->autosetup(fixture.composite);
    ASSERT_TRUE(test_support::eventuallyRunningEvents([&] { return settings->isValid(); }, 20000));
    EXPECT_TRUE(settings->spillReductionEnabled());

    // As a layer keys: the mask from a copy softened by the default blur radius.
    hsl::CPUEngine engine(settings);
    QImage keyed = fixture.composite.copy();
    QImage softened(keyed.size(), QImage::Format_ARGB32);
    core::video::chromakey::utils::ARGBBlurrer blurrer(4);
    ASSERT_TRUE(blurrer.blur(softened, keyed));
    engine.apply(nullptr, &keyed, softened);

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
    test_support::keepPicture(overCheckerboard(keyed), QStringLiteral("hsl_green_screen_keyed"));
    test_support::keepPicture(fixture.composite, QStringLiteral("hsl_green_screen_composite"));
    EXPECT_LE(meanError, 0.03);
    EXPECT_GE(iou, 0.97);
    RecordProperty("mean_alpha_error", std::to_string(meanError));
    RecordProperty("iou", std::to_string(iou));
    std::printf("mean alpha error %.4f, IoU %.4f\n", meanError, iou);
}

} // namespace green_screen_test

VZ_USE_TEST_MAIN(core_application);

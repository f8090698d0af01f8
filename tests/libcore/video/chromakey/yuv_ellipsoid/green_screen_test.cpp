#include "libcore/video/chromakey/yuv_ellipsoid/cpu_engine.h"
#include "libcore/video/chromakey/yuv_ellipsoid/settings.h"

#include "tests/support/eventually.h"
#include "tests/support/pictures.h"
#include "tests/support/temp_folder.h"
#include "tests/support/test_main.h"

#include <QImage>
#include <QPainter>
#include <QProcess>
#include <QSignalSpy>

#include <gtest/gtest.h>

#include <cmath>
#include <cstdlib>

VZ_USE_TEST_MAIN(core_application);

// A screen frame composited by numpy with a known alpha, keyed by the automatic set-up and the software engine.
namespace green_screen_test {

using core::video::chromakey::yuv_ellipsoid::CPUEngine;
using core::video::chromakey::yuv_ellipsoid::ISettings;
using core::video::chromakey::yuv_ellipsoid::Settings;

// The astronaut of scikit-image inside a soft-edged head-and-shoulders silhouette with a hair-like fringe, over a
// screen with a lighting gradient, spill on the subject's border and noise. Paths, size and screen come in as
// arguments, never as code.
char const* const kFixtureScript = R"(
import sys
import numpy as np
from skimage import data, io, transform

frame_path, alpha_path = sys.argv[1], sys.argv[2]
width, height, screen = int(sys.argv[3]), int(sys.argv[4]), sys.argv[5]
rng = np.random.default_rng(50)
square = transform.resize(data.astronaut() / 255.0, (width, width, 3), anti_aliasing=True)
top = (width - height) // 4
subject = square[top:top + height]

yy, xx = np.mgrid[0:height, 0:width].astype(np.float64)
def outside(cx, cy, rx, ry):
    # Roughly the distance in pixels outside an ellipse, negative inside.
    return (np.sqrt(((xx - cx) / rx) ** 2 + ((yy - cy) / ry) ** 2) - 1.0) * min(rx, ry)
distance = np.minimum(outside(0.5 * width, 0.36 * height, 0.12 * width, 0.2 * height),
                      outside(0.5 * width, 1.0 * height, 0.32 * width, 0.46 * height))
feather = 0.004 * width
alpha = np.clip(0.5 - distance / (2.0 * feather), 0.0, 1.0)
for i in range(60):
    x0 = 0.5 * width + (i - 30) * 0.0035 * width
    angle = (i - 30) / 30.0 * 0.9
    for t in np.linspace(0.0, 0.05 * height, 80):
        x = int(round(x0 + np.sin(angle) * t))
        y = int(round(0.16 * height + 2 - np.cos(angle) * t))
        if 0 <= x < width and 0 <= y < height:
            alpha[y, x] = max(alpha[y, x], 0.55 * (1.0 - t / (0.05 * height)))

base = np.array([40, 185, 65]) if screen == 'green' else np.array([25, 70, 200])
light = (0.8 + 0.35 * xx / width) * (1.05 - 0.2 * yy / height)
background = base[None, None, :] / 255.0 * light[:, :, None]
band = np.clip(1.0 - np.abs(distance) / (4.0 * feather), 0.0, 1.0)[:, :, None]
subject = subject * (1.0 - 0.25 * band) + background * 0.25 * band
frame = alpha[:, :, None] * subject + (1.0 - alpha[:, :, None]) * background
frame = frame + rng.normal(0.0, 2.5 / 255.0, frame.shape)
io.imsave(frame_path, (np.clip(frame, 0.0, 1.0) * 255.0 + 0.5).astype(np.uint8), check_contrast=False)
io.imsave(alpha_path, (alpha * 255.0 + 0.5).astype(np.uint8), check_contrast=False)
)";

struct Fixture
{
    QImage frame;
    QImage alpha;
};

Fixture makeFixture(QString const& folder, int width, int height, QString const& screen)
{
    QString const framePath = folder + QStringLiteral("/frame.png");
    QString const alphaPath = folder + QStringLiteral("/alpha.png");
    QProcess python;
    python.start(QStringLiteral("/usr/bin/python3"),
                 {QStringLiteral("-c"), QString::fromUtf8(kFixtureScript), framePath, alphaPath, QString::number(width),
                  QString::number(height), screen});
    bool const finished = python.waitForFinished(30000);
    if (!finished)
        python.kill(), python.waitForFinished(5000);
    EXPECT_TRUE(finished && python.exitStatus() == QProcess::NormalExit && python.exitCode() == 0)
        << python.readAllStandardError().toStdString();
    return {QImage(framePath).convertToFormat(QImage::Format_ARGB32),
            QImage(alphaPath).convertToFormat(QImage::Format_Grayscale8)};
}

QImage overCheckerboard(QImage const& keyed)
{
    QImage board(keyed.size(), QImage::Format_ARGB32);
    QPainter painter(&board);
    for (int y = 0; y < board.height(); y += 16)
        for (int x = 0; x < board.width(); x += 16)
            painter.fillRect(x, y, 16, 16, ((x + y) / 16) % 2 ? QColor(200, 200, 200) : QColor(90, 90, 90));
    painter.drawImage(0, 0, keyed);
    painter.end();
    return board;
}

struct Quality
{
    double meanError = 1.0; // fraction of full scale
    double iou = 0.0;       // of the alpha > 0.5 masks
};

Quality compare(QImage const& keyed, QImage const& known)
{
    double error = 0.0;
    long long both = 0, either = 0;
    for (int y = 0; y < keyed.height(); ++y) {
        auto const* line = reinterpret_cast<QRgb const*>(keyed.constScanLine(y));
        uchar const* truth = known.constScanLine(y);
        for (int x = 0; x < keyed.width(); ++x) {
            int const a = qAlpha(line[x]);
            error += std::abs(a - int(truth[x]));
            bool const ours = a > 127, theirs = truth[x] > 127;
            both += ours && theirs;
            either += ours || theirs;
        }
    }
    return {error / 255.0 / double(keyed.width()) / double(keyed.height()),
            either ? double(both) / double(either) : 0.0};
}

TEST(YuvEllipsoidGreenScreen, AutosetupKeysTheScreenCloseToTheKnownAlpha)
{
    for (QString const& screen : {QStringLiteral("green"), QStringLiteral("blue")}) {
        SCOPED_TRACE(screen.toStdString());
        test_support::TempFolder folder;
        Fixture const fixture = makeFixture(QString::fromStdString(folder.str()), 960, 540, screen);
        ASSERT_FALSE(fixture.frame.isNull());
        ASSERT_EQ(fixture.alpha.size(), fixture.frame.size());

        auto const settings = Settings::create();
        QSignalSpy changed(settings.get(), &ISettings::ellipsoidDescChanged);
        settings->autosetup(fixture.frame);
        ASSERT_TRUE(test_support::eventuallyRunningEvents([&] { return changed.count() > 0; }, 20000));
        ASSERT_TRUE(settings->isValid());

        CPUEngine engine(settings);
        QImage keyed = fixture.frame.copy();
        engine.apply(nullptr, &keyed, fixture.frame);
        test_support::keepPicture(overCheckerboard(keyed), QStringLiteral("yuv_ellipsoid_autosetup_%1").arg(screen));
        test_support::keepPicture(fixture.frame, QStringLiteral("yuv_ellipsoid_fixture_%1").arg(screen));
        test_support::keepPicture(fixture.alpha, QStringLiteral("yuv_ellipsoid_fixture_%1_alpha").arg(screen));

        Quality const quality = compare(keyed, fixture.alpha);
        auto const key = settings->ellipsoidDesc();
        RecordProperty(("mean_error_" + screen.toStdString()).c_str(), std::to_string(quality.meanError));
        RecordProperty(("iou_" + screen.toStdString()).c_str(), std::to_string(quality.iou));
        EXPECT_LE(quality.meanError, 0.03) << "key " << key.yCenter << "," << key.uCenter << "," << key.vCenter
                                           << " radii " << key.yRadius << "," << key.uRadius << "," << key.vRadius;
        EXPECT_GE(quality.iou, 0.97);
        std::printf("%s: mean error %.4f, IoU %.4f, key (%d, %d, %d) radii (%d, %d, %d)\n", screen.toUtf8().constData(),
                    quality.meanError, quality.iou, key.yCenter, key.uCenter, key.vCenter, key.yRadius, key.uRadius,
                    key.vRadius);
    }
}

} // namespace green_screen_test

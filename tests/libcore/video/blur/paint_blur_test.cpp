// The software blur painter against a box blur that numpy computes from the same pixels, and the frames it
// refuses.

#include "libcore/media/image_sample.h"
#include "libcore/media/texture_sample.h"
#include "libcore/video/paint/blur.h"
#include "tests/support/pictures.h"
#include "tests/support/temp_folder.h"
#include "tests/support/test_main.h"

#include <QFile>
#include <QImage>
#include <QProcess>

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <vector>

VZ_USE_TEST_MAIN(gui_application);

namespace paint_blur_test {
namespace {

using core::media::ImageSample;
using core::media::IVideoSample;
using core::video::paint::Blur;

// Reads raw premultiplied ARGB pixels (width x height x 4 bytes, as Qt keeps them in memory) and a list of pixel
// regions, and writes the picture with each region box-blurred on its own: every pixel the mean of the pixels
// within the radius that lie inside its region, the radius cut as libyuv cuts it. Like libyuv, a window that
// reaches past the region's first row (column) starts at its second one: its running sums begin there. Regions
// libyuv refuses stay as they were.
char const* const kReferenceScript = R"(
import sys
import numpy as np
source, target, width, height = sys.argv[1], sys.argv[2], int(sys.argv[3]), int(sys.argv[4])
picture = np.fromfile(source, dtype=np.uint8).reshape(height, width, 4).astype(np.float64)
result = picture.copy()

def window(n, radius):
    centre = np.arange(n)
    first = np.where(centre - radius - 1 >= 0, centre - radius, 1)
    last = np.minimum(centre + radius, n - 1)
    return first, last + 1

for region in sys.argv[5:]:
    left, top, w, h = (int(v) for v in region.split(','))
    radius = min(5, h, w // 2 - 1)
    if radius <= 0 or h <= 1:
        continue
    part = picture[top:top + h, left:left + w]
    sums = np.zeros((h + 1, w + 1, 4))
    sums[1:, 1:] = part.cumsum(0).cumsum(1)
    y0, y1 = (v[:, None] for v in window(h, radius))
    x0, x1 = (v[None, :] for v in window(w, radius))
    total = sums[y1, x1] - sums[y0, x1] - sums[y1, x0] + sums[y0, x0]
    count = ((y1 - y0) * (x1 - x0))[:, :, None]
    result[top:top + h, left:left + w] = total / count
np.clip(np.rint(result), 0, 255).astype(np.uint8).tofile(target)
)";

// Opaque pixels of a fixed pseudo-random pattern: each differs from its neighbours, so every blurred pixel moves.
QImage noisePicture(QSize size)
{
    QImage image(size, QImage::Format_ARGB32_Premultiplied);
    std::uint32_t state = 12345;
    for (int y = 0; y < size.height(); ++y)
        for (int x = 0; x < size.width(); ++x) {
            state = state * 1664525u + 1013904223u;
            image.setPixel(x, y, 0xff000000u | (state >> 8));
        }
    return image;
}

bool writeRaw(QImage const& image, QString const& path)
{
    QFile file(path);
    if (!file.open(QIODevice::WriteOnly | QIODevice::Truncate))
        return false;
    for (int y = 0; y < image.height(); ++y)
        if (file.write(reinterpret_cast<char const*>(image.constScanLine(y)), image.width() * 4) != image.width() * 4)
            return false;
    return true;
}

QImage numpyBlur(QImage const& source, std::vector<QRect> const& regions, QString const& folder)
{
    QString const in = folder + QStringLiteral("/source.raw");
    QString const out = folder + QStringLiteral("/reference.raw");
    if (!writeRaw(source, in))
        return {};
    QStringList arguments{QStringLiteral("-c"),
                          QString::fromUtf8(kReferenceScript),
                          in,
                          out,
                          QString::number(source.width()),
                          QString::number(source.height())};
    for (QRect const& r : regions)
        arguments << QStringLiteral("%1,%2,%3,%4").arg(r.left()).arg(r.top()).arg(r.width()).arg(r.height());
    QProcess python;
    python.start(QStringLiteral("/usr/bin/python3"), arguments);
    bool const finished = python.waitForFinished(30000);
    if (!finished) {
        python.kill();
        python.waitForFinished();
    }
    EXPECT_TRUE(finished && python.exitStatus() == QProcess::NormalExit && python.exitCode() == 0)
        << python.readAllStandardError().toStdString();
    QFile file(out);
    if (!file.open(QIODevice::ReadOnly))
        return {};
    QByteArray const bytes = file.readAll();
    if (bytes.size() != source.width() * source.height() * 4)
        return {};
    QImage image(source.size(), QImage::Format_ARGB32_Premultiplied);
    for (int y = 0; y < image.height(); ++y)
        std::memcpy(image.scanLine(y), bytes.constData() + std::ptrdiff_t(y) * image.width() * 4,
                    std::size_t(image.width()) * 4);
    return image;
}

int channelDistance(QRgb a, QRgb b)
{
    return std::max({std::abs(qRed(a) - qRed(b)), std::abs(qGreen(a) - qGreen(b)), std::abs(qBlue(a) - qBlue(b)),
                     std::abs(qAlpha(a) - qAlpha(b))});
}

TEST(PaintBlur, RegionsMatchABoxBlurOfRadiusFiveAndTheRestStaysExact)
{
    QSize const size(200, 120);
    QImage const original = noisePicture(size);
    // A plain region, one reaching the bottom-right corner, one four pixels wide (the radius shrinks to 1), one
    // three pixels wide and one a single pixel high (both refused, so they stay sharp).
    std::list<QRectF> const mask{QRectF(0.1, 0.1, 0.3, 0.4), QRectF(0.55, 0.5, 0.45, 0.5), QRectF(0.5, 0.05, 0.02, 0.3),
                                 QRectF(0.45, 0.6, 0.015, 0.3), QRectF(0.05, 0.8, 0.3, 1.0 / 120)};
    // The pixels of each, as left = trunc(x W), width = trunc(w W), likewise down.
    std::vector<QRect> const regions{QRect(20, 12, 60, 48), QRect(110, 60, 90, 60), QRect(100, 6, 4, 36),
                                     QRect(90, 72, 3, 36), QRect(10, 96, 60, 1)};

    Blur painter;
    painter.resetMask(mask);
    std::shared_ptr<IVideoSample> frame = std::make_shared<ImageSample>(original);
    ASSERT_EQ(painter.applyBlur(frame), frame) << "blurred in place";
    QImage const blurred = static_cast<ImageSample&>(*frame).image();

    test_support::TempFolder folder;
    QImage const reference = numpyBlur(original, regions, QString::fromStdString(folder.str()));
    ASSERT_FALSE(reference.isNull());
    test_support::keepPicture(original, QStringLiteral("paint_blur_source"));
    test_support::keepPicture(blurred, QStringLiteral("paint_blur_result"));
    test_support::keepPicture(reference, QStringLiteral("paint_blur_numpy"));

    int worstInside = 0;
    int changedOutside = 0;
    int unchangedInside = 0;
    for (int y = 0; y < size.height(); ++y)
        for (int x = 0; x < size.width(); ++x) {
            QRgb const got = blurred.pixel(x, y);
            bool const inside =
                std::any_of(regions.begin(), regions.begin() + 3, [&](QRect const& r) { return r.contains(x, y); });
            if (inside) {
                worstInside = std::max(worstInside, channelDistance(got, reference.pixel(x, y)));
                unchangedInside += got == original.pixel(x, y);
            } else {
                changedOutside += got != original.pixel(x, y);
            }
        }
    EXPECT_LE(worstInside, 1);
    EXPECT_EQ(changedOutside, 0) << "outside the accepted regions every pixel is kept as it was";
    EXPECT_LT(unchangedInside, 10) << "inside them the pixels did change";

    // The buffer kept from the frame before serves a second, smaller frame the same way.
    QImage const small = noisePicture(QSize(64, 40));
    painter.resetMask({QRectF(0.25, 0.25, 0.5, 0.5)});
    std::shared_ptr<IVideoSample> next = std::make_shared<ImageSample>(small);
    ASSERT_EQ(painter.applyBlur(next), next);
    QImage const smallReference = numpyBlur(small, {QRect(16, 10, 32, 20)}, QString::fromStdString(folder.str()));
    ASSERT_FALSE(smallReference.isNull());
    QImage const smallBlurred = static_cast<ImageSample&>(*next).image();
    int worst = 0;
    for (int y = 0; y < 40; ++y)
        for (int x = 0; x < 64; ++x)
            worst = std::max(worst, channelDistance(smallBlurred.pixel(x, y), smallReference.pixel(x, y)));
    EXPECT_LE(worst, 1);
}

TEST(PaintBlur, FramesItCannotBlurGiveNull)
{
    struct Case
    {
        char const* what;
        std::list<QRectF> mask;
        std::shared_ptr<IVideoSample> frame;
    };
    std::list<QRectF> const whole{QRectF(0, 0, 1, 1)};
    Case const cases[] = {
        {"an empty mask", {}, std::make_shared<ImageSample>(noisePicture(QSize(32, 32)))},
        {"no frame", whole, nullptr},
        {"a frame on the GPU", whole, std::make_shared<core::media::TextureSample>(nullptr, false)},
        {"a null picture", whole, std::make_shared<ImageSample>(QImage())},
        {"eight bits a pixel", whole,
         std::make_shared<ImageSample>(noisePicture(QSize(32, 32)).convertToFormat(QImage::Format_Grayscale8))},
    };
    for (auto const& c : cases) {
        Blur painter;
        painter.resetMask(c.mask);
        std::shared_ptr<IVideoSample> frame = c.frame;
        EXPECT_EQ(painter.applyBlur(frame), nullptr) << c.what;
    }

    // A mask wholly outside the frame: the frame comes back untouched.
    Blur painter;
    painter.resetMask({QRectF(1.5, 0.2, 0.3, 0.3)});
    QImage const original = noisePicture(QSize(32, 32));
    std::shared_ptr<IVideoSample> frame = std::make_shared<ImageSample>(original);
    EXPECT_EQ(painter.applyBlur(frame), frame);
    EXPECT_EQ(static_cast<ImageSample&>(*frame).image(), original);
}

// Left half fully transparent but holding green colour bytes, right half opaque red: a blur of the stored bytes
// would show green along the edge, a blur of premultiplied pixels never does.
TEST(PaintBlur, TranslucentFramesBlurAsPremultipliedPixels)
{
    QImage image(40, 20, QImage::Format_ARGB32);
    for (int y = 0; y < 20; ++y)
        for (int x = 0; x < 40; ++x)
            image.setPixel(x, y, x < 20 ? 0x0000ff00u : 0xffff0000u);
    Blur painter;
    painter.resetMask({QRectF(0, 0, 1, 1)});
    std::shared_ptr<IVideoSample> frame = std::make_shared<ImageSample>(image);
    ASSERT_EQ(painter.applyBlur(frame), frame);
    QImage const result =
        static_cast<ImageSample&>(*frame).image().convertToFormat(QImage::Format_ARGB32_Premultiplied);
    test_support::keepPicture(result, QStringLiteral("paint_blur_translucent"));
    int greenest = 0;
    for (int y = 0; y < 20; ++y)
        for (int x = 0; x < 40; ++x)
            greenest = std::max(greenest, qGreen(result.pixel(x, y)));
    EXPECT_EQ(greenest, 0);
    // Across the edge the alpha ramps up and the colour is red.
    QRgb const edge = result.pixel(20, 10);
    EXPECT_GT(qAlpha(edge), 60);
    EXPECT_LT(qAlpha(edge), 200);
    EXPECT_NEAR(qRed(edge), qAlpha(edge), 1);
    EXPECT_EQ(qAlpha(result.pixel(1, 10)), 0);
    EXPECT_EQ(qAlpha(result.pixel(38, 10)), 255);
}

} // namespace
} // namespace paint_blur_test

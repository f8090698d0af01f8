#include "libcore/video/helpers/band_pool.h"
#include "libcore/video/transition/crossfade_pixels.h"
#include "tests/support/frame_compare.h"

#include <gtest/gtest.h>

#include <QColor>
#include <QImage>
#include <QPainter>

#include <cstring>
#include <string>
#include <vector>

namespace {

using core::video::transition::crossfadeInOnePass;

// What the painter makes of the three steps one after the other.
QImage paintedCrossfade(QImage const& before, QColor const& background, QImage const& outgoing, QImage const& incoming,
                        double opacity)
{
    QImage image = before.copy();
    QPainter painter(&image);
    painter.setCompositionMode(QPainter::CompositionMode_Source);
    painter.fillRect(image.rect(), background);
    painter.setCompositionMode(QPainter::CompositionMode_SourceOver);
    painter.drawImage(QRectF(image.rect()), outgoing, QRectF(outgoing.rect()));
    painter.setOpacity(opacity);
    painter.drawImage(QRectF(image.rect()), incoming, QRectF(incoming.rect()));
    painter.end();
    return image;
}

// Byte for byte the painter's frame at every opacity the painter tells apart (its 256ths, and values between them
// that its rounding sends either way), over opaque, translucent and clear backgrounds, with opaque and translucent
// pictures; an odd width, so that the rows end between the wide steps.
TEST(CrossfadePixels, ThePaintersFrameAtEveryOpacity)
{
    QSize const size(67, 3);
    QImage const before = test_support::randomPremultipliedImage(size.width(), size.height(), 40, false);
    struct Pictures
    {
        char const* name;
        QImage outgoing;
        QImage incoming;
    };
    // Opaque but for the last pixel of every sixteen: runs of both widths of the wide rows, opaque and not.
    QImage mostlyOpaque = test_support::randomPremultipliedImage(size.width(), size.height(), 47, true);
    for (int y = 0; y < size.height(); ++y) {
        for (int x = 15; x < size.width(); x += 16)
            reinterpret_cast<QRgb*>(mostlyOpaque.scanLine(y))[x] = qPremultiply(qRgba(200, 100, 50, 128));
    }
    std::vector<Pictures> const pictures = {
        {"opaque", test_support::randomPremultipliedImage(size.width(), size.height(), 41, true),
         test_support::randomPremultipliedImage(size.width(), size.height(), 42, true)},
        {"translucent", test_support::randomPremultipliedImage(size.width(), size.height(), 43, false),
         test_support::randomPremultipliedImage(size.width(), size.height(), 44, false)},
        {"opaque under translucent", test_support::randomPremultipliedImage(size.width(), size.height(), 45, true),
         test_support::randomPremultipliedImage(size.width(), size.height(), 46, false)},
        {"opaque but one pixel in sixteen", mostlyOpaque,
         test_support::randomPremultipliedImage(size.width(), size.height(), 48, true)},
    };
    std::vector<double> opacities;
    for (int step = 0; step <= 256; ++step) {
        opacities.push_back(step / 256.0);
        opacities.push_back((step + 0.5) / 256.0);
    }
    for (double const odd : {-0.25, 1e-9, 1.0 / 3.0, 0.999999, 1.5})
        opacities.push_back(odd);

    for (Pictures const& p : pictures) {
        for (QColor const& background :
             {QColor(Qt::black), QColor(Qt::white), QColor(Qt::transparent), QColor(90, 160, 30, 100)}) {
            for (double const opacity : opacities) {
                SCOPED_TRACE(std::string(p.name) + ", background " + background.name(QColor::HexArgb).toStdString() +
                             ", opacity " + std::to_string(opacity));
                QImage const expected = paintedCrossfade(before, background, p.outgoing, p.incoming, opacity);
                QImage actual = before.copy();
                ASSERT_TRUE(crossfadeInOnePass(actual, background, p.outgoing, p.incoming, opacity, nullptr));
                int const at = test_support::firstDifferentPixel(actual, expected);
                ASSERT_EQ(at, -1) << "pixel " << at % size.width() << ", " << at / size.width() << " is " << std::hex
                                  << reinterpret_cast<QRgb const*>(actual.constBits())[at] << ", not "
                                  << reinterpret_cast<QRgb const*>(expected.constBits())[at];
            }
        }
    }
}

// Opaque pictures whose every channel takes every value, under and over, byte for byte the painter's frame at each of
// its opacities: the scaling of both pictures by constant factors rounds as the painter's does for each value.
TEST(CrossfadePixels, EveryChannelValueOfOpaquePictures)
{
    QImage outgoing(256, 2, QImage::Format_ARGB32_Premultiplied);
    QImage incoming(256, 2, QImage::Format_ARGB32_Premultiplied);
    for (int x = 0; x < 256; ++x) {
        auto* const out = reinterpret_cast<QRgb*>(outgoing.scanLine(0));
        auto* const in = reinterpret_cast<QRgb*>(incoming.scanLine(0));
        out[x] = qRgba(x, (x * 13) & 255, 255 - x, 255);
        in[x] = qRgba(255 - x, x, (x * 7) & 255, 255);
        reinterpret_cast<QRgb*>(outgoing.scanLine(1))[x] = in[x];
        reinterpret_cast<QRgb*>(incoming.scanLine(1))[x] = out[x];
    }
    QImage before(outgoing.size(), QImage::Format_ARGB32_Premultiplied);
    before.fill(0x40302010u);
    for (int step = 0; step <= 256; ++step) {
        double const opacity = step / 256.0;
        SCOPED_TRACE("opacity " + std::to_string(opacity));
        QImage const expected = paintedCrossfade(before, Qt::black, outgoing, incoming, opacity);
        QImage actual = before.copy();
        ASSERT_TRUE(crossfadeInOnePass(actual, Qt::black, outgoing, incoming, opacity, nullptr));
        int const at = test_support::firstDifferentPixel(actual, expected);
        ASSERT_EQ(at, -1) << "pixel " << at % 256 << ", " << at / 256 << " is " << std::hex
                          << reinterpret_cast<QRgb const*>(actual.constBits())[at] << ", not "
                          << reinterpret_cast<QRgb const*>(expected.constBits())[at];
    }
}

// A full HD frame shared out between four threads is the one the calling thread makes alone.
TEST(CrossfadePixels, BandsGiveTheOneThreadFrame)
{
    QImage const outgoing = test_support::randomPremultipliedImage(1920, 1080, 47, false);
    QImage const incoming = test_support::randomPremultipliedImage(1920, 1080, 48, true);
    QImage alone(1920, 1080, QImage::Format_ARGB32_Premultiplied);
    QImage banded = alone.copy();
    ASSERT_TRUE(crossfadeInOnePass(alone, Qt::black, outgoing, incoming, 0.4, nullptr));
    core::video::helpers::BandPool pool(3);
    ASSERT_TRUE(crossfadeInOnePass(banded, Qt::black, outgoing, incoming, 0.4, &pool));
    EXPECT_EQ(test_support::firstDifferentPixel(banded, alone), -1);
    EXPECT_EQ(test_support::firstDifferentPixel(banded, paintedCrossfade(banded, Qt::black, outgoing, incoming, 0.4)),
              -1);
}

// Pictures of another format or size, or a target of another format, are left to the painter: nothing changes.
TEST(CrossfadePixels, OtherFormatsAndSizesAreRefused)
{
    QImage const picture = test_support::randomPremultipliedImage(64, 8, 49, true);
    struct Refused
    {
        char const* name;
        QImage target;
        QImage outgoing;
        QImage incoming;
    };
    std::vector<Refused> const cases = {
        {"RGB32 target", QImage(64, 8, QImage::Format_RGB32), picture, picture},
        {"RGB32 outgoing picture", QImage(64, 8, QImage::Format_ARGB32_Premultiplied),
         picture.convertToFormat(QImage::Format_RGB32), picture},
        {"straight-alpha incoming picture", QImage(64, 8, QImage::Format_ARGB32_Premultiplied), picture,
         picture.convertToFormat(QImage::Format_ARGB32)},
        {"smaller picture", QImage(64, 8, QImage::Format_ARGB32_Premultiplied), picture, picture.copy(0, 0, 63, 8)},
        {"null picture", QImage(64, 8, QImage::Format_ARGB32_Premultiplied), QImage(), picture},
        {"null target", QImage(), picture, picture},
    };
    for (Refused const& c : cases) {
        SCOPED_TRACE(c.name);
        QImage target = c.target;
        target.fill(0x12345678u);
        QImage const untouched = target.copy();
        EXPECT_FALSE(crossfadeInOnePass(target, Qt::black, c.outgoing, c.incoming, 0.5, nullptr));
        EXPECT_EQ(target, untouched);
    }
}

} // namespace

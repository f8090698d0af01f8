#pragma once

// What the tests of a layer with a replaced background share: the green-screen frame with its known alpha (made
// once per program), the engines of both back-ends, the layer set up to replace its background by colour keying,
// the composite it should show, and the measures of how far two pictures are apart.

#include "libcore/media/image_sample.h"
#include "libcore/settings/settings.h"
#include "libcore/settings/video.h"
#include "libcore/video/chromakey/chromakey.h"
#include "libcore/video/chromakey/hsl/argb_blurrer.h"
#include "libcore/video/chromakey/i_setupable.h"
#include "libcore/video/layer/layer.h"
#include "libcore/video/render/cpu_context.h"
#include "libcore/video/virtual_background/mode.h"
#include "libcore/video/virtual_background/virtual_background.h"
#include "tests/libcore/video/layer/layer_draw_support.h"
#include "tests/support/green_screen.h"
#include "tests/support/neutral_core.h"

#include <QImage>
#include <QString>

#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <cmath>
#include <cstdlib>
#include <memory>
#include <vector>

namespace replace_fixture {

// The layer is drawn at half the fixture's size: the bounds below are taken at that size.
QSize const layerSize(960, 540);

using test_support::GreenScreen;

// The green screen at 1920 x 1080, made once per program.
inline GreenScreen const& greenScreen()
{
    return test_support::greenScreenOf(QStringLiteral("green"));
}

// The software engine at the layer's size, whose UI context makes the background picture's sample.
class SoftwareCore : public test_support::NeutralCore
{
public:
    core::video::RenderType renderType() const override { return core::video::RenderType::Software; }
    core::video::render::IContext* uiContext() const override { return &m_context; }
    QSize frameSize() const override { return layerSize; }

private:
    mutable core::video::render::CpuContext m_context;
};

// Replace by colour keying, the key set up automatically from the picture unless told otherwise.
inline void
replaceByKey(core::video::layer::Layer& layer, QString const& background, bool blurred,
             core::video::chromakey::AlgorithmType algorithm = core::video::chromakey::AlgorithmType::hsl_keying,
             core::video::chromakey::SetupMode setup = core::video::chromakey::SetupMode::autosetup)
{
    core::settings::globalSettings()->video()->enableSourceNativeSize(false);
    layer.chromakey()->setAlgorithmType(algorithm);
    layer.chromakey()->setSetupMode(setup);
    core::video::virtual_background::VirtualBackground& replaced = *layer.virtualBackground();
    replaced.setMode(core::video::virtual_background::Mode::Replace);
    replaced.setUseChromakey(true);
    replaced.setBackground(background);
    replaced.setBackgroundImageBlurred(blurred);
    replaced.enable();
    ASSERT_TRUE(layer.chromakey()->isEnabled());
}

// Whether the key's current settings have been set up.
inline bool keySetUp(core::video::layer::Layer& layer)
{
    auto const setupable =
        std::dynamic_pointer_cast<core::video::chromakey::ISetupable>(layer.chromakey()->currentAlgorithmSettings());
    return setupable && setupable->isValid();
}

// The layer drawn on the software back-end over the whole of a transparent frame of the layer's size.
inline QImage drawnInSoftware(core::video::layer::Layer& layer)
{
    QImage image(layerSize, QImage::Format_ARGB32_Premultiplied);
    image.fill(Qt::transparent);
    auto const frame = std::make_shared<core::media::ImageSample>(image);
    core::video::render::CpuContext context;
    EXPECT_TRUE(layer.draw(nullptr, frame, QRectF(QPointF(0, 0), QSizeF(layerSize)), &context));
    return frame->image().convertToFormat(QImage::Format_ARGB32);
}

// The background as the virtual background blurs a still picture: 0.028 of half its width.
inline QImage blurredAsBackground(QImage const& picture)
{
    QImage blurred = picture.convertToFormat(QImage::Format_ARGB32);
    QImage const copy = blurred.copy();
    core::video::chromakey::utils::ARGBBlurrer blurrer(5);
    blurrer.setRadius(std::max(1, int(0.028 * (blurred.width() / 2))));
    EXPECT_TRUE(blurrer.blur(blurred, copy));
    return blurred;
}

// The fixture's composite and its known alpha at the layer's size, scaled once per program: the composite 32-bit
// ARGB, the alpha one grey level a pixel, row after row.
inline QImage const& knownSubject()
{
    static QImage const subject = greenScreen()
                                      .composite.scaled(layerSize, Qt::IgnoreAspectRatio, Qt::SmoothTransformation)
                                      .convertToFormat(QImage::Format_ARGB32);
    return subject;
}

inline std::vector<int> const& knownAlpha()
{
    static std::vector<int> const grey = [] {
        QImage const alpha = greenScreen().alpha.scaled(layerSize, Qt::IgnoreAspectRatio, Qt::SmoothTransformation);
        std::vector<int> levels;
        levels.reserve(std::size_t(layerSize.width()) * std::size_t(layerSize.height()));
        for (int y = 0; y < layerSize.height(); ++y)
            for (int x = 0; x < layerSize.width(); ++x)
                levels.push_back(qGray(alpha.pixel(x, y)));
        return levels;
    }();
    return grey;
}

// What the layer should show: the fixture's subject with its known alpha over the background, both at the
// layer's size. The fixture's composite stands for the subject's colours; only on the soft edge, where the screen
// shows through it, does that differ from the true subject.
inline QImage knownComposite(QImage const& background)
{
    QImage const& subject = knownSubject();
    std::vector<int> const& alpha = knownAlpha();
    QImage const behind = background.convertToFormat(QImage::Format_ARGB32)
                              .scaled(layerSize, Qt::IgnoreAspectRatio, Qt::SmoothTransformation)
                              .convertToFormat(QImage::Format_ARGB32);
    QImage composed(layerSize, QImage::Format_ARGB32);
    int const width = layerSize.width();
    for (int y = 0; y < layerSize.height(); ++y) {
        QRgb const* top = reinterpret_cast<QRgb const*>(subject.constScanLine(y));
        QRgb const* bottom = reinterpret_cast<QRgb const*>(behind.constScanLine(y));
        QRgb* out = reinterpret_cast<QRgb*>(composed.scanLine(y));
        int const* row = alpha.data() + std::size_t(y) * std::size_t(width);
        for (int x = 0; x < width; ++x) {
            double const a = row[x] / 255.0;
            QRgb const s = top[x];
            QRgb const b = bottom[x];
            out[x] = qRgb(int(std::lround(a * qRed(s) + (1.0 - a) * qRed(b))),
                          int(std::lround(a * qGreen(s) + (1.0 - a) * qGreen(b))),
                          int(std::lround(a * qBlue(s) + (1.0 - a) * qBlue(b))));
        }
    }
    return composed;
}

// How far two pictures of one size are apart: the mean absolute difference of each colour channel, and a high
// percentile of the worst channel's difference per pixel.
struct Distance
{
    std::array<double, 3> mean{};
    int percentile99 = 0;
    double worstMean() const { return *std::max_element(mean.begin(), mean.end()); }
};

inline std::ostream& operator<<(std::ostream& out, Distance const& d)
{
    return out << "mean (" << d.mean[0] << ", " << d.mean[1] << ", " << d.mean[2] << "), 99th percentile "
               << d.percentile99;
}

inline Distance distance(QImage const& first, QImage const& second)
{
    Distance d;
    EXPECT_EQ(first.size(), second.size());
    if (first.size() != second.size())
        return d;
    QImage const a = first.convertToFormat(QImage::Format_ARGB32);
    QImage const b = second.convertToFormat(QImage::Format_ARGB32);
    std::array<double, 3> sums{};
    // How many pixels have each worst-channel difference, 0 to 255: the percentile is read off the counts.
    std::array<long, 256> worst{};
    for (int y = 0; y < a.height(); ++y) {
        QRgb const* p = reinterpret_cast<QRgb const*>(a.constScanLine(y));
        QRgb const* q = reinterpret_cast<QRgb const*>(b.constScanLine(y));
        for (int x = 0; x < a.width(); ++x) {
            int const dr = std::abs(qRed(p[x]) - qRed(q[x]));
            int const dg = std::abs(qGreen(p[x]) - qGreen(q[x]));
            int const db = std::abs(qBlue(p[x]) - qBlue(q[x]));
            sums[0] += dr;
            sums[1] += dg;
            sums[2] += db;
            int const most = dr > dg ? (dr > db ? dr : db) : (dg > db ? dg : db);
            ++worst[std::size_t(most)];
        }
    }
    long const count = long(a.width()) * long(a.height());
    for (int c = 0; c < 3; ++c)
        d.mean[c] = sums[c] / double(count);
    // The difference at position count * 0.99 of them all in ascending order.
    long const at = long(double(count) * 0.99);
    long below = 0;
    for (int level = 0; level < 256; ++level) {
        below += worst[std::size_t(level)];
        if (below > at) {
            d.percentile99 = level;
            break;
        }
    }
    return d;
}

// Alpha against the fixture's known alpha at the layer's size: the mean absolute error as a fraction of full
// scale, and the share of pixels of the screen (known alpha 0) left more than a quarter opaque.
struct AlphaError
{
    double mean = 1.0;
    double opaqueScreen = 1.0;
};

inline AlphaError alphaError(QImage const& drawn)
{
    std::vector<int> const& known = knownAlpha();
    QImage const image = drawn.convertToFormat(QImage::Format_ARGB32);
    EXPECT_EQ(image.size(), layerSize);
    if (image.size() != layerSize)
        return {};
    double sum = 0;
    long screen = 0;
    long opaque = 0;
    for (int y = 0; y < image.height(); ++y) {
        QRgb const* line = reinterpret_cast<QRgb const*>(image.constScanLine(y));
        int const* row = known.data() + std::size_t(y) * std::size_t(image.width());
        for (int x = 0; x < image.width(); ++x) {
            int const k = row[x];
            int const a = qAlpha(line[x]);
            sum += std::abs(a - k);
            if (k == 0) {
                ++screen;
                if (a > 64)
                    ++opaque;
            }
        }
    }
    AlphaError e;
    e.mean = sum / (255.0 * image.width() * image.height());
    e.opaqueScreen = screen ? double(opaque) / double(screen) : 1.0;
    return e;
}

} // namespace replace_fixture

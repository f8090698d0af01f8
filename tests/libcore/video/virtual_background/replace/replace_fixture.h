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

// What the layer should show: the fixture's subject with its known alpha over the background, both at the
// layer's size. The fixture's composite stands for the subject's colours; only on the soft edge, where the screen
// shows through it, does that differ from the true subject.
inline QImage knownComposite(QImage const& background)
{
    GreenScreen const& screen = greenScreen();
    QImage const subject = screen.composite.scaled(layerSize, Qt::IgnoreAspectRatio, Qt::SmoothTransformation);
    QImage const alpha = screen.alpha.scaled(layerSize, Qt::IgnoreAspectRatio, Qt::SmoothTransformation);
    QImage const behind = background.convertToFormat(QImage::Format_ARGB32)
                              .scaled(layerSize, Qt::IgnoreAspectRatio, Qt::SmoothTransformation);
    QImage composed(layerSize, QImage::Format_ARGB32);
    for (int y = 0; y < layerSize.height(); ++y) {
        for (int x = 0; x < layerSize.width(); ++x) {
            double const a = qGray(alpha.pixel(x, y)) / 255.0;
            QRgb const s = subject.pixel(x, y);
            QRgb const b = behind.pixel(x, y);
            auto mix = [&](int top, int bottom) { return int(std::lround(a * top + (1.0 - a) * bottom)); };
            composed.setPixel(x, y, qRgb(mix(qRed(s), qRed(b)), mix(qGreen(s), qGreen(b)), mix(qBlue(s), qBlue(b))));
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
    std::vector<int> worst;
    worst.reserve(std::size_t(a.width()) * std::size_t(a.height()));
    for (int y = 0; y < a.height(); ++y) {
        for (int x = 0; x < a.width(); ++x) {
            QRgb const p = a.pixel(x, y);
            QRgb const q = b.pixel(x, y);
            int const dr = std::abs(qRed(p) - qRed(q));
            int const dg = std::abs(qGreen(p) - qGreen(q));
            int const db = std::abs(qBlue(p) - qBlue(q));
            sums[0] += dr;
            sums[1] += dg;
            sums[2] += db;
            worst.push_back(std::max({dr, dg, db}));
        }
    }
    double const count = double(worst.size());
    for (int c = 0; c < 3; ++c)
        d.mean[c] = sums[c] / count;
    auto const at = worst.begin() + std::ptrdiff_t(count * 0.99);
    std::nth_element(worst.begin(), at, worst.end());
    d.percentile99 = *at;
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
    QImage const known = greenScreen().alpha.scaled(layerSize, Qt::IgnoreAspectRatio, Qt::SmoothTransformation);
    QImage const image = drawn.convertToFormat(QImage::Format_ARGB32);
    double sum = 0;
    long screen = 0;
    long opaque = 0;
    for (int y = 0; y < image.height(); ++y) {
        for (int x = 0; x < image.width(); ++x) {
            int const k = qGray(known.pixel(x, y));
            int const a = qAlpha(image.pixel(x, y));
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

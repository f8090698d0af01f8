// One opaque 1920 x 1080 layer picture drawn into a 1920 x 1080 target with a layer's effects, on the OpenGL
// back-end's painter against the software back-end, in the same run. The effects are a palette (brightness,
// contrast and saturation), rounded corners and, on the OpenGL side, an HSL green chroma key.
//
// The software back-end has no keying engine, so keying is timed on the OpenGL side only: BM_GlLayerNoKey is the
// same draw without the key, the figure to hold against BM_SoftwareLayer. The software side does what that
// back-end does with the same effects: the palette applied to a copy of the frame, then the frame drawn with
// QPainter through the layer drawing, clipped to an antialiased rounded rect.
//
// The OpenGL figures are timed until a fence placed after the draw has signalled. Needs a display with OpenGL
// (Xvfb and Mesa's llvmpipe do); the time per frame of each and their ratios are printed after the run.
#include "libcore/video/chromakey/chromakey.h"
#include "libcore/video/gl/factory.h"
#include "libcore/video/gl/fence.h"
#include "libcore/video/gl/framebuffer.h"
#include "libcore/video/gl/offscreen_context.h"
#include "libcore/video/gl/painter/painter.h"
#include "libcore/video/gl/texture.h"
#include "libcore/video/gl/video_layer_painter.h"
#include "libcore/video/layer_transform.h"
#include "libcore/video/palette.h"
#include "tests/support/green_key_settings.h"

#include "bench/frame_baseline.h"
#include "bench/gl_bench_main.h"
#include "bench/timing_reporter.h"

#include <benchmark/benchmark.h>

#include <QColor>
#include <QImage>
#include <QPainter>
#include <QPainterPath>

#include <cstdint>
#include <cstdio>
#include <cstring>
#include <memory>

namespace {

namespace chromakey = core::video::chromakey;

constexpr int frameWidth = 1920;
constexpr int frameHeight = 1080;
constexpr unsigned long long fenceWaitNs = 10'000'000'000ull;
// Half of the largest radius the picture allows, in the OpenGL filter's terms (a share of half the short side).
constexpr float cornerRadius = 0.5f;

core::gl::OffscreenContext* context = nullptr;

core::video::Palette layerPalette()
{
    core::video::Palette palette;
    palette.brightness = 20;
    palette.contrast = 30;
    palette.saturation = 40;
    return palette;
}

// Random bytes made opaque, straight RGBA for the texture.
QImage const& picture()
{
    static QImage const held = [] {
        QImage image = bench::randomFrame(frameWidth, frameHeight, QImage::Format_RGBA8888, 1);
        auto* const bytes = image.bits();
        for (qsizetype i = 3; i < image.sizeInBytes(); i += 4)
            bytes[i] = 255;
        return image;
    }();
    return held;
}

void glLayer(benchmark::State& state, bool keyed)
{
    auto const* const factory = static_cast<core::gl::Factory const*>(context->factory().get());
    QSize const size(frameWidth, frameHeight);
    auto const source =
        factory->createTexture(size, GL_RGBA, GL_UNSIGNED_BYTE, reinterpret_cast<char const*>(picture().constBits()));
    auto const target = factory->createTexture(size, GL_RGBA, GL_UNSIGNED_BYTE, nullptr);
    target->setClearColor(QColor(0, 0, 0, 0));

    auto const filter = factory->createGpuLayerTransform(context);
    auto* const layer = dynamic_cast<core::gl::VideoLayerPainter*>(filter.get());
    if (!layer) {
        state.SkipWithError("The factory made no OpenGL layer transform");
        return;
    }
    layer->processPalette(layerPalette(), true);
    layer->processRoundedCorners(cornerRadius, QRectF(0, 0, 1, 1), true);
    chromakey::Chromakey key(nullptr);
    key.installAlgorithmSettings(std::make_shared<test_support::GreenKeySettings>());
    key.setEnabled(true);
    if (keyed)
        layer->processChromakey(key, true);

    core::video::LayerTransform transform;
    transform.gpuLayerTransform = filter.get();
    core::gl::Framebuffer framebuffer;
    core::gl::Painter painter(&framebuffer);
    QRectF const rect(0, 0, frameWidth, frameHeight);
    auto const draw = [&] {
        // Cleared per frame like the software target, so both blend over transparent pixels.
        target->setNeedClearing(true);
        painter.drawFrame(target.get(), source.get(), rect, rect, transform);
        core::gl::Fence().waitSync(fenceWaitNs, GL_SYNC_FLUSH_COMMANDS_BIT);
    };
    // The first draw builds the program with the effects' functions; a running layer does not pay for it.
    draw();
    for (auto _ : state)
        draw();
    state.SetItemsProcessed(state.iterations());
}

void BM_GlLayer(benchmark::State& state)
{
    glLayer(state, true);
}

void BM_GlLayerNoKey(benchmark::State& state)
{
    glLayer(state, false);
}

void BM_SoftwareLayer(benchmark::State& state)
{
    // The software back-end's frames are premultiplied ARGB32.
    QImage const frame = picture().convertToFormat(QImage::Format_ARGB32_Premultiplied);
    QImage adjusted(frame.size(), frame.format());
    QImage output(frameWidth, frameHeight, QImage::Format_ARGB32_Premultiplied);
    QRectF const rect(0, 0, frameWidth, frameHeight);
    // The radius in pixels whose half-alpha line falls where the OpenGL filter's does.
    double const radius = (frameHeight / 2.0 - 0.5) * cornerRadius + 0.5;
    QPainterPath corners;
    corners.addRoundedRect(rect, radius, radius);
    core::video::Palette const palette = layerPalette();
    // Fitted and centred, as a layer's default transform places it: here one to one.
    core::video::LayerTransform const placement;
    std::size_t const bytes = std::size_t(frame.sizeInBytes());
    for (auto _ : state) {
        // The palette changes pixels in place, so it works on a copy: the source keeps its frame.
        std::memcpy(adjusted.bits(), frame.constBits(), bytes);
        core::video::applyPalette(&adjusted, adjusted.rect(), palette);
        output.fill(Qt::transparent);
        QPainter qp(&output);
        qp.setRenderHint(QPainter::Antialiasing);
        qp.setClipPath(corners);
        core::video::drawImageWithTransform(adjusted, &qp, rect, &placement, nullptr);
    }
    benchmark::DoNotOptimize(output.constBits());
    state.SetItemsProcessed(state.iterations());
}

// Wall time throughout: the OpenGL side spends its frame waiting on the fence, which costs this thread no CPU.
BENCHMARK(BM_GlLayer)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(BM_GlLayerNoKey)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(BM_SoftwareLayer)->Unit(benchmark::kMillisecond)->UseRealTime();

void printRatios(bench::TimingReporter const& reporter)
{
    double const keyed = reporter.seconds("BM_GlLayer");
    double const unkeyed = reporter.seconds("BM_GlLayerNoKey");
    double const software = reporter.seconds("BM_SoftwareLayer");
    if (keyed <= 0.0 || unkeyed <= 0.0 || software <= 0.0)
        return;
    std::printf("\n%dx%d layer per frame: OpenGL keyed %.2f ms, OpenGL without key %.2f ms, software %.2f ms\n",
                frameWidth, frameHeight, keyed * 1e3, unkeyed * 1e3, software * 1e3);
    std::printf("OpenGL without key / software %.2f, OpenGL keyed / software %.2f, keyed / without key %.2f\n",
                unkeyed / software, keyed / software, keyed / unkeyed);
    std::fflush(stdout);
}

} // namespace

int main(int argc, char** argv)
{
    return bench::runGlBenchmarks(argc, argv, context, printRatios);
}

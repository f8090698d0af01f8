// A 1920 x 1080 crossfade on the OpenGL back-end's transition renderer against the software drawing of the same
// two frames, in the same run. The OpenGL figure is timed until the GPU has finished (a fence waited for), the
// software figure draws into a premultiplied QImage as the software back-end does. Needs a display with OpenGL
// (Xvfb and Mesa's llvmpipe do); the ratio of the two is printed after the run.
#include "libcore/media/texture_sample.h"
#include "libcore/video/gl/context_registry.h"
#include "libcore/video/gl/factory.h"
#include "libcore/video/gl/fence.h"
#include "libcore/video/gl/functions.h"
#include "libcore/video/gl/offscreen_context.h"
#include "libcore/video/gl/transitions/transition_renderer.h"
#include "libcore/video/transition/drawing.h"

#include "bench/frame_baseline.h"
#include "bench/gl_bench_main.h"
#include "bench/timing_reporter.h"

#include <benchmark/benchmark.h>

#include <QGuiApplication>
#include <QImage>
#include <QOpenGLContext>
#include <QPainter>
#include <QThread>

#include <cstdint>
#include <cstdio>
#include <memory>

namespace {

constexpr int frameWidth = 1920;
constexpr int frameHeight = 1080;
constexpr unsigned long long fenceWaitNs = 10'000'000'000ull;
// The progress steps through one second of frames at 30 per second.
constexpr int frameSpan = 30;

core::gl::OffscreenContext* context = nullptr;

QImage randomFrame(std::uint32_t seed)
{
    QImage image = bench::randomFrame(frameWidth, frameHeight, QImage::Format_RGBA8888, seed);
    auto* const bytes = image.bits();
    // Opaque, as composed scenes are.
    for (qsizetype i = 3; i < image.sizeInBytes(); i += 4)
        bytes[i] = 255;
    return image;
}

struct Frames
{
    QImage incoming = randomFrame(1);
    QImage outgoing = randomFrame(2);
};

Frames const& frames()
{
    static Frames const held;
    return held;
}

std::shared_ptr<core::media::IVideoSample> sampleOf(core::gl::Factory const& factory, QImage const* image)
{
    return std::shared_ptr<core::media::IVideoSample>(
        factory.createSample(unsigned(frameWidth), unsigned(frameHeight),
                             image ? reinterpret_cast<char const*>(image->constBits()) : nullptr));
}

void BM_GlCrossfade(benchmark::State& state)
{
    auto const* const factory = static_cast<core::gl::Factory const*>(context->factory().get());
    auto const incoming = sampleOf(*factory, &frames().incoming);
    auto const outgoing = sampleOf(*factory, &frames().outgoing);
    auto const output = sampleOf(*factory, nullptr);
    std::unique_ptr<core::video::render::ITransitionRenderer> renderer(factory->createTransitionRenderer());
    int frame = 0;
    // The first run builds the program; it is not what a running transition pays per frame.
    renderer->run(core::video::transition::Type::Crossfade, output, QRect(), incoming, outgoing, 0.0);
    core::gl::Fence().waitSync(fenceWaitNs, GL_SYNC_FLUSH_COMMANDS_BIT);
    for (auto _ : state) {
        double const progress = double(frame % frameSpan) / frameSpan;
        ++frame;
        renderer->run(core::video::transition::Type::Crossfade, output, QRect(), incoming, outgoing, progress);
        core::gl::Fence().waitSync(fenceWaitNs, GL_SYNC_FLUSH_COMMANDS_BIT);
    }
    state.SetItemsProcessed(state.iterations());
}

void BM_SoftwareCrossfade(benchmark::State& state)
{
    QImage output(frameWidth, frameHeight, QImage::Format_RGBA8888_Premultiplied);
    QRectF const rect(0, 0, frameWidth, frameHeight);
    int frame = 0;
    for (auto _ : state) {
        float const progress = float(frame % frameSpan) / frameSpan;
        ++frame;
        output.fill(Qt::transparent);
        QPainter painter(&output);
        core::video::transition::drawBackgroundWithTransition(&painter, rect, frames().outgoing, progress,
                                                              core::video::transition::Type::Crossfade);
        core::video::transition::drawForegroundWithTransition(&painter, rect, frames().incoming, progress,
                                                              core::video::transition::Type::Crossfade);
    }
    benchmark::DoNotOptimize(output.constBits());
    state.SetItemsProcessed(state.iterations());
}

BENCHMARK(BM_GlCrossfade)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_SoftwareCrossfade)->Unit(benchmark::kMillisecond);

void printRatio(bench::TimingReporter const& reporter)
{
    double const gl = reporter.seconds("BM_GlCrossfade");
    double const software = reporter.seconds("BM_SoftwareCrossfade");
    if (gl <= 0.0 || software <= 0.0)
        return;
    std::printf("\n%dx%d crossfade per frame: OpenGL %.2f ms, software %.2f ms, OpenGL / software %.2f\n", frameWidth,
                frameHeight, gl * 1e3, software * 1e3, gl / software);
    std::fflush(stdout);
}

} // namespace

int main(int argc, char** argv)
{
    return bench::runGlBenchmarks(argc, argv, context, printRatio);
}

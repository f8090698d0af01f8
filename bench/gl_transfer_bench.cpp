// The OpenGL back-end's pixel transfer at 1920 x 1080 BGRA: uploads into a texture and read-backs into an image,
// each directly and through pixel buffers, and the factory's painter drawing one full-frame texture, next to a
// memcpy of the same bytes in the same run. Each operation is timed until the GPU has finished it (its fence
// waited for, or the mapped bytes copied out). Needs a display
// with OpenGL (Xvfb and Mesa's llvmpipe do); the ratios to the memcpy are printed after the run.
#include "libcore/media/texture_sample.h"
#include "libcore/video/gl/bindable.h"
#include "libcore/video/gl/context_registry.h"
#include "libcore/video/gl/factory.h"
#include "libcore/video/gl/fence.h"
#include "libcore/video/gl/framebuffer.h"
#include "libcore/video/gl/functions.h"
#include "libcore/video/gl/offscreen_context.h"
#include "libcore/video/gl/texture.h"
#include "libcore/video/gl/transfer/pbo_image_downloader.h"
#include "libcore/video/gl/transfer/pbo_image_uploader.h"
#include "libcore/video/gl/transfer/texture_uploader.h"
#include "libcore/video/interfaces/i_painter.h"

#include "bench/frame_baseline.h"
#include "bench/gl_bench_main.h"
#include "bench/timing_reporter.h"

#include <benchmark/benchmark.h>

#include <QGuiApplication>
#include <QImage>
#include <QOpenGLContext>
#include <QRectF>
#include <QSharedPointer>
#include <QThread>

#include <cstdint>
#include <cstdio>
#include <cstring>
#include <memory>

using core::gl::Texture;

namespace {

constexpr int frameWidth = 1920;
constexpr int frameHeight = 1080;
constexpr unsigned long long fenceWaitNs = 10'000'000'000ull;

core::gl::OffscreenContext* context = nullptr;

QImage randomFrame(std::uint32_t seed)
{
    return bench::randomFrame(frameWidth, frameHeight, QImage::Format_ARGB32_Premultiplied, seed);
}

// A texture holding a frame already, for the read-backs.
std::unique_ptr<Texture> filledTexture(QImage const& frame)
{
    auto texture = std::make_unique<Texture>(GL_RGBA, 0, false);
    core::gl::PBOImageUploader(context->functions(), 0).upload(frame, texture.get());
    return texture;
}

void waitForGpu()
{
    core::gl::Fence().waitSync(fenceWaitNs, GL_SYNC_FLUSH_COMMANDS_BIT);
}

void BM_Memcpy(benchmark::State& state)
{
    bench::copyFrames(state, frameWidth, frameHeight, QImage::Format_ARGB32_Premultiplied);
}

// glTexSubImage2D from main memory, as the image source and the converters upload.
void BM_UploadDirect(benchmark::State& state)
{
    QImage const frame = randomFrame(2);
    Texture texture(GL_RGBA, 0, true);
    core::gl::TextureUploader uploader(context->functions());
    uploader.setInputFormat(GL_BGRA);
    for (auto _ : state) {
        uploader.upload(&texture, nullptr, frameWidth, frameHeight, 0, frame.constBits());
        waitForGpu();
    }
    state.SetBytesProcessed(std::int64_t(state.iterations()) * std::int64_t(frame.sizeInBytes()));
}

// The factory's uploader: the bytes copied into a mapped unpack buffer, the texture loaded from it.
void BM_UploadPBO(benchmark::State& state)
{
    QImage const frame = randomFrame(3);
    Texture texture(GL_RGBA, 0, false);
    core::gl::PBOImageUploader uploader(context->functions(), 1);
    for (auto _ : state) {
        uploader.upload(frame, &texture);
        uploader.waitReady(fenceWaitNs);
        texture.getFence()->waitSync(fenceWaitNs, GL_SYNC_FLUSH_COMMANDS_BIT);
    }
    state.SetBytesProcessed(std::int64_t(state.iterations()) * std::int64_t(frame.sizeInBytes()));
}

// glReadPixels straight into an image.
void BM_ReadbackDirect(benchmark::State& state)
{
    QImage const frame = randomFrame(4);
    std::unique_ptr<Texture> const texture = filledTexture(frame);
    QImage target(frameWidth, frameHeight, QImage::Format_ARGB32_Premultiplied);
    core::gl::Functions* const functions = context->functions();
    core::gl::Framebuffer framebuffer;
    core::gl::Bind bound(&framebuffer);
    texture->bind();
    framebuffer.attachTexture(texture.get());
    for (auto _ : state) {
        functions->glReadPixels(0, 0, frameWidth, frameHeight, GL_BGRA, GL_UNSIGNED_INT_8_8_8_8_REV, target.bits());
        benchmark::ClobberMemory();
    }
    framebuffer.detachTexture();
    texture->unbind();
    state.SetBytesProcessed(std::int64_t(state.iterations()) * std::int64_t(frame.sizeInBytes()));
}

// The frame grab's path: the factory's downloader with one buffer, started, waited for and copied out.
void BM_ReadbackPBO(benchmark::State& state)
{
    QImage const frame = randomFrame(5);
    std::unique_ptr<Texture> const texture = filledTexture(frame);
    std::shared_ptr<core::media::IVideoSample> sample =
        std::make_shared<core::media::TextureSample>(texture.get(), false);
    core::gl::PBOImageDownloader downloader;
    QImage target;
    for (auto _ : state) {
        downloader.startDownloading(sample);
        downloader.waitLatestReady(fenceWaitNs);
        downloader.copyLatestReady(target);
        benchmark::ClobberMemory();
    }
    state.SetBytesProcessed(std::int64_t(state.iterations()) * std::int64_t(frame.sizeInBytes()));
}

// A painter per frame from the factory, as the video thread makes one per layer pass, drawing a full-frame texture
// sample into the output sample.
void BM_PaintTexture(benchmark::State& state)
{
    QImage const frame = randomFrame(6);
    auto const& factory = *context->factory();
    std::shared_ptr<core::media::IVideoSample> source(factory.createSample(frameWidth, frameHeight, nullptr));
    core::gl::PBOImageUploader(context->functions(), 0)
        .upload(frame, static_cast<core::media::TextureSample*>(source.get())->texture());
    std::unique_ptr<core::media::IVideoSample> const output(factory.createSample(frameWidth, frameHeight, nullptr));
    core::media::ITexture* const target = static_cast<core::media::TextureSample*>(output.get())->texture();
    QRectF const whole(0, 0, frameWidth, frameHeight);
    for (auto _ : state) {
        std::unique_ptr<core::video::IPainter> const painter(factory.createPainter(target));
        painter->drawSample(whole, source);
        waitForGpu();
    }
    state.SetBytesProcessed(std::int64_t(state.iterations()) * std::int64_t(frame.sizeInBytes()));
}

BENCHMARK(BM_Memcpy)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_UploadDirect)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_UploadPBO)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_ReadbackDirect)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_ReadbackPBO)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_PaintTexture)->Unit(benchmark::kMicrosecond);

void printRatios(bench::TimingReporter const& reporter)
{
    struct Measured
    {
        char const* label;
        char const* name;
    };
    Measured const measured[] = {
        {"upload, directly", "BM_UploadDirect"},
        {"upload, through one buffer", "BM_UploadPBO"},
        {"read-back, directly", "BM_ReadbackDirect"},
        {"read-back, through one buffer", "BM_ReadbackPBO"},
        {"painting one full-frame texture", "BM_PaintTexture"},
    };
    double const baseline = reporter.seconds("BM_Memcpy");
    if (baseline <= 0.0)
        return;
    std::printf("\nTime per %dx%d BGRA frame (ratio: times the memcpy of the frame's bytes)\n", frameWidth,
                frameHeight);
    std::printf("  %-36s %10.1f us\n", "memcpy of the frame", baseline * 1e6);
    for (Measured const& m : measured) {
        double const seconds = reporter.seconds(m.name);
        if (seconds <= 0.0)
            continue;
        std::printf("  %-36s %10.1f us %8.2f\n", m.label, seconds * 1e6, seconds / baseline);
    }
    std::fflush(stdout);
}

} // namespace

int main(int argc, char** argv)
{
    return bench::runGlBenchmarks(argc, argv, context, printRatios);
}

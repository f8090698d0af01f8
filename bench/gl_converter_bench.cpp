// The OpenGL image converter against the software back-end's converters, on 1920 x 1080 UYVY and NV12 frames of
// random bytes, both in the same run. The OpenGL figures are timed until the GPU has drawn the output (its fence
// signalled): once per frame with nothing else in flight, and with both slots kept busy, the way the render task
// thread feeds it. Needs a display with OpenGL (xvfb-run); the frames per second of each are printed after the
// run.
#include "libcore/media/raw_frame_sample.h"
#include "libcore/video/gl/image_converter/image_converter.h"
#include "libcore/video/gl/offscreen_context.h"
#include "libcore/video/interfaces/render/i_context.h"
#include "libcore/video/interfaces/render/i_converter.h"
#include "libcore/video/interfaces/render/i_factory.h"
#include "libcore/video/interfaces/render/i_upload_frame.h"
#include "libcore/video/render/cpu_engine.h"

#include "bench/frame_baseline.h"
#include "bench/gl_bench_main.h"
#include "bench/timing_reporter.h"

#include <benchmark/benchmark.h>

#include <QThread>

#include <chrono>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <vector>

namespace {

using core::media::IVideoSample;
using core::media::PixelFormat;
using core::video::render::IConverter;

constexpr int frameWidth = 1920;
constexpr int frameHeight = 1080;

core::gl::OffscreenContext* glContext = nullptr;

std::shared_ptr<core::video::render::IContext> const& cpuContext()
{
    static std::shared_ptr<core::video::render::IContext> const made =
        core::video::render::CpuEngine().createContext(0);
    return made;
}

// A raw sample from the software back-end's pixel buffers with random bytes, the planes of NV12 tightly packed:
// the same frame object goes to both converters.
std::shared_ptr<core::media::RawFrameSample> randomFrame(PixelFormat format)
{
    std::shared_ptr<core::media::RawFrameSample> frame(
        cpuContext()->factory()->createRawSample(QSize(frameWidth, frameHeight), format));
    std::size_t const pixels = std::size_t(frameWidth) * frameHeight;
    std::size_t const bytes = format == PixelFormat::UYVY ? pixels * 2 : pixels * 3 / 2;
    if (bytes > frame->bufferSize()) {
        std::fprintf(stderr, "The pixel buffer of a %s frame is smaller than its planes\n",
                     format == PixelFormat::UYVY ? "UYVY" : "NV12");
        std::abort();
    }
    bench::fillRandom(static_cast<std::uint8_t*>(frame->pixels()), bytes, std::uint32_t(format));
    return frame;
}

template <PixelFormat Format> void BM_Cpu_Convert(benchmark::State& state)
{
    auto const frame = randomFrame(Format);
    std::unique_ptr<IConverter> const converter(core::video::render::getImageConverter(
        cpuContext().get(), Format, core::media::YUVColorSpace::Default, nullptr));
    converter->init();
    std::shared_ptr<IVideoSample> target(cpuContext()->factory()->createSample(frameWidth, frameHeight, nullptr));
    for (auto _ : state) {
        converter->run(frame, target);
        benchmark::DoNotOptimize(converter->checkUploaded());
        benchmark::ClobberMemory();
    }
    state.SetItemsProcessed(state.iterations());
}

// The same bytes for the OpenGL converter in a frame of its own, apart from the software back-end's buffer pool.
class BytesFrame : public core::video::render::IUploadFrame
{
public:
    explicit BytesFrame(core::media::RawFrameSample const& source)
        : m_format(source.format()), m_width(source.width()), m_height(source.height()), m_stride(source.stride(-1)),
          m_bytes(source.data(), source.data() + source.bufferSize())
    {}

    int width() const override { return m_width; }
    int height() const override { return m_height; }
    std::chrono::milliseconds startTime() const override { return {}; }
    std::chrono::milliseconds endTime() const override { return {}; }
    PixelFormat format() const override { return m_format; }
    int stride(int) const override { return m_stride; }
    std::uint8_t const* data() const override { return m_bytes.data(); }
    std::size_t bufferSize() const override { return m_bytes.size(); }

private:
    PixelFormat const m_format;
    int const m_width;
    int const m_height;
    int const m_stride;
    std::vector<std::uint8_t> const m_bytes;
};

std::shared_ptr<IVideoSample> glSample()
{
    return std::shared_ptr<IVideoSample>(glContext->factory()->createSample(frameWidth, frameHeight, nullptr));
}

std::shared_ptr<IVideoSample> waitOldest(IConverter& converter)
{
    for (;;) {
        if (std::shared_ptr<IVideoSample> done = converter.checkUploaded())
            return done;
        QThread::usleep(50);
    }
}

// Pipelined: a frame goes in whenever a slot is free, and the oldest output is waited for only when none is, so
// each timed frame costs one upload overlapping the other slot's drawing.
template <PixelFormat Format, bool Pipelined> void BM_Gl_Convert(benchmark::State& state)
{
    auto const frame = std::make_shared<BytesFrame>(*randomFrame(Format));
    std::unique_ptr<IConverter> const converter(
        core::gl::getImageConverter(Format, core::media::YUVColorSpace::Default));
    converter->init();
    std::shared_ptr<IVideoSample> outputs[2] = {glSample(), glSample()};
    int next = 0;
    for (auto _ : state) {
        std::shared_ptr<IVideoSample> output = outputs[next];
        next = 1 - next;
        if (Pipelined && !converter->canUploadMore())
            waitOldest(*converter);
        converter->run(frame, output);
        if (!Pipelined)
            benchmark::DoNotOptimize(waitOldest(*converter));
    }
    while (converter->hasPendingUploads())
        waitOldest(*converter);
    state.SetItemsProcessed(state.iterations());
}

BENCHMARK(BM_Cpu_Convert<PixelFormat::UYVY>)->Name("BM_Cpu_UYVY")->Unit(benchmark::kMillisecond);
BENCHMARK(BM_Gl_Convert<PixelFormat::UYVY, false>)->Name("BM_Gl_UYVY")->Unit(benchmark::kMillisecond);
BENCHMARK(BM_Gl_Convert<PixelFormat::UYVY, true>)->Name("BM_Gl_UYVY_Pipelined")->Unit(benchmark::kMillisecond);
BENCHMARK(BM_Cpu_Convert<PixelFormat::NV12>)->Name("BM_Cpu_NV12")->Unit(benchmark::kMillisecond);
BENCHMARK(BM_Gl_Convert<PixelFormat::NV12, false>)->Name("BM_Gl_NV12")->Unit(benchmark::kMillisecond);
BENCHMARK(BM_Gl_Convert<PixelFormat::NV12, true>)->Name("BM_Gl_NV12_Pipelined")->Unit(benchmark::kMillisecond);

void printFrameRates(bench::TimingReporter const& reporter)
{
    struct Row
    {
        char const* label;
        char const* cpu;
        char const* gl;
        char const* pipelined;
    };
    Row const rows[] = {
        {"UYVY to RGBA", "BM_Cpu_UYVY", "BM_Gl_UYVY", "BM_Gl_UYVY_Pipelined"},
        {"NV12 to RGBA", "BM_Cpu_NV12", "BM_Gl_NV12", "BM_Gl_NV12_Pipelined"},
    };
    std::printf("\nFrames per second at %dx%d (ratio: OpenGL pipelined against software)\n", frameWidth, frameHeight);
    std::printf("  %-14s %10s %10s %12s %8s\n", "", "software", "OpenGL", "pipelined", "ratio");
    for (Row const& row : rows) {
        double const cpu = reporter.seconds(row.cpu);
        double const gl = reporter.seconds(row.gl);
        double const pipelined = reporter.seconds(row.pipelined);
        if (cpu <= 0.0 || gl <= 0.0 || pipelined <= 0.0)
            continue;
        std::printf("  %-14s %10.1f %10.1f %12.1f %8.2f\n", row.label, 1.0 / cpu, 1.0 / gl, 1.0 / pipelined,
                    cpu / pipelined);
    }
    std::fflush(stdout);
}

} // namespace

int main(int argc, char** argv)
{
    return bench::runGlBenchmarks(argc, argv, glContext, printFrameRates);
}

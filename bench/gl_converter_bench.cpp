// The image converters of the two GPU back-ends side by side, and both against the software back-end's: the Vulkan
// converter (the render type "Metal", on the device the back-end takes by default, lavapipe on a machine without a
// GPU) and the OpenGL converter (llvmpipe there), on 1920 x 1080 UYVY, NV12 and RGB32 (ARGB32 frames) of random
// bytes, all in one run. Every input is a CPU frame as the sources hand it: a raw sample over a pooled pixel buffer
// (the OpenGL converter gets the same bytes in a frame of its own). Each GPU figure is timed until the output is
// complete (OpenGL: its fence has signalled; Vulkan: the converter's callback has the sample): once per frame with
// nothing else in flight, and with the converter's slots kept busy the way the render task thread feeds it (two for
// OpenGL, twelve for Vulkan; the timing includes waiting for the last frame in flight).
//
//     cmake --build build --target vz_gl_converter_bench
//     xvfb-run -a -s "-screen 0 1920x1080x24" build/bench/vz_gl_converter_bench [--benchmark_repetitions=3]
//
// Needs a display with OpenGL for the OpenGL cases and a Vulkan driver for the Vulkan ones (either left out, with
// a message, where the machine has none). The table's "CPU" column is the main thread's alone; the counter
// "process_cpu_ms" is the whole process's CPU per frame, which counts the worker threads of a CPU rasteriser. After
// the table the program prints frames per second against software, then per format and feeding the Vulkan figures
// against the OpenGL ones: time per frame (the mean of the repetitions) and the process's CPU per frame (over every
// run of the case), and their ratios Vulkan / OpenGL (below 1: Vulkan is cheaper). Both rasterisers start a worker
// thread per core, so on a machine that other work keeps busy the figures move from run to run: repetitions steady
// them.
#include "libcore/media/i_video_sample_callback.h"
#include "libcore/media/raw_frame_sample.h"
#include "libcore/video/gl/image_converter/image_converter.h"
#include "libcore/video/gl/offscreen_context.h"
#include "libcore/video/interfaces/render/i_context.h"
#include "libcore/video/interfaces/render/i_converter.h"
#include "libcore/video/interfaces/render/i_engine.h"
#include "libcore/video/interfaces/render/i_factory.h"
#include "libcore/video/interfaces/render/i_upload_frame.h"
#include "libcore/video/metal/render_engine.h"
#include "libcore/video/render/cpu_engine.h"
#include "platform/metal/device.h"

#include "bench/frame_baseline.h"
#include "bench/frame_consumer.h"
#include "bench/gl_bench_main.h"
#include "bench/timing_reporter.h"

#include <benchmark/benchmark.h>

#include <QThread>

#include <chrono>
#include <condition_variable>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <map>
#include <memory>
#include <mutex>
#include <string>
#include <vector>

namespace {

using core::media::IVideoSample;
using core::media::PixelFormat;
using core::video::render::IConverter;

constexpr int frameWidth = 1920;
constexpr int frameHeight = 1080;

core::gl::OffscreenContext* glContext = nullptr;

// The Vulkan back-end's engine and context for the whole run; null without a Vulkan device.
struct VulkanSession
{
    std::unique_ptr<core::video::render::IEngine> engine;
    std::shared_ptr<core::video::render::IContext> context;
};
VulkanSession* vulkan = nullptr;

// The whole process's CPU milliseconds and the frames they covered, summed over every run of each benchmark (the
// short runs that pick the iteration count and the repetitions too), for the comparison after the run.
struct CpuTotal
{
    double milliseconds = 0.0;
    double frames = 0.0;
};

std::map<std::string, CpuTotal>& processCpu()
{
    static std::map<std::string, CpuTotal> totals;
    return totals;
}

class ProcessCpu
{
public:
    ProcessCpu() : m_start(bench::processCpuMicroseconds()) {}

    void record(benchmark::State& state, std::string const& name) const
    {
        double const milliseconds = double(bench::processCpuMicroseconds() - m_start) / 1000.0;
        double const frames = double(std::max<benchmark::IterationCount>(state.iterations(), 1));
        state.counters["process_cpu_ms"] = benchmark::Counter(milliseconds, benchmark::Counter::kAvgIterations);
        CpuTotal& total = processCpu()[name];
        total.milliseconds += milliseconds;
        total.frames += frames;
    }

private:
    std::int64_t const m_start;
};

char const* formatName(PixelFormat format)
{
    switch (format) {
    case PixelFormat::UYVY:
        return "UYVY";
    case PixelFormat::NV12:
        return "NV12";
    default:
        return "RGB32";
    }
}

std::shared_ptr<core::video::render::IContext> const& cpuContext()
{
    static std::shared_ptr<core::video::render::IContext> const made =
        core::video::render::CpuEngine().createContext(0);
    return made;
}

// A raw sample from the software back-end's pixel buffers with random bytes, the planes of NV12 tightly packed.
std::shared_ptr<core::media::RawFrameSample> randomFrame(PixelFormat format)
{
    std::shared_ptr<core::media::RawFrameSample> frame(
        cpuContext()->factory()->createRawSample(QSize(frameWidth, frameHeight), format));
    std::size_t const pixels = std::size_t(frameWidth) * frameHeight;
    std::size_t const bytes = format == PixelFormat::UYVY   ? pixels * 2
                              : format == PixelFormat::NV12 ? pixels * 3 / 2
                                                            : pixels * 4;
    if (bytes > frame->bufferSize()) {
        std::fprintf(stderr, "The pixel buffer of a %s frame is smaller than its planes\n", formatName(format));
        std::abort();
    }
    bench::fillRandom(static_cast<std::uint8_t*>(frame->pixels()), bytes, std::uint32_t(format));
    return frame;
}

void cpuConvert(benchmark::State& state, PixelFormat format)
{
    auto const frame = randomFrame(format);
    std::unique_ptr<IConverter> const converter(core::video::render::getImageConverter(
        cpuContext().get(), format, core::media::YUVColorSpace::Default, nullptr));
    if (!converter) {
        state.SkipWithError("the software back-end has no converter for the format");
        return;
    }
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
// each timed frame costs one upload overlapping the other slot's drawing. The last frame waits for every output.
void glConvert(benchmark::State& state, std::string const& name, PixelFormat format, bool pipelined)
{
    auto const frame = std::make_shared<BytesFrame>(*randomFrame(format));
    std::unique_ptr<IConverter> const converter(
        core::gl::getImageConverter(format, core::media::YUVColorSpace::Default));
    converter->init();
    std::shared_ptr<IVideoSample> outputs[2] = {glSample(), glSample()};
    int next = 0;
    auto const feed = [&](bool last) {
        std::shared_ptr<IVideoSample> output = outputs[next];
        next = 1 - next;
        if (pipelined && !converter->canUploadMore())
            waitOldest(*converter);
        converter->run(frame, output);
        if (!pipelined || last) {
            while (converter->hasPendingUploads())
                benchmark::DoNotOptimize(waitOldest(*converter));
        }
    };
    // Both outputs and both slots are touched once before the timing.
    feed(false);
    feed(true);
    benchmark::IterationCount done = 0;
    ProcessCpu const cpu;
    for (auto _ : state)
        feed(++done == state.max_iterations);
    cpu.record(state, name);
    state.SetItemsProcessed(state.iterations());
}

// Counts what a Vulkan converter delivers, from the device's completion thread.
class Deliveries : public core::media::IVideoSampleCallback
{
public:
    void onSampleConverted(std::shared_ptr<IVideoSample> const&) override
    {
        std::lock_guard<std::mutex> lock(m_mutex);
        ++m_delivered;
        m_changed.notify_all();
    }

    // False when fewer than count have come within a time no frame of lavapipe takes.
    bool waitFor(std::uint64_t count)
    {
        std::unique_lock<std::mutex> lock(m_mutex);
        return m_changed.wait_for(lock, std::chrono::seconds(10), [&] { return m_delivered >= count; });
    }

private:
    std::mutex m_mutex;
    std::condition_variable m_changed;
    std::uint64_t m_delivered = 0;
};

// Twelve in flight when pipelined: a frame goes in as soon as fewer are, and the last frame waits for all of them.
void vulkanConvert(benchmark::State& state, std::string const& name, PixelFormat format, bool pipelined)
{
    if (!vulkan) {
        state.SkipWithError("no Vulkan device");
        return;
    }
    constexpr int inFlight = 12;
    auto const frame = randomFrame(format);
    Deliveries deliveries;
    // Through the context's factory, as the render task thread asks.
    std::unique_ptr<IConverter> converter(vulkan->context->factory()->createImageConverter(
        vulkan->context.get(), format, core::media::YUVColorSpace::Default, &deliveries));
    if (!converter) {
        state.SkipWithError("the Vulkan back-end has no converter for the format");
        return;
    }
    // One frame at a time takes turns between two outputs, as the OpenGL converter's two slots do.
    int const outputCount = pipelined ? inFlight : 2;
    std::vector<std::shared_ptr<IVideoSample>> outputs;
    for (int i = 0; i < outputCount; ++i)
        outputs.emplace_back(vulkan->context->factory()->createSample(frameWidth, frameHeight, nullptr));
    std::uint64_t submitted = 0;
    bool failed = false;
    auto const feed = [&](bool last) {
        if (pipelined && submitted >= std::uint64_t(inFlight))
            failed = failed || !deliveries.waitFor(submitted - inFlight + 1);
        std::shared_ptr<IVideoSample> output = outputs[std::size_t(submitted % std::uint64_t(outputCount))];
        converter->run(frame, output);
        ++submitted;
        if (!pipelined || last)
            failed = failed || !deliveries.waitFor(submitted);
    };
    // Every output and every input the converter keeps is touched once before the timing.
    for (int i = 0; i < outputCount; ++i)
        feed(i + 1 == outputCount);
    benchmark::IterationCount done = 0;
    ProcessCpu const cpu;
    for (auto _ : state)
        feed(++done == state.max_iterations);
    cpu.record(state, name);
    if (failed)
        state.SkipWithError("a conversion was not delivered");
    state.SetItemsProcessed(state.iterations());
    converter.reset();
}

struct Case
{
    PixelFormat format;
    char const* label;
};

// RGB32: the Vulkan back-end's converter of that name, which takes the ARGB32 frames that sources hand out.
Case const cases[] = {
    {PixelFormat::UYVY, "UYVY"},
    {PixelFormat::NV12, "NV12"},
    {PixelFormat::ARGB32, "RGB32"},
};

std::string benchmarkName(char const* backEnd, Case const& c, bool pipelined = false)
{
    return std::string("BM_") + backEnd + "_" + c.label + (pipelined ? "_Pipelined" : "");
}

void registerBenchmarks()
{
    for (Case const& c : cases) {
        PixelFormat const format = c.format;
        benchmark::RegisterBenchmark(benchmarkName("Cpu", c).c_str(), [format](benchmark::State& state) {
            cpuConvert(state, format);
        })->Unit(benchmark::kMillisecond);
        for (bool const pipelined : {false, true}) {
            for (char const* backEnd : {"Gl", "Vk"}) {
                std::string const name = benchmarkName(backEnd, c, pipelined);
                bool const gl = backEnd[0] == 'G';
                benchmark::RegisterBenchmark(name.c_str(), [name, format, pipelined, gl](benchmark::State& state) {
                    if (gl)
                        glConvert(state, name, format, pipelined);
                    else
                        vulkanConvert(state, name, format, pipelined);
                })->Unit(benchmark::kMillisecond);
            }
        }
    }
}

void printComparison(bench::TimingReporter const& reporter)
{
    std::printf("\nFrames per second at %dx%d (ratio: OpenGL pipelined against software)\n", frameWidth, frameHeight);
    std::printf("  %-14s %10s %10s %12s %8s\n", "", "software", "OpenGL", "pipelined", "ratio");
    for (Case const& c : cases) {
        double const cpu = reporter.seconds(benchmarkName("Cpu", c));
        double const gl = reporter.seconds(benchmarkName("Gl", c));
        double const pipelined = reporter.seconds(benchmarkName("Gl", c, true));
        if (cpu <= 0.0 || gl <= 0.0 || pipelined <= 0.0)
            continue;
        std::printf("  %-14s %10.1f %10.1f %12.1f %8.2f\n", (std::string(c.label) + " to RGBA").c_str(), 1.0 / cpu,
                    1.0 / gl, 1.0 / pipelined, cpu / pipelined);
    }

    std::printf("\nVulkan against OpenGL at %dx%d, per frame: time until the output is complete and the whole "
                "process's CPU, ms\n",
                frameWidth, frameHeight);
    std::printf("  %-16s %9s %9s %7s   %9s %9s %7s\n", "", "GL time", "Vk time", "Vk/GL", "GL CPU", "Vk CPU", "Vk/GL");
    std::map<std::string, CpuTotal> const& cpuFigures = processCpu();
    auto const cpuOf = [&](std::string const& name) {
        auto const it = cpuFigures.find(name);
        return it == cpuFigures.end() || it->second.frames <= 0.0 ? 0.0 : it->second.milliseconds / it->second.frames;
    };
    for (Case const& c : cases) {
        for (bool const pipelined : {false, true}) {
            std::string const gl = benchmarkName("Gl", c, pipelined);
            std::string const vk = benchmarkName("Vk", c, pipelined);
            double const glTime = reporter.seconds(gl) * 1000.0;
            double const vkTime = reporter.seconds(vk) * 1000.0;
            if (glTime <= 0.0 || vkTime <= 0.0)
                continue;
            double const glCpu = cpuOf(gl);
            double const vkCpu = cpuOf(vk);
            std::printf("  %-16s %9.2f %9.2f %7.2f   %9.2f %9.2f %7.2f\n",
                        (std::string(c.label) + (pipelined ? " pipelined" : " once")).c_str(), glTime, vkTime,
                        vkTime / glTime, glCpu, vkCpu, glCpu > 0.0 ? vkCpu / glCpu : 0.0);
        }
    }
    std::fflush(stdout);
}

} // namespace

int main(int argc, char** argv)
{
    VulkanSession session;
    session.engine = core::video::metal::createRenderEngine(QString());
    if (session.engine) {
        session.context = session.engine->createContext(0);
        auto const* const metal = dynamic_cast<core::video::metal::RenderEngine const*>(session.engine.get());
        std::printf("Vulkan device: %s\n", qPrintable(metal->device()->description().name));
        vulkan = &session;
    } else {
        std::printf("No Vulkan device: the Vulkan cases are left out\n");
    }
    registerBenchmarks();
    int const result = bench::runGlBenchmarks(argc, argv, glContext, printComparison);
    vulkan = nullptr;
    session.context.reset();
    session.engine.reset();
    return result;
}

// Pixel memory and the pixel-buffer converters at 1920 x 1080, each measured against the plain operation it stands
// in for; the ratios are printed after the run.

#include "libcore/media/pixel_buffer.h"
#include "libcore/media/pixel_buffer_factory.h"

#include <benchmark/benchmark.h>

#include <sys/mman.h>

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <map>
#include <string>
#include <vector>

using core::media::PixelBuffer;
using core::media::PixelBufferFactory;
using core::media::PixelFormat;

namespace {

constexpr int frameWidth = 1920;
constexpr int frameHeight = 1080;
constexpr std::size_t frameBytes = std::size_t(frameWidth) * frameHeight * 4;
constexpr std::size_t pageBytes = 4096;
constexpr int threadCount = 4;

// One factory for all threads of a run, as the render factory's is; it outlives every buffer.
PixelBufferFactory& sharedFactory()
{
    static PixelBufferFactory factory;
    return factory;
}

// What a producer does with fresh memory at the least: write it, one byte per page.
void touchPages(std::uint8_t* memory, std::size_t byteCount)
{
    for (std::size_t offset = 0; offset < byteCount; offset += pageBytes) {
        memory[offset] = std::uint8_t(offset);
    }
}

void BM_FactoryAllocate(benchmark::State& state)
{
    PixelBufferFactory& factory = sharedFactory();
    for (auto _ : state) {
        PixelBuffer* const buffer = factory.create(frameWidth, frameHeight, PixelFormat::ARGB32);
        benchmark::DoNotOptimize(buffer->data());
        buffer->release();
    }
    state.SetItemsProcessed(state.iterations());
}

void BM_MallocFree(benchmark::State& state)
{
    for (auto _ : state) {
        void* const memory = std::malloc(frameBytes);
        benchmark::DoNotOptimize(memory);
        std::free(memory);
    }
    state.SetItemsProcessed(state.iterations());
}

void BM_FactoryAllocateAndTouch(benchmark::State& state)
{
    PixelBufferFactory& factory = sharedFactory();
    for (auto _ : state) {
        PixelBuffer* const buffer = factory.create(frameWidth, frameHeight, PixelFormat::ARGB32);
        touchPages(buffer->data(), buffer->bufferSize());
        benchmark::ClobberMemory();
        buffer->release();
    }
    state.SetItemsProcessed(state.iterations());
}

void BM_MallocFreeAndTouch(benchmark::State& state)
{
    for (auto _ : state) {
        auto* const memory = static_cast<std::uint8_t*>(std::malloc(frameBytes));
        touchPages(memory, frameBytes);
        benchmark::ClobberMemory();
        std::free(memory);
    }
    state.SetItemsProcessed(state.iterations());
}

// What an allocator does that hands large blocks back to the system at every free: fresh pages each time.
void BM_MmapMunmapAndTouch(benchmark::State& state)
{
    for (auto _ : state) {
        void* const memory = mmap(nullptr, frameBytes, PROT_READ | PROT_WRITE, MAP_PRIVATE | MAP_ANONYMOUS, -1, 0);
        if (memory == MAP_FAILED) {
            state.SkipWithError("mmap failed");
            break;
        }
        touchPages(static_cast<std::uint8_t*>(memory), frameBytes);
        benchmark::ClobberMemory();
        munmap(memory, frameBytes);
    }
    state.SetItemsProcessed(state.iterations());
}

void fill(std::uint8_t* memory, std::size_t byteCount)
{
    std::uint32_t random = 0x12345678u;
    for (std::size_t i = 0; i < byteCount; ++i) {
        random = random * 1664525u + 1013904223u;
        memory[i] = std::uint8_t(random >> 24);
    }
}

template <PixelFormat From, PixelFormat To> void BM_Convert(benchmark::State& state)
{
    PixelBuffer* const source = sharedFactory().create(frameWidth, frameHeight, From);
    fill(source->data(), source->bufferSize());
    for (auto _ : state) {
        PixelBuffer* const converted = source->convert(To);
        benchmark::DoNotOptimize(converted->data());
        benchmark::ClobberMemory();
        converted->release();
    }
    state.SetBytesProcessed(std::int64_t(state.iterations()) * std::int64_t(source->bufferSize()));
    source->release();
}

// The same bytes as a conversion reads, copied into memory of the same kind.
void BM_Memcpy(benchmark::State& state)
{
    PixelBuffer* const source = sharedFactory().create(frameWidth, frameHeight, PixelFormat::ARGB32);
    PixelBuffer* const target = sharedFactory().create(frameWidth, frameHeight, PixelFormat::ARGB32);
    fill(source->data(), source->bufferSize());
    for (auto _ : state) {
        std::memcpy(target->data(), source->constData(), source->bufferSize());
        benchmark::ClobberMemory();
    }
    state.SetBytesProcessed(std::int64_t(state.iterations()) * std::int64_t(source->bufferSize()));
    target->release();
    source->release();
}

BENCHMARK(BM_FactoryAllocate)->Threads(threadCount)->UseRealTime();
BENCHMARK(BM_MallocFree)->Threads(threadCount)->UseRealTime();
BENCHMARK(BM_FactoryAllocateAndTouch)->Threads(threadCount)->UseRealTime();
BENCHMARK(BM_MallocFreeAndTouch)->Threads(threadCount)->UseRealTime();
BENCHMARK(BM_MmapMunmapAndTouch)->Threads(threadCount)->UseRealTime();
BENCHMARK(BM_Convert<PixelFormat::ARGB32, PixelFormat::ARGB>)->Name("BM_Convert_ARGB32_to_ARGB");
BENCHMARK(BM_Convert<PixelFormat::ARGB32, PixelFormat::VUY2>)->Name("BM_Convert_ARGB32_to_VUY2");
BENCHMARK(BM_Convert<PixelFormat::ARGB, PixelFormat::ARGB32>)->Name("BM_Convert_ARGB_to_ARGB32");
BENCHMARK(BM_Memcpy);

double nanoseconds(benchmark::BenchmarkReporter::Run const& run)
{
    double const time = run.GetAdjustedRealTime();
    switch (run.time_unit) {
    case benchmark::kNanosecond:
        return time;
    case benchmark::kMicrosecond:
        return time * 1e3;
    case benchmark::kMillisecond:
        return time * 1e6;
    case benchmark::kSecond:
        return time * 1e9;
    }
    return time;
}

// The console output as usual, plus the real time per operation of every benchmark, kept for the ratios. With
// repetitions the mean stands for the benchmark.
class RatioReporter : public benchmark::ConsoleReporter
{
public:
    RatioReporter() : ConsoleReporter(OO_Tabular) {}

    void ReportRuns(std::vector<Run> const& runs) override
    {
        ConsoleReporter::ReportRuns(runs);
        for (Run const& run : runs) {
            if (run.error_occurred) {
                continue;
            }
            std::string const& name = run.run_name.function_name;
            if (run.run_type == Run::RT_Aggregate) {
                if (run.aggregate_name == "mean") {
                    m_timeNs[name] = nanoseconds(run);
                    m_fromMean[name] = true;
                }
            } else if (!m_fromMean[name]) {
                m_timeNs[name] = nanoseconds(run);
            }
        }
    }

    void printRatios() const
    {
        struct Pair
        {
            char const* label;
            char const* measured;
            char const* baseline;
        };
        Pair const pairs[] = {
            {"factory create+release / malloc+free, 4 threads", "BM_FactoryAllocate", "BM_MallocFree"},
            {"the same, writing one byte per page", "BM_FactoryAllocateAndTouch", "BM_MallocFreeAndTouch"},
            {"factory, writing one byte per page / fresh mmap pages", "BM_FactoryAllocateAndTouch",
             "BM_MmapMunmapAndTouch"},
            {"convert ARGB32 to ARGB / memcpy", "BM_Convert_ARGB32_to_ARGB", "BM_Memcpy"},
            {"convert ARGB32 to VUY2 / memcpy", "BM_Convert_ARGB32_to_VUY2", "BM_Memcpy"},
            {"convert ARGB to ARGB32 / memcpy", "BM_Convert_ARGB_to_ARGB32", "BM_Memcpy"},
        };
        std::printf("\nRatios at %dx%d (real time per operation; below 1 means faster than the baseline)\n", frameWidth,
                    frameHeight);
        for (Pair const& pair : pairs) {
            auto const measured = m_timeNs.find(pair.measured);
            auto const baseline = m_timeNs.find(pair.baseline);
            if (measured == m_timeNs.end() || baseline == m_timeNs.end() || baseline->second <= 0.0) {
                continue;
            }
            std::printf("  %-52s %12.1f ns / %12.1f ns = %8.3f\n", pair.label, measured->second, baseline->second,
                        measured->second / baseline->second);
        }
        std::fflush(stdout);
    }

private:
    std::map<std::string, double> m_timeNs;
    std::map<std::string, bool> m_fromMean;
};

} // namespace

int main(int argc, char** argv)
{
    benchmark::Initialize(&argc, argv);
    if (benchmark::ReportUnrecognizedArguments(argc, argv)) {
        return 1;
    }
    RatioReporter reporter;
    benchmark::RunSpecifiedBenchmarks(&reporter);
    reporter.printRatios();
    benchmark::Shutdown();
    return 0;
}

// Pixel memory and the pixel-buffer converters at 1920 x 1080, each measured against the plain operation it stands
// in for; the ratios are printed after the run.

#include "libcore/media/pixel_buffer_factory.h"
#include "libcore/media/pixel_conversion.h"

#include "bench/timing_reporter.h"

#include <benchmark/benchmark.h>

#include <sys/mman.h>

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <map>
#include <string>
#include <vector>

using core::media::PixelBufferFactory;
using core::media::PixelBufferRef;
using LockMode = platform::media::PixelBuffer::LockMode;
using core::media::PixelFormat;

namespace {

constexpr int frameWidth = 1920;
constexpr int frameHeight = 1080;
// The cast comes first so that the product is computed in std::size_t, not int. It gives 1920 *
// 1080 * 4 = 8,294,400 bytes, which is exactly 2025 pages of pageBytes.
constexpr std::size_t frameBytes = std::size_t(frameWidth) * frameHeight * 4;
constexpr std::size_t pageBytes = 4096;
constexpr int threadCount = 4;

// One factory for all threads of a run, as the render factory's is; it outlives every buffer.
PixelBufferFactory& sharedFactory()
{
    // A function-local static is built once even if several benchmark threads arrive here
    // together, so no extra locking is needed for its creation.
    static PixelBufferFactory factory;
    return factory;
}

// The memory of a buffer, reached as a producer reaches it: locked for writing while it is filled.
std::uint8_t* lockedPixels(PixelBufferRef const& buffer)
{
    // The buffer is still locked on return. Each caller must unlock it with the same mode once it
    // has finished with the pointer.
    buffer->lockBaseAddress(LockMode::ReadWrite);
    return buffer->baseAddress();
}

// What a producer does with fresh memory at the least: write it, one byte per page.
void touchPages(std::uint8_t* memory, std::size_t byteCount)
{
    // One frame takes 2025 writes. The offsets are multiples of 4096, so the byte stored is 0 each
    // time; what counts is the write, which makes the system back the page with real memory.
    for (std::size_t offset = 0; offset < byteCount; offset += pageBytes) {
        memory[offset] = std::uint8_t(offset);
    }
}

// The reference is local to the loop body, so each iteration times creation, lock, unlock and
// release together. No pixel is written, which leaves page costs to the touching variant.
void BM_FactoryAllocate(benchmark::State& state)
{
    PixelBufferFactory& factory = sharedFactory();
    for (auto _ : state) {
        PixelBufferRef const buffer = factory.create(frameWidth, frameHeight, PixelFormat::ARGB32);
        benchmark::DoNotOptimize(lockedPixels(buffer));
        buffer->unlockBaseAddress(LockMode::ReadWrite);
    }
    state.SetItemsProcessed(state.iterations());
}

void BM_MallocFree(benchmark::State& state)
{
    for (auto _ : state) {
        void* const memory = std::malloc(frameBytes);
        // Letting the pointer escape keeps the compiler from removing the malloc and free pair as
        // having no effect.
        benchmark::DoNotOptimize(memory);
        std::free(memory);
    }
    state.SetItemsProcessed(state.iterations());
}

// The buffer's own dataSize() bounds the writes, and the unlock comes before the reference is
// dropped at the end of the iteration.
void BM_FactoryAllocateAndTouch(benchmark::State& state)
{
    PixelBufferFactory& factory = sharedFactory();
    for (auto _ : state) {
        PixelBufferRef const buffer = factory.create(frameWidth, frameHeight, PixelFormat::ARGB32);
        touchPages(lockedPixels(buffer), buffer->dataSize());
        benchmark::ClobberMemory();
        buffer->unlockBaseAddress(LockMode::ReadWrite);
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
        // An anonymous private mapping starts without memory behind it, so the writes below pay
        // for the page faults as well as for the two system calls.
        void* const memory = mmap(nullptr, frameBytes, PROT_READ | PROT_WRITE, MAP_PRIVATE | MAP_ANONYMOUS, -1, 0);
        if (memory == MAP_FAILED) {
            state.SkipWithError("mmap failed");
            // SkipWithError does not leave the loop by itself; without the break the failed
            // pointer would be written to.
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
    // The fixed seed gives the same bytes in every run, so timings compare like with like. The
    // unsigned arithmetic wraps modulo 2^32, and the shift keeps the top byte, the best mixed part
    // of such a generator: a state of 0x12345678 would yield 0x12.
    std::uint32_t random = 0x12345678u;
    for (std::size_t i = 0; i < byteCount; ++i) {
        random = random * 1664525u + 1013904223u;
        memory[i] = std::uint8_t(random >> 24);
    }
}

// The source is filled and unlocked once, outside the timed loop. Each iteration gets a new result
// from the shared factory and releases it, so the figure includes that cost, while BM_Memcpy
// reuses one target. Throughput is counted in source bytes, not in bytes written.
template <PixelFormat From, PixelFormat To> void BM_Convert(benchmark::State& state)
{
    PixelBufferRef const source = sharedFactory().create(frameWidth, frameHeight, From);
    fill(lockedPixels(source), source->dataSize());
    source->unlockBaseAddress(LockMode::ReadWrite);
    for (auto _ : state) {
        PixelBufferRef const converted = core::media::convert(sharedFactory(), *source.get(), To);
        benchmark::DoNotOptimize(converted.get());
        benchmark::ClobberMemory();
    }
    state.SetBytesProcessed(std::int64_t(state.iterations()) * std::int64_t(source->dataSize()));
}

// The same bytes as a conversion reads, copied into memory of the same kind.
void BM_Memcpy(benchmark::State& state)
{
    PixelBufferRef const source = sharedFactory().create(frameWidth, frameHeight, PixelFormat::ARGB32);
    PixelBufferRef const target = sharedFactory().create(frameWidth, frameHeight, PixelFormat::ARGB32);
    // Both locks are held across the whole loop, so the pointers stay usable and locking is not
    // timed. Both buffers are alive together, so the copied ranges do not overlap, as memcpy
    // requires.
    std::uint8_t* const from = lockedPixels(source);
    std::uint8_t* const to = lockedPixels(target);
    fill(from, source->dataSize());
    for (auto _ : state) {
        std::memcpy(to, from, source->dataSize());
        benchmark::ClobberMemory();
    }
    state.SetBytesProcessed(std::int64_t(state.iterations()) * std::int64_t(source->dataSize()));
    target->unlockBaseAddress(LockMode::ReadWrite);
    source->unlockBaseAddress(LockMode::ReadWrite);
}

// With four threads at work, UseRealTime makes wall-clock time decide the iteration count and the
// rates, instead of processor time.
BENCHMARK(BM_FactoryAllocate)->Threads(threadCount)->UseRealTime();
BENCHMARK(BM_MallocFree)->Threads(threadCount)->UseRealTime();
BENCHMARK(BM_FactoryAllocateAndTouch)->Threads(threadCount)->UseRealTime();
BENCHMARK(BM_MallocFreeAndTouch)->Threads(threadCount)->UseRealTime();
BENCHMARK(BM_MmapMunmapAndTouch)->Threads(threadCount)->UseRealTime();
// Name() replaces the templated name with the plain one that printRatios looks up; the two
// spellings must change together.
BENCHMARK(BM_Convert<PixelFormat::ARGB32, PixelFormat::ARGB>)->Name("BM_Convert_ARGB32_to_ARGB");
BENCHMARK(BM_Convert<PixelFormat::ARGB32, PixelFormat::VUY2>)->Name("BM_Convert_ARGB32_to_VUY2");
BENCHMARK(BM_Convert<PixelFormat::ARGB, PixelFormat::ARGB32>)->Name("BM_Convert_ARGB_to_ARGB32");
BENCHMARK(BM_Memcpy);

void printRatios(bench::TimingReporter const& reporter)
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
        double const measured = reporter.seconds(pair.measured) * 1e9;
        double const baseline = reporter.seconds(pair.baseline) * 1e9;
        // A pair without two positive times is left out, which also rules out division by zero.
        // Otherwise 3,000,000 ns against 2,000,000 ns prints 1.500.
        if (measured <= 0.0 || baseline <= 0.0) {
            continue;
        }
        std::printf("  %-52s %12.1f ns / %12.1f ns = %8.3f\n", pair.label, measured, baseline, measured / baseline);
    }
    std::fflush(stdout);
}

} // namespace

int main(int argc, char** argv)
{
    return bench::runBenchmarks(argc, argv, printRatios);
}

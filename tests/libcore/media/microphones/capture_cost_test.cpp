#include "libcore/media/microphones/mac/capture_manager.h"

#include "tests/libcore/media/microphones/sound_fixtures.h"
#include "tests/support/process_cpu.h"
#include "tests/support/pulse_stack.h"
#include "tests/support/test_main.h"

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <cmath>
#include <cstdlib>
#include <new>
#include <thread>
#include <vector>

VZ_USE_TEST_MAIN(core_application);

namespace microphones = core::media::microphones;

namespace {

using Clock = std::chrono::steady_clock;

// Allocations through operator new by every thread but the test's own, while counting is on: what the capture
// threads of the engine allocate (the sound server's library allocates with malloc and is not counted).
std::atomic<bool> counting{false};
std::atomic<long> elsewhere{0};
thread_local bool testThread = false;

void* allocate(std::size_t size)
{
    if (counting.load(std::memory_order_relaxed) && !testThread) {
        elsewhere.fetch_add(1, std::memory_order_relaxed);
    }
    if (void* p = std::malloc(size ? size : 1)) {
        return p;
    }
    throw std::bad_alloc();
}

bool listedForCost(microphones::CaptureManager const& manager, QString const& name)
{
    for (auto const& device : manager.enumerateDevices()) {
        if (device.first == name) {
            return true;
        }
    }
    return false;
}

} // namespace

void* operator new(std::size_t size)
{
    return allocate(size);
}
void* operator new[](std::size_t size)
{
    return allocate(size);
}
void operator delete(void* p) noexcept
{
    std::free(p);
}
void operator delete[](void* p) noexcept
{
    std::free(p);
}
void operator delete(void* p, std::size_t) noexcept
{
    std::free(p);
}
void operator delete[](void* p, std::size_t) noexcept
{
    std::free(p);
}

// Four microphones cost one thread between them, and once they run nothing of the engine allocates per block: the
// server's sound reaches each microphone's ring on that one thread, without a hand-over to a thread per device, and
// without the thread waking itself.
TEST(CaptureCost, FourMicrophonesShareOneThreadAndAllocateNothingPerBlock)
{
    testThread = true;
    test_support::PulseStack stack;
    std::vector<QString> names;
    for (int i = 0; i < 4; ++i) {
        std::string const name = "Remapped Microphone " + std::to_string(i);
        stack.addSource("vz-remapped-mic-" + std::to_string(i), name);
        names.push_back(QString::fromStdString(name));
    }
    std::string const tone = capture_test::scratchFolder() + "/tone-1000.wav";
    capture_test::writeToneWav(tone, 1000, 30, 44100);
    capture_test::Player player(tone, test_support::PulseStack::kSpeakers);

    microphones::CaptureManager manager;
    auto const deadline = Clock::now() + std::chrono::seconds(10);
    for (QString const& name : names) {
        while (!listedForCost(manager, name) && Clock::now() < deadline) {
            std::this_thread::sleep_for(std::chrono::milliseconds(20));
        }
        ASSERT_TRUE(listedForCost(manager, name)) << name.toStdString();
    }
    // The device list's own connection runs by now; what comes on top is the capture's.
    int const before = test_support::threadCount();
    std::vector<std::shared_ptr<microphones::Microphone>> captures;
    for (QString const& name : names) {
        captures.push_back(manager.startCapturing(name));
    }

    // Read as the mixer does, a block of each every 20 ms, until every microphone sounds.
    std::vector<float> block(882 * 2);
    auto readAll = [&] {
        int sounding = 0;
        for (auto const& capture : captures) {
            capture->readAudio(block.data(), 882);
            sounding += capture_test::rms(block) > 0.1 ? 1 : 0;
        }
        return sounding;
    };
    // Once a block apart, as the mixer reads: a second read straight after a block may find the next one not there.
    int soundingNow = 0;
    while ((soundingNow = readAll()) < 4 && Clock::now() < deadline + std::chrono::seconds(10)) {
        std::this_thread::sleep_for(std::chrono::milliseconds(20));
    }
    ASSERT_EQ(soundingNow, 4) << "not every microphone sounds";
    EXPECT_EQ(test_support::threadCount() - before, 1) << test_support::threadNames();

    // About a second of sound: blocks of each microphone read every 20 ms until 45 blocks of each have sounded, all
    // of it read (a loaded machine that leaves the capture thread waiting takes longer, up to five seconds). The
    // capture thread takes the server's packets without waking itself: it writes nothing (a loop that did would
    // write for every packet, 400 a second here).
    long long const writesBefore = test_support::threadWriteCalls("vz-capture");
    ASSERT_GE(writesBefore, 0) << test_support::threadNames();
    counting = true;
    int sounding = 0;
    auto const start = Clock::now();
    while (sounding < 4 * 45 && Clock::now() < start + std::chrono::seconds(5)) {
        std::this_thread::sleep_for(std::chrono::milliseconds(20));
        sounding += readAll();
    }
    double const seconds = std::chrono::duration<double>(Clock::now() - start).count();
    counting = false;
    long long const writes = test_support::threadWriteCalls("vz-capture") - writesBefore;
    EXPECT_GE(sounding, 4 * 45);
    EXPECT_LE(double(writes), 4 * std::ceil(seconds))
        << "write calls of the capture thread in " << seconds << " s of sound";
    EXPECT_EQ(elsewhere.load(), 0) << "allocations on the capture's threads";
}

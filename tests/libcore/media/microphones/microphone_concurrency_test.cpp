#include "libcore/media/microphones/mac/microphone.h"

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <thread>
#include <vector>

using core::media::microphones::Microphone;

// A device thread writes numbered frames in blocks of varied sizes, restarts now and then, and changes the status,
// while the mixer's thread reads blocks of 882 frames and asks the status. The refill and reset flags are shared by
// the two threads; every block read is either silence or a run of consecutive frames. The device thread goes on
// until the mixer's thread has read sound a number of times, however the two are scheduled (for at most 20 s).
TEST(CaptureMicrophoneThreads, ADeviceThreadAndTheMixerShareTheMicrophone)
{
    Microphone microphone("mic", "mic");
    std::atomic<bool> done{false};
    std::atomic<unsigned int> sounding{0};

    std::thread device([&] {
        std::vector<float> block(2 * 1000);
        unsigned int const sizes[] = {441, 1000, 7, 882, 256};
        unsigned int next = 1;
        auto const limit = std::chrono::steady_clock::now() + std::chrono::seconds(20);
        for (unsigned int k = 0; k < 20000 || (sounding.load() < 20 && std::chrono::steady_clock::now() < limit); ++k) {
            // Frames are numbered below 2^24, where floats count exactly; numbering again from 1 is a restart.
            if (next > (1u << 24) - 2000) {
                next = 1;
                microphone.capturingStarted();
            }
            unsigned int const count = sizes[k % 5];
            for (unsigned int f = 0; f < count; ++f) {
                block[2 * f] = float(next + f);
                block[2 * f + 1] = float(next + f);
            }
            microphone.writeAudio(block.data(), count);
            next += count;
            if (k % 997 == 0) {
                microphone.capturingStarted();
                microphone.setStatus(k % 2 ? core::media::microphones::Capturing
                                           : core::media::microphones::StoppedByError);
            }
            if (k % 16 == 0) {
                std::this_thread::yield();
            }
        }
        done = true;
    });

    std::vector<float> block(2 * 882);
    unsigned int torn = 0;
    while (!done) {
        microphone.readAudio(block.data(), 882);
        (void)microphone.status();
        if (block[0] == 0.0f) {
            continue;
        }
        ++sounding;
        for (unsigned int f = 1; f < 882; ++f) {
            if (block[2 * f] != block[0] + float(f) || block[2 * f + 1] != block[2 * f]) {
                ++torn;
                break;
            }
        }
    }
    device.join();
    EXPECT_GE(sounding.load(), 20u);
    EXPECT_EQ(torn, 0u);
}

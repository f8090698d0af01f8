#include "libcore/audio/effects/equalizer.h"

#include <gtest/gtest.h>

#include <atomic>
#include <cmath>
#include <thread>
#include <vector>

namespace fx = core::audio::effects;

namespace {

// The player picks a preset on the UI thread while its audio is read on the output thread.
TEST(AudioEqualizerConcurrency, TypeChangesWhileBlocksAreProcessed)
{
    fx::Equalizer equalizer;
    std::atomic<bool> done{false};
    std::thread chooser([&] {
        int value = 0;
        while (!done.load()) {
            equalizer.setType(fx::intToEqualizerType(value++ % 18));
            (void)equalizer.type();
        }
    });
    std::vector<float> block(2 * 882);
    bool finite = true;
    for (int n = 0; n < 300; ++n) {
        for (std::size_t i = 0; i < block.size(); ++i) {
            block[i] = 0.2f * std::sin(0.05f * float(i + std::size_t(n) * block.size()));
        }
        equalizer.process(block.data(), block.data(), 882);
        for (float v : block) {
            finite = finite && std::isfinite(v) && std::fabs(v) < 20.0f;
        }
    }
    done = true;
    chooser.join();
    EXPECT_TRUE(finite);
}

} // namespace

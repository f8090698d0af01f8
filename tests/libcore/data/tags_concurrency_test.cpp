#include "libcore/data/tags.h"

#include <gtest/gtest.h>

#include <atomic>
#include <string>
#include <thread>
#include <vector>

namespace tags_concurrency_test {

namespace tags = core::data::tags;

// Export tasks convert on their pool while the UI thread reads packages: the converters keep no state, so threads
// that start together and convert in both directions see the same words without any lock.
TEST(DataTagsConcurrencyTest, ConvertersFromSeveralThreadsAtOnce)
{
    using core::video::source::info::Type;
    constexpr int threadCount = 4;
    std::atomic<int> ready{0};
    std::atomic<int> mismatches{0};
    std::vector<std::thread> threads;
    for (int t = 0; t < threadCount; ++t) {
        threads.emplace_back([&] {
            ++ready;
            while (ready.load() < threadCount) {
            }
            for (int round = 0; round < 200; ++round) {
                for (int value = -1; value <= 21; ++value) {
                    std::string const name = tags::sourceTypeToName(Type(value));
                    Type const back = tags::nameToSourceType(name);
                    bool const named = value >= 0 && value <= 20 && value != 12;
                    if (back != (named ? Type(value) : Type(0)))
                        ++mismatches;
                }
                for (int value = 0; value < 18; ++value) {
                    auto const type = core::audio::effects::EqualizerType(value);
                    if (tags::stringToEqualizerType(tags::equalizerTypeToString(type)) != type)
                        ++mismatches;
                }
                auto const cut = core::video::transition::Type::Cut;
                if (tags::stringToTransitionType(tags::transitionTypeToString(cut)) != cut)
                    ++mismatches;
            }
        });
    }
    for (auto& thread : threads)
        thread.join();
    EXPECT_EQ(mismatches.load(), 0);
}

} // namespace tags_concurrency_test

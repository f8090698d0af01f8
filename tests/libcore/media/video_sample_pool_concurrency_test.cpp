// Pools are shared by capture threads, the render task thread and frame consumers: several threads take
// samples, hold a few, give them back, sweep and drop free ones, while the owner lets go of the pool. Whichever
// thread ends up destroying the pool, every sample must be deleted exactly once (returned ones with the pool,
// held ones by their deleters after it) and every release notifier must run once.

#include "libcore/media/video_sample_pool.h"

#include "libcore/video/interfaces/render/i_factory.h"
#include "tests/libcore/media/media_test_helpers.h"

#include <QImage>

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <deque>
#include <memory>
#include <thread>
#include <vector>

using core::media::IVideoSample;
using core::media::PixelFormat;
using core::media::VideoSamplePool;
using core::media::VideoSampleType;
using media_test::Census;
using media_test::CountedSample;

namespace {

#ifdef VZ_TSAN
constexpr int kPools = 4;
constexpr int kIterations = 300;
#else
constexpr int kPools = 20;
constexpr int kIterations = 2000;
#endif
constexpr int kThreads = 6;

// Textures in main memory, made on whichever thread asks.
class Factory : public core::video::render::IFactory
{
public:
    explicit Factory(Census& census) : IFactory(nullptr), m_census(census) {}

    IVideoSample* createSample(unsigned width, unsigned height, char const*) const override
    {
        return new CountedSample(QImage(int(width), int(height), QImage::Format_ARGB32_Premultiplied), m_census);
    }
    core::video::IPainter* createPainter(core::media::ITexture*) const override { return nullptr; }
    core::video::render::IBlurPainter* createBlurPainter() const override { return nullptr; }
    std::shared_ptr<core::video::render::IGpuLayerTransform>
    createGpuLayerTransform(core::video::render::IContext*) const override
    {
        return {};
    }
    core::video::render::IConverter* createImageConverter(core::video::render::IContext*, PixelFormat,
                                                          core::media::YUVColorSpace,
                                                          core::media::IVideoSampleCallback*) const override
    {
        return nullptr;
    }

private:
    Census& m_census;
};

TEST(VideoSamplePoolConcurrency, PoolDestroyedWhileThreadsTakeAndReturnSamples)
{
    for (int round = 0; round < kPools; ++round) {
        Census census;
        Factory factory(census);
        std::atomic<int> handedOut{0};
        std::atomic<int> notified{0};
        {
            std::shared_ptr<VideoSamplePool> pool = factory.createSamplePool(VideoSampleType::Texture, 8);
            // Short enough that free samples expire while others are taken and returned.
            pool->setExpiryTimeout(std::chrono::milliseconds(1));
            std::weak_ptr<VideoSamplePool> const weakPool = pool;

            std::atomic<bool> go{false};
            std::atomic<int> finished{0};
            std::vector<std::thread> threads;
            for (int t = 0; t < kThreads; ++t) {
                threads.emplace_back([&, t] {
                    while (!go.load()) {
                        std::this_thread::yield();
                    }
                    std::deque<std::shared_ptr<IVideoSample>> held;
                    for (int i = 0; i < kIterations; ++i) {
                        if (std::shared_ptr<VideoSamplePool> const user = weakPool.lock()) {
                            QSize const size(8 + (i + t) % 3, 8);
                            std::shared_ptr<IVideoSample> sample =
                                i % 3 == 0 ? user->getAnySample(size)
                                           : user->getSampleOfSize(size, PixelFormat::ARGB32_Premultiplied);
                            if (sample) {
                                sample->m_releaseNotifier = [&notified] { notified.fetch_add(1); };
                                handedOut.fetch_add(1);
                                held.push_back(std::move(sample));
                            }
                            if (i % 17 == 0) {
                                user->dropFreeSamples(QSize(-1, -1), 1);
                            }
                            (void)user->getFreeSampleCount();
                            (void)user->hasFreeSample();
                            (void)user->canCreateSamples();
                        }
                        // Samples are given back after a while, on this thread or, after the pool is gone, deleted.
                        if (held.size() > std::size_t(1 + (i + t) % 3)) {
                            held.pop_front();
                        }
                    }
                    finished.fetch_add(1);
                });
            }
            go.store(true);
            // Let the threads get going, then let go of the pool while they still use it. A full pool refuses
            // samples, so on a slow run the threads may all be done before that many were handed out.
            while (handedOut.load() < kThreads * kIterations / 8 && finished.load() < kThreads) {
                std::this_thread::yield();
            }
            pool.reset();
            for (std::thread& thread : threads) {
                thread.join();
            }
            EXPECT_TRUE(weakPool.expired());
        }
        ASSERT_EQ(census.alive.load(), 0) << "round " << round << ": every sample deleted";
        ASSERT_EQ(notified.load(), handedOut.load()) << "round " << round << ": every notifier ran once";
        ASSERT_GT(census.made.load(), 0);
    }
}

} // namespace

// The shared matting engine on the threads that use it at once: the video thread matting through the proxy and
// the layers' effects and the background removal's thread through the proxy, while the UI thread swaps the engine
// under the proxy, switches an effect and changes its blur. Every call must reach a whole, living engine, one call
// at a time.

#include "libcore/video/portrait_matting/effect.h"
#include "libcore/video/portrait_matting/shared_engine_provider.h"
#include "libcore/video/render/cpu_context.h"
#include "tests/libcore/video/portrait_matting/provision_support.h"
#include "tests/support/test_main.h"

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <memory>
#include <thread>
#include <vector>

VZ_USE_TEST_MAIN(core_application);

namespace provision_threads_test {

using namespace core::video::portrait_matting;
using namespace provision_support;

// Notes a call that overlaps another one on any of the engines, or reaches an engine already destroyed.
class ExclusiveEngine : public IEngine
{
public:
    ExclusiveEngine(std::atomic<bool>& inside, std::atomic<int>& faults) : m_inside(inside), m_faults(faults) {}
    ~ExclusiveEngine() override { m_alive = false; }

    std::shared_ptr<IMatte> matte(std::shared_ptr<core::media::IVideoSample> const& sample, QRect const& roi,
                                  std::shared_ptr<IMatte> const& previous,
                                  core::video::render::IContext* context) override
    {
        if (!m_alive || m_inside.exchange(true))
            ++m_faults;
        std::shared_ptr<IMatte> const result = m_engine.matte(sample, roi, previous, context);
        // Long enough for another caller to arrive meanwhile, if anything let it in.
        std::this_thread::sleep_for(std::chrono::microseconds(50));
        m_inside = false;
        return result;
    }

private:
    std::atomic<bool>& m_inside;
    std::atomic<int>& m_faults;
    std::atomic<bool> m_alive{true};
    RedChannelEngine m_engine;
};

TEST(MattingProvisionThreads, TheEngineIsSwappedUnderTheProxyWhileTheVideoThreadMattes)
{
    std::atomic<bool> inside{false};
    std::atomic<int> faults{0};
    SharedEngineProvider provider;
    std::shared_ptr<EngineFuture> request = provider.provideAsync();
    provider.share(std::make_shared<ExclusiveEngine>(inside, faults), {EngineType::Auto, ModelType::Auto},
                   Error::NoError);
    std::shared_ptr<IEngine> const proxy = request->result();
    ASSERT_TRUE(proxy);
    request.reset();

    Effect effect(&provider, [](core::video::render::IContext*) { return std::make_shared<ComposingFilter>(); });
    effect.setEnabled(true);
    ASSERT_TRUE(effect.isReady()) << "the live engine is handed over at once";

    std::atomic<bool> stop{false};
    std::atomic<int> missing{0};
    std::atomic<int> matted{0};
    std::thread video([&] {
        core::video::render::CpuContext context;
        QImage picture(32, 18, QImage::Format_ARGB32_Premultiplied);
        picture.fill(Qt::red);
        auto const frame = std::make_shared<core::media::ImageSample>(picture);
        while (!stop) {
            // The effect may be off for a moment; the proxy always has an engine.
            if (effect.isReady() && effect.apply(frame, QRect(4, 2, 16, 12), &context))
                ++matted;
            if (!proxy->matte(frame, QRect(0, 0, 32, 18), nullptr, &context))
                ++missing;
            std::this_thread::sleep_for(std::chrono::microseconds(200));
        }
    });

    // The one-shot background removal mattes on a thread of its own through the same proxy.
    std::thread removal([&] {
        core::video::render::CpuContext context;
        QImage picture(16, 16, QImage::Format_ARGB32_Premultiplied);
        picture.fill(Qt::red);
        auto const frame = std::make_shared<core::media::ImageSample>(picture);
        while (!stop) {
            if (!proxy->matte(frame, QRect(0, 0, 16, 16), nullptr, &context))
                ++missing;
            std::this_thread::sleep_for(std::chrono::microseconds(100));
        }
    });

    for (int i = 0; i < 150; ++i) {
        EngineParams const params{EngineType::Auto, i % 2 ? ModelType::Speed : ModelType::Quality};
        provider.share(std::make_shared<ExclusiveEngine>(inside, faults), params, Error::NoError);
        EXPECT_EQ(provider.engineParams(), params);
        effect.setBlurPower(i % 100);
        if (i % 10 == 5)
            effect.setEnabled(false);
        else if (i % 10 == 6)
            effect.setEnabled(true);
        // A failure never reaches the holders.
        if (i % 25 == 0)
            provider.share(nullptr, {EngineType::Mps, ModelType::Auto}, Error::UnsupportedDevice);
        std::this_thread::sleep_for(std::chrono::microseconds(300));
    }
    ASSERT_TRUE(waitFor([&] { return matted.load() > 20; }, 20000)) << matted.load();
    stop = true;
    video.join();
    removal.join();
    EXPECT_EQ(faults, 0);
    EXPECT_EQ(missing, 0);
}

} // namespace provision_threads_test

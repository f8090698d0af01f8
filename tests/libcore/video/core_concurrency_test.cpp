#include "libcore/video/core.h"

#include "libcore/settings/types/resolution.h"
#include "tests/libcore/video/core_test_support.h"
#include "tests/support/test_main.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <memory>
#include <thread>
#include <vector>

namespace {

using core::video::RenderType;
using namespace video_core_test;
using namespace std::chrono_literals;

// A renderer that knows whether the engine may still call it: once deleteRenderer() has returned, a call is late.
class WatchedRenderer : public Renderer
{
public:
    WatchedRenderer()
    {
        onRender = [this] {
            if (!registered)
                late.fetch_add(1);
            // Long enough that deletions from the other threads meet a call in progress.
            std::this_thread::sleep_for(1ms);
        };
    }

    std::atomic<bool> registered{false};
    std::atomic<int> late{0};
};

TEST(VideoCoreConcurrency, RenderersAndRenderingChangeWhileTheThreadRuns)
{
    Engine engine(RenderType::Software);
    // The renderers' calls are the subject here, not the scenes: a plain picture keeps the frames coming fast
    // enough on a loaded machine for every short registration to overlap some.
    engine.composeStandIn();
    engine.settings.video()->setFps(60);
    FrameConsumer consumer;
    engine.sender.registerStealer(&consumer);
    engine.init();
    ASSERT_TRUE(waitFor([&] { return consumer.log.count() > 0; }, 5000));

    constexpr int kRenderersPerThread = 3;
    std::vector<std::unique_ptr<WatchedRenderer>> renderers;
    for (int i = 0; i < 2 * kRenderersPerThread; ++i)
        renderers.push_back(std::make_unique<WatchedRenderer>());

    std::atomic<bool> running{true};
    auto const called = [&] {
        return std::any_of(renderers.begin(), renderers.end(), [](auto const& r) { return r->log.count() > 0; });
    };
    auto const churn = [&](int first) {
        auto const until = std::chrono::steady_clock::now() + 10s;
        // At least the rounds, and on until some registration met a frame (or the time is up).
        for (int round = 0; round < 60 || (!called() && std::chrono::steady_clock::now() < until); ++round) {
            for (int i = first; i < first + kRenderersPerThread; ++i) {
                WatchedRenderer& renderer = *renderers[std::size_t(i)];
                renderer.registered = true;
                engine.core->registerRenderer(&renderer);
            }
            std::this_thread::sleep_for(3ms);
            for (int i = first; i < first + kRenderersPerThread; ++i) {
                WatchedRenderer& renderer = *renderers[std::size_t(i)];
                engine.core->deleteRenderer(&renderer);
                renderer.registered = false;
            }
        }
    };
    std::thread first(churn, 0);
    std::thread second(churn, kRenderersPerThread);
    std::thread switcher([&] {
        while (running) {
            engine.core->stopRendering();
            std::this_thread::sleep_for(7ms);
            engine.core->startRendering();
            std::this_thread::sleep_for(11ms);
            (void)engine.core->actualFPS();
        }
    });

    // Meanwhile the UI thread asks and changes what it may.
    for (int round = 0; round < 40; ++round) {
        (void)engine.core->hasCustomRenders();
        (void)engine.core->isAtLeastOneCustomRenderActive();
        engine.core->setResolutionType(round % 2 ? core::video::resolution::Type::P480
                                                 : core::video::resolution::Type::P720);
        (void)engine.core->frameSize();
        spin(10);
    }
    first.join();
    second.join();
    running = false;
    switcher.join();

    int late = 0;
    std::size_t calls = 0;
    for (auto const& renderer : renderers) {
        late += renderer->late;
        calls += renderer->log.count();
    }
    EXPECT_EQ(late, 0) << "a renderer was called after deleteRenderer() returned";
    EXPECT_GT(calls, 0u);
    EXPECT_FALSE(engine.core->hasCustomRenders());

    engine.core.reset();
    engine.sender.unregisterStealer(&consumer);
}

// The engine destroyed while the thread composes and calls a renderer that takes its time.
TEST(VideoCoreConcurrency, DestroyedWhileRendering)
{
    for (int round = 0; round < 3; ++round) {
        Engine engine(RenderType::Software);
        FrameConsumer consumer;
        WatchedRenderer renderer;
        engine.sender.registerStealer(&consumer);
        renderer.registered = true;
        engine.core->registerRenderer(&renderer);
        engine.init();
        ASSERT_TRUE(waitFor([&] { return renderer.log.count() >= std::size_t(round + 1); }, 5000));
        engine.core.reset();
        std::size_t const calls = renderer.log.count();
        std::this_thread::sleep_for(50ms);
        EXPECT_EQ(renderer.log.count(), calls) << "no call once the engine is gone";
        engine.sender.unregisterStealer(&consumer);
    }
}

} // namespace

VZ_USE_TEST_MAIN(gui_application);

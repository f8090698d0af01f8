// Virtual backgrounds that come, change and go on threads of their own while the metrics object watches the
// register: each is counted once, on its own thread, and the store gets every duration.

#include "libcore/metrics/virtual_background_metrics.h"

#include "libcore/metrics/action_storage.h"
#include "libcore/video/virtual_background/i_virtual_background.h"
#include "libcore/video/virtual_background/instance_register.h"
#include "tests/support/test_main.h"

#include <json/value.h>

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <memory>
#include <thread>
#include <vector>

VZ_USE_TEST_MAIN(core_application);

namespace virtual_background_metrics_concurrency_test {

namespace vb = core::video::virtual_background;
using core::metrics::ActionStorage;
using core::metrics::VirtualBackgroundMetrics;

// A virtual background that only keeps its state and signals its changes, on whatever thread sets it; it stands in
// the register for its life, as a layer's does.
class ThreadBackground : public vb::IVirtualBackground
{
public:
    explicit ThreadBackground(vb::InstanceRegister& instances) : m_instances(instances)
    {
        m_instances.registerInstance(this);
    }
    ~ThreadBackground() override { m_instances.unregisterInstance(this); }

    int enable() override
    {
        if (!m_enabled.exchange(true))
            emit enabledChanged();
        return 0;
    }
    void disable() override
    {
        if (m_enabled.exchange(false))
            emit enabledChanged();
    }
    bool isEnabled() const override { return m_enabled; }
    int setMode(vb::Mode mode) override
    {
        if (m_mode.exchange(mode) != mode)
            emit modeChanged();
        return 0;
    }
    vb::Mode mode() const override { return m_mode; }
    int setUseChromakey(bool use) override
    {
        if (m_chromakey.exchange(use) != use)
            emit useChromakeyChanged();
        return 0;
    }
    bool isUseChromakey() const override { return m_chromakey; }
    // No picture: replacing shows the layer transparent.
    int setBackground(QString const&) override { return 0; }
    QString background() const override { return QString(); }
    int setBackgroundImageBlurred(bool) override { return 0; }
    bool isBackgroundImageBlurred() const override { return false; }

private:
    vb::InstanceRegister& m_instances;
    std::atomic<bool> m_enabled{false};
    std::atomic<vb::Mode> m_mode{vb::Mode::Blur};
    std::atomic<bool> m_chromakey{false};
};

int storedCount(char const* category, char const* key)
{
    Json::Value const all = ActionStorage::generateJson();
    return int(all["duration"][category][key].size());
}

// Each thread keeps a few enabled backgrounds for over a second, switching them from blur to colour keying
// halfway (on that thread), and meanwhile registers and unregisters short-lived ones; the UI thread reads the
// register. Every kept background stores one "blur" and one keyed "transparent" duration: none is lost, none
// counted twice; the short-lived ones, under a second, store nothing.
TEST(VirtualBackgroundMetricsThreads, InstancesOfOtherThreadsAreCountedOnceEach)
{
    ActionStorage::deleteMetricsData();
    auto const instances = std::make_shared<vb::InstanceRegister>();
    auto metrics = std::make_unique<VirtualBackgroundMetrics>(instances, nullptr);

    constexpr int kThreads = 4;
    constexpr int kKept = 3;
    std::atomic<int> running{kThreads};
    std::vector<std::thread> threads;
    for (int t = 0; t < kThreads; ++t) {
        threads.emplace_back([&] {
            std::vector<std::unique_ptr<ThreadBackground>> kept;
            for (int i = 0; i < kKept; ++i) {
                kept.push_back(std::make_unique<ThreadBackground>(*instances));
                kept.back()->enable();
            }
            auto const halfway = std::chrono::steady_clock::now() + std::chrono::milliseconds(1100);
            while (std::chrono::steady_clock::now() < halfway) {
                ThreadBackground passing(*instances);
                passing.enable();
                passing.setMode(vb::Mode::Replace);
                std::this_thread::sleep_for(std::chrono::milliseconds(1));
            }
            for (auto const& background : kept) {
                background->setUseChromakey(true);
                background->setMode(vb::Mode::Replace);
            }
            std::this_thread::sleep_for(std::chrono::milliseconds(1100));
            kept.clear();
            --running;
        });
    }
    while (running > 0) {
        (void)instances->vbInstances();
        std::this_thread::yield();
    }
    for (auto& thread : threads)
        thread.join();

    EXPECT_TRUE(instances->vbInstances().empty());
    EXPECT_EQ(storedCount("VirtualBackground", "blur"), kThreads * kKept);
    EXPECT_EQ(storedCount("ChromakeyBackground", "transparent"), kThreads * kKept);
    EXPECT_EQ(storedCount("VirtualBackground", "transparent"), 0);
    metrics.reset();
    ActionStorage::deleteMetricsData();
}

} // namespace virtual_background_metrics_concurrency_test

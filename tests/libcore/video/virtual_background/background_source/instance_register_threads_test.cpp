// The register under threads that register, unregister and read the same virtual backgrounds at once.

#include "libcore/video/virtual_background/instance_register.h"

#include "tests/libcore/video/virtual_background/background_source/inert_virtual_background.h"

#include <gtest/gtest.h>

#include <array>
#include <atomic>
#include <mutex>
#include <thread>
#include <vector>

namespace instance_register_threads_test {

using core::video::virtual_background::InstanceRegister;
using core::video::virtual_background::IVirtualBackground;

using Member = background_source_test::InertVirtualBackground;

// Every thread registers all sixteen, then every thread unregisters them, while a directly connected receiver
// and a reader look at the set: each background is announced exactly once each way.
TEST(InstanceRegisterThreads, EachInstanceIsAnnouncedOnceEachWay)
{
    constexpr int count = 16;
    constexpr int threadCount = 6;
    InstanceRegister instances;
    std::array<Member, count> members;
    std::array<std::atomic<int>, count> registered{};
    std::array<std::atomic<int>, count> unregistered{};
    auto indexOf = [&](IVirtualBackground* vb) { return int(static_cast<Member*>(vb) - members.data()); };
    QObject::connect(
        &instances, &InstanceRegister::instanceRegistered, &instances,
        [&](IVirtualBackground* vb) {
            ++registered[indexOf(vb)];
            EXPECT_LE(instances.vbInstances().size(), std::size_t(count));
        },
        Qt::DirectConnection);
    QObject::connect(
        &instances, &InstanceRegister::instanceUnregistered, &instances,
        [&](IVirtualBackground* vb) { ++unregistered[indexOf(vb)]; }, Qt::DirectConnection);

    std::atomic<int> arrived{0};
    std::atomic<bool> stop{false};
    std::thread reader([&] {
        while (!stop) {
            std::vector<IVirtualBackground*> const seen = instances.vbInstances();
            EXPECT_TRUE(std::is_sorted(seen.begin(), seen.end()));
        }
    });
    std::vector<std::thread> threads;
    for (int t = 0; t < threadCount; ++t) {
        threads.emplace_back([&, t] {
            for (int i = 0; i < count; ++i)
                instances.registerInstance(&members[(i + t) % count]);
            // Everyone registers before anyone unregisters, so a late registration cannot bring one back.
            ++arrived;
            while (arrived < threadCount)
                std::this_thread::yield();
            for (int i = 0; i < count; ++i)
                instances.unregisterInstance(&members[(i * 5 + t) % count]);
        });
    }
    for (std::thread& thread : threads)
        thread.join();
    stop = true;
    reader.join();

    for (int i = 0; i < count; ++i) {
        EXPECT_EQ(registered[i].load(), 1) << i;
        EXPECT_EQ(unregistered[i].load(), 1) << i;
    }
    EXPECT_TRUE(instances.vbInstances().empty());
}

} // namespace instance_register_threads_test

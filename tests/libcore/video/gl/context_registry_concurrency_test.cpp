// The registry is reached from the UI thread, the video thread and every render-task thread at once.

#include "libcore/video/gl/context_registry.h"
#include "libcore/video/gl/offscreen_context.h"

#include "tests/support/test_main.h"

#include <gtest/gtest.h>

#include <QThread>

#include <atomic>
#include <memory>
#include <thread>
#include <vector>

VZ_USE_TEST_MAIN(core_application);

namespace {

TEST(ContextRegistryConcurrencyTest, ThreadsRegisterAndLookUpTheirOwnEntriesSideBySide)
{
    core::gl::initialize();
    constexpr int threadCount = 6;
    constexpr int rounds = 2000;
    std::vector<std::unique_ptr<core::gl::OffscreenContext>> contexts;
    for (int i = 0; i < threadCount; ++i)
        contexts.push_back(std::make_unique<core::gl::OffscreenContext>(QString::number(i)));

    std::atomic<int> wrong{0};
    // std::thread, whose join ThreadSanitizer sees; each still has a QThread of its own for the registry.
    std::vector<std::thread> threads;
    for (int i = 0; i < threadCount; ++i) {
        core::gl::OffscreenContext* own = contexts[std::size_t(i)].get();
        threads.emplace_back([own, &wrong] {
            QThread* self = QThread::currentThread();
            for (int round = 0; round < rounds; ++round) {
                core::gl::registerContext(own, self);
                if (core::gl::currentContext(self) != own)
                    ++wrong;
                // No context: no table, and nothing made.
                if (core::gl::getFunctions(nullptr) != nullptr)
                    ++wrong;
                core::gl::freeFunctions(nullptr);
                core::gl::uiSharedContext();
                core::gl::unregisterContext(self);
                if (core::gl::currentContext(self) != nullptr)
                    ++wrong;
            }
        });
    }
    for (auto& thread : threads)
        thread.join();
    EXPECT_EQ(wrong.load(), 0);
    core::gl::deinitialize();
}

} // namespace

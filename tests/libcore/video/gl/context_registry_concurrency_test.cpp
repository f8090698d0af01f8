// The registry is reached from the UI thread, the video thread and every render-task thread at once.

#include "libcore/video/gl/context_registry.h"
#include "libcore/video/gl/offscreen_context.h"

#include "tests/support/test_main.h"

#include <gtest/gtest.h>

#include <QThread>

#include <atomic>
#include <memory>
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
    std::vector<std::unique_ptr<QThread>> threads;
    for (int i = 0; i < threadCount; ++i) {
        core::gl::OffscreenContext* own = contexts[std::size_t(i)].get();
        threads.emplace_back(QThread::create([own, &wrong] {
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
        }));
    }
    for (auto& thread : threads)
        thread->start();
    for (auto& thread : threads)
        EXPECT_TRUE(thread->wait(30000));
    EXPECT_EQ(wrong.load(), 0);
    core::gl::deinitialize();
}

} // namespace

// The C assert macro must not get in the way of the namespace of the same name.
#include <cassert>

#include "libcore/misc/assert.h"

#include <gtest/gtest.h>

#include <thread>

namespace {

using core::assert::Thread;

TEST(AssertTest, TheRegistryKeepsNothing)
{
    static_assert(static_cast<int>(Thread::UI) == 1 && static_cast<int>(Thread::Video) == 2);
    core::assert::registerThread(Thread::UI);
    EXPECT_FALSE(core::assert::isCurrentThread({Thread::UI}));
    EXPECT_FALSE(core::assert::isCurrentThread({Thread::UI, Thread::Video}));

    bool videoAnswer = true;
    std::thread video([&] {
        core::assert::registerThread(Thread::Video);
        videoAnswer = core::assert::isCurrentThread({Thread::Video});
    });
    video.join();
    EXPECT_FALSE(videoAnswer);
}

} // namespace

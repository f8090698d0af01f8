// The render task thread over the software back-end: its converters hand each result to the callback they were
// made with, inside run().

#include "libcore/video/render/cpu_engine.h"
#include "libcore/video/render/task_manager.h"

#include "tests/libcore/video/render/task_test_engine.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

using namespace task_test;
using core::video::render::TaskManager;
using ::testing::ElementsAre;

TEST(TaskManagerCpuTest, ConvertsEachFormatWithAConverterOfItsOwn)
{
    core::video::render::CpuEngine engine;
    RecordingCallback callback;
    TaskManager manager(&engine);
    unsigned long const id = manager.prepareQueue(&callback);

    // UYVY with every byte 128: mid grey. Then ARGB32 with every byte 40, then an unsupported format, then UYVY
    // again.
    ASSERT_TRUE(manager.uploadFrame(std::make_shared<TestFrame>(128, media::PixelFormat::UYVY), target(), id));
    ASSERT_TRUE(manager.uploadFrame(frame(40), target(), id));
    ASSERT_TRUE(manager.uploadFrame(frame(41, media::PixelFormat::YUY2), target(), id));
    ASSERT_TRUE(manager.uploadFrame(std::make_shared<TestFrame>(129, media::PixelFormat::UYVY), target(), id));
    ASSERT_TRUE(manager.completeQueue(id));
    ASSERT_TRUE(callback.waitForDone());

    EXPECT_THAT(callback.events(), ElementsAre("s128", "s40", "s129", "done"));
    auto const samples = callback.samples();
    auto const grey = std::dynamic_pointer_cast<media::ImageSample>(samples.at(0));
    ASSERT_TRUE(grey);
    EXPECT_EQ(grey->image().size(), QSize(4, 2));
    EXPECT_EQ(grey->image().format(), QImage::Format_ARGB32_Premultiplied);
    QRgb const pixel = grey->image().pixel(3, 1);
    EXPECT_EQ(qAlpha(pixel), 255);
    EXPECT_EQ(qRed(pixel), qGreen(pixel));
    EXPECT_EQ(qGreen(pixel), qBlue(pixel));
    EXPECT_NEAR(qRed(pixel), 130, 3);

    auto const copied = std::dynamic_pointer_cast<media::ImageSample>(samples.at(1));
    ASSERT_TRUE(copied);
    EXPECT_EQ(copied->image().constBits()[0], 40);
    EXPECT_EQ(copied->m_startTime, std::chrono::milliseconds(40));
}

TEST(TaskManagerCpuTest, ClearAndRemoveStopTheConvertersOwnDeliveries)
{
    core::video::render::CpuEngine engine;
    RecordingCallback callback;
    TaskManager manager(&engine);
    unsigned long const id = manager.prepareQueue(&callback);
    ASSERT_TRUE(manager.uploadFrame(frame(1), target(), id));
    manager.clearQueueTasks(id);
    // The first frame may have been delivered before the clear; once the call has returned it never is.
    std::vector<std::string> expected = callback.events();
    ASSERT_LE(expected.size(), 1u);
    ASSERT_TRUE(manager.uploadFrame(frame(2), target(), id));
    ASSERT_TRUE(manager.completeQueue(id));
    ASSERT_TRUE(callback.waitForDone());
    expected.insert(expected.end(), {"s2", "done"});
    EXPECT_EQ(callback.events(), expected);

    // Removed while frames of it are still queued: none of them is delivered once the call has returned.
    for (int tag = 3; tag < 9; ++tag)
        manager.uploadFrame(frame(tag), target(), id);
    ASSERT_TRUE(manager.removeQueueAsync(id));
    std::vector<std::string> const atRemoval = callback.events();

    RecordingCallback other;
    unsigned long const otherId = manager.prepareQueue(&other);
    ASSERT_TRUE(manager.completeQueue(otherId));
    ASSERT_TRUE(other.waitForDone());
    EXPECT_EQ(callback.events(), atRemoval);
}

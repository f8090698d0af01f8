#include "libcore/video/helpers/camera_resolution_adviser.h"

#include <gtest/gtest.h>

#include <atomic>
#include <thread>
#include <vector>

namespace {

using core::video::helpers::CameraResolutionAdviser;

// Cameras ask from their own threads while the engine changes the wanted size; every answer belongs to one of
// the sizes that were set.
TEST(CameraResolutionAdviserConcurrencyTest, AnswersWhileTheSizeChanges)
{
    QVector<QSize> const camera{{640, 480}, {1280, 720}, {1920, 1080}};
    CameraResolutionAdviser adviser(QSize(640, 480));
    std::atomic<bool> stop{false};
    std::atomic<int> answers{0};
    std::atomic<int> wrong{0};
    std::vector<std::thread> cameras;
    for (int i = 0; i < 3; ++i) {
        cameras.emplace_back([&] {
            while (!stop) {
                int const index = adviser.chooseResolution("cam", camera);
                if (index != 0 && index != 2)
                    ++wrong;
                ++answers;
            }
        });
    }
    // Keep changing the size until the cameras have asked often enough, so the two really overlap.
    for (int i = 0; answers < 30000; ++i)
        adviser.setResolution(i % 2 ? QSize(1920, 1080) : QSize(640, 480));
    stop = true;
    for (std::thread& thread : cameras)
        thread.join();
    EXPECT_EQ(wrong, 0);
}

} // namespace

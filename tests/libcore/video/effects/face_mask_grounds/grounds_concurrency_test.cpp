// One applier read by several drawing threads at once, each on its own frames: the walks share the grounds and
// must not change them.

#include "libcore/video/effects/face_mask/grounds_applier.h"

#include <gtest/gtest.h>

#include <atomic>
#include <string>
#include <thread>
#include <vector>

namespace fm = core::video::effects::face_modifications;

namespace grounds_concurrency_test {

// Runs four threads over one const applier built from two JSON lists of grounds. Each thread has
// its own frame and face, so they share only the applier and the atomic failure counter, which is
// read after every thread is joined.
Json::Value groundsList(std::vector<std::string> const& colors)
{
    Json::Value list(Json::arrayValue);
    for (std::size_t i = 0; i < colors.size(); ++i) {
        Json::Value ground;
        ground["when_apply"] = i == 0 ? "always" : "has_face";
        ground["apply_index"] = int(i);
        ground["type"] = "blank";
        ground["fill_color"] = colors[i];
        list.append(ground);
    }
    return list;
}

TEST(GroundsConcurrencyTest, ThreadsWalkOneApplierOnTheirOwnFrames)
{
    fm::GroundsApplier const applier(groundsList({"red", "lime"}), groundsList({"blue", "#80ffffff"}));
    std::atomic<int> wrong{0};
    std::vector<std::thread> threads;
    for (int t = 0; t < 4; ++t) {
        // The loop goes on changing t, so it is captured by value; the applier and the counter
        // outlive the joined threads.
        threads.emplace_back([&applier, &wrong, t] {
            fm::FaceObject face;
            if (t % 2)
                face.points.assign(75, fm::TPoint<double>{0.5, 0.5});
            QImage frame(64, 36, QImage::Format_ARGB32);
            for (int i = 0; i < 200; ++i) {
                applier.applyBackgrounds(&frame, face);
                // Odd threads have a face, so lime covers red; in even threads the has_face ground
                // does not apply and red stays.
                if (frame.pixel(5, 5) != (t % 2 ? qRgb(0, 255, 0) : qRgb(255, 0, 0)))
                    ++wrong;
                applier.applyForegrounds(&frame, face);
                // The translucent white replaces the blue and keeps its alpha, 0x80 = 128, instead
                // of blending with it.
                if (frame.pixel(60, 30) != (t % 2 ? qRgba(255, 255, 255, 128) : qRgb(0, 0, 255)))
                    ++wrong;
            }
        });
    }
    for (auto& thread : threads)
        thread.join();
    EXPECT_EQ(wrong.load(), 0);
}

} // namespace grounds_concurrency_test

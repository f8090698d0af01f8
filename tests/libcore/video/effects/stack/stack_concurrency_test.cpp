#include "libcore/video/effects/stack.h"

#include "tests/libcore/video/effects/stack/stack_fixture.h"
#include "tests/support/test_main.h"

#include <QPainter>

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <thread>

VZ_USE_TEST_MAIN(gui_application);

namespace stack_concurrency_test {

using core::video::effects::EffectHash;
using core::video::effects::Stack;
using stack_fixture::Spec;

using StackConcurrency = stack_fixture::StackTest;

// The video thread draws the stack frame after frame while the user-interface thread edits it, drags its effects,
// draws its preview and takes in the factory's results: every frame is drawn whole, from a list taken at its start.
TEST_F(StackConcurrency, DrawingGoesOnWhileTheStackIsEdited)
{
    auto const hashes = add({{"a", "object", stack_fixture::placed(0.1, 0.1, 0.4, 0.4), Qt::red},
                             {"b", "object", stack_fixture::placed(0.4, 0.4, 0.4, 0.4), Qt::blue},
                             {"lower", "lowers", stack_fixture::lowerThird, Qt::yellow}});
    auto const stack = boundStack();
    for (auto const& hash : hashes)
        stack->pushBack(hash);
    ASSERT_TRUE(stack_fixture::arrived(*stack, 3));

    std::atomic<bool> stop{false};
    std::atomic<int> frames{0};
    std::thread video([&] {
        QImage image = stack_fixture::frame(120);
        while (!stop) {
            image.fill(stack_fixture::ground);
            stack->draw(&image, nullptr);
            ++frames;
            // A frame a millisecond at most, as a video thread paced by its clock draws; one that drew without a
            // pause would take a core of its own for the test's length.
            std::this_thread::sleep_for(std::chrono::milliseconds(1));
        }
    });

    QImage preview = stack_fixture::frame(120);
    for (int round = 0; round < 30; ++round) {
        int const id = stack->pushBack(hashes[round % 3]);
        stack->setEnabled(round % stack->count(), round % 2 == 0);
        stack->setPosition(id, 0);
        stack->mouseMoveEvent(QPointF(0.2, 0.2), {});
        if (stack->mouseLeftButtonPressEvent(QPointF(0.2, 0.2))) {
            stack->mouseMoveEvent(QPointF(0.25, 0.3), {});
            stack->mouseLeftButtonReleaseEvent(QPointF(0.25, 0.3));
        }
        {
            QPainter painter(&preview);
            stack->drawForUser(&painter, QRectF(0, 0, 120, 120));
        }
        QCoreApplication::processEvents();
        if (round % 5 == 4)
            stack->replaceEffects(stack->effects());
        stack->removeById(stack->itemId(stack->count() - 1));
        stack->setVisible(round % 7 != 3);
    }
    EXPECT_TRUE(test_support::eventuallyRunningEvents([&] { return frames.load() > 30; }, 20000));
    stop = true;
    video.join();
    EXPECT_TRUE(stack_fixture::arrived(*stack, stack->count()));
    EXPECT_TRUE(stack->saveToSettings(true));
    EXPECT_EQ(stack->getObjectsID(QStringLiteral("effect_insts")).size(), stack->count());
}

} // namespace stack_concurrency_test

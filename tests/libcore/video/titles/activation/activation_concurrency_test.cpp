// The threads the activation meets: painters report the end of their exit on the video thread, and the video
// thread hands the drawn rectangle to the mouse handler while the user-interface thread moves the mouse.

#include "libcore/video/titles/activation_deactivation_manager.h"
#include "libcore/video/titles/movement_resizing_handler.h"

#include "libcore/misc/cursor.h"
#include "libcore/video/mouse/mouse.h"
#include "libcore/video/titles/i_movement_resizing_model.h"
#include "tests/libcore/video/titles/activation/activation_fixtures.h"
#include "tests/support/test_main.h"

#include <gtest/gtest.h>

#include <QElapsedTimer>
#include <QRectF>

#include <atomic>
#include <mutex>
#include <thread>

// The end of an exit arrives as a queued call, and the event processing that delivers it needs an
// application object.
VZ_USE_TEST_MAIN(gui_application);

namespace activation_concurrency_test {

using namespace activation_fixtures;
using core::video::lower_third::MovementResizingHandler;

// Processes this thread's events in short turns until the condition holds, so that calls queued
// from another thread can take place here. The condition is looked at before the clock, so one
// that already holds succeeds whatever the time; false means that the timeout ran out first.
bool deliverUntil(std::function<bool()> const& done, int timeoutMs = 10000)
{
    QElapsedTimer elapsed;
    elapsed.start();
    while (!done()) {
        if (elapsed.elapsed() > timeoutMs)
            return false;
        QCoreApplication::processEvents(QEventLoop::AllEvents, 10);
    }
    return true;
}

TEST(TitleActivationThreads, AnExitEndedOnTheVideoThreadBringsTheNextTitleOnOnTheManagersThread)
{
    Journal journal;
    SteppedTime time;
    auto titles = std::make_shared<TitleList>();
    auto factory = std::make_shared<JournalFactory>(&journal);
    ActivationDeactivationManager manager(titles, factory, false, time.timerFactory());
    // The list and the manager refer to each other, so this link can be set only once the manager
    // exists.
    titles->manager = &manager;
    titles->add(1);
    titles->add(2);
    titles->setLowerThirdPainter(factory->createNullPainter());

    for (int round = 0; round < 20; ++round) {
        // Even rounds go from title 1 to title 2 and odd ones back, so each round starts with the
        // title that the one before brought on. Only round 0 has to switch its first title on
        // itself.
        int const from = 1 + round % 2;
        int const to = 2 - round % 2;
        if (round == 0)
            manager.activateLowerThird(from);
        ASSERT_EQ(titles->onAir(), from);
        auto* const exiting = static_cast<JournalPainter*>(titles->painter.get());
        manager.deactivateLowerThird(from);
        manager.activateLowerThird(to);

        std::thread video([exiting] { exiting->finish(); });
        // No events are processed on this thread between the start of the exit and the check
        // below, so the check sees the state before the queued report is handled.
        video.join();
        EXPECT_EQ(titles->onAir(), from) << "nothing happens on the video thread itself";
        ASSERT_TRUE(deliverUntil([&] { return titles->onAir() == to; }));
        EXPECT_TRUE(titles->visible(to));
        EXPECT_FALSE(titles->visible(from));
    }
}

// The video thread reads the rectangle while the mouse handler may be writing it on the other
// thread; the lock keeps a reader from getting half of an old and half of a new one.
class LockedPosition : public core::video::lower_third::IMovementResizingModel
{
public:
    RectPosition getLowerThirdPosition() const override
    {
        std::lock_guard<std::mutex> lock(m_mutex);
        return m_rect;
    }
    void setLowerThirdPosition(RectPosition const& rect) override
    {
        std::lock_guard<std::mutex> lock(m_mutex);
        // A narrower rectangle is dropped and the old one kept, so the width cannot fall below
        // 0.2, which the end of the test checks.
        if (rect.width >= 0.2)
            m_rect = rect;
    }

private:
    mutable std::mutex m_mutex;
    RectPosition m_rect{0.2, 0.7, 0.4, 0.1};
};

TEST(TitleMovementThreads, FramesDrawnOnTheVideoThreadWhileTheMouseMoves)
{
    auto model = std::make_shared<LockedPosition>();
    MovementResizingHandler handler(model);
    core::video::mouse::Mouse mouse;
    mouse.registerHandler(&handler, 0);

    std::atomic<bool> stop{false};
    std::atomic<int> frames{0};
    std::thread video([&] {
        while (!stop) {
            RectPosition const r = model->getLowerThirdPosition();
            // The position's y is the bottom edge, while QRectF wants the top one: a y of 0.7 with
            // a height of 0.1 gives a top of 0.6.
            handler.setLowerThirdViewRect(QRectF(r.x, r.y - r.height, r.width, r.height));
            ++frames;
            std::this_thread::yield();
        }
    });

    // Until both sides have had their turns many times over (the video thread may start late).
    QElapsedTimer elapsed;
    elapsed.start();
    for (int i = 0; i < 2000 || (frames < 500 && elapsed.elapsed() < 10000); ++i) {
        double const t = (i % 100) / 100.0;
        mouse.move(QPointF(0.2 + 0.4 * t, 0.65), Qt::NoModifier);
        // In every fifty passes the button is down from pass 10 to pass 40, so the moves alternate
        // between hovering and dragging. The clearing every 97 passes drifts against this: pass 97
        // falls outside a press, pass 388 inside one.
        if (i % 50 == 10)
            mouse.pressLeftButton(QPointF(0.4, 0.65));
        if (i % 50 == 40)
            mouse.releaseLeftButton(QPointF(0.4, 0.65));
        // The model clears the handler when the painter changes, on this thread.
        if (i % 97 == 0)
            handler.clear();
        handler.setSelect(handler.isFocused());
        (void)handler.cursorShape();
        (void)handler.isHovered();
    }
    // The thread holds references to locals, so it must have ended before they go. Nothing between
    // its start and the join may return early, since destroying a joinable std::thread terminates
    // the program.
    stop = true;
    video.join();
    mouse.unregisterHandler(&handler);

    RectPosition const r = model->getLowerThirdPosition();
    EXPECT_GE(r.width, 0.2);
    EXPECT_GE(r.x, 0.0);
    EXPECT_LE(r.x + r.width, 1.0 + 1e-9);
    // The loop also ends after ten seconds with fewer frames, and then this check fails: the two
    // threads did not really overlap.
    EXPECT_GE(frames.load(), 500);
}

} // namespace activation_concurrency_test

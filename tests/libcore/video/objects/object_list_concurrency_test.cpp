/*
 * One thread draws an ObjectList without pause while the main thread adds, moves and deletes
 * objects in it. Besides the list, the two share a stop flag and a frame counter, both atomic; the
 * test takes no lock around the list. Trouble would show as a crash or a hang more than as a wrong
 * value.
 */
#include "libcore/video/objects/object_list.h"
#include "libcore/video/paint/paint.h"
#include "libcore/video/paint/paint_tool_settings.h"
#include "tests/libcore/video/objects/objects_test_support.h"
#include "tests/support/test_main.h"

#include <gtest/gtest.h>

#include <atomic>
#include <thread>

namespace {

using core::video::IObjectItem;
using core::video::ObjectList;

// The video thread draws the list at every tick while the user adds, reorders and removes objects.
TEST(ObjectListConcurrency, DrawingWhileObjectsAreMovedAndDeleted)
{
    ObjectList list;
    core::video::paint::PaintToolSettings tools(nullptr);
    tools.setEnabled(true);
    std::atomic<bool> done{false};
    std::atomic<int> frames{0};

    std::thread video([&] {
        QImage frame = objects_test::blackFrame(64, 36);
        while (!done) {
            list.draw(&frame, nullptr, frame.size());
            frames.fetch_add(1);
        }
    });

    for (int round = 0; round < 30; ++round) {
        auto const paint = QSharedPointer<core::video::paint::Paint>::create(&tools);
        paint->setVisible(true);
        paint->mouseLeftButtonPressEvent(QPointF(0.5, 0.5));
        paint->mouseLeftButtonReleaseEvent(QPointF(0.5, 0.5));
        list.appendObject(QSharedPointer<core::video::DrawObjectItem>::create(
            paint, QSharedPointer<objects_test::CountedBlur>::create()));
        list.appendObject(objects_test::filledText(QRectF(0.1, 0.1, 0.5, 0.5), QColor(255, 0, 0)));
        list.appendObject(objects_test::filledText(QRectF(0.3, 0.3, 0.5, 0.5), QColor(0, 0, 255)));
        list.moveObject(list.getObject(list.count() - 1), 0);
        list.moveObject(list.getObject(0), round);
        // Three objects come in per round and, above six, two go out: the count runs 3, 6, 7, 8
        // and ends at 34 after 30 rounds.
        if (list.count() > 6) {
            list.deleteObject(0);
            list.deleteObject(list.getObject(list.count() / 2));
        }
    }
    // The edits may be over before the thread has drawn much, so ten frames are awaited before the
    // stop.
    while (frames < 10)
        std::this_thread::yield();
    // Has to come before join(), which would otherwise wait forever.
    done = true;
    video.join();

    while (list.count() > 0)
        list.deleteObject(list.count() - 1);
    EXPECT_EQ(list.count(), 0);
    EXPECT_GE(frames.load(), 10);
}

} // namespace

VZ_USE_TEST_MAIN(gui_application);

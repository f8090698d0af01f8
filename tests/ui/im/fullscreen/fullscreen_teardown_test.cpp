// B's call window closed, and the manager deleted with a window open, while the video thread hands the window the
// program's composed frames: the window's teardown takes its own picture out of the video core before anything it
// draws with goes, so no frame reaches a window part that is gone (also run under ThreadSanitizer).

#include "tests/support/test_main.h"
#include "tests/ui/im/fullscreen/fullscreen_fixture.h"

#include <QPointer>

#include <gtest/gtest.h>

VZ_USE_TEST_MAIN(interface_application);

namespace im_test {
namespace {

class FullscreenCallTeardown : public FullscreenFixture
{
protected:
    // Opens B's window and waits until the composed frames reach it.
    void openWithFrames()
    {
        manager->showInFullscreenWindow(kB, contactB());
        ASSERT_NE(window(), nullptr);
        ASSERT_TRUE(ownPictureShown()) << "no composed frame reached the window";
        // A few repaints that read the own picture while new frames come in.
        for (int i = 0; i < 3; ++i) {
            renderer()->updateView();
            QApplication::processEvents();
        }
    }
};

TEST_F(FullscreenCallTeardown, ClosedOrDeletedWhileFramesArrive)
{
    ASSERT_TRUE(signIn());
    ASSERT_TRUE(placeCallToB());
    manager = std::make_unique<ui::im::video_call::FullscreenManager>(&calls());
    for (int round = 0; round < 3; ++round) {
        ASSERT_NO_FATAL_FAILURE(openWithFrames());
        QPointer<Window> const open = window();
        open->close();
        ASSERT_TRUE(test_support::eventuallyRunningEvents([&] { return open.isNull(); })) << round;
    }
    ASSERT_NO_FATAL_FAILURE(openWithFrames());
    QPointer<Window> const open = window();
    manager.reset();
    EXPECT_TRUE(open.isNull()) << "the manager deletes the windows still open";
    EXPECT_TRUE(calls().isRunning(kB)) << "and leaves the call running";
}

} // namespace
} // namespace im_test

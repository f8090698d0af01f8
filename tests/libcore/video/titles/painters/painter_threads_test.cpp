// A painter drawn on a video thread while the user-interface thread plays, updates and turns it.

#include "libcore/video/titles/animation_custom_painter.h"
#include "libcore/video/titles/animation_none_painter.h"
#include "libcore/video/titles/i_painter.h"
#include "libcore/video/titles/painter_factory.h"

#include "tests/libcore/video/titles/painters/painters_fixture.h"
#include "tests/support/eventually.h"
#include "tests/support/test_main.h"

#include <QCoreApplication>

#include <gtest/gtest.h>

#include <atomic>
#include <thread>

VZ_USE_TEST_MAIN(gui_application);

namespace painter_threads_test {

using namespace core::video::lower_third;

class PainterThreads : public ::testing::TestWithParam<AnimationType>
{
};

TEST_P(PainterThreads, DrawingOnTheVideoThreadWhileTheInterfaceThreadPlaysAndUpdates)
{
    painters_fixture::registerFonts();
    auto const clock = std::make_shared<painters_fixture::SteppedClock>();
    auto const factory = std::make_shared<PainterFactory>(clock);
    AnimationFiles const files = {painters_fixture::animationFile(Qt::red, 100),
                                  painters_fixture::animationFile(Qt::green, 200)};

    AnimationType const type = GetParam();
    MetaInfo info = painters_fixture::title(1, type);
    info.showSubtitle = true;
    std::shared_ptr<IPainter> painter = factory->createPainter(info, files, false);
    std::atomic<int> ended{0};
    // Queued, as the activation manager connects it: the end is delivered on this thread.
    QObject::connect(
        painter.get(), &IPainter::finishedBackAnimation, painter.get(), [&](int) { ++ended; }, Qt::QueuedConnection);

    std::atomic<bool> stop{false};
    std::atomic<int> frames{0};
    std::atomic<double> drawnHeight{0.0};
    std::thread video([&] {
        QImage frame = painters_fixture::emptyFrame(320, 180);
        while (!stop) {
            frame.fill(Qt::transparent);
            painter->drawLowerThird(&frame);
            // As the title model does after each frame, for the selection frame and the mouse.
            drawnHeight = painter->getLowerThirdRectPosition().height;
            clock->step(7);
            ++frames;
        }
    });

    for (int round = 0; round < 60; ++round) {
        switch (round % 6) {
        case 0:
            painter->playAnimation();
            break;
        case 1:
            info.title.text = QStringLiteral("Round %1").arg(round);
            info.title.backgroundColor.setAlpha(round * 4);
            painter->updateLowerThird(info, files);
            break;
        case 2:
            painter->playBackAnimation();
            break;
        case 3:
            painter->setIsRtlEnabled(round % 4 == 3);
            info.rectPosition.x = painter->getLowerThirdRectPosition().x + 0.01;
            painter->updateLowerThird(info, files);
            break;
        case 4:
            painter->playLowerThird();
            break;
        case 5:
            painter->playBackAnimation();
            break;
        }
        int const seen = frames.load();
        while (frames.load() < seen + 3)
            std::this_thread::yield();
        QCoreApplication::processEvents();
    }
    // An exit left to run ends, and its end reaches this thread.
    int const endedBefore = ended.load();
    painter->playBackAnimation();
    EXPECT_TRUE(test_support::eventuallyRunningEvents([&] { return ended.load() > endedBefore; }));
    stop = true;
    video.join();
    // Half of 320 wide is 160, so the 4:1 picture is 40 of the 180 high.
    EXPECT_NEAR(drawnHeight.load(), 40.0 / 180.0, 1e-9);
    painter.reset();
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
}

// The plain painter, the custom one, and one whose frames follow a rule.
INSTANTIATE_TEST_SUITE_P(Types, PainterThreads,
                         ::testing::Values(AnimationType::None, AnimationType::Custom, AnimationType::FadeInLeft));

} // namespace painter_threads_test

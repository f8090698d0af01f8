// Rule-made painters drawn on a video thread while the user-interface thread rebuilds their frames: the new lists
// are made away from the painter's lock and swapped in under it, so a draw sees the old frames or the new ones.

#include "libcore/video/titles/key_frame_painters.h"
#include "libcore/video/titles/names.h"
#include "libcore/video/titles/painter_factory.h"

#include "tests/libcore/video/titles/painters/key_frame_fixture.h"
#include "tests/support/eventually.h"

#include <QCoreApplication>
#include <QImage>

#include <gtest/gtest.h>

#include <atomic>
#include <thread>

VZ_USE_TEST_MAIN(gui_application);

using namespace core::video::lower_third;

namespace key_frame_threads_test {

class ThreadClock final : public IAnimationClock
{
public:
    qint64 nowMs() const override { return m_now.load(); }
    void step(qint64 ms) { m_now += ms; }

private:
    std::atomic<qint64> m_now{50000};
};

class KeyFrameThreads : public testing::TestWithParam<AnimationType>
{
};

TEST_P(KeyFrameThreads, FramesRebuiltWhileTheVideoThreadDrawsThem)
{
    auto const clock = std::make_shared<ThreadClock>();
    MetaInfo title = key_frame_fixture::designTitle(QStringLiteral("classic"), GetParam());
    std::shared_ptr<IPainter> painter = PainterFactory(clock).createPainter(title, {}, false);
    std::atomic<int> ended{0};
    QObject::connect(
        painter.get(), &IPainter::finishedBackAnimation, painter.get(), [&](int) { ++ended; }, Qt::QueuedConnection);

    std::atomic<bool> stop{false};
    std::atomic<int> frames{0};
    // Each frame the video thread's clock moves on by a 60th of a second.
    std::thread video([&] {
        QImage frame(480, 270, QImage::Format_ARGB32_Premultiplied);
        while (!stop) {
            frame.fill(Qt::transparent);
            painter->drawLowerThird(&frame);
            clock->step(16);
            ++frames;
        }
    });

    for (int round = 0; round < 24; ++round) {
        if (round % 4 == 0)
            painter->playAnimation();
        else if (round % 4 == 2)
            painter->playBackAnimation();
        title.title.backgroundColor.setRgb(round * 10, 40, 200 - round * 5, 200);
        title.rectPosition.x = 0.02 * (round % 5);
        painter->updateLowerThird(title, {});
        // A flip keeps pictures of its frames per direction.
        painter->setIsRtlEnabled(round % 3 == 0);
        int const seen = frames.load();
        while (frames.load() < seen + 2)
            std::this_thread::yield();
        QCoreApplication::processEvents();
    }
    int const endedBefore = ended.load();
    painter->playBackAnimation();
    EXPECT_TRUE(test_support::eventuallyRunningEvents([&] { return ended.load() > endedBefore; }));
    stop = true;
    video.join();
    painter.reset();
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
}

// A reversed exit, a bounce with its own exit, and a flip that turns its frames.
INSTANTIATE_TEST_SUITE_P(
    Rules, KeyFrameThreads, testing::Values(AnimationType::BackInDown, AnimationType::BounceUp, AnimationType::FlipInY),
    [](testing::TestParamInfo<AnimationType> const& info) {
        return animationTypeName(info.param).replace(QLatin1Char('-'), QLatin1Char('_')).toStdString();
    });

} // namespace key_frame_threads_test

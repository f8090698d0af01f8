// Rule-made painters drawn on a video thread while the user-interface thread rebuilds their frames: the new lists
// are made away from the painter's lock and swapped in under it, so a draw sees the old frames or the new ones.

#include "libcore/video/titles/key_frame_painters.h"
#include "libcore/video/titles/names.h"
#include "libcore/video/titles/painter_factory.h"

#include "tests/libcore/video/titles/painters/key_frame_fixture.h"
#include "tests/support/eventually.h"

#include <QCoreApplication>
#include <QImage>
#include <QPointer>
#include <QSvgRenderer>

#include <gtest/gtest.h>

#include <atomic>
#include <thread>
#include <vector>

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
    // Each frame the video thread's clock moves on by a 60th of a second. The flip about the x axis is drawn at
    // full HD, where its turned rows are shared out over the band threads.
    QSize const frameSize = GetParam() == AnimationType::FlipInX ? QSize(1920, 1080) : QSize(480, 270);
    std::thread video([&] {
        QImage frame(frameSize, QImage::Format_ARGB32_Premultiplied);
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

// A reversed exit, a bounce with its own exit, and flips that turn their frames.
INSTANTIATE_TEST_SUITE_P(
    Rules, KeyFrameThreads,
    testing::Values(AnimationType::BackInDown, AnimationType::BounceUp, AnimationType::FlipInY, AnimationType::FlipInX),
    [](testing::TestParamInfo<AnimationType> const& info) {
        return animationTypeName(info.param).replace(QLatin1Char('-'), QLatin1Char('_')).toStdString();
    });

// The frame lists as the painter keeps them.
class FadeInLeftLists : public AnimationFadeInLeftPainter
{
public:
    using AnimationFadeInLeftPainter::AnimationFadeInLeftPainter;
    using AnimationFadeInLeftPainter::m_backFrames;
    using AnimationFadeInLeftPainter::m_frames;
};

// A title edited on a thread that then ends (the model takes edits on whichever thread asks): the pictures of the
// frames made there are freed once the frames are dropped, like those made on the interface thread.
TEST(KeyFrameThreadsEnded, FramesMadeOnAThreadThatEndedAreFreedWhenDropped)
{
    MetaInfo title = key_frame_fixture::designTitle(QStringLiteral("classic"), AnimationType::FadeInLeft);
    auto painter = std::make_unique<FadeInLeftLists>(title, AnimationFiles{});
    title.title.backgroundColor.setRgb(200, 0, 0, 200);
    std::thread editor([&] { painter->updateLowerThird(title, {}); });
    editor.join();

    std::vector<QPointer<QSvgRenderer>> made;
    for (auto const* list : {&painter->m_frames, &painter->m_backFrames})
        for (AnimationInfo const& frame : *list)
            made.emplace_back(frame.renderer.get());
    ASSERT_FALSE(made.empty());
    painter.reset();
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    std::size_t left = 0;
    for (QPointer<QSvgRenderer> const& renderer : made)
        left += renderer ? 1 : 0;
    EXPECT_EQ(left, 0u) << "of " << made.size() << " frame pictures";
}

} // namespace key_frame_threads_test

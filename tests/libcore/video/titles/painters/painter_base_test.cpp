// The timing of an animated painter's entrance and exit, their reversal, and the title at rest.

#include "libcore/video/titles/animation_painter_abstract.h"
#include "libcore/video/titles/null_painter.h"

#include "tests/libcore/video/titles/painters/painters_fixture.h"
#include "tests/support/log_capture.h"
#include "tests/support/pictures.h"
#include "tests/support/test_main.h"

#include <QPainter>
#include <QSignalSpy>

#include <gtest/gtest.h>

#include <vector>

// Checks at which progress a painter is asked to draw its entrance or exit, and what the frame
// shows once no animation runs. ProbePainter stands in for a real animation and records each
// request, while the fixture steps a shared clock by hand, so every progress value follows from
// the milliseconds added. The common path is to ask for a direction, step the clock, draw, then
// compare the recorded progress, the pixels and the finished signal. State moves on at draws: an
// exit reports its end from the draw that finds its time used up, or on release of the painter,
// and NullPainter reports it at once.
VZ_USE_TEST_MAIN(gui_application);

namespace painter_base_test {

using namespace core::video::lower_third;
using painters_fixture::SteppedClock;

// One animation frame as it was asked for: the direction and the progress from 0 to 1. The
// fixture's drawAt also uses it with progress -1.0 to say that no animation frame was asked for.
struct Drawn
{
    bool exit;
    double progress;
};

// The base with frame drawing that only records what it was asked for.
class ProbePainter : public AnimationPainterAbstract
{
public:
    // A timeMs of 0 is allowed and makes a painter without any animation time.
    ProbePainter(MetaInfo const& metaInfo, int timeMs, std::shared_ptr<IAnimationClock> clock)
        : AnimationPainterAbstract(metaInfo, {}, std::move(clock)), m_timeMs(timeMs)
    {}

    int getAnimationTimeMs() override { return m_timeMs; }
    // The image is left untouched, so pixels found in a frame come from the base class drawing the
    // title at rest.
    void drawAnimation(QImage* /*image*/, double progress) override { drawn.push_back({false, progress}); }
    void drawBackAnimation(QImage* /*image*/, double progress) override { drawn.push_back({true, progress}); }
    void updateAnimationLowerThird(MetaInfo const& metaInfo, AnimationFiles const& /*files*/) override
    {
        updatedWith.push_back(metaInfo.title.text);
    }

    // Lets the tests see the base's stored picture itself: its size, its format and whether its
    // buffer was replaced.
    QImage const& restingImage() const { return m_restingImage; }
    MetaInfo const& titleCopy() const { return m_title; }

    // Grows over the painter's whole life and is not cleared, so a test can go through every
    // progress ever asked for.
    std::vector<Drawn> drawn;
    std::vector<QString> updatedWith;

private:
    int const m_timeMs;
};

// gtest builds a new fixture for each test, so each starts with its own clock. Painters made
// within one test share that clock, and a step for one moves time for the others too.
class PainterBase : public ::testing::Test
{
protected:
    void SetUp() override { painters_fixture::registerFonts(); }

    // Draws one frame and says what it showed.
    Drawn drawAt(ProbePainter& painter, qint64 stepMs)
    {
        // The clock moves before the draw, so stepMs is the time since the previous step and 0
        // draws at the same instant.
        clock->step(stepMs);
        // The list grows only when an animation frame is asked for. An unchanged size means the
        // title was drawn at rest or was hidden, and the pixels in frame tell which.
        std::size_t const before = painter.drawn.size();
        frame = painters_fixture::emptyFrame();
        painter.drawLowerThird(&frame);
        if (painter.drawn.size() == before)
            return {false, -1.0};
        return painter.drawn.back();
    }

    // The default id of 7 is the one the signal tests expect back as the argument of
    // finishedBackAnimation.
    std::unique_ptr<ProbePainter> painter(int timeMs = 1000, int id = 7)
    {
        return std::make_unique<ProbePainter>(painters_fixture::title(id, AnimationType::Custom), timeMs, clock);
    }

    std::shared_ptr<SteppedClock> clock = std::make_shared<SteppedClock>();
    // The picture of the latest drawAt, replaced by an empty one before each draw so that nothing
    // carries over.
    QImage frame;
};

TEST_F(PainterBase, EntranceThenExitUseTheFullTimeAndTheExitEndHidesTheTitleWithItsId)
{
    auto const p = painter();
    QSignalSpy finished(p.get(), &IPainter::finishedBackAnimation);

    p->playAnimation();
    EXPECT_DOUBLE_EQ(drawAt(*p, 0).progress, 0.0);
    EXPECT_DOUBLE_EQ(drawAt(*p, 500).progress, 0.5);
    // 1000 of 1000 ms still belongs to the animation and draws progress 1.0; it takes one more
    // millisecond to end it.
    EXPECT_DOUBLE_EQ(drawAt(*p, 500).progress, 1.0);
    // Past its length the entrance ends and the title is at rest.
    EXPECT_LT(drawAt(*p, 1).progress, 0.0);
    EXPECT_TRUE(painters_fixture::looksLike(frame, painters_fixture::backgroundPoint, Qt::red));

    p->playBackAnimation();
    Drawn const first = drawAt(*p, 0);
    EXPECT_TRUE(first.exit);
    EXPECT_DOUBLE_EQ(first.progress, 0.0);
    EXPECT_DOUBLE_EQ(drawAt(*p, 250).progress, 0.25);
    EXPECT_DOUBLE_EQ(drawAt(*p, 750).progress, 1.0);
    // The exit's last frame, at 1.0, is drawn without a report. The signal comes with the next
    // draw, which is the first to leave the frame blank.
    EXPECT_EQ(finished.count(), 0);

    EXPECT_LT(drawAt(*p, 1).progress, 0.0);
    ASSERT_EQ(finished.count(), 1);
    EXPECT_EQ(finished.at(0).at(0).toInt(), 7);
    EXPECT_TRUE(painters_fixture::isBlank(frame));
    // Hidden until told otherwise.
    drawAt(*p, 5000);
    EXPECT_TRUE(painters_fixture::isBlank(frame));
    EXPECT_EQ(finished.count(), 1);

    // Asked to leave again, it does not come back to do so: the exit ends at its first frame.
    p->playBackAnimation();
    // The title is hidden already, so no exit frame is asked for even at step 0, yet the caller
    // still gets its signal.
    EXPECT_LT(drawAt(*p, 0).progress, 0.0);
    EXPECT_TRUE(painters_fixture::isBlank(frame));
    EXPECT_EQ(finished.count(), 2);
}

TEST_F(PainterBase, AnExitAtThirtyPercentRetracesFromPointSevenForAsLongAsTheEntranceRan)
{
    auto const p = painter();
    QSignalSpy finished(p.get(), &IPainter::finishedBackAnimation);
    p->playAnimation();
    drawAt(*p, 0);
    EXPECT_DOUBLE_EQ(drawAt(*p, 300).progress, 0.3);

    p->playBackAnimation();
    // The entrance stood at 0.3, so the exit begins at 1 - 0.3 = 0.7. The remaining 0.3 takes 300
    // ms at the same pace: 150 ms gives 0.85, another 150 ms gives 1.0, and 1 ms more ends it.
    EXPECT_DOUBLE_EQ(drawAt(*p, 0).progress, 0.7);
    EXPECT_DOUBLE_EQ(drawAt(*p, 150).progress, 0.85);
    EXPECT_DOUBLE_EQ(drawAt(*p, 150).progress, 1.0);
    EXPECT_EQ(finished.count(), 0);
    drawAt(*p, 1);
    EXPECT_EQ(finished.count(), 1);
}

TEST_F(PainterBase, ASecondTurnRetracesFromWhereTheTitleIs)
{
    // Entrance to 0.6, exit for 0.2 (to entrance position 0.4), entrance again: it goes on from 0.4.
    auto const p = painter();
    p->playAnimation();
    drawAt(*p, 0);
    EXPECT_DOUBLE_EQ(drawAt(*p, 600).progress, 0.6);
    p->playBackAnimation();
    // 1 - 0.6 = 0.4 in the exit's own progress; 200 ms later it is at 0.6.
    EXPECT_DOUBLE_EQ(drawAt(*p, 0).progress, 0.4);
    EXPECT_DOUBLE_EQ(drawAt(*p, 200).progress, 0.6);

    // Exit progress 0.6 is entrance progress 1 - 0.6 = 0.4, so 600 ms of the entrance are left.
    p->playAnimation();
    Drawn const turned = drawAt(*p, 0);
    EXPECT_FALSE(turned.exit);
    EXPECT_DOUBLE_EQ(turned.progress, 0.4);
    EXPECT_DOUBLE_EQ(drawAt(*p, 600).progress, 1.0);
    EXPECT_LT(drawAt(*p, 1).progress, 0.0);
}

TEST_F(PainterBase, AskingForTheRunningDirectionAgainChangesNothing)
{
    auto const p = painter();
    p->playAnimation();
    drawAt(*p, 0);
    drawAt(*p, 300);
    p->playAnimation();
    // 300 + 100 ms give 0.4; an entrance restarted by the second call would be at 0.1 here.
    EXPECT_DOUBLE_EQ(drawAt(*p, 100).progress, 0.4);
}

TEST_F(PainterBase, ProgressStaysWithinZeroAndOneWhateverTheTurns)
{
    // Turns at odd moments, some before the turned run has drawn a frame, on an animation of odd length.
    auto const p = painter(997);
    // One change of direction, followed by drawsBefore frames of stepMs each before the next
    // change. With 0 draws the run is turned again before it has shown anything.
    struct Turn
    {
        bool entrance;
        int drawsBefore;
        int stepMs;
    };
    std::vector<Turn> const turns = {{true, 3, 101}, {false, 0, 0},  {true, 1, 37},  {false, 2, 61},
                                     {false, 0, 0},  {true, 0, 0},   {false, 5, 13}, {true, 4, 250},
                                     {false, 1, 1},  {true, 2, 333}, {false, 9, 77}, {true, 12, 91}};
    for (Turn const& turn : turns) {
        turn.entrance ? p->playAnimation() : p->playBackAnimation();
        for (int i = 0; i < turn.drawsBefore; ++i)
            drawAt(*p, turn.stepMs);
    }
    ASSERT_FALSE(p->drawn.empty());
    // Goes through the recorded requests and not the results of drawAt, whose -1.0 for a frame
    // without animation would fail the range check.
    for (Drawn const& drawn : p->drawn) {
        EXPECT_GE(drawn.progress, 0.0);
        EXPECT_LE(drawn.progress, 1.0);
    }
}

TEST_F(PainterBase, PlayLowerThirdAfterAnExitShowsTheTitleAtRest)
{
    auto const p = painter();
    p->playBackAnimation();
    drawAt(*p, 0);
    drawAt(*p, 1001);
    EXPECT_TRUE(painters_fixture::isBlank(frame));

    // Ends the hidden state without an entrance: the next draw asks for no animation frame and
    // shows the title.
    p->playLowerThird();
    EXPECT_LT(drawAt(*p, 10).progress, 0.0);
    EXPECT_TRUE(painters_fixture::looksLike(frame, painters_fixture::backgroundPoint, Qt::red));
}

TEST_F(PainterBase, WithoutAnimationTimeTheEntranceShowsTheRestAndTheExitEndsAtItsFirstFrame)
{
    auto const p = painter(0);
    QSignalSpy finished(p.get(), &IPainter::finishedBackAnimation);
    p->playAnimation();
    EXPECT_LT(drawAt(*p, 0).progress, 0.0);
    EXPECT_TRUE(painters_fixture::looksLike(frame, painters_fixture::backgroundPoint, Qt::red));

    p->playBackAnimation();
    // Even with no time to play, the request itself does not report the end; the draw after it
    // does.
    EXPECT_EQ(finished.count(), 0);
    EXPECT_LT(drawAt(*p, 0).progress, 0.0);
    ASSERT_EQ(finished.count(), 1);
    EXPECT_EQ(finished.at(0).at(0).toInt(), 7);
    EXPECT_TRUE(painters_fixture::isBlank(frame));
}

TEST_F(PainterBase, AnUpdateOfAnotherTitleIsIgnoredAndOneOfItsOwnKeepsTheEntranceGoing)
{
    auto const p = painter();
    p->playAnimation();
    drawAt(*p, 0);
    drawAt(*p, 400);

    // Updates are matched by title id: 8 is not this painter's 7, so neither its stored title nor
    // the animation hook may see the change.
    MetaInfo other = painters_fixture::title(8, AnimationType::Custom, Qt::blue);
    other.title.text = QStringLiteral("Other");
    p->updateLowerThird(other, {});
    EXPECT_TRUE(p->updatedWith.empty());
    EXPECT_EQ(p->titleCopy().title.text, QStringLiteral("News"));

    MetaInfo same = painters_fixture::title(7, AnimationType::Custom, Qt::blue);
    same.title.text = QStringLiteral("Changed");
    p->updateLowerThird(same, {});
    ASSERT_EQ(p->updatedWith.size(), 1u);
    EXPECT_EQ(p->updatedWith[0], QStringLiteral("Changed"));
    EXPECT_EQ(p->titleCopy().title.text, QStringLiteral("Changed"));
    // Not drawn at rest yet, it reports the height the frames drawn so far give it, not the stored one.
    EXPECT_NEAR(p->getLowerThirdRectPosition().height, 0.25, 1e-9);
    // 400 + 100 ms of 1000 give 0.5, so the update did not restart the entrance.
    EXPECT_DOUBLE_EQ(drawAt(*p, 100).progress, 0.5);

    // The new content reaches the title at rest once the entrance is over.
    drawAt(*p, 501);
    // 500 + 501 = 1001 ms is just past the entrance, so this is a frame at rest, and blue shows
    // that the picture was made from the updated title.
    EXPECT_TRUE(painters_fixture::looksLike(frame, painters_fixture::backgroundPoint, Qt::blue));
}

TEST_F(PainterBase, TheTitleAtRestIsDrawnAgainForANewFrameSize)
{
    auto const p = painter();
    drawAt(*p, 0);
    EXPECT_EQ(p->restingImage().size(), QSize(400, 200));
    // The height is a fraction of the frame: 50 of 200 pixels here and 100 of 400 below, both
    // 0.25.
    EXPECT_NEAR(p->getLowerThirdRectPosition().height, 50.0 / 200.0, 1e-9);

    QImage large = painters_fixture::emptyFrame(800, 400);
    p->drawLowerThird(&large);
    EXPECT_EQ(p->restingImage().size(), QSize(800, 400));
    // Twice the size, twice the coordinates: the background now covers (80, 260) to (480, 360).
    EXPECT_TRUE(painters_fixture::looksLike(large, QPoint(120, 310), Qt::red));
    // x 60 lies left of the background's edge at 80, and y 250 in the next check lies above its
    // top at 260, so both stay transparent.
    EXPECT_EQ(qAlpha(large.pixel(60, 310)), 0);
    EXPECT_EQ(qAlpha(large.pixel(120, 250)), 0);
    EXPECT_NEAR(p->getLowerThirdRectPosition().height, 100.0 / 400.0, 1e-9);
    test_support::keepPicture(large, QStringLiteral("painter-base-at-rest-800x400"));
}

TEST_F(PainterBase, TheTitleAtRestIsComposedOverTheFrame)
{
    auto const p = painter();
    QImage picture(painters_fixture::frameWidth, 200, QImage::Format_ARGB32_Premultiplied);
    picture.fill(Qt::darkGray);
    p->drawLowerThird(&picture);
    EXPECT_TRUE(painters_fixture::looksLike(picture, painters_fixture::backgroundPoint, Qt::red));
    EXPECT_TRUE(painters_fixture::looksLike(picture, QPoint(10, 10), Qt::darkGray));
    test_support::keepPicture(picture, QStringLiteral("painter-base-over-grey"));
}

TEST_F(PainterBase, ComposingOnlyThePaintedPartGivesTheSamePixelsAsTheWholeImage)
{
    // A position for the title, with what is expected of the stored picture. In the third case 0.7
    // + 0.5 = 1.2 runs past the right edge; in the last, -0.7 + 2.4 = 1.7 spans the full width.
    struct Case
    {
        char const* name;
        RectPosition rect;
        bool rtl;
        // The title at rest covers the frame with opaque pixels: it is kept without an alpha channel.
        bool opaque;
    };
    // In the middle, in a corner, partly outside the frame, mirrored, and over the whole frame.
    Case const cases[] = {{"middle", {0.1, 0.9, 0.5, 0.125}, false, false},
                          {"top left", {0.0, 0.125, 0.5, 0.125}, false, false},
                          {"past the right and bottom", {0.7, 1.05, 0.5, 0.125}, false, false},
                          {"right to left", {0.3, 0.6, 0.6, 0.15}, true, false},
                          {"covering the frame", {-0.7, 1.1, 2.4, 0.65}, false, true}};
    for (Case const& c : cases) {
        SCOPED_TRACE(c.name);
        MetaInfo info = painters_fixture::title(2, AnimationType::Custom);
        info.rectPosition = c.rect;
        info.showSubtitle = true;
        ProbePainter p(info, 1000, clock);
        p.setIsRtlEnabled(c.rtl);
        QImage ground(painters_fixture::frameWidth, painters_fixture::frameHeight, QImage::Format_ARGB32_Premultiplied);
        // Neighbouring pixels differ, so a part composed at the wrong offset would show. Alpha 255
        // keeps the colours valid as premultiplied values.
        for (int y = 0; y < ground.height(); ++y)
            for (int x = 0; x < ground.width(); ++x)
                ground.setPixel(x, y, qRgba((x * 7) % 256, (y * 13) % 256, (x * y) % 256, 255));
        QImage composed = ground;
        p.drawLowerThird(&composed);

        EXPECT_EQ(p.restingImage().format(), c.opaque ? QImage::Format_RGB32 : QImage::Format_ARGB32_Premultiplied);
        // The same pixels as the whole title blended over the frame as premultiplied pixels.
        QImage const& resting = p.restingImage();
        QImage whole = ground;
        {
            QPainter painter(&whole);
            // The QImage made here wraps the painter's pixels without copying them, so they must
            // stay alive and unchanged until the draw is done. Reading them as premultiplied also
            // works for RGB32, whose alpha byte is 0xff.
            painter.drawImage(0, 0,
                              QImage(resting.constBits(), resting.width(), resting.height(), resting.bytesPerLine(),
                                     QImage::Format_ARGB32_Premultiplied));
        }
        EXPECT_EQ(composed, whole);
        // Without this check, a painter that drew nothing could pass with a blank resting picture.
        EXPECT_NE(composed, ground);
    }
}

TEST_F(PainterBase, ATitleWhoseTextScrollsIsDrawnAgainForEveryFrame)
{
    MetaInfo info = painters_fixture::title(2, AnimationType::Custom);
    info.title.text = QStringLiteral("A title far too long for its box, which runs along it as a ticker");
    auto const p = std::make_unique<ProbePainter>(info, 1000, clock);
    drawAt(*p, 0);
    QImage const first = frame;
    drawAt(*p, 40);
    QImage const second = frame;
    EXPECT_NE(first, second) << "the ticker did not move";
    test_support::keepPicture(second, QStringLiteral("painter-base-ticker"));

    // A text that fits is drawn once and composed again.
    auto const still = painter();
    drawAt(*still, 0);
    // This copy shares the painter's buffer and keeps it alive. Painting into the stored picture
    // again would detach it, and a new picture could not reuse the address, so equal pointers
    // below prove that nothing was redrawn.
    QImage const image = still->restingImage();
    drawAt(*still, 40);
    EXPECT_EQ(still->restingImage().constBits(), image.constBits());
}

TEST_F(PainterBase, AnSvgThatDoesNotLoadIsLoggedAndThePainterStillPlays)
{
    MetaInfo broken = painters_fixture::title(3, AnimationType::Custom);
    broken.generalSvgFile.data = QByteArrayLiteral("<svg this is not xml");
    std::unique_ptr<ProbePainter> p;
    // The painter is built inside the capture because the file is loaded, and the failure logged,
    // during construction.
    auto const records =
        test_support::recordsLoggedBy([&] { p = std::make_unique<ProbePainter>(broken, 1000, clock); });
    ASSERT_EQ(test_support::countText(records, "Can not load bytes of SVG file"), 1u);
    for (auto const& record : records)
        if (record.text == "Can not load bytes of SVG file") {
            EXPECT_EQ(record.module, "titles");
            EXPECT_EQ(record.level, "ERROR");
        }

    QSignalSpy finished(p.get(), &IPainter::finishedBackAnimation);
    drawAt(*p, 0);
    p->playAnimation();
    EXPECT_DOUBLE_EQ(drawAt(*p, 0).progress, 0.0);
    // The entrance is turned at progress 0, so the exit starts at 1 - 0 = 1.0 with no time left to
    // play, and 1001 ms later it is surely over. It must report once, not at both draws.
    p->playBackAnimation();
    drawAt(*p, 0);
    drawAt(*p, 1001);
    EXPECT_EQ(finished.count(), 1);
}

TEST_F(PainterBase, AReleasedPainterReportsTheEndOfItsExitBeforeItGoes)
{
    auto* raw = new ProbePainter(painters_fixture::title(5, AnimationType::Custom), 1000, clock);
    // The deleter hands the painter to deletePainter in place of a plain delete, so dropping the
    // last pointer runs the release path under test.
    std::shared_ptr<IPainter> p(raw, [](IPainter* object) { object->deletePainter(); });
    QSignalSpy finished(raw, &IPainter::finishedBackAnimation);
    bool destroyed = false;
    QObject::connect(raw, &QObject::destroyed, [&] { destroyed = true; });

    p->playBackAnimation();
    drawAt(*raw, 0);
    drawAt(*raw, 300);
    // Only 300 of the exit's 1000 ms have passed. The signal has to come from within this call, as
    // no further draw will happen.
    p.reset();
    ASSERT_EQ(finished.count(), 1);
    EXPECT_EQ(finished.at(0).at(0).toInt(), 5);
    EXPECT_FALSE(destroyed);
    // No event loop runs in the test, so the deferred deletion is carried out by hand; until then
    // raw still points to a live object.
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    EXPECT_TRUE(destroyed);
}

TEST_F(PainterBase, AReleasedPainterAtRestReportsNothing)
{
    auto* raw = new ProbePainter(painters_fixture::title(5, AnimationType::Custom), 1000, clock);
    QSignalSpy finished(raw, &IPainter::finishedBackAnimation);
    // An entrance is pending but no exit, so there is no end to report, either at release or at
    // the deletion.
    raw->playAnimation();
    raw->deletePainter();
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    EXPECT_EQ(finished.count(), 0);
}

TEST(NullPainter, StandsForNoTitleAndEndsItsExitAtOnce)
{
    NullPainter painter;
    QSignalSpy finished(&painter, &IPainter::finishedBackAnimation);
    EXPECT_EQ(painter.getType(), 16);
    EXPECT_EQ(painter.getLowerThirdId(), -1);
    EXPECT_EQ(painter.getLowerThirdRectPosition(), RectPosition{});

    QImage frame = painters_fixture::emptyFrame();
    painter.playAnimation();
    // The title carries the painter's own id of -1, and still nothing appears in the frame.
    painter.updateLowerThird(painters_fixture::title(-1, AnimationType::None), {});
    painter.drawLowerThird(&frame);
    EXPECT_TRUE(painters_fixture::isBlank(frame));
    EXPECT_EQ(finished.count(), 0);

    // Unlike the animated painters, this one reports from the request itself, without waiting for
    // a draw.
    painter.playBackAnimation();
    ASSERT_EQ(finished.count(), 1);
    EXPECT_EQ(finished.at(0).at(0).toInt(), -1);
}

} // namespace painter_base_test

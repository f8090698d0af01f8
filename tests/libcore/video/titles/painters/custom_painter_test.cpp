// The custom painter, which plays the package's own frames, and the plain painter without animation.

#include "libcore/video/titles/animation_custom_painter.h"
#include "libcore/video/titles/animation_none_painter.h"

#include "tests/libcore/video/titles/painters/painters_fixture.h"
#include "tests/support/log_capture.h"
#include "tests/support/pictures.h"
#include "tests/support/test_main.h"

#include <QEasingCurve>

#include <QSignalSpy>
#include <cmath>

#include <gtest/gtest.h>

// Checks which picture two painters show at a given moment, by drawing into an empty frame and
// reading the colour at one background point. The custom painter's fixture shares a hand-stepped
// clock with the painters it makes, so elapsed time is exact and no test waits. A test calls
// playAnimation or playBackAnimation, then startRun, then drawnAt with rising times. The end of an
// exit shows as a blank frame or through the finishedBackAnimation signal. The choice of frame is
// also tested alone, as a plain function of count and progress.
VZ_USE_TEST_MAIN(gui_application);

namespace custom_painter_test {

using namespace core::video::lower_third;
using painters_fixture::backgroundPoint;
using painters_fixture::looksLike;
using painters_fixture::SteppedClock;

// Opens the painter's frame lists to the tests. Both getters return references into the painter,
// so they must not outlive it.
class CustomProbe : public AnimationCustomPainter
{
public:
    using AnimationCustomPainter::AnimationCustomPainter;
    std::vector<AnimationInfo> const& frames() const { return m_frames; }
    std::vector<AnimationInfo> const& backFrames() const { return m_backFrames; }
};

class CustomPainter : public ::testing::Test
{
protected:
    void SetUp() override { painters_fixture::registerFonts(); }

    std::unique_ptr<CustomProbe> painter(AnimationFiles const& files, MetaInfo const& info = titleInfo())
    {
        return std::make_unique<CustomProbe>(info, files, clock);
    }

    // White differs from each colour the frames use, so a white point can only mean the title at
    // rest, not a frame.
    static MetaInfo titleInfo() { return painters_fixture::title(4, AnimationType::Custom, Qt::white); }

    // The times add up to 1000 ms, so elapsed milliseconds read directly as thousandths of the
    // progress.
    static AnimationFiles threeFrames()
    {
        return {painters_fixture::animationFile(Qt::red, 100), painters_fixture::animationFile(Qt::green, 100),
                painters_fixture::animationFile(Qt::blue, 800)};
    }

    // The background colour drawn at elapsed ms of the run started before (the first call starts the clock).
    QColor drawnAt(CustomProbe& p, qint64 elapsedMs)
    {
        // Times are given from the start of the run, but the clock moves in steps: after a drawing
        // at 249, asking for 250 steps it by 1.
        clock->step(elapsedMs - m_elapsed);
        m_elapsed = elapsedMs;
        // A fresh frame for each drawing, so nothing left from the previous one can pass for a
        // result.
        frame = painters_fixture::emptyFrame();
        p.drawLowerThird(&frame);
        return frame.pixelColor(backgroundPoint);
    }

    // Call it after each playAnimation or playBackAnimation. It leaves the clock alone and only
    // restarts the count; without it, drawnAt(0) after a drawing at 1001 would step the clock back
    // by 1001 ms.
    void startRun() { m_elapsed = 0; }

    std::shared_ptr<SteppedClock> clock = std::make_shared<SteppedClock>();
    // Keeps the last drawing, so a test can look at the whole picture and not just at the colour
    // drawnAt returns.
    QImage frame;

private:
    qint64 m_elapsed = 0;
};

// With three frames the index is 2 x progress rounded: 249 ms gives 0.498 and frame 0, 250 gives
// 0.5 and frame 1, 749 gives 1.498 and still frame 1, 750 gives 1.5 and frame 2. The exit uses the
// same borders on the reversed list, so only red and blue change places.
TEST_F(CustomPainter, FramesOfOneHundredOneHundredAndEightHundredMsShowAQuarterAHalfAndAQuarter)
{
    auto const p = painter(threeFrames());
    EXPECT_EQ(p->getAnimationTimeMs(), 1000);

    struct Case
    {
        qint64 elapsedMs;
        QColor entrance;
        QColor exit;
    };
    // The frame is the one nearest to 2 x progress: the frames' own times do not decide when they are shown.
    Case const cases[] = {{0, Qt::red, Qt::blue},      {249, Qt::red, Qt::blue},    {250, Qt::green, Qt::green},
                          {500, Qt::green, Qt::green}, {749, Qt::green, Qt::green}, {750, Qt::blue, Qt::red},
                          {1000, Qt::blue, Qt::red}};
    p->playAnimation();
    startRun();
    for (Case const& c : cases) {
        SCOPED_TRACE(c.elapsedMs);
        drawnAt(*p, c.elapsedMs);
        EXPECT_TRUE(looksLike(frame, backgroundPoint, c.entrance))
            << frame.pixelColor(backgroundPoint).name().toStdString();
        if (c.elapsedMs == 500)
            test_support::keepPicture(frame, QStringLiteral("custom-entrance-500ms"));
    }
    // The run includes its last millisecond: 1000 still shows the last frame, and 1001 is the
    // first time past the end.
    drawnAt(*p, 1001);
    EXPECT_TRUE(looksLike(frame, backgroundPoint, Qt::white)) << "the title at rest after the entrance";

    p->playBackAnimation();
    startRun();
    for (Case const& c : cases) {
        SCOPED_TRACE(c.elapsedMs);
        drawnAt(*p, c.elapsedMs);
        EXPECT_TRUE(looksLike(frame, backgroundPoint, c.exit))
            << frame.pixelColor(backgroundPoint).name().toStdString();
    }
}

// Each frame's fade comes from the time at which it starts, as a share of the total: 0, 100 and
// 200 of 1000 ms. InOutCubic is 4t³ in its first half, so the factors are 0, 0.004 and 0.032; the
// long last frame keeps the value of its start.
TEST_F(CustomPainter, TheTextsFadeInOverTheFramesWhileTheBackgroundsKeepTheirColours)
{
    auto const p = painter(threeFrames());
    ASSERT_EQ(p->frames().size(), 3u);
    MetaInfo const original = titleInfo();
    QEasingCurve const curve(QEasingCurve::InOutCubic);
    double const starts[] = {0.0, 0.1, 0.2};
    for (std::size_t i = 0; i < 3; ++i) {
        SCOPED_TRACE(i);
        double const factor = curve.valueForProgress(starts[i]);
        MetaInfo const& shown = p->frames()[i].title;
        EXPECT_NEAR(shown.title.textColor.alphaF(), original.title.textColor.alphaF() * factor, 1.0 / 255);
        EXPECT_NEAR(shown.title.backgroundColor.alphaF(), original.title.backgroundColor.alphaF() * factor, 1.0 / 255);
        EXPECT_NEAR(shown.subtitle.textColor.alphaF(), original.subtitle.textColor.alphaF() * factor, 1.0 / 255);
        EXPECT_NEAR(shown.subtitle.backgroundColor.alphaF(), original.subtitle.backgroundColor.alphaF() * factor,
                    1.0 / 255);
        // rgb() leaves the opacity out, so this holds the colour itself fixed while the alpha
        // changes.
        EXPECT_EQ(shown.title.textColor.rgb(), original.title.textColor.rgb());
        EXPECT_EQ(p->frames()[i].time, i == 2 ? 800 : 100);
    }
    ASSERT_EQ(p->backFrames().size(), 3u);
    // The exit list is the entrance list backwards: entry 0 pairs with frame 2, entry 2 with frame
    // 0.
    for (std::size_t i = 0; i < 3; ++i)
        EXPECT_EQ(p->backFrames()[i].svg.data, p->frames()[2 - i].svg.data);
}

// Four frames over 1000 ms give the index 3 x progress, rounded. At 300 ms that is 0.9, so green.
// The exit then begins with 700 ms of its way already behind it: 2.1 picks entry 2 of the reversed
// list, green again. It has 300 ms left, ends on red, and is over at 301.
TEST_F(CustomPainter, AnExitCuttingTheEntranceShortStartsFromTheFrameItHadReached)
{
    auto const p =
        painter({painters_fixture::animationFile(Qt::red, 250), painters_fixture::animationFile(Qt::green, 250),
                 painters_fixture::animationFile(Qt::blue, 250), painters_fixture::animationFile(Qt::yellow, 250)});
    p->playAnimation();
    startRun();
    drawnAt(*p, 0);
    // The comma operator draws first and then hands over the frame just drawn; the colour drawnAt
    // returns is dropped.
    EXPECT_TRUE(looksLike((drawnAt(*p, 300), frame), backgroundPoint, Qt::green));
    p->playBackAnimation();
    startRun();
    EXPECT_TRUE(looksLike((drawnAt(*p, 0), frame), backgroundPoint, Qt::green));
    EXPECT_TRUE(looksLike((drawnAt(*p, 300), frame), backgroundPoint, Qt::red));
    drawnAt(*p, 301);
    EXPECT_TRUE(painters_fixture::isBlank(frame));
}

// With one frame the index is 0 at any progress. The entrance is taken to its full 400 ms before
// the exit starts, so the exit has its full 400 ms too.
TEST_F(CustomPainter, ASingleFrameIsShownForTheWholeEntranceAndExit)
{
    auto const p = painter({painters_fixture::animationFile(Qt::green, 400)});
    EXPECT_EQ(p->getAnimationTimeMs(), 400);
    p->playAnimation();
    startRun();
    for (qint64 ms : {0, 100, 399, 400})
        EXPECT_TRUE(looksLike((drawnAt(*p, ms), frame), backgroundPoint, Qt::green)) << ms;
    p->playBackAnimation();
    startRun();
    for (qint64 ms : {0, 200, 400})
        EXPECT_TRUE(looksLike((drawnAt(*p, ms), frame), backgroundPoint, Qt::green)) << ms;
    drawnAt(*p, 401);
    EXPECT_TRUE(painters_fixture::isBlank(frame));
}

// Both cases have a total time of 0, once for want of files and once although files are there. The
// exit must still report its end, here at its first drawing, or whoever waits for the signal would
// wait forever.
TEST_F(CustomPainter, WithoutUsableFramesTheEntranceShowsTheRestAndTheExitStillEnds)
{
    struct Case
    {
        char const* name;
        AnimationFiles files;
    };
    Case const cases[] = {
        {"no files", {}},
        {"times adding up to 0",
         {painters_fixture::animationFile(Qt::red, 0), painters_fixture::animationFile(Qt::blue, 0)}}};
    for (Case const& c : cases) {
        SCOPED_TRACE(c.name);
        auto const p = painter(c.files);
        QSignalSpy finished(p.get(), &IPainter::finishedBackAnimation);
        EXPECT_EQ(p->getAnimationTimeMs(), 0);
        p->playAnimation();
        startRun();
        EXPECT_TRUE(looksLike((drawnAt(*p, 0), frame), backgroundPoint, Qt::white));
        p->playBackAnimation();
        startRun();
        drawnAt(*p, 0);
        EXPECT_EQ(finished.count(), 1);
        EXPECT_TRUE(painters_fixture::isBlank(frame));
    }
}

// The unreadable frame still counts in the list and in the total: 100 + 100 + 800 stays 1000. So
// 800 ms gives 1.6 and picks entry 2, blue, as it would with three good frames.
TEST_F(CustomPainter, AFrameThatDoesNotLoadIsLoggedAndKeepsItsPlace)
{
    AnimationFiles files = threeFrames();
    files[1].data = QByteArrayLiteral("not an svg at all");
    // Declared outside the lambda so that the painter outlives the log capture and can be drawn
    // afterwards.
    std::unique_ptr<CustomProbe> p;
    auto const records = test_support::recordsLoggedBy([&] { p = painter(files); });
    EXPECT_EQ(test_support::countText(records, "Can not load bytes of SVG file for custom animation"), 1u);
    ASSERT_EQ(p->frames().size(), 3u);
    EXPECT_EQ(p->getAnimationTimeMs(), 1000);

    p->playAnimation();
    startRun();
    EXPECT_TRUE(looksLike((drawnAt(*p, 0), frame), backgroundPoint, Qt::red));
    // The turn of the frame that did not load: the drawing only has to get through it, and its
    // colour is not checked.
    drawnAt(*p, 500);
    EXPECT_TRUE(looksLike((drawnAt(*p, 800), frame), backgroundPoint, Qt::blue));
}

TEST_F(CustomPainter, FramesTakeTheTitlesBackgroundIntoTheirPlaceholders)
{
    AnimationFile file = painters_fixture::animationFile(Qt::red, 500);
    file.sourceData = painters_fixture::placeholderSvg();
    // The data still holds the unfilled placeholders, so the blue seen below can only come from
    // the painter filling them in.
    file.data = file.sourceData;
    file.hasTitleBackgroundColor = true;
    file.hasTitleBackgroundOpacity = true;
    MetaInfo info = titleInfo();
    info.title.backgroundColor = QColor(0, 0, 255, 255);
    auto const p = painter({file}, info);
    p->playAnimation();
    startRun();
    // The first drawing starts the run, so 250 here is its beginning and the 300 below is 50 ms
    // into it. With a single frame both show index 0.
    EXPECT_TRUE(looksLike((drawnAt(*p, 250), frame), backgroundPoint, Qt::blue));

    // A colour change of the same title refills the frames; the entrance goes on with them.
    info.title.backgroundColor = QColor(0, 255, 0, 255);
    p->updateLowerThird(info, {file});
    EXPECT_TRUE(looksLike((drawnAt(*p, 300), frame), backgroundPoint, Qt::green));
    test_support::keepPicture(frame, QStringLiteral("custom-placeholder-frame"));
}

// Two new frames over 1000 ms change at the middle. The update comes at 300 ms: if it restarted
// the run, the drawing at 600 would be only 300 ms in and still yellow, so cyan shows that the
// elapsed time was kept.
TEST_F(CustomPainter, AnUpdateDuringTheEntranceGoesOnWithTheNewFrames)
{
    auto const p = painter(threeFrames());
    p->playAnimation();
    startRun();
    drawnAt(*p, 0);
    EXPECT_TRUE(looksLike((drawnAt(*p, 300), frame), backgroundPoint, Qt::green));
    p->updateLowerThird(titleInfo(), {painters_fixture::animationFile(Qt::yellow, 500),
                                      painters_fixture::animationFile(Qt::cyan, 500)});
    EXPECT_EQ(p->getAnimationTimeMs(), 1000);
    EXPECT_TRUE(looksLike((drawnAt(*p, 400), frame), backgroundPoint, Qt::yellow));
    EXPECT_TRUE(looksLike((drawnAt(*p, 600), frame), backgroundPoint, Qt::cyan));
}

// The index is progress x (count - 1), with halves rounded up: 80 frames at 0.5 give 39.5 and so
// 40. Progress outside 0 to 1 is held to the first or last frame, NaN gives 0, and an empty list
// gives -1, which callers must not use as an index.
TEST(CustomPainterFrames, TheFrameIndexIsTheNearestToItsShareOfTheProgress)
{
    struct Case
    {
        std::size_t count;
        double progress;
        int index;
    };
    Case const cases[] = {{0, 0.5, -1}, {1, 0.0, 0},  {1, 1.0, 0},         {3, 0.0, 0},   {3, 0.2499, 0},
                          {3, 0.25, 1}, {3, 0.75, 2}, {3, 1.0, 2},         {80, 1.0, 79}, {80, 0.5, 40},
                          {3, 1.5, 2},  {3, -0.5, 0}, {3, std::nan(""), 0}};
    for (Case const& c : cases)
        EXPECT_EQ(AnimationCustomPainter::frameIndex(c.count, c.progress), c.index)
            << c.count << " frames at " << c.progress;
}

class PlainPainter : public ::testing::Test
{
protected:
    void SetUp() override { painters_fixture::registerFonts(); }
    QImage drawn(AnimationNonePainter& painter)
    {
        QImage image = painters_fixture::emptyFrame();
        painter.drawLowerThird(&image);
        return image;
    }
};

TEST_F(PlainPainter, DrawsAnActivatedTitleIntoEveryFrameAndEndsItsExitAtOnce)
{
    MetaInfo const info = painters_fixture::title(9, AnimationType::None);
    AnimationNonePainter painter(info, {});
    QSignalSpy finished(&painter, &IPainter::finishedBackAnimation);
    EXPECT_EQ(painter.getType(), 0);
    EXPECT_EQ(painter.getLowerThirdId(), 9);

    painter.playAnimation();
    QImage const image = drawn(painter);
    EXPECT_TRUE(looksLike(image, backgroundPoint, Qt::red));
    EXPECT_NEAR(painter.getLowerThirdRectPosition().height, 0.25, 1e-9);
    test_support::keepPicture(image, QStringLiteral("plain-title"));

    painter.playBackAnimation();
    // The signal comes from playBackAnimation itself, with no drawing in between. This has to be
    // an ASSERT, because the next line reads the first entry of the list.
    ASSERT_EQ(finished.count(), 1);
    EXPECT_EQ(finished.at(0).at(0).toInt(), 9);
}

// Two ways to a blank frame: a title with enabled off, and a picture cut off in the middle of its
// tag, which is logged while the painter is built.
TEST_F(PlainPainter, DrawsNothingForATitleNotActivatedOrAnSvgThatDoesNotLoad)
{
    MetaInfo off = painters_fixture::title(9, AnimationType::None);
    off.enabled = false;
    AnimationNonePainter notActivated(off, {});
    EXPECT_TRUE(painters_fixture::isBlank(drawn(notActivated)));

    MetaInfo broken = painters_fixture::title(9, AnimationType::None);
    broken.generalSvgFile.data = QByteArrayLiteral("<svg");
    std::unique_ptr<AnimationNonePainter> painter;
    auto const records = test_support::recordsLoggedBy(
        [&] { painter = std::make_unique<AnimationNonePainter>(broken, AnimationFiles{}); });
    EXPECT_EQ(test_support::countText(records, "Can not load bytes of SVG file"), 1u);
    EXPECT_TRUE(painters_fixture::isBlank(drawn(*painter)));
}

// The id decides: an update for title 10 leaves title 9 red, while one carrying id 9 turns it
// blue. The title is drawn here without playAnimation, since it is enabled from the start.
TEST_F(PlainPainter, TakesUpdatesOfItsOwnTitleOnly)
{
    AnimationNonePainter painter(painters_fixture::title(9, AnimationType::None), {});
    painter.updateLowerThird(painters_fixture::title(10, AnimationType::None, Qt::blue), {});
    EXPECT_TRUE(looksLike(drawn(painter), backgroundPoint, Qt::red));
    EXPECT_EQ(painter.getLowerThirdId(), 9);

    painter.updateLowerThird(painters_fixture::title(9, AnimationType::None, Qt::blue), {});
    EXPECT_TRUE(looksLike(drawn(painter), backgroundPoint, Qt::blue));
}

} // namespace custom_painter_test

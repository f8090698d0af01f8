/*
 * Drives a source pool with test sources of one flat colour and one constant sound level, so that
 * a pixel or a sample tells which source is shown or heard, and in what share. A test usually
 * brings in a first source with settle, picks the next change with use, starts it with setSource
 * and waits for the counted signals with spinUntil. The transition settings belong to the pool and
 * stay in force until they are set again. Checks made in the middle of a change compare with a
 * range worked out from clock readings, since the exact progress is not known.
 */
#include "libcore/video/source/pool.h"

#include "libcore/settings/types/source_type.h"
#include "libcore/video/layer_transform.h"
#include "libcore/video/transition/transition.h"
#include "libcore/video/transition/type.h"

#include "tests/libcore/video/source/pool_test_support.h"
#include "tests/support/test_main.h"

#include <gtest/gtest.h>

#include <QElapsedTimer>
#include <QImage>
#include <QThread>
#include <QWeakPointer>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <vector>

using core::media::ImageSample;
using core::video::LayerTransform;
using core::video::source::Pool;
using core::video::source::Source;
using TransitionType = core::video::transition::Type;
using pool_test::spinUntil;
using pool_test::tone;
using pool_test::ToneBlank;
using namespace std::chrono_literals;

namespace {

// Red and blue differ in all three channels, so a blend can be checked channel by channel. The
// grey of the canvas is no source's colour, which makes untouched pixels recognisable.
QColor const poolRed(200, 30, 30);
QColor const poolBlue(20, 40, 220);
QColor const poolGreen(30, 180, 60);
QColor const poolCanvas(90, 90, 90);

// A software pipeline pool with its signals counted.
class SourcePool : public ::testing::Test
{
protected:
    // The pool is a member of the same fixture, so these connections end with it and the captured
    // pointer stays valid for as long as they exist.
    void SetUp() override
    {
        QObject::connect(&pool, &Pool::transitionStarted, [this] { ++started; });
        QObject::connect(&pool, &Pool::transitionFinished, [this] { ++finished; });
    }

    // Shows the source with an immediate transition and waits until the pool is idle again.
    void settle(QSharedPointer<Source> const& source)
    {
        // The zero duration stays set after this helper returns, so a test that wants a visible
        // change must call use afterwards.
        pool.transition().setDuration(0ms);
        // Read before setSource, so a finish signalled during that call would count as well. The
        // counters keep rising here, which is why tests that expect exact numbers set them back to
        // 0 or include this change in the count.
        int const before = finished;
        pool.setSource(source);
        ASSERT_TRUE(spinUntil([&] { return finished > before; })) << "the transition never finished";
    }

    void use(TransitionType type, std::chrono::milliseconds duration)
    {
        pool.transition().setType(type);
        pool.transition().setDuration(duration);
    }

    // Makes a new canvas for every call, so nothing of an earlier draw can show through.
    std::shared_ptr<ImageSample> drawn(QRectF const& rect, QSize size = QSize(64, 40), QRect* painted = nullptr)
    {
        auto target = pool_test::canvas(size, poolCanvas);
        pool.draw(target, rect, LayerTransform(), nullptr, nullptr, painted);
        return target;
    }

    // Declared before the pool, which holds its address: the core is built first and destroyed
    // last.
    source_test::TestCore core;
    Pool pool{&core};
    int started = 0;
    int finished = 0;
};

// Every pixel of `inside` satisfies the check; every other one keeps the canvas colour.
template <typename Check> void expectPixels(QImage const& image, QRect const& inside, Check check)
{
    for (int y = 0; y < image.height(); ++y) {
        for (int x = 0; x < image.width(); ++x) {
            QColor const pixel = QColor::fromRgba(image.pixel(x, y));
            if (inside.contains(x, y))
                ASSERT_TRUE(check(pixel)) << x << ", " << y << ": " << qPrintable(pixel.name());
            else
                ASSERT_EQ(pixel, poolCanvas) << x << ", " << y;
        }
    }
}

// An empty rectangle contains no pixel, so passing QRect() demands an untouched canvas.
void expectFilled(QImage const& image, QRect const& inside, QColor const& color)
{
    expectPixels(image, inside, [&](QColor const& pixel) { return pixel == color; });
}

// The bounds of the transition's progress during a reading (readStart to readEnd, nanoseconds of a clock started
// just before the source was set; setEnd when setSource returned), widened by the engine's millisecond resolution.
struct ProgressWindow
{
    double low;
    double high;
};

// The change began somewhere between 0 and setEnd, and the reading took place between readStart
// and readEnd. The least progress pairs the latest beginning with the earliest reading, the
// greatest the reverse. With a duration of 600 ms, setEnd at 1 ms and a reading from 251 to 253
// ms, low is (251 - 1 - 1) / 600 = 0.415 and high is 253 / 600 = 0.422. The duration must be above
// zero, as it is the divisor.
ProgressWindow progressWindow(qint64 setEnd, qint64 readStart, qint64 readEnd, std::chrono::milliseconds duration)
{
    double const d = double(duration.count()) * 1e6;
    double const low = std::clamp((double(readStart - setEnd) - 1e6) / d, 0.0, 1.0);
    double const high = std::clamp(double(readEnd) / d, 0.0, 1.0);
    return {low, high};
}

} // namespace

TEST_F(SourcePool, ANewPoolShowsTheNothingSourceWithoutSound)
{
    QSharedPointer<Source> const first = pool.source();
    ASSERT_TRUE(first);
    EXPECT_EQ(first->type(), core::video::source::info::Type::None);
    EXPECT_EQ(first->id(), -1);
    EXPECT_FALSE(pool.hasAudio());

    // Filled with 7 beforehand to prove that the pool writes silence itself instead of leaving the
    // buffer as it was.
    std::vector<float> sound(6, 7.0f);
    pool.readAudio(sound.data(), 3);
    EXPECT_EQ(sound, std::vector<float>(6, 0.0f));

    // The first source set comes in through a transition from the nothing-source.
    use(TransitionType::Crossfade, 50ms);
    auto const a = tone(&core, poolRed, 0.5f);
    pool.setSource(a);
    // No event is processed between setSource and this check, so the start is signalled within the
    // call. source() likewise names the new source at once, not when the change ends.
    EXPECT_EQ(started, 1);
    EXPECT_EQ(pool.source(), a);
    EXPECT_TRUE(pool.hasAudio());
    ASSERT_TRUE(spinUntil([&] { return finished == 1; }));
}

TEST_F(SourcePool, TransitionsChainToTheLatestSource)
{
    auto a = tone(&core, poolRed);
    // Once the strong pointer is given up below, this one tells when the pool lets go of the
    // source.
    QWeakPointer<ToneBlank> const weakA = a;
    settle(a);
    a.reset();
    use(TransitionType::Crossfade, 300ms);
    started = finished = 0;

    auto const b = tone(&core, poolBlue);
    auto const c = tone(&core, poolGreen);
    QElapsedTimer clock;
    clock.start();
    pool.setSource(b);
    EXPECT_EQ(started, 1);
    // A third source while the first change runs waits for it.
    pool.setSource(c);
    EXPECT_EQ(started, 1);
    EXPECT_EQ(pool.source(), c);

    drawn(QRectF(0, 0, 64, 40));
    ASSERT_TRUE(weakA);
    // Both sides of the running change must have been drawn, the outgoing source as well as the
    // incoming one.
    EXPECT_GT(weakA.toStrongRef()->draws, 0);
    EXPECT_GT(b->draws, 0);
    EXPECT_EQ(c->draws, 0) << "the waiting source is not shown yet";

    // When the first change ends the next one starts, from the source it reached, with no finish in between.
    ASSERT_TRUE(spinUntil([&] { return started == 2; }));
    // One millisecond less than the duration, to allow for rounding between the two clocks. Two
    // changes of 300 ms in a row give the 599 further down.
    EXPECT_GE(clock.elapsed(), 299);
    EXPECT_EQ(finished, 0);
    EXPECT_FALSE(weakA) << "the source left behind is released";
    EXPECT_TRUE(b->isActive());
    // Cleared so that the counts below come from the second change alone.
    b->draws = 0;
    drawn(QRectF(0, 0, 64, 40));
    EXPECT_GT(b->draws, 0);
    EXPECT_GT(c->draws, 0);

    ASSERT_TRUE(spinUntil([&] { return finished == 1; }));
    EXPECT_GE(clock.elapsed(), 599);
    EXPECT_EQ(started, 2);
    EXPECT_FALSE(b->isActive());
    EXPECT_TRUE(c->isActive());
    b->draws = 0;
    auto const image = drawn(QRectF(4, 4, 20, 10));
    EXPECT_EQ(b->draws, 0);
    expectFilled(image->image(), QRect(4, 4, 20, 10), poolGreen);
}

TEST_F(SourcePool, ASourceReplacedWhileWaitingIsNeverShown)
{
    settle(tone(&core, poolRed));
    use(TransitionType::WipeHorizontal, 200ms);
    started = finished = 0;

    auto const b = tone(&core, poolBlue);
    auto c = tone(&core, poolGreen);
    QWeakPointer<ToneBlank> const weakC = c;
    auto const d = tone(&core, QColor(240, 200, 0));
    pool.setSource(b);
    pool.setSource(c);
    // From here on the pool alone can keep c alive: weakC still holds, so the pool has it waiting,
    // and it expires as soon as d takes its place.
    c.reset();
    ASSERT_TRUE(weakC);
    pool.setSource(d);
    EXPECT_FALSE(weakC) << "the replaced source is dropped at once";
    EXPECT_EQ(started, 1);

    // Drawn all along, the pool never shows it: the next change runs from b to d.
    ASSERT_TRUE(spinUntil([&] {
        drawn(QRectF(0, 0, 64, 40));
        return finished == 1;
    }));
    // Two starts for three sources set: a to b and b to d, with no change for c.
    EXPECT_EQ(started, 2);
    EXPECT_EQ(pool.source(), d);
    EXPECT_GT(b->draws, 0);
    EXPECT_GT(d->draws, 0);
}

TEST_F(SourcePool, CutShowsTheNewSourceAtOnceButFinishesAfterItsDuration)
{
    settle(tone(&core, poolRed));
    use(TransitionType::Cut, 250ms);
    started = finished = 0;

    QElapsedTimer clock;
    clock.start();
    pool.setSource(tone(&core, poolBlue));
    QRect painted;
    // Drawn right after setSource, with nearly the whole 250 ms still to run, and already the new
    // colour fills the rectangle.
    auto const image = drawn(QRectF(10, 6, 40, 20), QSize(64, 40), &painted);
    expectFilled(image->image(), QRect(10, 6, 40, 20), poolBlue);
    EXPECT_EQ(painted, QRect(10, 6, 40, 20));
    EXPECT_EQ(started, 1);
    EXPECT_EQ(finished, 0);

    ASSERT_TRUE(spinUntil([&] { return finished == 1; }));
    EXPECT_GE(clock.elapsed(), 249);
}

TEST_F(SourcePool, CrossfadeBlendsBothSourcesInTheLayersPlace)
{
    settle(tone(&core, poolRed));
    // Long enough for a reading in mid-change: a sleep of 250 ms puts the progress near 0.42.
    std::chrono::milliseconds const duration = 600ms;
    use(TransitionType::Crossfade, duration);

    QElapsedTimer clock;
    clock.start();
    pool.setSource(tone(&core, poolBlue));
    qint64 const setEnd = clock.nsecsElapsed();
    QThread::msleep(250);

    auto target = pool_test::canvas(QSize(64, 40), poolCanvas);
    QRect painted;
    qint64 const readStart = clock.nsecsElapsed();
    // A layer whose rectangle starts and ends between pixels is placed at whole pixels.
    pool.draw(target, QRectF(10.6, 6.2, 40.5, 20.9), LayerTransform(), nullptr, nullptr, &painted);
    qint64 const readEnd = clock.nsecsElapsed();
    ProgressWindow const p = progressWindow(setEnd, readStart, readEnd, duration);
    // Makes sure that the reading really fell in the middle, where both colours have a clear
    // share. On a machine so slow that the reading ends after 420 ms, the test stops here.
    ASSERT_GT(p.low, 0.3);
    ASSERT_LT(p.high, 0.7);

    // Position and size are each cut to whole numbers: 10.6 becomes 10 and 40.5 becomes 40.
    // Rounding the right edge, 51.1, would give another width.
    QRect const placed(10, 6, 40, 20);
    EXPECT_EQ(painted, placed);
    // The two ends are sorted because a channel may fall as well as rise. For red, from 200 to 20,
    // a progress between 0.415 and 0.422 gives about 125.3 to 124.0; with the margin of 2 for
    // rounding, values from 123 to 127 pass.
    auto const channelBetween = [&](int from, int to, int value) {
        double const a = from + (to - from) * p.low;
        double const b = from + (to - from) * p.high;
        return value >= std::min(a, b) - 2 && value <= std::max(a, b) + 2;
    };
    // The other pixels are compared with this one, so the blend must have the same share over the
    // whole rectangle.
    QColor const first = QColor::fromRgba(target->image().pixel(placed.topLeft()));
    expectPixels(target->image(), placed, [&](QColor const& pixel) {
        return pixel == first && pixel.alpha() == 255 && channelBetween(poolRed.red(), poolBlue.red(), pixel.red()) &&
               channelBetween(poolRed.green(), poolBlue.green(), pixel.green()) &&
               channelBetween(poolRed.blue(), poolBlue.blue(), pixel.blue());
    });
    // Clipped to the target.
    auto small = pool_test::canvas(QSize(30, 12), poolCanvas);
    pool.draw(small, QRectF(10.6, 6.2, 40.5, 20.9), LayerTransform(), nullptr, nullptr, &painted);
    // What is left of the 40 by 20 rectangle at (10, 6) inside a target of 30 by 12: 30 - 10 = 20
    // columns and 12 - 6 = 6 rows.
    EXPECT_EQ(painted, QRect(10, 6, 20, 6));
}

TEST_F(SourcePool, AFractionalLayerWidthUsesWholePixelBuffersButTheExactRectangle)
{
    auto const a = tone(&core, poolRed);
    settle(a);
    // Long enough that the incoming side stays invisible: the outgoing one alone shows, exactly.
    use(TransitionType::Crossfade, std::chrono::hours(1));
    auto const b = tone(&core, poolBlue);
    pool.setSource(b);

    QRectF const layer(0, 0, 640.7, 12);
    QRect painted;
    auto const image = drawn(layer, QSize(700, 12), &painted);
    // Both sources are handed the exact width of 640.7, although what they paint ends at pixel
    // 640.
    EXPECT_EQ(a->lastTarget, QRectF(0, 0, 640.7, 12));
    EXPECT_EQ(b->lastTarget, QRectF(0, 0, 640.7, 12));
    EXPECT_EQ(a->lastPainted, QRect(0, 0, 640, 12)) << "the source's picture is 640 pixels wide";
    EXPECT_EQ(b->lastPainted, QRect(0, 0, 640, 12));
    EXPECT_EQ(painted, QRect(0, 0, 640, 12));
    expectFilled(image->image(), QRect(0, 0, 640, 12), poolRed);
}

TEST_F(SourcePool, SoundIsCrossfadedDuringATransitionAndThenTheCurrentSourcesAlone)
{
    float const low = 0.25f;
    float const high = 1.0f;
    settle(tone(&core, poolRed, low));
    unsigned int const frames = 64;
    // Two values per frame and two more behind them as a guard; -5 is outside the range of levels
    // used here, so a write past the end would be noticed.
    std::vector<float> sound(frames * 2 + 2, -5.0f);
    pool.readAudio(sound.data(), frames);
    EXPECT_TRUE(std::all_of(sound.begin(), sound.begin() + frames * 2, [&](float v) { return v == low; }));

    std::chrono::milliseconds const duration = 400ms;
    use(TransitionType::Crossfade, duration);
    QElapsedTimer clock;
    clock.start();
    pool.setSource(tone(&core, poolBlue, high));
    qint64 const setEnd = clock.nsecsElapsed();
    for (int read = 0; read < 2; ++read) {
        // The first reading falls just after the start and the second after about 185 of the 400
        // ms.
        QThread::msleep(read == 0 ? 5 : 180);
        std::fill(sound.begin(), sound.end(), -5.0f);
        qint64 const readStart = clock.nsecsElapsed();
        pool.readAudio(sound.data(), frames);
        qint64 const readEnd = clock.nsecsElapsed();
        ProgressWindow const p = progressWindow(setEnd, readStart, readEnd, duration);
        // The level moves in a straight line from 0.25 to 1: at a progress of 0.46 it is 0.25 +
        // 0.75 * 0.46 = 0.595. The small margin covers float rounding.
        float const least = low + (high - low) * float(p.low) - 1e-4f;
        float const most = low + (high - low) * float(p.high) + 1e-4f;
        for (unsigned int i = 0; i < frames * 2; ++i)
            ASSERT_TRUE(sound[i] >= least && sound[i] <= most) << read << ": " << i << " = " << sound[i];
        EXPECT_EQ(sound[frames * 2], -5.0f) << "only the frames asked for are written";
        EXPECT_EQ(sound[frames * 2 + 1], -5.0f);
        if (read == 1) {
            EXPECT_GT(sound[0], low + 0.1f) << "both sources are heard";
            EXPECT_LT(sound[0], high - 0.1f);
        }
    }

    // The counters were not set back in this test, so the change made by settle is the first
    // finish and this one the second.
    ASSERT_TRUE(spinUntil([&] { return finished == 2; }));
    pool.readAudio(sound.data(), frames);
    EXPECT_TRUE(std::all_of(sound.begin(), sound.begin() + frames * 2, [&](float v) { return v == high; }));

    // The sound of a source being left still counts until it is gone.
    use(TransitionType::Crossfade, 100ms);
    pool.setSource(tone(&core, poolGreen, 0.0f));
    // The new source is silent, so the answer comes from the one on its way out and turns false
    // when the change ends.
    EXPECT_TRUE(pool.hasAudio());
    ASSERT_TRUE(spinUntil([&] { return finished == 3; }));
    EXPECT_FALSE(pool.hasAudio());
}

TEST_F(SourcePool, DrawImageDrawsTheGivenSampleOnlyOverAReadySource)
{
    auto const source = tone(&core, poolRed);
    settle(source);
    // Smaller than the layer, so it has to be stretched from 8 by 4 to 40 by 20 to fill it.
    auto const given = pool_test::canvas(QSize(8, 4), poolGreen);
    QRect const layer(8, 4, 40, 20);

    struct Case
    {
        int state;
        QColor expected;
    };
    Case const cases[] = {
        {Source::Loading, poolRed},
        {Source::Ready, poolGreen},
        {Source::Failed, poolRed},
    };
    for (auto const& c : cases) {
        // A source that is loading or has failed draws itself, here in red, and the given sample
        // is ignored.
        source->setState(c.state);
        auto target = pool_test::canvas(QSize(64, 40), poolCanvas);
        pool.drawImage(given, target, layer, LayerTransform(), nullptr);
        SCOPED_TRACE(c.state);
        expectFilled(target->image(), layer, c.expected);
    }

    // The loop left the source in the Failed state. Ready is needed to reach the case where the
    // sample counts but is null: then nothing is drawn, not even the source's own red.
    source->setState(Source::Ready);
    auto target = pool_test::canvas(QSize(64, 40), poolCanvas);
    pool.drawImage(nullptr, target, layer, LayerTransform(), nullptr);
    expectFilled(target->image(), QRect(), QColor());
}

TEST_F(SourcePool, SettingTheCurrentSourceAgainChangesNothingAndNullMeansNothing)
{
    auto const a = tone(&core, poolRed);
    settle(a);
    use(TransitionType::Crossfade, 30ms);
    started = finished = 0;

    // A transition from a source to itself would end by switching the shown source off.
    pool.setSource(a);
    EXPECT_EQ(started, 0);
    // Waits well beyond the 30 ms of a change, so one started by mistake would have finished by
    // now. The condition can't come true, so the result is not looked at.
    spinUntil([] { return false; }, 80ms);
    EXPECT_EQ(finished, 0);
    EXPECT_TRUE(a->isActive());

    pool.setSource(nullptr);
    ASSERT_TRUE(pool.source());
    EXPECT_EQ(pool.source()->type(), core::video::source::info::Type::None);
    // Null is a real change to the nothing-source, with a start and a finish of its own, after
    // which the old source is switched off.
    EXPECT_EQ(started, 1);
    ASSERT_TRUE(spinUntil([&] { return finished == 1; }));
    EXPECT_FALSE(a->isActive());
}

TEST_F(SourcePool, FocusAndActiveFollowTheSourceShown)
{
    auto const a = tone(&core, poolRed);
    settle(a);
    pool.setFocus(true);
    EXPECT_TRUE(a->hasFocus());

    use(TransitionType::Crossfade, 100ms);
    started = finished = 0;
    auto const b = tone(&core, poolBlue);
    pool.setSource(b);
    // Focus moves when the change starts, not when it ends, so the source fading out has already
    // lost it.
    EXPECT_FALSE(a->hasFocus());
    EXPECT_TRUE(b->hasFocus());
    EXPECT_TRUE(b->isActive());

    // An inactive layer: the source shown is told, and one that comes in later takes the layer's flag.
    pool.setActive(false);
    EXPECT_FALSE(b->isActive());
    auto const c = tone(&core, poolGreen);
    pool.setSource(c);
    EXPECT_TRUE(c->isActive()) << "a waiting source is left alone until its change starts";
    // The second start is the moment when c becomes the incoming source: it takes over the layer's
    // inactive flag and the focus that b held.
    ASSERT_TRUE(spinUntil([&] { return started == 2; }));
    EXPECT_FALSE(c->isActive());
    EXPECT_TRUE(c->hasFocus());
    EXPECT_FALSE(b->hasFocus());

    pool.setActive(true);
    EXPECT_TRUE(c->isActive());
    ASSERT_TRUE(spinUntil([&] { return finished == 1; }));
    // The end of a change switches off the source left behind; the one that stays must not be
    // caught by it.
    EXPECT_TRUE(c->isActive());
    EXPECT_FALSE(a->isActive());
}

TEST(SourcePoolLifetime, DestroyingThePoolDuringATransitionReleasesEverySource)
{
    source_test::TestCore core;
    QWeakPointer<ToneBlank> a;
    QWeakPointer<ToneBlank> b;
    QWeakPointer<ToneBlank> c;
    {
        Pool pool(&core);
        // An hour keeps the first change running to the end of the scope, so the pool is destroyed
        // with one source coming in and another waiting.
        pool.transition().setDuration(1h);
        // These locals are declared after the pool and so are released before it. The pool is then
        // the last to hold the first and the third source, and its destructor has to let them go.
        auto const first = tone(&core, poolRed);
        auto const second = tone(&core, poolBlue);
        auto const third = tone(&core, poolGreen);
        a = first;
        b = second;
        c = third;
        pool.setSource(first);
        pool.setSource(second);
        pool.setSource(third);
    }
    EXPECT_FALSE(a);
    EXPECT_FALSE(b);
    EXPECT_FALSE(c);
}

VZ_USE_TEST_MAIN(core_application);

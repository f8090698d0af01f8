/*
 * The engine is checked as a clock first and as a mixer second: starts, progress and the
 * finished() signal, then what it draws with a painter, how it blends sound and what it hands to a
 * GPU renderer. Its timer fires only while the event loop runs, so a test that never spins sees a
 * run that does not end, whatever its duration. Most cases rest on two fixed points: a duration of
 * 0 ms gives progress 1 at once, and one of an hour keeps it near 0. For the GPU path a small
 * context, factory and renderer stand in, writing into a record that outlives the engine.
 */
#include "libcore/video/transition/engine.h"

#include "libcore/media/image_sample.h"
#include "libcore/video/interfaces/render/back_end_objects.h"
#include "libcore/video/interfaces/render/i_context.h"
#include "libcore/video/interfaces/render/i_factory.h"
#include "libcore/video/transition/drawing.h"
#include "tests/libcore/video/transition/transition_test_helpers.h"
#include "tests/support/test_main.h"

#include <gtest/gtest.h>

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QImage>
#include <QPainter>
#include <QThread>

#include <chrono>
#include <cmath>
#include <cstdlib>
#include <cstring>
#include <functional>
#include <memory>
#include <set>
#include <stdexcept>
#include <vector>

using core::media::ImageSample;
using core::media::IVideoSample;
using core::video::transition::Engine;
using core::video::transition::Type;
using transition_test::blue;
using transition_test::canvasColor;
using transition_test::red;
using transition_test::solid;
using namespace std::chrono_literals;
namespace render = core::video::render;

namespace {

// Long enough that the progress stays at about 0 for the whole test.
constexpr std::chrono::milliseconds aLongTime = std::chrono::hours(1);

// Runs the event loop until the condition holds; false when it did not within the time.
bool spinUntil(std::function<bool()> const& done, std::chrono::milliseconds timeout = 2s)
{
    // The condition is tested before the time, so one that already holds succeeds without an event
    // being processed. The short sleep in each round keeps the wait from taking a whole core.
    QElapsedTimer timer;
    timer.start();
    while (!done()) {
        if (timer.elapsed() > timeout.count()) {
            return false;
        }
        QCoreApplication::processEvents(QEventLoop::AllEvents, 5);
        QThread::usleep(200);
    }
    return true;
}

// The condition never holds, so the wait lasts the full time with events still delivered. It shows
// that something does not happen, such as a second finished().
void spinFor(std::chrono::milliseconds time)
{
    spinUntil([] { return false; }, time);
}

// Blue is the incoming picture and red the outgoing one. The canvas is larger than the rectangles
// the tests pass, so canvasColor remains visible wherever the engine did not draw.
QImage drawWithEngine(Engine& engine, QRect const& rect)
{
    QImage canvas = solid(canvasColor, QSize(140, 80));
    QPainter painter(&canvas);
    engine.draw(&painter, rect, solid(blue), solid(red));
    return canvas;
}

// Counts the finished() signals of one engine.
struct FinishedCounter
{
    // The connection captures this and has no receiver object to end it, so the counter must stay
    // at its address and the engine must not emit after the counter is gone.
    explicit FinishedCounter(Engine& engine)
    {
        QObject::connect(&engine, &Engine::finished, [this] { ++count; });
    }
    int count = 0;
};

} // namespace

TEST(TransitionEngine, ZeroDurationIsCompleteAtOnceAndFinishesFromTheEventLoop)
{
    Engine engine;
    FinishedCounter finished(engine);
    engine.start(Type::Crossfade, 0ms);
    // Progress 1 and the end of the run are separate events: the run counts as running until its
    // timer has been handled by the event loop.
    EXPECT_TRUE(engine.isRunning());
    EXPECT_EQ(engine.progress(), 1.0);
    EXPECT_EQ(finished.count, 0) << "finished() comes from the timer, not from start()";
    ASSERT_TRUE(spinUntil([&] { return finished.count > 0; }, 1s));
    EXPECT_TRUE(engine.isFinished());
    EXPECT_FALSE(engine.isRunning());
    EXPECT_EQ(engine.progress(), 1.0);
    // The extra wait would expose a timer that repeats instead of firing once.
    spinFor(20ms);
    EXPECT_EQ(finished.count, 1);
}

TEST(TransitionEngine, ProgressFollowsTheElapsedTimeUntilTheDurationEnds)
{
    Engine engine;
    FinishedCounter finished(engine);
    // This clock starts before the engine, so it cannot show less time than the run really took.
    // The 149 checked below leaves one millisecond for readings cut to whole milliseconds.
    QElapsedTimer clock;
    clock.start();
    engine.start(Type::WipeHorizontal, 150ms);
    double last = engine.progress();
    EXPECT_LT(last, 0.5);
    bool ordered = true;
    ASSERT_TRUE(spinUntil([&] {
        double const now = engine.progress();
        // ordered is gathered over all rounds and checked after the wait, so one backward step
        // anywhere fails the test, even if later readings rise again.
        ordered = ordered && now >= last && now <= 1.0;
        last = now;
        return finished.count > 0;
    }));
    EXPECT_TRUE(ordered) << "progress went backwards or past 1";
    EXPECT_GE(clock.elapsed(), 149) << "finished before its duration";
    EXPECT_EQ(engine.progress(), 1.0);
    EXPECT_EQ(engine.type(), Type::WipeHorizontal);
    EXPECT_EQ(engine.duration(), 150ms);
}

TEST(TransitionEngine, AStartWhileRunningIsIgnored)
{
    Engine engine;
    FinishedCounter finished(engine);
    QElapsedTimer clock;
    clock.start();
    engine.start(Type::WipeHorizontal, 250ms);
    engine.start(Type::Crossfade, 20ms);
    EXPECT_EQ(engine.type(), Type::WipeHorizontal);
    EXPECT_EQ(engine.duration(), 250ms);

    // 80 ms lies well past the ignored start's 20 ms and well short of the first one's 250 ms, so
    // a timer restarted with the shorter time would have ended the run by now.
    spinFor(80ms);
    EXPECT_TRUE(engine.isRunning()) << "the second start's 20 ms timer must not have been started";
    EXPECT_EQ(finished.count, 0);
    ASSERT_TRUE(spinUntil([&] { return finished.count > 0; }));
    EXPECT_GE(clock.elapsed(), 249);
    spinFor(30ms);
    EXPECT_EQ(finished.count, 1);

    // Idle again, it takes the next start, and keeps the last run's values until then.
    EXPECT_EQ(engine.type(), Type::WipeHorizontal);
    engine.start(Type::Cut, 0ms);
    EXPECT_TRUE(engine.isCutType());
    EXPECT_EQ(engine.duration(), 0ms);
    ASSERT_TRUE(spinUntil([&] { return finished.count == 2; }));
}

TEST(TransitionEngine, RandomPicksOnlyDrawnTypesAsTheSeededRandSays)
{
    // What start() must pick: the list without Cut and Random is the values 0 to 15 in order, indexed by rand().
    constexpr int draws = 2000;
    // The same seed is used twice: first to write down the expected picks, then to let the engine
    // make them. The two sequences stay in step only if each start takes exactly one number from
    // rand() and nothing else in between takes one.
    std::srand(20240611);
    std::vector<int> expected;
    for (int i = 0; i < draws; ++i) {
        expected.push_back(std::rand() % 16);
    }

    std::srand(20240611);
    std::set<int> seen;
    for (int i = 0; i < draws; ++i) {
        // Each draw needs a fresh engine. No events are processed here, so even a 0 ms run stays
        // running, and a second start on the same engine would be ignored.
        Engine engine;
        engine.start(Type::Random, 0ms);
        int const picked = static_cast<int>(engine.type());
        ASSERT_NE(picked, static_cast<int>(Type::Random)) << "draw " << i;
        ASSERT_NE(picked, static_cast<int>(Type::Cut)) << "draw " << i;
        ASSERT_FALSE(engine.isCutType());
        ASSERT_EQ(picked, expected[std::size_t(i)]) << "draw " << i;
        seen.insert(picked);
    }
    EXPECT_EQ(seen.size(), 16u) << "every drawn type is picked sometimes";
}

TEST(TransitionEngine, ARandomStartIsDrawnAsTheTypeItPicked)
{
    QRect const rect(20, 15, 100, 50);
    for (unsigned seed : {1u, 2u, 3u, 4u, 5u, 6u}) {
        std::srand(seed);
        Engine engine;
        engine.start(Type::Random, aLongTime);
        Type const picked = engine.type();
        SCOPED_TRACE(static_cast<int>(picked));
        // The progress counts whole milliseconds: a draw between two equal readings was made at that progress. On
        // a loaded machine it is past 0 (a split then shows a row of the incoming picture).
        QImage viaEngine;
        double progress = 0;
        // The starting value -1 can never equal a progress, so at least one draw is made. One
        // millisecond of the hour is about 0.0000003: if the reading moves by that much during a
        // draw, the picture is thrown away and drawn again.
        for (double before = -1; before != progress;) {
            before = engine.progress();
            viaEngine = drawWithEngine(engine, rect);
            progress = engine.progress();
        }

        QImage direct = solid(canvasColor, QSize(140, 80));
        QPainter painter(&direct);
        float const x = float(progress);
        // The reference picture repeats the engine's steps on an equal canvas, outgoing side
        // first, with the progress narrowed to float. Differing in any of these could break the
        // exact comparison.
        core::video::transition::drawBackgroundWithTransition(&painter, QRectF(rect), solid(red), x, picked);
        core::video::transition::drawForegroundWithTransition(&painter, QRectF(rect), solid(blue), x, picked);
        painter.end();
        EXPECT_EQ(viaEngine, direct);
        // The pixel is 10 columns and 15 rows into the rectangle, clear of the corners, edges and
        // middle lines where the popups, wipes and splits first show the incoming picture.
        EXPECT_EQ(viaEngine.pixelColor(30, 30), red) << "at the start the outgoing picture shows";
    }
}

TEST(TransitionEngine, PainterDrawPutsTheOutgoingPictureUnderTheIncomingOne)
{
    QRect const rect(20, 15, 100, 50);
    {
        // Progress 1: the incoming picture at full opacity over the outgoing one.
        Engine engine;
        engine.start(Type::Crossfade, 0ms);
        QImage const canvas = drawWithEngine(engine, rect);
        EXPECT_EQ(canvas.pixelColor(70, 40), blue);
        // The rectangle covers columns 20 to 119 and rows 15 to 64, so this and the next line
        // probe its two extreme corners, and columns 19 and 120 are the first ones outside.
        EXPECT_EQ(canvas.pixelColor(20, 15), blue);
        EXPECT_EQ(canvas.pixelColor(119, 64), blue);
        EXPECT_EQ(canvas.pixelColor(19, 40), canvasColor) << "nothing outside the rectangle";
        EXPECT_EQ(canvas.pixelColor(120, 40), canvasColor);
    }
    {
        // Progress about 0: only the outgoing picture.
        Engine engine;
        // A second into the hour the progress is about 0.0003, less than a tenth of one step of an
        // 8-bit channel, so the red can be compared exactly.
        engine.start(Type::Crossfade, aLongTime);
        QImage const canvas = drawWithEngine(engine, rect);
        EXPECT_EQ(canvas.pixelColor(70, 40), red);
    }
    {
        // A finished transition draws its end state: the wipe is complete.
        Engine engine;
        FinishedCounter finished(engine);
        engine.start(Type::WipeHorizontal, 0ms);
        ASSERT_TRUE(spinUntil([&] { return finished.count > 0; }));
        QImage const canvas = drawWithEngine(engine, rect);
        EXPECT_EQ(canvas.pixelColor(21, 40), blue);
        EXPECT_EQ(canvas.pixelColor(118, 40), blue);
    }
}

TEST(TransitionEngine, OnlyTheThroughColorTypesSkipASide)
{
    // The duration selects the half of the transition: an hour reads as progress near 0 and 0 ms
    // as progress 1. Through a colour, the outgoing side is needed in the first half and the
    // incoming one in the second.
    struct Case
    {
        Type type;
        std::chrono::milliseconds duration;
        bool background;
        bool foreground;
    } const cases[] = {
        {Type::ThroughBlack, aLongTime, true, false},
        {Type::ThroughBlack, 0ms, false, true},
        {Type::ThroughWhite, aLongTime, true, false},
        {Type::ThroughWhite, 0ms, false, true},
        {Type::Crossfade, aLongTime, true, true},
        {Type::Crossfade, 0ms, true, true},
        {Type::Cut, 0ms, true, true},
        {Type::PopupCenter, aLongTime, true, true},
    };
    for (Case const& c : cases) {
        SCOPED_TRACE(static_cast<int>(c.type));
        Engine engine;
        engine.start(c.type, c.duration);
        EXPECT_EQ(engine.needBackground(), c.background);
        EXPECT_EQ(engine.needForeground(), c.foreground);
    }

    // Half way through, the sides swap.
    Engine engine;
    // When progress reaches 0.5, about 150 ms remain for the checks. The assertion that the run
    // still goes on rules out that the answers are those of a finished one.
    engine.start(Type::ThroughBlack, 300ms);
    ASSERT_TRUE(spinUntil([&] { return engine.progress() >= 0.5; }));
    ASSERT_TRUE(engine.isRunning());
    EXPECT_FALSE(engine.needBackground());
    EXPECT_TRUE(engine.needForeground());
}

TEST(TransitionEngine, MergeAudioWeightsTheIncomingSideByTheProgress)
{
    constexpr unsigned frames = 64;
    std::vector<float> incoming(frames * 2), outgoing(frames * 2);
    // The ramps go from 0.5 up to 0.627 and from -0.25 down to -0.504. No two samples are equal,
    // so swapped channels or a shifted index would show, and the sides never meet, which keeps the
    // division for the weight below away from zero.
    for (unsigned i = 0; i < frames * 2; ++i) {
        incoming[i] = 0.5f + 0.001f * float(i);
        outgoing[i] = -0.25f - 0.002f * float(i);
    }
    // One guard value past the end shows a write beyond frameCount x 2.
    constexpr float guard = 12345.0f;

    {
        Engine engine;
        engine.start(Type::Crossfade, 0ms);
        std::vector<float> output(frames * 2 + 1, guard);
        engine.mergeAudio(output.data(), incoming.data(), outgoing.data(), frames);
        for (unsigned i = 0; i < frames * 2; ++i) {
            ASSERT_FLOAT_EQ(output[i], incoming[i]) << i;
        }
        EXPECT_EQ(output[frames * 2], guard);
    }
    {
        Engine engine;
        engine.start(Type::Crossfade, aLongTime);
        std::vector<float> output(frames * 2 + 1, guard);
        engine.mergeAudio(output.data(), incoming.data(), outgoing.data(), frames);
        for (unsigned i = 0; i < frames * 2; ++i) {
            // The sides are at most about 1.13 apart, so this tolerance allows a progress of
            // nearly 0.00009, which is some 0.3 s of the hour.
            ASSERT_NEAR(output[i], outgoing[i], 1e-4) << i;
        }
        EXPECT_EQ(output[frames * 2], guard);
    }
    {
        // Part way: every sample of both channels must be mixed with one and the same weight, the progress at
        // the moment of the call.
        Engine engine;
        engine.start(Type::Crossfade, 200ms);
        ASSERT_TRUE(spinUntil([&] { return engine.progress() >= 0.25; }));
        // The exact moment of the mix is unknown, but it lies between these two readings, and
        // since progress does not fall, so must the weight.
        double const before = engine.progress();
        std::vector<float> output(frames * 2, guard);
        engine.mergeAudio(output.data(), incoming.data(), outgoing.data(), frames);
        double const after = engine.progress();
        ASSERT_LT(before, 1.0) << "the machine was too slow to catch the transition part way";
        // This solves the mix for its weight. At 0.25 the first sample would be 0.5 * 0.25 - 0.25
        // * 0.75 = -0.0625, and (-0.0625 + 0.25) / 0.75 gives 0.25 back. The loop then holds every
        // other sample to this same weight.
        double const weight = (output[0] - outgoing[0]) / (incoming[0] - outgoing[0]);
        EXPECT_GE(weight, before - 1e-5);
        EXPECT_LE(weight, after + 1e-5);
        for (unsigned i = 0; i < frames * 2; ++i) {
            float const x = float(weight);
            ASSERT_NEAR(output[i], incoming[i] * x + outgoing[i] * (1.0f - x), 1e-5) << i;
        }
    }
}

namespace {

// What the GPU back-end's transition renderer was asked to do.
struct RendererCall
{
    Type type;
    // The sample pointers serve only to compare identity. They own nothing, so the test has to
    // keep its shared pointers while it looks at the record.
    IVideoSample* target;
    QRect rect;
    IVideoSample* first;
    IVideoSample* second;
    double progress;
};

// The test owns the record, and the factory and renderers hold references to it. It must be
// declared before the engine, so that a renderer destroyed along with the engine can still count
// itself.
struct RendererRecord
{
    int made = 0;
    int destroyed = 0;
    std::vector<RendererCall> calls;
};

// A transition renderer over image samples: it records each call and draws the transition into the target with
// the CPU drawing, the second sample under the first, so the test sees the picture as well.
class ImageTransitionRenderer : public render::ITransitionRenderer
{
public:
    explicit ImageTransitionRenderer(RendererRecord& record) : m_record(record) {}
    ~ImageTransitionRenderer() override { ++m_record.destroyed; }

    void run(Type type, std::shared_ptr<IVideoSample> const& target, QRect const& rect,
             std::shared_ptr<IVideoSample> const& first, std::shared_ptr<IVideoSample> const& second,
             double progress) override
    {
        // The call is recorded before the samples are checked, so a call that is then refused
        // appears in the record too, with the progress in full double precision.
        m_record.calls.push_back({type, target.get(), rect, first.get(), second.get(), progress});
        auto* out = dynamic_cast<ImageSample*>(target.get());
        auto* incoming = dynamic_cast<ImageSample*>(first.get());
        auto* outgoing = dynamic_cast<ImageSample*>(second.get());
        if (!out || !incoming || !outgoing) {
            throw std::invalid_argument("The image transition renderer draws image samples only.");
        }
        // The painter works directly on the target's own image. first is the incoming picture and
        // goes on top, although it comes before second in the argument list.
        QPainter painter(&out->image());
        core::video::transition::drawBackgroundWithTransition(&painter, QRectF(rect), outgoing->image(),
                                                              float(progress), type);
        core::video::transition::drawForegroundWithTransition(&painter, QRectF(rect), incoming->image(),
                                                              float(progress), type);
    }

private:
    RendererRecord& m_record;
};

class TransitionFactory : public render::IFactory
{
public:
    TransitionFactory(render::IContext* context, RendererRecord& record, bool makesRenderer)
        : IFactory(context), m_record(record), m_makesRenderer(makesRenderer)
    {}

    render::ITransitionRenderer* createTransitionRenderer() const override
    {
        // Returning null plays a back-end without transition renderers. In that case made stays 0,
        // because the count is raised just before a renderer is really created.
        if (!m_makesRenderer) {
            return nullptr;
        }
        ++m_record.made;
        return new ImageTransitionRenderer(m_record);
    }

    IVideoSample* createSample(unsigned int width, unsigned int height, char const* data) const override
    {
        auto* sample = new ImageSample(QImage(int(width), int(height), QImage::Format_ARGB32_Premultiplied));
        if (data) {
            // One block copy is enough: rows of four-byte pixels need no padding in a QImage, so
            // the image is exactly width * height * 4 bytes, and data must hold as many. Without
            // data the pixels stay uninitialised.
            std::memcpy(sample->image().bits(), data, std::size_t(width) * height * 4);
        }
        return sample;
    }
    core::video::IPainter* createPainter(core::media::ITexture*) const override { return nullptr; }
    render::IBlurPainter* createBlurPainter() const override { return nullptr; }
    std::shared_ptr<render::IGpuLayerTransform> createGpuLayerTransform(render::IContext*) const override { return {}; }
    render::IConverter* createImageConverter(render::IContext*, core::media::PixelFormat, core::media::YUVColorSpace,
                                             core::media::IVideoSampleCallback*) const override
    {
        return nullptr;
    }

private:
    RendererRecord& m_record;
    bool const m_makesRenderer;
};

class TransitionContext : public render::IContext
{
public:
    // The factory is created while this context is still under construction and receives a plain
    // pointer to it. The context owns the factory through m_factory, and a shared pointer back
    // would keep both alive for good.
    TransitionContext(RendererRecord& record, bool makesRenderer)
        : m_factory(std::make_shared<TransitionFactory>(this, record, makesRenderer))
    {}

    int adapterId() const override { return 0; }
    void moveToThread(QThread*) override {}
    bool isHealthy() const override { return true; }
    std::shared_ptr<render::IFactory> factory() const override { return m_factory; }
    // The value is merely a label here, as the renderer above paints with QPainter into images.
    render::Type type() const override { return render::Type::OpenGL; }

private:
    std::shared_ptr<render::IFactory> m_factory;
};

std::shared_ptr<IVideoSample> imageSample(QColor const& color, QSize size)
{
    return std::make_shared<ImageSample>(solid(color, size));
}

} // namespace

TEST(TransitionEngine, GpuDrawMakesOneRendererAndHandsItTheCallAsGiven)
{
    RendererRecord record;
    TransitionContext context(record, true);
    QRect const rect(10, 5, 100, 50);
    // The target leaves a border of 10 columns and 5 rows around the rectangle, so the pixel at
    // (5, 30) shows whether the drawing kept inside it.
    std::shared_ptr<IVideoSample> target = imageSample(canvasColor, QSize(120, 60));
    auto const incoming = imageSample(blue, QSize(20, 10));
    auto const outgoing = imageSample(red, QSize(20, 10));
    {
        // The inner scope ends the engine before the record does, which lets the destruction of
        // the renderer be counted and checked afterwards.
        Engine engine;
        engine.start(Type::WipeHorizontal, 0ms);
        engine.draw(target, rect, incoming, outgoing, &context);
        engine.draw(target, rect, incoming, outgoing, &context);

        EXPECT_EQ(record.made, 1) << "the renderer is made once and kept";
        ASSERT_EQ(record.calls.size(), 2u);
        for (RendererCall const& call : record.calls) {
            EXPECT_EQ(call.type, Type::WipeHorizontal);
            EXPECT_EQ(call.target, target.get());
            EXPECT_EQ(call.rect, rect);
            EXPECT_EQ(call.first, incoming.get());
            EXPECT_EQ(call.second, outgoing.get());
            // Exact equality works because a 0 ms run reports exactly 1.0 at every call, whenever
            // the draw happens.
            EXPECT_EQ(call.progress, 1.0);
        }
        QImage const& picture = static_cast<ImageSample*>(target.get())->image();
        EXPECT_EQ(picture.pixelColor(60, 30), blue) << "the finished wipe shows the incoming picture";
        EXPECT_EQ(picture.pixelColor(5, 30), canvasColor);
        EXPECT_EQ(record.destroyed, 0);
    }
    EXPECT_EQ(record.destroyed, 1) << "the renderer lives as long as its engine";
}

TEST(TransitionEngine, GpuDrawPassesTheCurrentProgress)
{
    RendererRecord record;
    TransitionContext context(record, true);
    std::shared_ptr<IVideoSample> target = imageSample(canvasColor, QSize(100, 50));
    auto const incoming = imageSample(blue, QSize(10, 5));
    auto const outgoing = imageSample(red, QSize(10, 5));
    Engine engine;
    engine.start(Type::Crossfade, 200ms);
    ASSERT_TRUE(spinUntil([&] { return engine.progress() >= 0.25; }));
    // As with the sound, the progress handed over is enclosed by a reading on either side of the
    // draw.
    double const before = engine.progress();
    engine.draw(target, QRect(0, 0, 100, 50), incoming, outgoing, &context);
    double const after = engine.progress();
    ASSERT_EQ(record.calls.size(), 1u);
    EXPECT_GE(record.calls[0].progress, before);
    EXPECT_LE(record.calls[0].progress, after);
    EXPECT_EQ(record.calls[0].type, Type::Crossfade);
}

TEST(TransitionEngine, GpuDrawNeedsAContextThatMakesARenderer)
{
    RendererRecord record;
    TransitionContext software(record, false);
    std::shared_ptr<IVideoSample> target = imageSample(canvasColor, QSize(100, 50));
    auto const incoming = imageSample(blue, QSize(10, 5));
    auto const outgoing = imageSample(red, QSize(10, 5));
    Engine engine;
    engine.start(Type::Crossfade, 0ms);
    // The first call has a context whose factory returns null, the second has no context. Neither
    // leaves a renderer behind, so the second cannot succeed with one kept from the first.
    EXPECT_THROW(engine.draw(target, QRect(0, 0, 100, 50), incoming, outgoing, &software), std::invalid_argument);
    EXPECT_THROW(engine.draw(target, QRect(0, 0, 100, 50), incoming, outgoing, nullptr), std::invalid_argument);
    EXPECT_TRUE(record.calls.empty());
}

VZ_USE_TEST_MAIN(core_application);

// Drawing sources into a 1920 x 1080 frame on the software pipeline: a blank source, the none source's noise and
// one frame of a source pool's crossfade between two blank sources, each next to a memcpy of the same ARGB32 frame
// in the same run. The time per frame of each and its ratio to the memcpy are printed after the run.
#include "libcore/media/image_sample.h"
#include "libcore/video/helpers/painter.h"
#include "libcore/video/layer_transform.h"
#include "libcore/video/source/blank_source.h"
#include "libcore/video/source/info/blank_info.h"
#include "libcore/video/source/none_source.h"
#include "libcore/video/source/pool.h"
#include "libcore/video/transition/transition.h"
#include "libcore/video/transition/type.h"
#include "tests/support/neutral_core.h"

#include "bench/frame_baseline.h"
#include "bench/timing_reporter.h"

#include <benchmark/benchmark.h>

#include <QColor>
#include <QCoreApplication>
#include <QElapsedTimer>
#include <QImage>
#include <QSharedPointer>
#include <QThread>

#include <chrono>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <memory>

using core::media::ImageSample;
using core::video::source::Blank;
using core::video::source::None;
using core::video::source::Pool;
namespace info = core::video::source::info;
using namespace std::chrono_literals;

namespace {

constexpr int frameWidth = 1920;
constexpr int frameHeight = 1080;
QRectF const fullFrame(0, 0, frameWidth, frameHeight);

// The crossfade runs this long and is measured only while its progress lies between the two bounds, so that both
// sides are blended in every frame measured, neither nearly invisible.
constexpr std::chrono::milliseconds crossfadeDuration = 10s;
constexpr double crossfadeFirst = 0.3;
constexpr double crossfadeLast = 0.7;

// The software pipeline, without a render context: what the sources see on the video thread there.
class SoftwareCore : public test_support::NeutralCore
{
public:
    core::video::RenderType renderType() const override { return core::video::RenderType::Software; }
    core::video::render::IContext* uiContext() const override { return nullptr; }
    QSize frameSize() const override { return {1920, 1080}; }
};

SoftwareCore& softwareCore()
{
    static SoftwareCore made;
    return made;
}

// The output frame the sources draw into, as the video thread's samples are.
QImage outputFrame()
{
    QImage image(frameWidth, frameHeight, QImage::Format_ARGB32_Premultiplied);
    image.fill(Qt::black);
    return image;
}

// The baseline: the 8,294,400 bytes of one ARGB32 frame copied into another.
void BM_Memcpy(benchmark::State& state)
{
    bench::copyFrames(state, frameWidth, frameHeight, QImage::Format_ARGB32);
}

// A painter per frame, as the video thread makes one per pass over a layer.
template <typename Source> void drawFrames(benchmark::State& state, Source& source)
{
    QImage image = outputFrame();
    for (auto _ : state) {
        core::video::helpers::Painter painter(&image);
        source.draw(&painter, fullFrame, nullptr, nullptr);
    }
    benchmark::DoNotOptimize(image.constBits());
    state.SetItemsProcessed(state.iterations());
}

void BM_Blank(benchmark::State& state)
{
    Blank blank(&softwareCore(), QSharedPointer<info::BlankInfo>::create(QColor(200, 60, 20)), 1);
    drawFrames(state, blank);
}

void BM_None(benchmark::State& state)
{
    None none(&softwareCore(), 2);
    drawFrames(state, none);
}

// A pool in the middle of a crossfade from a red blank source to a blue one. Made once: the transition runs on
// while the benchmark repeats, and every repetition must fall within its middle.
class Crossfade
{
public:
    Crossfade()
    {
        auto const blank = [](QColor const& color, int id) {
            return QSharedPointer<Blank>::create(&softwareCore(), QSharedPointer<info::BlankInfo>::create(color), id);
        };
        // The first source comes in from the nothing-source; with no duration that ends on the next event loop
        // pass, and only then does a new source start a transition of its own.
        bool settled = false;
        auto const connection = QObject::connect(&m_pool, &Pool::transitionFinished, [&settled] { settled = true; });
        m_pool.transition().setType(core::video::transition::Type::Crossfade);
        m_pool.transition().setDuration(0ms);
        m_pool.setSource(blank(QColor(200, 30, 30), 1));
        QElapsedTimer waited;
        waited.start();
        while (!settled && waited.elapsed() < 3000) {
            QCoreApplication::processEvents(QEventLoop::AllEvents, 5);
        }
        QObject::disconnect(connection);
        m_ready = settled;

        m_pool.transition().setDuration(crossfadeDuration);
        m_pool.setSource(blank(QColor(20, 40, 220), 2));
        m_clock.start();
        // No events are processed from here on: the transition never finishes while it is measured.
        while (progress() < crossfadeFirst) {
            QThread::msleep(10);
        }
    }

    bool isReady() const { return m_ready; }
    Pool& pool() { return m_pool; }
    // Within a millisecond of the pool's own.
    double progress() const { return double(m_clock.elapsed()) / double(crossfadeDuration.count()); }

private:
    Pool m_pool{&softwareCore()};
    QElapsedTimer m_clock;
    bool m_ready = false;
};

void BM_PoolCrossfade(benchmark::State& state)
{
    static Crossfade crossfade;
    if (!crossfade.isReady()) {
        state.SkipWithError("The first source never came in.");
        return;
    }
    if (crossfade.progress() > crossfadeLast) {
        state.SkipWithError("The crossfade has passed its middle; run fewer repetitions.");
        return;
    }
    auto const target = std::make_shared<ImageSample>(outputFrame());
    core::video::LayerTransform const transform;
    for (auto _ : state) {
        crossfade.pool().draw(target, fullFrame, transform, nullptr);
    }
    benchmark::DoNotOptimize(target->image().constBits());
    if (crossfade.progress() > crossfadeLast) {
        state.SkipWithError("The crossfade passed its middle while measured; run fewer repetitions.");
    }
    state.SetItemsProcessed(state.iterations());
}

BENCHMARK(BM_Memcpy)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_Blank)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_None)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_PoolCrossfade)->Unit(benchmark::kMicrosecond);

void printRatios(bench::TimingReporter const& reporter)
{
    struct Measured
    {
        char const* label;
        char const* name;
    };
    Measured const measured[] = {
        {"blank source", "BM_Blank"},
        {"none source (noise)", "BM_None"},
        {"pool crossfade of two blank sources", "BM_PoolCrossfade"},
    };
    double const baseline = reporter.seconds("BM_Memcpy");
    if (baseline <= 0.0) {
        return;
    }
    std::printf("\nTime per %dx%d frame, one thread (ratio: times the memcpy of one ARGB32 frame)\n", frameWidth,
                frameHeight);
    std::printf("  %-36s %10.1f us\n", "memcpy of the frame", baseline * 1e6);
    for (Measured const& m : measured) {
        double const seconds = reporter.seconds(m.name);
        if (seconds <= 0.0) {
            continue;
        }
        std::printf("  %-36s %10.1f us %8.2f\n", m.label, seconds * 1e6, seconds / baseline);
    }
    std::fflush(stdout);
}

} // namespace

int main(int argc, char** argv)
{
    // The pool's transition runs on a timer; the application gives the thread its event dispatcher. It gets only
    // the program name, the benchmark library takes the options.
    int applicationArgc = 1;
    QCoreApplication application(applicationArgc, argv);
    return bench::runBenchmarks(argc, argv, printRatios);
}

// The video thread composing a live 1920 x 1080 scene of four image layers on the software back-end, at 30 and then
// 60 frames per second: frames delivered to a consumer of the sample sender, how late each one arrives against the
// start of its slot (p50, p99, worst), the video thread's and the whole process's CPU time per frame, and the
// resident memory at the start and end of each rate.
//
//     vz_video_thread_bench [seconds per rate, default 10]
//
// A plain timing program, like the frame clock's. Its settings store and native settings live in a temporary folder,
// never in the user's own.

#include "bench/frame_consumer.h"
#include "bench/percentile.h"
#include "bench/temporary_home.h"
#include "core/core/sample_sender.h"
#include "libcore/media/image_sample.h"
#include "libcore/media/pixel_format.h"
#include "libcore/settings/general.h"
#include "libcore/settings/settings.h"
#include "libcore/settings/types/resolution.h"
#include "libcore/settings/video.h"
#include "libcore/video/box/i_box.h"
#include "libcore/video/box/i_collection.h"
#include "libcore/video/core.h"
#include "libcore/video/gl/context_registry.h"
#include "libcore/video/layer/i_layer.h"
#include "libcore/video/player/player.h"
#include "libcore/video/player/playlist.h"
#include "libcore/video/source/info/image_info.h"
#include "libcore/video/source/source.h"

#include <QElapsedTimer>
#include <QGuiApplication>
#include <QImage>
#include <QTemporaryDir>

#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <vector>

namespace {

using Clock = std::chrono::steady_clock;

double residentMegabytes()
{
    std::ifstream statm("/proc/self/statm");
    long pages = 0;
    long resident = 0;
    statm >> pages >> resident;
    return double(resident) * double(sysconf(_SC_PAGESIZE)) / (1024.0 * 1024.0);
}

using bench::Arrival;
using bench::Consumer;
using bench::makePictures;
using bench::nowMicroseconds;
using bench::processCpuMicroseconds;
using bench::pump;
using bench::threadCpuMicroseconds;

// The live box with (at least) four layers, each showing one of the pictures. True once every one is ready.
bool buildScene(core::video::Core& engine, QStringList const& pictures)
{
    auto* const collection = engine.boxCollection();
    auto* const box = collection->boxByID(collection->liveBoxID());
    if (!box)
        return false;
    while (box->layerCount() < 4 && box->createLayer()) {
    }
    auto const layers = box->layers();
    if (layers.size() < 4)
        return false;
    for (int i = 0; i < 4; ++i) {
        auto* const player = layers[i]->player();
        player->playlist()->pushSource(QSharedPointer<core::video::source::info::ImageInfo>::create(pictures[i]));
        player->activateItem(player->playlist()->orderedIdentifiers().back());
    }
    auto const ready = [&] {
        for (int i = 0; i < 4; ++i) {
            auto const source = layers[i]->player()->currentSource();
            if (!source || source->state() != core::video::source::Source::Ready)
                return false;
        }
        return true;
    };
    QElapsedTimer waited;
    waited.start();
    while (!ready() && waited.elapsed() < 20000)
        pump(50);
    return ready();
}

void measure(core::video::Core& engine, Consumer& consumer, int fps, double seconds)
{
    double const memoryBefore = residentMegabytes();
    std::int64_t const processBefore = processCpuMicroseconds();
    consumer.record(true);
    pump(int(seconds * 1000));
    consumer.record(false);
    std::int64_t const processSpent = processCpuMicroseconds() - processBefore;
    double const memoryAfter = residentMegabytes();
    std::vector<Arrival> const arrivals = consumer.arrivals();

    std::printf("%3d fps  %.1f s  frames delivered %zu of %.0f  actual fps %.0f\n", fps, seconds, arrivals.size(),
                seconds * fps, engine.actualFPS());
    if (arrivals.size() >= 2)
        std::printf("         first to last arrival %.3f s, last start stamp - first %lld ms\n",
                    double(arrivals.back().arrivalUs - arrivals.front().arrivalUs) / 1e6,
                    (long long)(arrivals.back().startMs - arrivals.front().startMs));
    if (arrivals.size() >= 2) {
        // Slots are counted from the first frame's start; a frame that came in a later slot than its turn (a slot
        // skipped) keeps the slot its own start falls in.
        double const periodUs = 1e6 / fps;
        std::int64_t const firstUs = arrivals.front().startMs * 1000;
        std::vector<double> lateness;
        std::vector<double> afterStart;
        std::vector<double> threadCpu;
        for (std::size_t i = 0; i < arrivals.size(); ++i) {
            double const slot = std::floor(double(arrivals[i].startMs * 1000 - firstUs) / periodUs + 0.5);
            lateness.push_back((double(arrivals[i].arrivalUs) - (double(firstUs) + slot * periodUs)) / 1000.0);
            afterStart.push_back(double(arrivals[i].arrivalUs - arrivals[i].startMs * 1000) / 1000.0);
            if (i > 0)
                threadCpu.push_back(double(arrivals[i].threadCpuUs - arrivals[i - 1].threadCpuUs) / 1000.0);
        }
        std::printf("         lateness against the slot ms: p50 %7.2f  p99 %7.2f  max %7.2f\n",
                    bench::percentile(lateness, 0.5), bench::percentile(lateness, 0.99),
                    bench::percentile(lateness, 1.0));
        std::printf("         arrival after its own start stamp ms: p50 %7.2f  p99 %7.2f  max %7.2f\n",
                    bench::percentile(afterStart, 0.5), bench::percentile(afterStart, 0.99),
                    bench::percentile(afterStart, 1.0));
        std::printf("         video thread CPU per frame ms: p50 %7.2f  p99 %7.2f;  process CPU per frame ms %7.2f\n",
                    bench::percentile(threadCpu, 0.5), bench::percentile(threadCpu, 0.99),
                    double(processSpent) / 1000.0 / double(arrivals.size()));
    } else {
        std::printf("         too few frames to measure: the box collection composed nothing\n");
    }
    std::printf("         resident memory MB: start %.1f  end %.1f\n", memoryBefore, memoryAfter);
}

} // namespace

int main(int argc, char** argv)
{
    double const seconds = argc > 1 ? std::atof(argv[1]) : 10.0;
    if (seconds <= 0) {
        std::fprintf(stderr, "usage: %s [seconds per rate > 0]\n", argv[0]);
        return 2;
    }
    QTemporaryDir home;
    if (!bench::useTemporaryHome(home))
        return 1;
    QGuiApplication application(argc, argv);
    core::gl::initialize();
    int result = 0;
    {
        core::settings::Settings settings;
        settings.general()->setVideoRenderType(core::video::RenderType::Software);
        settings.video()->setFps(30);
        core::SampleSender sender;
        Consumer consumer;
        sender.registerStealer(&consumer);
        core::video::Core engine(&sender, nullptr, &settings);
        engine.init();
        if (!engine.setResolutionType(core::video::resolution::Type::P1080)) {
            std::fprintf(stderr, "the engine refused 1080p\n");
            result = 1;
        }
        QStringList const pictures = makePictures(home.path());
        if (!buildScene(engine, pictures))
            std::fprintf(stderr, "warning: not every layer's picture became ready\n");
        std::printf("video thread: software back-end, %dx%d, 4 image layers, %.1f s per rate\n",
                    engine.frameSize().width(), engine.frameSize().height(), seconds);
        for (int fps : {30, 60}) {
            settings.video()->setFps(std::uint8_t(fps));
            // The new period and the meter settle first.
            pump(1500);
            measure(engine, consumer, fps, seconds);
        }
        sender.unregisterStealer(&consumer);
    }
    core::gl::deinitialize();
    return result;
}

// Decoding a 1080p30 H.264 movie file for a layer: the processor time per picture of the video track (decoding
// and the conversion into the layer's frames: BGRA images on the software back-end; on OpenGL NV12 upload frames
// uploaded and converted into textures on the render task thread) against ffmpeg decoding the same file with the
// same number of threads, in one run:
//  - ours: a VideoTrack popped as fast as it decodes, to the end; the whole process's CPU time (user and system)
//    per picture. On OpenGL the engine's own video thread runs meanwhile: its idle cost over the same wall time is
//    measured first and taken off;
//  - the peer: ffmpeg -threads N -i f -f null - (decoding only), and the same with -pix_fmt bgra (decoding and the
//    conversion ours does), where N is the decoder's thread count (FFmpeg's automatic choice: one per core).
//
//     vz_movie_decode_bench [seconds of movie, default 10]
//
// Runs the OpenGL part under a display with OpenGL (xvfb-run); without one it says so and prints the rest.
// Prints one table; the goal is at most 1.5 times ffmpeg's decoding time on the software back-end.

#include "bench/ffmpeg_cpu.h"
#include "bench/temporary_home.h"
#include "core/core/sample_sender.h"
#include "libcore/media/i_video_sample.h"
#include "libcore/media/misc/mac/video_track.h"
#include "libcore/settings/general.h"
#include "libcore/settings/settings.h"
#include "libcore/settings/types/render_type.h"
#include "libcore/video/core.h"
#include "libcore/video/gl/context_registry.h"
#include "libcore/video/interfaces/render/i_context.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QGuiApplication>
#include <QProcess>
#include <QTemporaryDir>
#include <QThread>

#include <sys/resource.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <memory>
#include <stdexcept>
#include <thread>

namespace {

using core::media::misc::mac::VideoTrack;
using namespace std::chrono_literals;

constexpr int kWidth = 1920;
constexpr int kHeight = 1080;
constexpr int kFps = 30;

struct Run
{
    double cpuSeconds = 0;
    double wallSeconds = 0;
    long pictures = 0;
};

void makeMovie(QString const& path, double seconds)
{
    QProcess ffmpeg;
    ffmpeg.setProcessChannelMode(QProcess::MergedChannels);
    ffmpeg.start(bench::ffmpegProgram(),
                 {"-v", "error", "-y", "-f", "lavfi", "-i",
                  QStringLiteral("testsrc2=s=%1x%2:r=%3:d=%4").arg(kWidth).arg(kHeight).arg(kFps).arg(seconds), "-c:v",
                  "libx264", "-preset", "veryfast", "-crf", "20", "-pix_fmt", "yuv420p", "-g", "60", path});
    if (!ffmpeg.waitForFinished(600000) || ffmpeg.exitCode() != 0) {
        throw std::runtime_error("ffmpeg could not make the movie: " + ffmpeg.readAll().toStdString());
    }
}

// Pops the track to its end, letting every picture go at once as a layer that shows it would.
Run readTrack(QString const& path, core::video::ICore* core)
{
    Run run;
    double const before = bench::cpuSeconds(RUSAGE_SELF);
    QElapsedTimer wall;
    wall.start();
    {
        VideoTrack track(path, 0, core);
        while (track.error() == 0) {
            std::shared_ptr<core::media::IVideoSample> sample = track.popNextSample();
            if (sample) {
                ++run.pictures;
                continue;
            }
            if (track.isCreated() && track.position() >= track.duration()) {
                break;
            }
            std::this_thread::sleep_for(1ms);
        }
        if (track.error() != 0) {
            throw std::runtime_error("the track failed with error " + std::to_string(track.error()));
        }
    }
    run.wallSeconds = wall.elapsed() / 1000.0;
    run.cpuSeconds = bench::cpuSeconds(RUSAGE_SELF) - before;
    return run;
}

double idleCpuPerSecond()
{
    double const before = bench::cpuSeconds(RUSAGE_SELF);
    QElapsedTimer wall;
    wall.start();
    std::this_thread::sleep_for(2s);
    return (bench::cpuSeconds(RUSAGE_SELF) - before) / (wall.elapsed() / 1000.0);
}

double msPerPicture(double cpuSeconds, long pictures)
{
    return pictures > 0 ? cpuSeconds * 1000.0 / double(pictures) : 0;
}

} // namespace

int main(int argc, char** argv)
{
    double const seconds = argc > 1 ? std::atof(argv[1]) : 10.0;
    if (seconds <= 0) {
        std::fprintf(stderr, "usage: %s [seconds of movie > 0]\n", argv[0]);
        return 2;
    }
    QTemporaryDir home;
    if (!bench::useTemporaryHome(home)) {
        return 1;
    }
    core::gl::setApplicationDefaults();
    QGuiApplication application(argc, argv);
    QCoreApplication::setOrganizationName(QStringLiteral("VezmoraBench"));
    core::gl::initialize();

    int result = 0;
    try {
        QString const movie = home.path() + QStringLiteral("/movie_1080p30.mp4");
        makeMovie(movie, seconds);
        long const expected = long(seconds * kFps + 0.5);
        int const threads = int(std::thread::hardware_concurrency());

        Run const software = readTrack(movie, nullptr);

        bool gl = false;
        Run opengl;
        double idle = 0;
        {
            core::settings::Settings settings;
            settings.general()->setVideoRenderType(core::video::RenderType::OpenGL);
            core::SampleSender sender;
            core::video::Core engine(&sender, nullptr, &settings);
            engine.init();
            core::video::render::IContext* const context = engine.uiContext();
            if (engine.renderType() == core::video::RenderType::OpenGL && context && context->isGpuAccelerated()) {
                gl = true;
                idle = idleCpuPerSecond();
                opengl = readTrack(movie, &engine);
            }
        }

        QString const threadText = QString::number(threads);
        double const ffDecode =
            bench::ffmpegCpuSeconds({"-v", "error", "-threads", threadText, "-i", movie, "-f", "null", "-"});
        double const ffBgra = bench::ffmpegCpuSeconds(
            {"-v", "error", "-threads", threadText, "-i", movie, "-pix_fmt", "bgra", "-f", "null", "-"});
        double const ffOne = bench::ffmpegCpuSeconds({"-v", "error", "-threads", "1", "-i", movie, "-f", "null", "-"});

        double const ours = msPerPicture(software.cpuSeconds, software.pictures);
        double const peer = msPerPicture(ffDecode, expected);
        std::printf("movie: %dx%d H.264 at %d fps, %.1f s (%ld pictures); decoder threads: %d (one per core)\n", kWidth,
                    kHeight, kFps, seconds, expected, threads);
        std::printf("| Side | pictures | CPU ms per picture | wall s | ratio to ffmpeg -threads %d |\n", threads);
        std::printf("|---|---|---|---|---|\n");
        std::printf("| video track, software (BGRA images) | %ld | %.2f | %.2f | %.2f |\n", software.pictures, ours,
                    software.wallSeconds, peer > 0 ? ours / peer : 0);
        if (gl) {
            double const cpu = opengl.cpuSeconds - idle * opengl.wallSeconds;
            double const ms = msPerPicture(cpu, opengl.pictures);
            std::printf("| video track, OpenGL (NV12 upload and conversion; engine idle %.0f ms/s taken off) | %ld | "
                        "%.2f | %.2f | %.2f |\n",
                        idle * 1000, opengl.pictures, ms, opengl.wallSeconds, peer > 0 ? ms / peer : 0);
        } else {
            std::printf("| video track, OpenGL | - | no OpenGL here | - | - |\n");
        }
        std::printf("| ffmpeg -threads %d -f null (decoding) | %ld | %.2f | - | 1.00 |\n", threads, expected, peer);
        std::printf("| ffmpeg -threads %d -pix_fmt bgra -f null (decoding and conversion) | %ld | %.2f | - | %.2f |\n",
                    threads, expected, msPerPicture(ffBgra, expected),
                    peer > 0 ? msPerPicture(ffBgra, expected) / peer : 0);
        std::printf("| ffmpeg -threads 1 -f null (decoding) | %ld | %.2f | - | %.2f |\n", expected,
                    msPerPicture(ffOne, expected), peer > 0 ? msPerPicture(ffOne, expected) / peer : 0);
        if (software.pictures != expected) {
            std::printf("note: the track gave %ld pictures, the movie has %ld\n", software.pictures, expected);
        }
    } catch (std::exception const& e) {
        std::fprintf(stderr, "%s\n", e.what());
        result = 1;
    }
    core::gl::deinitialize();
    return result;
}

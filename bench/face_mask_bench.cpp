// The face-mask effect on OpenGL per 1080p frame, beside the read-back of the same frame from OpenGL that a box with
// a visible effect stack already pays, in one run:
//  - the frames: ten 1920x1080 pictures of the face fixture (scikit-image's astronaut), the face moving a few pixels
//    from one to the next, played in turn;
//  - the mask: a `core::video::effects::vzv2::FaceMaskEffect` of a vzv2 package (python3's zipfile) whose one-colour
//    picture covers the whole landmark mesh, drawn with the box's VideoBoxEffectContext, with the engine's OpenGL
//    context current and given to `opengl::VideoThreadGlContext`, as on the video thread: the frame uploaded, the mesh
//    drawn, the faces' rectangle read back into the frame;
//  - tracking excluded: the mask's draw asks the box's face context, whose tracking step runs there; a second
//    context, once it has found the face, has its tracking (update and the face request) timed on the same frames
//    in the same loop (each frame goes through both in turn, so both track at the same pace), and that is taken off;
//  - the read-back: the OpenGL factory's image downloader (the box's) reading a 1920x1080 texture sample into a
//    frame image, one buffer, waited for and copied out each frame, as the box does before its first CPU stage;
//  - the three steps timed in one loop over the frames, the read-back also in a loop of its own (the ratio takes the
//    lower of its two figures); wall time per frame (Mesa's llvmpipe draws on threads of its
//    own), and the process's processor time per frame.
//
//     xvfb-run -s "-screen 0 1920x1080x24" vz_face_mask_bench [frames, default 200]
//
// Needs a display with OpenGL 3.3 (Xvfb and Mesa's llvmpipe do), the system's dlib landmark model, python3 with
// scikit-image and ImageMagick's convert. Prints the figures and the ratio; the goal is at most 2x the read-back.

#include "bench/ffmpeg_cpu.h"
#include "bench/temporary_home.h"
#include "libcore/media/i_video_sample.h"
#include "libcore/video/effects/abstract_effect.h"
#include "libcore/video/effects/explorer.h"
#include "libcore/video/effects/face/face_effect_context.h"
#include "libcore/video/effects/face/shape_predictor_capsule.h"
#include "libcore/video/effects/instantiator.h"
#include "libcore/video/effects/video_box_effect_context.h"
#include "libcore/video/gl/context_registry.h"
#include "libcore/video/gl/factory.h"
#include "libcore/video/gl/functions.h"
#include "libcore/video/gl/offscreen_context.h"
#include "libcore/video/gl/video_thread_gl_context.h"
#include "libcore/video/interfaces/render/back_end_objects.h"
#include "libcore/video/interfaces/render/i_factory.h"
#include "tests/libcore/video/effects/live/live_scene.h"
#include "tests/support/temp_folder.h"

#include <QElapsedTimer>
#include <QGuiApplication>
#include <QImage>
#include <QOpenGLContext>
#include <QTemporaryDir>
#include <QThread>

#include <sys/resource.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <exception>
#include <functional>
#include <memory>
#include <stdexcept>
#include <vector>

namespace {

using core::video::effects::AbstractEffect;
using core::video::effects::VideoBoxEffectContext;

QSize const kFrame(1920, 1080);
int const kDistinctFrames = 10;
// As in the stack's bench: the face as large for the tracker as in its own 720p sequences.
int const kPhotographSide = 1152;
int const kWarmUpFrames = 30;
// As long as the box waits for one download.
unsigned long long const kDownloadTimeoutNs = 100'000'000ull;

struct Cost
{
    double wallMs = 0;
    double cpuMs = 0;
};

using Step = std::function<void(QImage*)>;

// Plays the frames in turn and times each step on each frame, the steps one after another on a fresh copy of the
// same frame (copied in untimed), so that every step sees the same frames at the same pace: the tracker's cadences
// run on the clock, and a step timed alone at a faster pace would track more or less often.
std::vector<Cost> perFrame(std::vector<QImage> const& frames, int count, std::vector<Step> const& steps)
{
    QImage work(kFrame, QImage::Format_ARGB32);
    std::vector<Cost> costs(steps.size());
    for (int i = 0; i < count; ++i) {
        QImage const& source = frames[std::size_t(i % kDistinctFrames)];
        for (std::size_t s = 0; s < steps.size(); ++s) {
            std::memcpy(work.bits(), source.constBits(), std::size_t(source.sizeInBytes()));
            double const cpu = bench::cpuSeconds(RUSAGE_SELF);
            auto const start = std::chrono::steady_clock::now();
            steps[s](&work);
            costs[s].wallMs +=
                std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - start).count();
            costs[s].cpuMs += (bench::cpuSeconds(RUSAGE_SELF) - cpu) * 1e3;
        }
    }
    for (Cost& cost : costs) {
        cost.wallMs /= count;
        cost.cpuMs /= count;
    }
    return costs;
}

int changedPixels(QImage const& after, QImage const& before)
{
    int changed = 0;
    for (int y = 0; y < after.height(); ++y)
        for (int x = 0; x < after.width(); ++x)
            changed += after.pixel(x, y) != before.pixel(x, y);
    return changed;
}

void print(char const* name, Cost const& cost)
{
    std::printf("%-58s %8.3f ms wall  %8.3f ms CPU\n", name, cost.wallMs, cost.cpuMs);
}

int run(int argc, char** argv)
{
    int const count = argc > 1 ? std::atoi(argv[1]) : 200;
    if (count < kDistinctFrames) {
        std::fprintf(stderr, "usage: %s [frames >= %d]\n", argv[0], kDistinctFrames);
        return 2;
    }
    core::gl::initialize();
    core::gl::Factory::install();
    auto engine = std::make_unique<core::gl::OffscreenContext>(QStringLiteral("Video Core"));
    if (!engine->create(static_cast<QOpenGLContext*>(nullptr)) || !engine->makeCurrent())
        throw std::runtime_error("no OpenGL context (run under xvfb-run)");
    core::gl::registerContext(engine.get(), QThread::currentThread());
    core::video::opengl::VideoThreadGlContext::initializeInstance(engine->context());
    std::printf("GL_RENDERER: %s\n", qPrintable(engine->functions()->glGetString(GL_RENDERER)));

    // The catalogue's start puts the classic detector's cascades into the data folder, as in the application.
    core::video::effects::Explorer::initialize();
    core::video::effects::Explorer::instance()->waitForJobs(30000);
    auto* const model = core::video::effects::FaceEffectContext::shapePredictor();
    model->initAsync();
    QElapsedTimer waited;
    waited.start();
    while (model->isInitializing() && waited.elapsed() < 60000)
        QThread::msleep(20);
    if (!model->isInited())
        throw std::runtime_error("the landmark model did not load from " +
                                 core::video::effects::FaceEffectContext::modelPath().toStdString());

    int result = 0;
    {
        test_support::TempFolder folder;
        live_scene::Packages const packages = live_scene::makePackages(folder);
        std::vector<QImage> frames;
        for (int i = 0; i < kDistinctFrames; ++i)
            frames.push_back(live_scene::scenePicture(kFrame, 3 * i, kPhotographSide));

        std::unique_ptr<AbstractEffect> const mask = core::video::effects::instantiate(packages.mask, QByteArray());
        if (!mask)
            throw std::runtime_error("no face-mask effect");
        mask->show();
        VideoBoxEffectContext context;
        auto const drawMask = [&](QImage* image) {
            context.update(image);
            mask->draw(image, &context);
        };
        // The tracker needs some frames to find the face; the renderer is built at the first draw.
        QImage drawn;
        int changed = 0;
        waited.restart();
        for (int i = 0; waited.elapsed() < 30000; ++i) {
            drawn = frames[std::size_t(i % kDistinctFrames)];
            drawMask(&drawn);
            if (i >= kWarmUpFrames && i % kDistinctFrames == 0 && (changed = changedPixels(drawn, frames[0])) > 0)
                break;
        }
        if (changed == 0)
            throw std::runtime_error("the mask never showed: no face found, or OpenGL refused it");

        VideoBoxEffectContext tracking;
        QImage still = frames[0];
        for (int i = 0; i < kWarmUpFrames || tracking.faceEffectContext()->getFaceObjects().points.empty(); ++i) {
            if (waited.elapsed() > 60000)
                throw std::runtime_error("the tracker alone found no face");
            still = frames[std::size_t(i % kDistinctFrames)];
            tracking.update(&still);
        }
        auto const track = [&](QImage* image) {
            tracking.update(image);
            tracking.faceEffectContext()->getFaceObjects();
        };

        auto const factory = engine->factory();
        std::unique_ptr<core::video::render::IImageDownloader> const downloader(factory->createDownloader());
        std::shared_ptr<core::media::IVideoSample> sample(factory->createSample(frames[0]));
        if (!downloader || !sample)
            throw std::runtime_error("the OpenGL factory made no downloader or sample");
        downloader->setBufferCount(1);
        bool downloaded = true;
        auto const readBackStep = [&](QImage* image) {
            downloader->startDownloading(sample);
            downloaded =
                downloader->waitLatestReady(kDownloadTimeoutNs) && downloader->copyLatestReady(*image) && downloaded;
        };
        std::vector<Cost> const costs = perFrame(frames, count, {drawMask, track, readBackStep});
        Cost const& maskCost = costs[0];
        Cost const& trackingCost = costs[1];
        Cost const& readBackBeside = costs[2];
        // Alone as well: beside the mask's own upload and read-back it may come out slower than the box pays.
        Cost const readBackAlone = perFrame(frames, count, {readBackStep})[0];
        Cost const readBack{std::min(readBackBeside.wallMs, readBackAlone.wallMs),
                            std::min(readBackBeside.cpuMs, readBackAlone.cpuMs)};
        if (!downloaded)
            throw std::runtime_error("a read-back failed");

        Cost const ours{maskCost.wallMs - trackingCost.wallMs, maskCost.cpuMs - trackingCost.cpuMs};
        std::printf("face mask on OpenGL, 1920x1080, %d frames (%d pixels changed by the mask on the first)\n", count,
                    changed);
        print("mask draw with the box's context, tracking in", maskCost);
        print("the face context's tracking alone", trackingCost);
        print("mask draw, tracking taken off", ours);
        print("read-back of the frame (the box's downloader), same loop", readBackBeside);
        print("read-back of the frame, in a loop of its own", readBackAlone);
        std::printf("mask / read-back (the lower of the two): %.2f (wall), %.2f (CPU); goal at most 2\n",
                    ours.wallMs / readBack.wallMs, ours.cpuMs / readBack.cpuMs);
    }
    core::video::effects::Explorer::deinitialize();
    core::video::opengl::VideoThreadGlContext::deinitializeInstance();
    core::gl::unregisterContext(QThread::currentThread());
    engine.reset();
    core::gl::deinitialize();
    return result;
}

} // namespace

int main(int argc, char** argv)
{
    return bench::runWithTemporaryHome<QGuiApplication>(argc, argv, "vz_face_mask_bench", run);
}

// The effects of a box's stack per 1080p frame against ffmpeg laying the same pictures on the same frames, in one
// run:
//  - the frames: ten 1920x1080 BGRA pictures of the face fixture (scikit-image's astronaut), the face moving a few
//    pixels from one to the next, played in turn;
//  - ours: a `core::video::effects::Stack` holding a lower third, a placed object, a GIF (ten frames of 40 ms) and
//    a face picture (from vzv2 packages python3's zipfile writes), drawn with the box's VideoBoxEffectContext into
//    each frame as the box does it, after a warm-up that lets the lower third fade in and the tracker find the face;
//    the processor time of the drawing thread per frame (the effects draw on it; the frame's copy into the work
//    image is not timed);
//  - tracking excluded: the stack path asks the box's face context, whose tracking step runs in the face picture's
//    draw; a second context, once it has found the face, has its tracking (update and the face request) timed on
//    the same frames in the same loop (each frame goes through both in turn, so both track at the same pace), and
//    that is taken off. As a check, a stack of the three object effects plus the face picture drawn at the eyes the
//    second context just found, also in that loop;
//  - the peer: ffmpeg -filter_threads 1 -filter_complex_threads 1 -filter_complex reading the same frames as
//    rawvideo and laying the same four pictures on each with overlay (RGB), each picture scaled once to the size
//    and place ours drew it at (read from our frame) and held with the loop filter, -f null out; its processor
//    time per frame, and the same with a null graph (reading the frames only) to show its share of input.
//
//     vz_effects_stack_bench [frames, default 300]
//
// Needs python3 with scikit-image, ImageMagick's convert and ffmpeg; runs offscreen without a display. Prints the
// figures and the ratio to ffmpeg; the goal is at most 1x.

#include "bench/ffmpeg_cpu.h"
#include "bench/temporary_home.h"
#include "libcore/video/effects/abstract_effect.h"
#include "libcore/video/effects/explorer.h"
#include "libcore/video/effects/face/face_description.h"
#include "libcore/video/effects/face/face_effect_context.h"
#include "libcore/video/effects/face/shape_predictor_capsule.h"
#include "libcore/video/effects/instantiator.h"
#include "libcore/video/effects/stack.h"
#include "libcore/video/effects/video_box_effect_context.h"
#include "libcore/video/effects/vzv2/face/face_effect.h"
#include "tests/libcore/video/effects/live/live_scene.h"
#include "tests/support/temp_folder.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QFile>
#include <QGuiApplication>
#include <QImage>
#include <QTemporaryDir>
#include <QThread>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <ctime>
#include <exception>
#include <functional>
#include <stdexcept>
#include <vector>

namespace {

using core::video::effects::AbstractEffect;
using core::video::effects::Explorer;
using core::video::effects::FaceDescription;
using core::video::effects::Stack;
using core::video::effects::VideoBoxEffectContext;

QSize const kFrame(1920, 1080);
int const kDistinctFrames = 10;
// The photograph at 1.5 times its 720p size, so the face is as large for the tracker (which works on a 320 pixel
// wide copy) as in its own sequences.
int const kPhotographSide = 1152;
int const kWarmUpFrames = 40;

double threadCpuMs()
{
    timespec now{};
    clock_gettime(CLOCK_THREAD_CPUTIME_ID, &now);
    return double(now.tv_sec) * 1e3 + double(now.tv_nsec) / 1e6;
}

std::vector<QImage> makeFrames()
{
    std::vector<QImage> frames;
    for (int i = 0; i < kDistinctFrames; ++i)
        frames.push_back(live_scene::scenePicture(kFrame, 3 * i, kPhotographSide));
    return frames;
}

QSharedPointer<AbstractEffect> effectOf(QString const& path)
{
    QSharedPointer<AbstractEffect> effect(core::video::effects::instantiate(path, QByteArray()).release());
    if (!effect)
        throw std::runtime_error("no effect from " + path.toStdString());
    effect->show();
    return effect;
}

using Step = std::function<void(QImage*)>;

// Plays the frames in turn and times each step on each frame, the steps one after another on a fresh copy of the
// same frame (copied in untimed), so that every step sees the same frames at the same pace: the tracker's cadences
// run on the clock, and a step timed alone at a faster pace would track more or less often.
std::vector<double> msPerFrame(std::vector<QImage> const& frames, int count, std::vector<Step> const& steps)
{
    QImage work(kFrame, QImage::Format_ARGB32);
    std::vector<double> spent(steps.size(), 0.0);
    for (int i = 0; i < count; ++i) {
        QImage const& source = frames[std::size_t(i % kDistinctFrames)];
        for (std::size_t s = 0; s < steps.size(); ++s) {
            std::memcpy(work.bits(), source.constBits(), std::size_t(source.sizeInBytes()));
            double const start = threadCpuMs();
            steps[s](&work);
            spent[s] += threadCpuMs() - start;
        }
    }
    for (double& ms : spent)
        ms /= count;
    return spent;
}

bool near(QRgb pixel, QColor const& colour, int tolerance)
{
    return std::abs(qRed(pixel) - colour.red()) <= tolerance && std::abs(qGreen(pixel) - colour.green()) <= tolerance &&
           std::abs(qBlue(pixel) - colour.blue()) <= tolerance;
}

// Where a picture of the colour was drawn: the bounding box of the pixels of that colour that were not before.
QRect drawnBox(QImage const& after, QImage const& before, QColor const& colour, int tolerance)
{
    QRect box;
    for (int y = 0; y < after.height(); ++y)
        for (int x = 0; x < after.width(); ++x)
            if (near(after.pixel(x, y), colour, tolerance) && !near(before.pixel(x, y), colour, tolerance))
                box |= QRect(x, y, 1, 1);
    return box;
}

QString geometry(QRect const& rect)
{
    return QStringLiteral("%1:%2").arg(rect.width()).arg(rect.height());
}

QString place(QRect const& rect)
{
    return QStringLiteral("%1:%2").arg(rect.x()).arg(rect.y());
}

int run(int argc, char** argv)
{
    int const count = argc > 1 ? std::atoi(argv[1]) : 300;
    if (count < kDistinctFrames) {
        std::fprintf(stderr, "usage: %s [frames >= %d]\n", argv[0], kDistinctFrames);
        return 2;
    }
    Explorer::initialize();
    Explorer::instance()->waitForJobs(30000);
    auto* const model = core::video::effects::FaceEffectContext::shapePredictor();
    model->initAsync();
    QElapsedTimer waited;
    waited.start();
    while (model->isInitializing() && waited.elapsed() < 60000)
        QThread::msleep(20);
    if (!model->isInited())
        throw std::runtime_error("the landmark model did not load from " +
                                 core::video::effects::FaceEffectContext::modelPath().toStdString());

    test_support::TempFolder folder;
    live_scene::Packages const packages = live_scene::makePackages(folder, 10, 4);
    std::vector<QImage> const frames = makeFrames();

    // The stack as a box holds it, with the context the box hands it.
    Stack stack(nullptr);
    QSharedPointer<AbstractEffect> const face = effectOf(packages.face);
    stack.replaceEffects({effectOf(packages.lowerThird), effectOf(packages.object), effectOf(packages.gif), face});
    if (stack.effects().size() != 4)
        throw std::runtime_error("the stack did not take the four effects");
    VideoBoxEffectContext context;
    auto const drawStack = [&](QImage* image) {
        context.update(image);
        stack.draw(image, &context);
    };
    // The lower third fades in over 20 frames; the tracker needs some frames to find the face.
    QImage composed;
    waited.restart();
    for (int i = 0; waited.elapsed() < 30000; ++i) {
        composed = frames[std::size_t(i % kDistinctFrames)];
        drawStack(&composed);
        if (i >= kWarmUpFrames && i % kDistinctFrames == 0 &&
            !drawnBox(composed, frames[0], live_scene::faceColor, 0).isEmpty())
            break;
    }
    QRect const faceBox = drawnBox(composed, frames[0], live_scene::faceColor, 0);
    if (faceBox.isEmpty())
        throw std::runtime_error("the face picture never showed: no face found");

    VideoBoxEffectContext tracking;
    QImage still;
    waited.restart();
    for (int i = 0; i < kWarmUpFrames || tracking.faceEffectContext()->getFaceDescription().leftEye.isNull(); ++i) {
        if (waited.elapsed() > 30000)
            throw std::runtime_error("the tracker alone found no face");
        still = frames[std::size_t(i % kDistinctFrames)];
        tracking.update(&still);
    }
    FaceDescription eyes;
    auto const track = [&](QImage* image) {
        tracking.update(image);
        eyes = tracking.faceEffectContext()->getFaceDescription();
    };

    // The check: the three object effects through a stack, and the face picture at the eyes just tracked.
    Stack objects(nullptr);
    objects.replaceEffects({effectOf(packages.lowerThird), effectOf(packages.object), effectOf(packages.gif)});
    VideoBoxEffectContext objectsContext;
    auto const drawObjects = [&](QImage* image) { objects.draw(image, &objectsContext); };
    msPerFrame(frames, kWarmUpFrames, {drawObjects});
    auto* const facePicture = dynamic_cast<core::video::effects::vzv2::FaceEffect*>(face.data());
    if (!facePicture)
        throw std::runtime_error("the face package made no face picture");
    auto const drawFace = [&](QImage* image) {
        if (!eyes.leftEye.isNull())
            facePicture->drawAtEyes(image, eyes);
    };

    std::vector<double> const ms = msPerFrame(frames, count, {drawObjects, drawFace, track, drawStack});
    double const stackMs = ms[3];
    double const trackingMs = ms[2];
    double const objectsMs = ms[0];
    double const faceMs = ms[1];

    // The peer lays the pictures where ours drew them, at the sizes ours drew them.
    QRect const lowerThird = drawnBox(composed, frames[0], live_scene::lowerThirdColor, 2);
    QRect const object = drawnBox(composed, frames[0], live_scene::objectColor, 3);
    QRect gif = drawnBox(composed, frames[0], live_scene::gifColor(), 6);
    for (int i = 1; i < 10 && gif.isEmpty(); ++i)
        gif = drawnBox(composed, frames[0], animation_fixtures::frameColor(i), 6);
    if (lowerThird.isEmpty() || object.isEmpty() || gif.isEmpty())
        throw std::runtime_error("an object effect did not show");

    QString const raw = QString::fromStdString((folder.path() / "frames.raw").string());
    {
        QFile file(raw);
        if (!file.open(QIODevice::WriteOnly))
            throw std::runtime_error("cannot write " + raw.toStdString());
        for (QImage const& frame : frames)
            file.write(reinterpret_cast<char const*>(frame.constBits()), frame.sizeInBytes());
    }
    QStringList const input{"-v",
                            "error",
                            "-nostdin",
                            "-filter_threads",
                            "1",
                            "-filter_complex_threads",
                            "1",
                            "-stream_loop",
                            "-1",
                            "-f",
                            "rawvideo",
                            "-pix_fmt",
                            "bgra",
                            "-s",
                            QStringLiteral("%1x%2").arg(kFrame.width()).arg(kFrame.height()),
                            "-framerate",
                            "30",
                            "-i",
                            raw};
    QStringList const pictures{"-i", packages.lowerThirdPicture, "-i", packages.objectPicture,
                               "-i", packages.gifPicture,        "-i", packages.facePicture};
    QString const held = QStringLiteral("[%1]scale=%2:flags=bicubic,format=bgra,loop=loop=-1:size=%3:start=0[p%1];");
    QString const graph = held.arg(1).arg(geometry(lowerThird)).arg(1) + held.arg(2).arg(geometry(object)).arg(1) +
                          held.arg(3).arg(geometry(gif)).arg(10) + held.arg(4).arg(geometry(faceBox)).arg(1) +
                          QStringLiteral("[0][p1]overlay=%1:format=rgb[a];[a][p2]overlay=%2:format=rgb[b];"
                                         "[b][p3]overlay=%3:format=rgb[c];[c][p4]overlay=%4:format=rgb")
                              .arg(place(lowerThird), place(object), place(gif), place(faceBox));
    QStringList const output{"-frames:v", QString::number(count), "-f", "null", "-"};
    double const ffmpegMs =
        bench::ffmpegCpuSeconds(input + pictures + QStringList{"-filter_complex", graph} + output) * 1e3 / count;
    double const inputMs =
        bench::ffmpegCpuSeconds(input + QStringList{"-filter_complex", "[0]null"} + output) * 1e3 / count;

    double const ours = stackMs - trackingMs;
    std::printf("effects of a stack on 1920x1080 BGRA, %d frames, one thread each (processor time per frame)\n", count);
    std::printf("  lower third %dx%d at (%d, %d), object %dx%d at (%d, %d), GIF %dx%d at (%d, %d), face picture "
                "%dx%d at (%d, %d)\n",
                lowerThird.width(), lowerThird.height(), lowerThird.x(), lowerThird.y(), object.width(),
                object.height(), object.x(), object.y(), gif.width(), gif.height(), gif.x(), gif.y(), faceBox.width(),
                faceBox.height(), faceBox.x(), faceBox.y());
    std::printf("%-58s %8.3f ms\n", "ours: Stack::draw with the box's context, tracking in", stackMs);
    std::printf("%-58s %8.3f ms\n", "ours: the face context's tracking alone", trackingMs);
    std::printf("%-58s %8.3f ms\n", "ours: the stack, tracking taken off", ours);
    std::printf("%-58s %8.3f ms\n", "check: three object effects + face picture at known eyes", objectsMs + faceMs);
    std::printf("%-58s %8.3f ms\n", "ffmpeg: rawvideo in, four overlays, null out", ffmpegMs);
    std::printf("%-58s %8.3f ms\n", "ffmpeg: rawvideo in, null graph, null out", inputMs);
    std::printf("%-58s %8.3f ms\n", "ffmpeg: the overlays alone (less its input)", ffmpegMs - inputMs);
    std::printf("ours / ffmpeg: %.2f (against its whole run), %.2f (against its overlays alone); goal at most 1\n",
                ours / ffmpegMs, ours / std::max(1e-6, ffmpegMs - inputMs));
    Explorer::deinitialize();
    return 0;
}

} // namespace

int main(int argc, char** argv)
{
    return bench::runWithTemporaryHome<QGuiApplication>(argc, argv, "vz_effects_stack_bench", run);
}

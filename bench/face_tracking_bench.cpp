// The face tracker per 720p frame against a peer that calls dlib directly, in the same run: a moving 1280x720
// sequence made from scikit-image's astronaut photograph (the face moves 3 px right and 1 px down a frame), timed as
// at 30 frames a second on the tracker's clock. The peer does what a tracker without a cadence would do on every
// frame: dlib's HOG detector on the frame resampled to 640 pixels wide, then the landmark model in the box found.
// Both are measured in processor time of the calling thread, which does all of their work. Then the landmark model
// alone on one box, through the tracker's image view and through dlib's own image.
//
//     vz_face_tracking_bench [frames, default 150] [rounds, default 3]

#include "libcore/video/effects/face/face_source.h"
#include "libcore/video/effects/face/shape_predictor_capsule.h"
#include "tests/libcore/video/effects/face/face_fixtures.h"

#include <QCoreApplication>
#include <QThread>

#include <dlib/image_processing/frontal_face_detector.h>
#include <dlib/image_processing/shape_predictor.h>
#include <dlib/image_transforms/interpolation.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <ctime>

namespace {

using core::video::effects::face_modifications::FaceSource;
using core::video::effects::face_modifications::ShapePredictorCapsule;

double threadCpuMs()
{
    timespec now{};
    clock_gettime(CLOCK_THREAD_CPUTIME_ID, &now);
    return double(now.tv_sec) * 1e3 + double(now.tv_nsec) / 1e6;
}

void toDlib(QImage const& frame, dlib::array2d<dlib::rgb_pixel>& picture)
{
    picture.set_size(frame.height(), frame.width());
    for (int y = 0; y < frame.height(); ++y) {
        QRgb const* line = reinterpret_cast<QRgb const*>(frame.constScanLine(y));
        for (int x = 0; x < frame.width(); ++x)
            picture[y][x] = dlib::rgb_pixel(qRed(line[x]), qGreen(line[x]), qBlue(line[x]));
    }
}

[[noreturn]] void fail(char const* what)
{
    std::fprintf(stderr, "vz_face_tracking_bench: %s\n", what);
    std::exit(1);
}

} // namespace

int main(int argc, char** argv)
{
    QCoreApplication application(argc, argv);
    int const frameCount = argc > 1 ? std::max(10, std::atoi(argv[1])) : 150;
    int const rounds = argc > 2 ? std::max(1, std::atoi(argv[2])) : 3;

    ShapePredictorCapsule capsule(face_fixtures::systemModel);
    capsule.initAsync();
    while (capsule.isInitializing())
        QThread::msleep(20);
    if (!capsule.isInited())
        fail("the landmark model could not be loaded from /usr/share/dlib (package libdlib-data)");
    if (face_fixtures::astronaut().isNull())
        fail("no astronaut picture (package python3-skimage)");

    face_fixtures::Motion const motion{3, 1};
    std::vector<QImage> frames;
    std::vector<dlib::array2d<dlib::rgb_pixel>> peerFrames;
    peerFrames.resize(std::size_t(frameCount));
    for (int i = 0; i < frameCount; ++i) {
        frames.push_back(face_fixtures::movingFrame(i, motion));
        toDlib(frames.back(), peerFrames[std::size_t(i)]);
    }

    dlib::shape_predictor model;
    dlib::deserialize(face_fixtures::systemModel.toStdString()) >> model;
    dlib::frontal_face_detector detector = dlib::get_frontal_face_detector();

    double bestOurs = 1e300, bestPeer = 1e300;
    std::uint64_t detections = 0;
    int facesOurs = 0, facesPeer = 0;
    for (int round = 0; round < rounds; ++round) {
        auto clock = std::make_shared<face_fixtures::ManualClock>();
        FaceSource source(&capsule, clock);
        // The detector is built in the background at the first step; a step that reads the clock is past that.
        QImage const empty = face_fixtures::emptyFrame(64, 36);
        for (int i = 0; i < 3000 && clock->readings == 0; ++i) {
            source.detectFacesInBGRAImage(empty);
            QThread::msleep(10);
        }
        if (clock->readings == 0)
            fail("the face detector was not built");
        facesOurs = 0;
        double const start = threadCpuMs();
        for (QImage const& frame : frames) {
            clock->time += 33333;
            if (!source.detectFacesInBGRAImage(frame).points.empty())
                ++facesOurs;
        }
        bestOurs = std::min(bestOurs, (threadCpuMs() - start) / frameCount);
        detections = source.detectionCount();

        facesPeer = 0;
        double const peerStart = threadCpuMs();
        for (auto const& picture : peerFrames) {
            long const W = picture.nc(), H = picture.nr();
            long const w = 640, h = H * 640 / W;
            dlib::array2d<dlib::rgb_pixel> small(h, w);
            dlib::resize_image(picture, small, dlib::interpolate_bilinear());
            std::vector<dlib::rectangle> const faces = detector(small, 0.0);
            if (faces.empty())
                continue;
            dlib::rectangle const box(faces[0].left() * W / w, faces[0].top() * H / h, faces[0].right() * W / w + 1,
                                      faces[0].bottom() * H / h + 1);
            if (model(picture, box).num_parts() == 68)
                ++facesPeer;
        }
        bestPeer = std::min(bestPeer, (threadCpuMs() - peerStart) / frameCount);
    }

    // The landmark model alone on the same box of the same frame.
    QRect const box(QPoint(560, 110), QPoint(760, 310));
    dlib::rectangle const dlibBox(box.left(), box.top(), box.right() + 1, box.bottom() + 1);
    // Interleaved blocks, the best block of each, so that neither side gets the warmer caches or the quieter moment.
    int const predictions = 50;
    double bestPredictOurs = 1e300, bestPredictPeer = 1e300;
    for (int block = 0; block < 6 * rounds; ++block) {
        double start = threadCpuMs();
        for (int i = 0; i < predictions; ++i)
            if (capsule.predictFace(frames[0], box).size() != 68)
                fail("the landmark model gave no face");
        bestPredictOurs = std::min(bestPredictOurs, (threadCpuMs() - start) / predictions);
        start = threadCpuMs();
        for (int i = 0; i < predictions; ++i)
            if (model(peerFrames[0], dlibBox).num_parts() != 68)
                fail("dlib gave no face");
        bestPredictPeer = std::min(bestPredictPeer, (threadCpuMs() - start) / predictions);
    }

    double const seconds = frameCount / 30.0;
    std::printf("face tracking, 1280x720, %d frames at 30 fps (best of %d rounds, CPU ms per frame):\n", frameCount,
                rounds);
    std::printf("  tracker           %8.3f ms  (%d frames with a face, %.1f detections a second)\n", bestOurs,
                facesOurs, double(detections) / seconds);
    std::printf("  dlib every frame  %8.3f ms  (%d frames with a face)\n", bestPeer, facesPeer);
    std::printf("  ratio             %8.3f    (goal at most 0.35)\n", bestOurs / bestPeer);
    std::printf("landmark model alone on one box (CPU ms per prediction):\n");
    std::printf("  tracker's view    %8.3f ms\n", bestPredictOurs);
    std::printf("  dlib's own image  %8.3f ms\n", bestPredictPeer);
    std::printf("  ratio             %8.3f    (goal at most 1.2)\n", bestPredictOurs / bestPredictPeer);
    return 0;
}

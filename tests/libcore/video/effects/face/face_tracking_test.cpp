// The face tracker over moving sequences made from a photograph, against dlib called directly on every frame, and
// the face context of a box on top of it. The tracker's clock is turned by hand: 1/30 s per frame.
#include "libcore/misc/storage_location.h"
#include "libcore/video/effects/face/face_effect_context.h"
#include "libcore/video/effects/face/face_source.h"
#include "libcore/video/effects/face/shape_predictor_capsule.h"
#include "tests/libcore/video/effects/face/face_fixtures.h"
#include "tests/support/eventually.h"

#include <QDir>
#include <QFile>
#include <QPainter>
#include <QPolygonF>
#include <QTemporaryDir>
#include <QThread>

#include <gtest/gtest.h>

#include <cmath>

using namespace core::video::effects;
using namespace core::video::effects::face_modifications;
using face_fixtures::ManualClock;

namespace {

constexpr std::uint64_t frameTicks = 33333;

ShapePredictorCapsule* loadedCapsule()
{
    static ShapePredictorCapsule capsule(face_fixtures::systemModel);
    if (capsule.isNotInited())
        capsule.initAsync();
    test_support::eventually([&] { return !capsule.isInitializing(); }, 40000);
    return capsule.isInited() ? &capsule : nullptr;
}

// Steps on an empty frame until the detector is built (the first step that gets past the readiness checks reads
// the clock); the empty frame changes nothing of the tracking.
bool waitForDetector(FaceSource& source, ManualClock& clock)
{
    QImage const empty = face_fixtures::emptyFrame(320, 180);
    return test_support::eventually(
        [&] {
            source.detectFacesInBGRAImage(empty);
            return clock.readings > 0;
        },
        30000);
}

bool isEmpty(FaceObject const& face)
{
    return face.points.empty() && face.rect.x == 0 && face.rect.y == 0 && face.rect.width() == 0 &&
           face.rect.height() == 0 && face.topLeft.x == 0 && face.topLeft.y == 0 && face.topRight.x == 0 &&
           face.topRight.y == 0 && face.bottomRight.x == 0 && face.bottomRight.y == 0 && face.bottomLeft.x == 0 &&
           face.bottomLeft.y == 0;
}

// Whether the turned box holds every point, in frame pixels (the box is a rectangle there only in square pixels).
bool cornersEnclose(FaceObject const& face, QSize size)
{
    auto px = [&](TPoint<double> p) { return TPoint<double>{p.x * size.width(), p.y * size.height()}; };
    TPoint<double> const corners[4] = {px(face.topLeft), px(face.topRight), px(face.bottomRight), px(face.bottomLeft)};
    for (auto const& point : face.points) {
        TPoint<double> const p = px(point);
        for (int i = 0; i < 4; ++i) {
            TPoint<double> const a = corners[i];
            TPoint<double> const b = corners[(i + 1) % 4];
            double const cross = (b.x - a.x) * (p.y - a.y) - (b.y - a.y) * (p.x - a.x);
            if (cross < -1e-6)
                return false;
        }
    }
    return true;
}

struct Deviation
{
    double farthest = 0; // the point farthest from dlib's
    double offset = 0;   // length of the mean displacement of the 68 points from dlib's
    double shape = 0;    // the point farthest from dlib's once the mean displacement is taken off
};

Deviation deviation(FaceObject const& face, face_fixtures::Landmarks const& reference, QSize size)
{
    double dx[68], dy[68], mx = 0, my = 0;
    Deviation d;
    for (std::size_t i = 0; i < 68; ++i) {
        dx[i] = face.points[i].x * size.width() - reference.points[i].first;
        dy[i] = face.points[i].y * size.height() - reference.points[i].second;
        d.farthest = std::max(d.farthest, std::hypot(dx[i], dy[i]));
        mx += dx[i] / 68;
        my += dy[i] / 68;
    }
    d.offset = std::hypot(mx, my);
    for (std::size_t i = 0; i < 68; ++i)
        d.shape = std::max(d.shape, std::hypot(dx[i] - mx, dy[i] - my));
    return d;
}

// The frame as a picture file for the reference program: an uncompressed 24-bit BMP, which dlib reads as it does a
// PNG and Qt writes in a tenth of the time of even its least packed PNG.
QString writeFrame(QTemporaryDir const& folder, QImage const& frame, QString const& name)
{
    QString const path = folder.filePath(name + QStringLiteral(".bmp"));
    EXPECT_TRUE(frame.save(path, "BMP")) << path.toStdString();
    return path;
}

QStringList writeFrames(QTemporaryDir const& folder, std::vector<QImage> const& frames)
{
    QStringList paths;
    for (std::size_t i = 0; i < frames.size(); ++i)
        paths << writeFrame(folder, frames[i], QStringLiteral("frame%1").arg(i));
    return paths;
}

} // namespace

TEST(FaceSourceTest, FirstStepsWaitForTheDetectorAndTheModel)
{
    ManualClock* clock = new ManualClock;
    std::shared_ptr<FaceSource::Clock> owned(clock);
    ShapePredictorCapsule unloaded(QStringLiteral("/nonexistent/shape_predictor.dat"));
    FaceSource source(&unloaded, owned);
    QImage const frame = face_fixtures::movingFrame(0);
    EXPECT_TRUE(isEmpty(source.detectFacesInBGRAImage(frame)));
    EXPECT_EQ(clock->readings, 0);
    // Once the detector is there, a capsule without a model still gives nothing.
    QThread::msleep(3000);
    EXPECT_TRUE(isEmpty(source.detectFacesInBGRAImage(frame)));
    EXPECT_EQ(clock->readings, 0);
    EXPECT_EQ(source.shapePredictorCapsule(), &unloaded);
}

TEST(FaceSourceTest, StillPictureEqualsDlibCalledDirectly)
{
    ShapePredictorCapsule* capsule = loadedCapsule();
    ASSERT_TRUE(capsule);
    QTemporaryDir folder;
    // The photograph itself (512 pixels, searched as it is) and a 1280x720 frame (searched through the 640-wide
    // working image, the rectangle scaled back).
    struct Case
    {
        char const* name;
        QImage frame;
    } const cases[] = {
        {"photograph", face_fixtures::astronaut()},
        {"720p frame", face_fixtures::movingFrame(0)},
    };
    // Both from one run of the reference program, which loads the model once; the photograph, narrower than the
    // detection width, is searched at its own size there too.
    auto const answers = face_fixtures::referenceLandmarks(face_fixtures::referenceProgram(),
                                                           writeFrames(folder, {cases[0].frame, cases[1].frame}), 640);
    ASSERT_EQ(answers.size(), std::size(cases));
    for (std::size_t n = 0; n < std::size(cases); ++n) {
        Case const& c = cases[n];
        SCOPED_TRACE(c.name);
        ASSERT_TRUE(answers[n]);
        face_fixtures::Landmarks const& reference = *answers[n];

        auto clock = std::make_shared<ManualClock>();
        FaceSource source(capsule, clock);
        ASSERT_TRUE(waitForDetector(source, *clock));
        FaceObject const face = source.detectFacesInBGRAImage(c.frame);
        ASSERT_EQ(face.points.size(), 75u);
        EXPECT_EQ(source.detectionCount(), 1u);
        double const W = c.frame.width();
        double const H = c.frame.height();
        EXPECT_DOUBLE_EQ(face.rect.x * W, reference.x1);
        EXPECT_DOUBLE_EQ(face.rect.y * H, reference.y1);
        EXPECT_NEAR(face.rect.width() * W, reference.x2 - reference.x1, 1e-9);
        EXPECT_NEAR(face.rect.height() * H, reference.y2 - reference.y1, 1e-9);
        for (std::size_t i = 0; i < 68; ++i) {
            EXPECT_NEAR(face.points[i].x * W, reference.points[i].first, 1e-9) << "point " << i;
            EXPECT_NEAR(face.points[i].y * H, reference.points[i].second, 1e-9) << "point " << i;
        }
        // The derived points sit above the temples and the eyes.
        for (std::size_t i = 68; i < 75; ++i)
            EXPECT_LT(face.points[i].y, face.points[36].y) << "point " << i;
        EXPECT_TRUE(cornersEnclose(face, c.frame.size()));
        EXPECT_EQ(source.getFaceObject().points.size(), 75u);
    }
}

// The tracker damps small movements by design (a coordinate moves by about Δ²/e for a change Δ well below the edge
// e), so a moving face lags behind a fresh detection by the distance L at which the damped step L·(1 - exp(-L/e))
// equals the speed v. 3 px is the predictor's own spread; the lag comes on top for a face in motion.
static double smoothingLag(double speed, double edge)
{
    double lag = 0;
    while (lag * (1 - std::exp(-lag / edge)) < speed)
        lag += 0.01;
    return lag;
}

// Kept in the test's pictures folder for a person to look at; not compared.
void keepPicture(QImage const& image, QString const& name)
{
    QString const folder = qEnvironmentVariable("VZ_TEST_PICTURES");
    ASSERT_FALSE(folder.isEmpty());
    QDir().mkpath(folder);
    EXPECT_TRUE(image.save(folder + QLatin1Char('/') + name + QStringLiteral(".png")));
}

// The frame with dlib's 68 landmarks in red, the tracker's 75 in green and its oriented box, for a person to look at.
QImage markedFrame(QImage const& frame, FaceObject const& face, face_fixtures::Landmarks const& reference)
{
    QImage marked = frame.convertToFormat(QImage::Format_RGB32);
    QPainter painter(&marked);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setPen(Qt::NoPen);
    painter.setBrush(Qt::red);
    for (auto const& [x, y] : reference.points)
        painter.drawEllipse(QPointF(x, y), 2.5, 2.5);
    auto const pixel = [&](auto const& p) { return QPointF(p.x * frame.width(), p.y * frame.height()); };
    painter.setBrush(Qt::green);
    for (auto const& p : face.points)
        painter.drawEllipse(pixel(p), 1.5, 1.5);
    painter.setBrush(Qt::NoBrush);
    painter.setPen(QPen(Qt::yellow, 1.5));
    painter.drawPolygon(QPolygonF(
        QVector<QPointF>{pixel(face.topLeft), pixel(face.topRight), pixel(face.bottomRight), pixel(face.bottomLeft)}));
    return marked;
}

TEST(FaceTrackingSequenceTest, FaceFollowsDlibCalledDirectly)
{
    ShapePredictorCapsule* capsule = loadedCapsule();
    ASSERT_TRUE(capsule);
    struct Case
    {
        char const* name;
        face_fixtures::Motion motion;
        double maxPerSecond;
    } const cases[] = {
        {"still", {0, 0}, 7},
        {"a few pixels a frame", {3, 1}, 11},
    };
    int const count = 60;
    QSize const size(1280, 720);
    // dlib's answers for the frames of both cases from one run of the reference program, which loads the model once.
    // A frame equal to the one before it is written and searched once: the still face's 60 frames are one picture.
    QTemporaryDir folder;
    QStringList pictures;
    std::vector<std::vector<int>> pictureOfFrame;
    for (Case const& c : cases) {
        pictureOfFrame.emplace_back();
        QImage previous;
        for (int i = 0; i < count; ++i) {
            QImage const frame = face_fixtures::movingFrame(i, c.motion);
            if (i == 0 || frame != previous) {
                pictures << writeFrame(folder, frame, QStringLiteral("%1_frame%2").arg(pictures.size()).arg(i));
                previous = frame;
            }
            pictureOfFrame.back().push_back(int(pictures.size()) - 1);
        }
    }
    auto const answers = face_fixtures::referenceLandmarks(face_fixtures::referenceProgram(), pictures, 640);
    ASSERT_EQ(answers.size(), std::size_t(pictures.size()));

    for (std::size_t n = 0; n < std::size(cases); ++n) {
        Case const& c = cases[n];
        SCOPED_TRACE(c.name);
        int const picture = c.motion.xPerFrame == 0 && c.motion.yPerFrame == 0 ? 0 : 1;
        std::vector<QImage> frames;
        for (int i = 0; i < count; ++i)
            frames.push_back(face_fixtures::movingFrame(i, c.motion));
        std::vector<std::optional<face_fixtures::Landmarks>> references;
        for (int const k : pictureOfFrame[n])
            references.push_back(answers[std::size_t(k)]);
        ASSERT_EQ(references.size(), std::size_t(count));
        double const lag = std::hypot(smoothingLag(c.motion.xPerFrame, 0.016 * size.width()),
                                      smoothingLag(c.motion.yPerFrame, 0.016 * size.height()));

        auto clock = std::make_shared<ManualClock>();
        FaceSource source(capsule, clock);
        ASSERT_TRUE(waitForDetector(source, *clock));
        Deviation worst;
        FaceObject previous;
        // The largest move of a landmark from one frame to the next. The model alone moves the landmarks of a still
        // face by up to 4 px when its box changes (a detection after a few followed frames); smoothed, they stay
        // within about a pixel.
        double jitter = 0;
        for (int i = 0; i < count; ++i) {
            SCOPED_TRACE("frame " + std::to_string(i));
            clock->time += frameTicks;
            FaceObject const face = source.detectFacesInBGRAImage(frames[std::size_t(i)]);
            ASSERT_EQ(face.points.size(), 75u);
            ASSERT_TRUE(references[std::size_t(i)]);
            Deviation const d = deviation(face, *references[std::size_t(i)], size);
            worst.farthest = std::max(worst.farthest, d.farthest);
            worst.offset = std::max(worst.offset, d.offset);
            worst.shape = std::max(worst.shape, d.shape);
            EXPECT_LE(d.farthest, 3.0 + lag);
            EXPECT_LE(d.offset, lag + 1.0);
            EXPECT_LE(d.shape, 3.0 + lag / 2);
            EXPECT_TRUE(cornersEnclose(face, size));
            if (i == count - 1)
                keepPicture(markedFrame(frames[std::size_t(i)], face, *references[std::size_t(i)]),
                            picture == 0 ? QStringLiteral("tracked_still_face")
                                         : QStringLiteral("tracked_moving_face"));
            for (std::size_t p = 0; p < previous.points.size(); ++p)
                jitter = std::max(jitter, std::hypot((face.points[p].x - previous.points[p].x) * size.width(),
                                                     (face.points[p].y - previous.points[p].y) * size.height()));
            previous = face;
        }
        std::printf("%s: largest landmark move between frames %.2f px\n", c.name, jitter);
        if (c.motion.xPerFrame == 0 && c.motion.yPerFrame == 0)
            EXPECT_LT(jitter, 2.0) << "a still face must keep its landmarks still";
        double const perSecond = double(source.detectionCount()) / (double(count * frameTicks) / 1e6);
        std::printf("%s: farthest landmark %.2f px from dlib's (allowed %.2f), mean displacement %.2f px, shape %.2f "
                    "px; %.1f detections a second\n",
                    c.name, worst.farthest, 3.0 + lag, worst.offset, worst.shape, perSecond);
        // One every fifth frame at 30 frames a second while the shape holds, more when the shape check fails.
        EXPECT_GE(perSecond, 5.0);
        EXPECT_LE(perSecond, c.maxPerSecond);
    }
}

TEST(FaceSourceEdgeTest, NoFaceGivesTheEmptyObjectAndALostFaceWaitsForThePause)
{
    ShapePredictorCapsule* capsule = loadedCapsule();
    ASSERT_TRUE(capsule);
    auto clock = std::make_shared<ManualClock>();
    FaceSource source(capsule, clock);
    ASSERT_TRUE(waitForDetector(source, *clock));
    QImage const empty = face_fixtures::emptyFrame();
    for (int i = 0; i < 10; ++i) {
        clock->time += frameTicks;
        EXPECT_TRUE(isEmpty(source.detectFacesInBGRAImage(empty)));
    }
    EXPECT_EQ(source.detectionCount(), 0u);

    QImage const face = face_fixtures::movingFrame(0);
    clock->time += frameTicks;
    ASSERT_EQ(source.detectFacesInBGRAImage(face).points.size(), 75u);
    std::uint64_t const found = clock->time;
    // The face goes: it is dropped as soon as the tracker notices.
    int steps = 0;
    while (!source.detectFacesInBGRAImage(empty).points.empty() && steps < 10) {
        clock->time += frameTicks;
        ++steps;
    }
    EXPECT_TRUE(isEmpty(source.getFaceObject()));
    // Back within the pause after the last detection: not searched for yet.
    clock->time = found + 150000;
    EXPECT_TRUE(isEmpty(source.detectFacesInBGRAImage(face)));
    clock->time = found + 200000;
    EXPECT_TRUE(isEmpty(source.detectFacesInBGRAImage(face)));
    clock->time = found + 200001;
    EXPECT_EQ(source.detectFacesInBGRAImage(face).points.size(), 75u);
}

TEST(FaceSourceEdgeTest, FaceLeavingTheFrameIsDroppedWithoutAnException)
{
    ShapePredictorCapsule* capsule = loadedCapsule();
    ASSERT_TRUE(capsule);
    struct Case
    {
        char const* name;
        face_fixtures::Motion motion;
    } const cases[] = {
        {"to the right", {30, 0}},
        {"to the bottom right", {25, 14}},
        {"to the left, fast", {-60, 0}},
        {"up", {0, -25}},
    };
    for (Case const& c : cases) {
        SCOPED_TRACE(c.name);
        auto clock = std::make_shared<ManualClock>();
        FaceSource source(capsule, clock);
        ASSERT_TRUE(waitForDetector(source, *clock));
        int withFace = 0;
        for (int i = 0; i < 45; ++i) {
            clock->time += frameTicks;
            FaceObject face;
            ASSERT_NO_THROW(face = source.detectFacesInBGRAImage(face_fixtures::movingFrame(i, c.motion)));
            ASSERT_TRUE(face.points.empty() || face.points.size() == 75u);
            if (!face.points.empty()) {
                ++withFace;
                EXPECT_GE(face.rect.width(), 0);
                EXPECT_GE(face.rect.height(), 0);
            }
        }
        EXPECT_GT(withFace, 0);
        EXPECT_TRUE(source.getFaceObject().points.empty());
    }
}

TEST(FaceSourceEdgeTest, AnyFrameIsTakenWithoutACrash)
{
    ShapePredictorCapsule* capsule = loadedCapsule();
    ASSERT_TRUE(capsule);
    QImage const astronaut = face_fixtures::astronaut();
    struct Case
    {
        char const* name;
        QImage frame;
        bool face;
    } const cases[] = {
        {"null", QImage(), false},
        {"1x1", face_fixtures::emptyFrame(1, 1), false},
        {"3x2", face_fixtures::emptyFrame(3, 2), false},
        {"wide and flat", face_fixtures::emptyFrame(4000, 3), false},
        {"tall and thin", face_fixtures::emptyFrame(3, 2000), false},
        {"641x361", face_fixtures::emptyFrame(641, 361), false},
        {"24-bit face", astronaut.convertToFormat(QImage::Format_RGB888), true},
        {"premultiplied face", astronaut.convertToFormat(QImage::Format_ARGB32_Premultiplied), true},
        {"16-bit face", astronaut.convertToFormat(QImage::Format_RGB16), true},
        {"grey face", astronaut.convertToFormat(QImage::Format_Grayscale8), true},
        {"indexed", astronaut.convertToFormat(QImage::Format_Indexed8), true},
        {"one bit", astronaut.convertToFormat(QImage::Format_Mono), false},
    };
    for (Case const& c : cases) {
        SCOPED_TRACE(c.name);
        auto clock = std::make_shared<ManualClock>();
        FaceSource source(capsule, clock);
        ASSERT_TRUE(waitForDetector(source, *clock));
        clock->time += frameTicks;
        FaceObject face;
        ASSERT_NO_THROW(face = source.detectFacesInBGRAImage(c.frame));
        if (c.face)
            EXPECT_EQ(face.points.size(), 75u);
        else if (std::string(c.name) != "one bit")
            EXPECT_TRUE(isEmpty(face));
        // The same source goes on to a proper frame.
        clock->time += 300000;
        EXPECT_EQ(source.detectFacesInBGRAImage(face_fixtures::movingFrame(0)).points.size(), 75u);
    }
}

TEST(FaceEffectContextTest, OneTrackingStepPerFrameAndEyesFromTheLandmarks)
{
    auto clock = std::make_shared<ManualClock>();
    FaceEffectContext context(clock);
    // Nothing to compute before the first frame.
    EXPECT_TRUE(isEmpty(context.getFaceObjects()));
    ASSERT_TRUE(test_support::eventually([] { return !FaceEffectContext::shapePredictor()->isInitializing(); }, 40000));
    ASSERT_TRUE(FaceEffectContext::shapePredictor()->isInited());

    std::vector<QImage> frames;
    for (int i = 0; i < 8; ++i)
        frames.push_back(face_fixtures::movingFrame(i));
    ASSERT_TRUE(test_support::eventually(
        [&] {
            context.update(&frames[0]);
            return !context.getFaceObjects().points.empty();
        },
        30000));

    for (std::size_t i = 1; i < frames.size(); ++i) {
        SCOPED_TRACE("frame " + std::to_string(i));
        clock->time += frameTicks;
        context.update(&frames[i]);
        int const before = clock->readings;
        FaceObject const face = context.getFaceObjects();
        int const step = clock->readings;
        EXPECT_GT(step, before);
        ASSERT_EQ(face.points.size(), 75u);
        FaceObject const again = context.getFaceObjects();
        FaceDescription const description = context.getFaceDescription();
        EXPECT_EQ(clock->readings, step);
        EXPECT_EQ(again.points.size(), 75u);
        EXPECT_EQ(again.points[30].x, face.points[30].x);

        auto centre = [&](std::size_t first) {
            double minX = 1, maxX = 0, minY = 1, maxY = 0;
            for (std::size_t p = first; p < first + 6; ++p) {
                minX = std::min(minX, face.points[p].x);
                maxX = std::max(maxX, face.points[p].x);
                minY = std::min(minY, face.points[p].y);
                maxY = std::max(maxY, face.points[p].y);
            }
            return QPointF((minX + maxX) / 2 * 1280, (minY + maxY) / 2 * 720);
        };
        EXPECT_NEAR(description.leftEye.x(), centre(36).x(), 1e-9);
        EXPECT_NEAR(description.leftEye.y(), centre(36).y(), 1e-9);
        EXPECT_NEAR(description.rightEye.x(), centre(42).x(), 1e-9);
        EXPECT_NEAR(description.rightEye.y(), centre(42).y(), 1e-9);
        EXPECT_LT(description.leftEye.x(), description.rightEye.x());
        EXPECT_TRUE(description.featureIndexes.isEmpty());
        EXPECT_TRUE(description.featurePoints.isEmpty());
    }
    // A new update computes again, even for the same picture.
    clock->time += frameTicks;
    context.update(&frames.back());
    int const before = clock->readings;
    context.getFaceDescription();
    EXPECT_GT(clock->readings, before);

    // No face: the empty object and an all-zero description.
    QImage const empty = face_fixtures::emptyFrame();
    for (int i = 0; i < 10; ++i) {
        clock->time += frameTicks;
        context.update(&empty);
        context.getFaceObjects();
    }
    clock->time += frameTicks;
    context.update(&empty);
    EXPECT_TRUE(isEmpty(context.getFaceObjects()));
    FaceDescription const none = context.getFaceDescription();
    EXPECT_EQ(none.leftEye, QPointF());
    EXPECT_EQ(none.rightEye, QPointF());
}

TEST(FaceContextFallbackTest, ClassicEyesUntilTheModelIsLoadedThenLandmarkEyes)
{
    if (qEnvironmentVariable("VZ_HAVE_CLASSIC_FACE") != QLatin1String("1"))
        GTEST_SKIP() << "the classic face detector is not part of this build";
    // The catalogue puts the cascades into the data folder at start; here the test does.
    QString const cascades = core::misc::openCvCascadesFolder();
    ASSERT_TRUE(QDir().mkpath(cascades));
    ASSERT_TRUE(QFile::copy(QStringLiteral("/usr/share/opencv4/haarcascades/haarcascade_frontalface_alt.xml"),
                            cascades + QStringLiteral("face.xml")));
    ASSERT_TRUE(QFile::copy(QStringLiteral("/usr/share/opencv4/haarcascades/haarcascade_eye.xml"),
                            cascades + QStringLiteral("eye.xml")));
    FaceEffectContext context;
    ASSERT_TRUE(FaceEffectContext::shapePredictor()->isNotInited());
    // The photograph itself: in a 720p frame the classic detector, which works at 320 pixels wide, sees eyes too small.
    QImage const first = face_fixtures::astronaut();
    QImage const second = face_fixtures::astronaut();

    // The model starts loading at the first request. A face object asked for first settles the frame's description
    // too: empty, and the classic detector is not asked.
    context.update(&first);
    EXPECT_TRUE(isEmpty(context.getFaceObjects()));
    FaceDescription const settled = context.getFaceDescription();
    EXPECT_EQ(settled.leftEye, QPointF());
    EXPECT_EQ(settled.rightEye, QPointF());
    EXPECT_TRUE(settled.featurePoints.isEmpty());

    // The classic detector may need a frame or two of the face before it has both eyes.
    FaceDescription classic;
    for (int i = 0; i < 5 && classic.leftEye == QPointF(); ++i) {
        context.update(&second);
        classic = context.getFaceDescription();
    }
    ASSERT_TRUE(FaceEffectContext::shapePredictor()->isInitializing())
        << "the model loaded too fast to see the fallback";
    ASSERT_NE(classic.leftEye, QPointF());
    ASSERT_NE(classic.rightEye, QPointF());
    EXPECT_FALSE(classic.featurePoints.isEmpty());

    ASSERT_TRUE(test_support::eventually([] { return FaceEffectContext::shapePredictor()->isInited(); }, 40000));
    FaceDescription landmarks;
    ASSERT_TRUE(test_support::eventually(
        [&] {
            context.update(&first);
            landmarks = context.getFaceDescription();
            return landmarks.leftEye != QPointF();
        },
        30000));
    EXPECT_TRUE(landmarks.featurePoints.isEmpty());
    auto distance = [](QPointF a, QPointF b) { return std::hypot(a.x() - b.x(), a.y() - b.y()); };
    std::printf("classic eyes from the landmark eyes: left %.1f px, right %.1f px\n",
                distance(classic.leftEye, landmarks.leftEye), distance(classic.rightEye, landmarks.rightEye));
    EXPECT_LE(distance(classic.leftEye, landmarks.leftEye), 10.0);
    EXPECT_LE(distance(classic.rightEye, landmarks.rightEye), 10.0);
}

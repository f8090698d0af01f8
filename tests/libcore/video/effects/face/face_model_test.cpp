// The face finder, the landmark model and its tuning, against the reference program that calls dlib directly.
#include "libcore/video/effects/face/face_detection.h"
#include "libcore/video/effects/face/face_detector_wrapper.h"
#include "libcore/video/effects/face/face_object.h"
#include "libcore/video/effects/face/shape_predictor_capsule.h"
#include "tests/libcore/video/effects/face/face_fixtures.h"
#include "tests/support/eventually.h"

#include <QFile>
#include <QTemporaryDir>

#include <atomic>
#include <chrono>
#include <cmath>
#include <thread>

#include <gtest/gtest.h>

using namespace core::video::effects::face_modifications;
using face_fixtures::systemModel;

namespace {

// The picture goes to the reference program without a detection width, so it is searched at its
// full size, as the detector tests here do. The result is nullopt both when the program failed (no
// answers) and when it ran but found no face.
std::optional<face_fixtures::Landmarks> astronautReference()
{
    auto const answers =
        face_fixtures::referenceLandmarks(face_fixtures::referenceProgram(), {face_fixtures::astronautPath()});
    return answers.size() == 1 ? answers.front() : std::nullopt;
}

// Waiting for the end of initializing is not enough, because a load that fails also ends it;
// isInited then tells success from error. A capsule whose load was never started returns false at
// once.
bool loaded(ShapePredictorCapsule& capsule)
{
    return test_support::eventually([&] { return !capsule.isInitializing(); }, 40000) && capsule.isInited();
}

} // namespace

// No load is started here, so the tables and limits have to be there before any model is; the
// closing isNotInited check confirms that reading them started none.
TEST(FaceModelTest, TuningComesFromTheResource)
{
    ShapePredictorCapsule const capsule(systemModel);
    auto const& mask = capsule.getFaceMaskIndexes();
    auto const& outMask = capsule.getFaceOutMaskIndexes();
    ASSERT_EQ(mask.size(), 124u * 3);
    ASSERT_EQ(outMask.size(), 53u * 3);
    EXPECT_EQ(capsule.needPivotsCount(), 75);
    // First and last triangle of each mesh, so a shifted or cut table shows.
    EXPECT_EQ(std::vector<unsigned>(mask.begin(), mask.begin() + 3), (std::vector<unsigned>{0, 1, 48}));
    EXPECT_EQ(std::vector<unsigned>(mask.end() - 3, mask.end()), (std::vector<unsigned>{44, 45, 46}));
    EXPECT_EQ(std::vector<unsigned>(outMask.begin(), outMask.begin() + 3), (std::vector<unsigned>{68, 70, 75}));
    EXPECT_EQ(std::vector<unsigned>(outMask.end() - 3, outMask.end()), (std::vector<unsigned>{69, 76, 102}));
    // Index 102 needs at least 103 vertices, 28 more than the 75 pivots checked above.
    EXPECT_EQ(*std::max_element(outMask.begin(), outMask.end()), 102u);
    using Ranges = std::vector<ShapePredictorCapsule::IndexRange>;
    // Read as half-open, the quick ranges (0 to 26, 68 to 74) and the slow one (27 to 67) cover
    // each of the 75 pivots exactly once.
    EXPECT_EQ(capsule.quicklyNoiseDecrements(), (Ranges{{0, 27}, {68, 75}}));
    EXPECT_EQ(capsule.slowNoiseDecrements(), (Ranges{{27, 68}}));
    // The edges are fractions of the frame size: the tracking test turns 0.016 into 20.48 pixels
    // for a frame 1280 wide.
    EXPECT_DOUBLE_EQ(capsule.quicklyNoiseDecEdge(), 0.016);
    EXPECT_DOUBLE_EQ(capsule.slowNoiseDecEdge(), 0.009);
    EXPECT_EQ(capsule.leftTempleIndex(), 0u);
    EXPECT_EQ(capsule.rightTempleIndex(), 16u);
    EXPECT_EQ(capsule.leftEdgeIndex(), 36u);
    EXPECT_EQ(capsule.rightEdgeIndex(), 45u);
    EXPECT_TRUE(capsule.isNotInited());
}

// The error is checked right after initAsync with no waiting, so a missing file has to be reported
// before the call returns.
TEST(FaceModelTest, MissingModelFailsAtOnceAndAnotherLoadWaitsForTheFirst)
{
    ShapePredictorCapsule capsule(QStringLiteral("/nonexistent/shape_predictor.dat"));
    capsule.initAsync();
    EXPECT_TRUE(capsule.errorOccurred());
    EXPECT_TRUE(capsule.predictFace(face_fixtures::astronaut(), QRect(100, 50, 200, 200)).empty());

    // From the error state a new load starts; while it runs, a second request (even for a missing file) changes
    // nothing.
    capsule.initAsync(systemModel);
    ASSERT_TRUE(capsule.isInitializing());
    capsule.initAsync(QStringLiteral("/nonexistent/other.dat"));
    EXPECT_TRUE(capsule.isInitializing());
    // Ending with a loaded model also shows that the second request did not replace the path: the
    // missing file would have led to the error state.
    ASSERT_TRUE(loaded(capsule));
    EXPECT_EQ(capsule.predictFace(face_fixtures::astronaut(), QRect(150, 50, 150, 150)).size(), 68u);
}

TEST(FaceModelTest, TwoRenderThreadsLoadAndPredictTogether)
{
    ShapePredictorCapsule capsule(systemModel);
    QImage const picture = face_fixtures::astronaut();
    std::atomic<int> predicted{0};
    auto box = [&] {
        // What the face context of a box does on its render thread.
        for (int i = 0; i < 4000 && !capsule.isInited() && !capsule.errorOccurred(); ++i) {
            // Both threads can see this state before either has called initAsync, so the capsule
            // has to cope with two requests arriving together.
            if (capsule.isNotInited())
                capsule.initAsync();
            // 4000 rounds of 10 ms bound the wait to about 40 seconds, so a load that never ends
            // fails the test instead of hanging it.
            std::this_thread::sleep_for(std::chrono::milliseconds(10));
        }
        if (capsule.predictFace(picture, QRect(150, 50, 150, 150)).size() == 68)
            ++predicted;
    };
    std::thread first(box);
    std::thread second(box);
    first.join();
    second.join();
    EXPECT_TRUE(capsule.isInited());
    EXPECT_EQ(predicted.load(), 2);
}

// These files exist, so unlike a missing one they may be found out only while loading in the
// background; hence the wait before the error check.
TEST(FaceModelTest, ForeignModelFilesEndInError)
{
    QTemporaryDir folder;
    ASSERT_TRUE(folder.isValid());
    QFile real(systemModel);
    ASSERT_TRUE(real.open(QIODevice::ReadOnly));
    // The first 1,048,576 bytes are a genuine beginning, so reading starts well and runs out of
    // data part way, a different failure from bytes that are wrong from the start.
    QByteArray const head = real.read(1 << 20);
    struct Case
    {
        char const* name;
        QByteArray bytes;
    } const cases[] = {
        {"empty", {}},
        {"text", "shape predictor, honestly\n"},
        {"picture",
         [] {
             QFile png(face_fixtures::astronautPath());
             return png.open(QIODevice::ReadOnly) ? png.readAll() : QByteArray();
         }()},
        {"cut model", head},
    };
    for (Case const& c : cases) {
        SCOPED_TRACE(c.name);
        QString const path = folder.filePath(QString::fromLatin1(c.name));
        QFile file(path);
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        file.write(c.bytes);
        // Closing flushes the written bytes; without it the capsule could read a file still partly
        // in QFile's buffer.
        file.close();
        ShapePredictorCapsule capsule(path);
        capsule.initAsync();
        ASSERT_TRUE(test_support::eventually([&] { return !capsule.isInitializing(); }, 20000));
        EXPECT_TRUE(capsule.errorOccurred());
        EXPECT_TRUE(capsule.predictFace(face_fixtures::astronaut(), QRect(150, 50, 150, 150)).empty());
    }
}

TEST(FaceLandmarksTest, FaceAndLandmarksEqualDlibCalledDirectly)
{
    auto const reference = astronautReference();
    ASSERT_TRUE(reference) << "the reference program found no face in " << face_fixtures::astronautPath().toStdString();
    face_detection::FaceDetector detector;
    ASSERT_TRUE(detector.isValid());
    QImage const picture = face_fixtures::astronaut();
    QRect const face = detector.detectFace(picture);
    // QRect built from two points includes both corners, as dlib's right and bottom edges do: 10
    // to 19 is a width of 10.
    EXPECT_EQ(face, QRect(QPoint(reference->x1, reference->y1), QPoint(reference->x2, reference->y2)));

    face_detection::ShapePredictor model;
    EXPECT_TRUE(model.predictShape(picture, face).empty());
    ASSERT_TRUE(model.initialize(systemModel));
    EXPECT_TRUE(model.isInitialized());
    std::vector<QPoint> const points = model.predictShape(picture, face);
    ASSERT_EQ(points.size(), 68u);
    // The points must match to the pixel. The reference predicts in the box grown by one pixel to
    // the right and bottom, so predictShape has to arrive at that same box from the ungrown face.
    for (std::size_t i = 0; i < points.size(); ++i)
        EXPECT_EQ(points[i], QPoint(reference->points[i].first, reference->points[i].second)) << "point " << i;
}

// The last two pictures do show a face, but the detector itself refuses their formats; FaceSource
// is expected to find the face in the same formats.
TEST(FaceDetectorTest, NoFaceAndUnusablePicturesGiveTheNullRectangle)
{
    face_detection::FaceDetector detector;
    QImage const astronaut = face_fixtures::astronaut();
    struct Case
    {
        char const* name;
        QImage picture;
    } const cases[] = {
        {"grey ground", face_fixtures::emptyFrame(640, 360)},
        {"null", QImage()},
        {"one pixel", face_fixtures::emptyFrame(1, 1)},
        {"24-bit face", astronaut.convertToFormat(QImage::Format_RGB888)},
        {"grey face", astronaut.convertToFormat(QImage::Format_Grayscale8)},
    };
    for (Case const& c : cases) {
        SCOPED_TRACE(c.name);
        QRect const found = detector.detectFace(c.picture);
        EXPECT_EQ(found.x(), 0);
        EXPECT_EQ(found.y(), 0);
        // A right edge of -1 with x at 0 means width 0; a one-pixel rectangle at the origin would
        // have 0 here.
        EXPECT_EQ(found.right(), -1);
        EXPECT_EQ(found.bottom(), -1);
    }
}

TEST(FaceDetectorTest, ResizeWritesColoursAndLeavesTheFourthByte)
{
    face_detection::FaceDetector detector;
    QImage source(64, 32, QImage::Format_ARGB32);
    source.fill(qRgba(200, 100, 50, 255));
    QImage target(32, 16, QImage::Format_ARGB32);
    // 0x12 differs from the source's alpha of 255 and from zero, so copying or clearing the fourth
    // byte would show.
    target.fill(qRgba(0, 0, 0, 0x12));
    detector.resizeImage(source, target);
    EXPECT_EQ(target.size(), QSize(32, 16));
    // Bilinear weights may round a level down by one.
    for (int y = 0; y < target.height(); ++y) {
        for (int x = 0; x < target.width(); ++x) {
            QRgb const pixel = target.pixel(x, y);
            ASSERT_NEAR(qRed(pixel), 200, 1) << x << "," << y;
            ASSERT_NEAR(qGreen(pixel), 100, 1) << x << "," << y;
            ASSERT_NEAR(qBlue(pixel), 50, 1) << x << "," << y;
            ASSERT_EQ(qAlpha(pixel), 0x12) << x << "," << y;
        }
    }
}

TEST(FaceDetectorTest, WrapperBuildsTheDetectorOnceInTheBackground)
{
    FaceDetectorWrapper wrapper;
    EXPECT_FALSE(wrapper.isInited());
    {
        // The copy is gone before the original is asked, so the detector must not depend on the
        // handle that first requested it.
        FaceDetectorWrapper copy = wrapper;
        for (int i = 0; i < 20; ++i)
            copy.asyncInit();
    }
    wrapper.asyncInit();
    ASSERT_TRUE(test_support::eventually([&] { return wrapper.isInited(); }, 30000));
    auto const reference = astronautReference();
    ASSERT_TRUE(reference);
    EXPECT_EQ(wrapper.detectFace(face_fixtures::astronaut()).topLeft(), QPoint(reference->x1, reference->y1));

    // A handle dropped while its detector is being built leaves the worker to finish on its own record.
    {
        FaceDetectorWrapper dropped;
        dropped.asyncInit();
    }
}

// Zero is allowed. NaN is the subtle case: NaN < 0 is false, so a plain negative test would let it
// through.
TEST(FaceRectangleTest, NegativeSizesAreRefused)
{
    struct Case
    {
        double width;
        double height;
        char const* error;
    } const cases[] = {
        {-0.001, 0.5, "Width must be greater than null or equal!!!"},
        {0.5, -1, "Height must be greater than null or equal!!!"},
        {std::nan(""), 0.5, "Width must be greater than null or equal!!!"},
        {0, 0, nullptr},
    };
    for (Case const& c : cases) {
        SCOPED_TRACE(std::to_string(c.width) + " x " + std::to_string(c.height));
        if (!c.error) {
            EXPECT_NO_THROW((TRectangle<double>(0.1, 0.1, c.width, c.height)));
            continue;
        }
        try {
            TRectangle<double> rect(0.1, 0.1, c.width, c.height);
            // Reached only if the constructor accepted the size; the failure is not fatal, so the
            // setters are still checked.
            ADD_FAILURE() << "no exception";
        } catch (std::invalid_argument const& error) {
            EXPECT_STREQ(error.what(), c.error);
        }
        TRectangle<double> rect(0, 0, 1, 1);
        // Picks the setter for the bad side: 0.5 x -1 goes to setHeight, NaN x 0.5 to setWidth
        // through the isnan test.
        EXPECT_THROW(c.width < 0 || std::isnan(c.width) ? rect.setWidth(c.width) : rect.setHeight(c.height),
                     std::invalid_argument);
        // A refused value must leave the rectangle as it was, so the check has to come before the
        // assignment.
        EXPECT_EQ(rect.width(), 1);
        EXPECT_EQ(rect.height(), 1);
    }
}

#include "libcore/misc/files.h"
#include "libcore/misc/storage_location.h"
#include "libcore/video/effects/face/classic_face_cascades.h"
#include "libcore/video/effects/face/classic_face_detector.h"
#include "libcore/video/effects/face/face_description.h"
#include "tests/support/test_files.h"

#include <QColor>
#include <QFile>
#include <QImage>
#include <QLineF>
#include <QPainter>
#include <QPointF>
#include <QProcess>
#include <QRandomGenerator>
#include <QString>

#include <gtest/gtest.h>

#include <cmath>
#include <memory>
#include <string>
#include <vector>

// The test program is compiled in one batch with the face tracker's tests: the helpers keep to a namespace of their
// own.
namespace classic_face_test {

using core::video::effects::FaceDescription;
using core::video::effects::FaceDetector;

// The portrait of python3-skimage, found through the system's python so that no other copy is used.
QImage const& astronaut()
{
    static QImage const picture = [] {
        QProcess python;
        python.start("/usr/bin/python3",
                     {"-c", "import os, skimage.data; print(os.path.join(skimage.data.data_dir, 'astronaut.png'))"});
        python.waitForFinished(30000);
        QString const path = QString::fromUtf8(python.readAllStandardOutput()).trimmed();
        return QImage(path).convertToFormat(QImage::Format_ARGB32);
    }();
    return picture;
}

// A 4:3 frame with the portrait drawn 640 x 640 per 640 pixels of frame width, shifted by offset (in pixels of a
// 640-wide frame), on a plain grey ground.
QImage portraitFrame(int width, QPointF offset = {}, QImage::Format format = QImage::Format_ARGB32)
{
    QImage frame(width, width * 3 / 4, QImage::Format_ARGB32);
    frame.fill(QColor(128, 128, 128));
    QPainter painter(&frame);
    painter.setRenderHint(QPainter::SmoothPixmapTransform);
    double const zoom = width / 640.0;
    painter.scale(zoom, zoom);
    painter.translate(offset);
    painter.drawImage(QRectF(0, 0, 640, 640), astronaut());
    painter.end();
    return format == QImage::Format_ARGB32 ? frame : frame.convertToFormat(format);
}

// The pupils of the portrait in a 640-wide frame, read off a saved frame with the found eyes marked on it.
QPointF const LeftPupil(250, 128);
QPointF const RightPupil(306, 129);
// About a fifth of the distance between the eyes.
double const EyeTolerance = 5.0;

double distance(QPointF a, QPointF b)
{
    return QLineF(a, b).length();
}

void installCascades()
{
    ASSERT_TRUE(core::video::effects::registerFaceCascadeResources());
    QString const folder = core::misc::openCvCascadesFolder();
    ASSERT_TRUE(core::misc::saveResource(core::video::effects::faceCascadeResource(), folder + "face.xml"));
    ASSERT_TRUE(core::misc::saveResource(core::video::effects::eyeCascadeResource(), folder + "eye.xml"));
}

class ClassicFaceDetectorTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        ASSERT_FALSE(astronaut().isNull()) << "python3-skimage's astronaut.png is missing";
        installCascades();
        detector = std::make_unique<FaceDetector>();
    }

    // Eyes near the pupils of a frame of that width whose portrait is shifted by offset.
    void expectEyes(FaceDescription const& found, int width, QPointF offset = {}, double tolerance = EyeTolerance)
    {
        double const zoom = width / 640.0;
        EXPECT_LE(distance(found.leftEye, (LeftPupil + offset) * zoom), tolerance * zoom)
            << found.leftEye.x() << ", " << found.leftEye.y();
        EXPECT_LE(distance(found.rightEye, (RightPupil + offset) * zoom), tolerance * zoom)
            << found.rightEye.x() << ", " << found.rightEye.y();
    }

    std::unique_ptr<FaceDetector> detector;
};

void expectNoFace(FaceDescription const& found)
{
    EXPECT_EQ(found.leftEye, QPointF(0, 0));
    EXPECT_EQ(found.rightEye, QPointF(0, 0));
    EXPECT_TRUE(found.featureIndexes.isEmpty());
}

// The eyes come from the eye cascade on the 320-wide copy: whole pixels there, times the frame's scale. The first
// tracking step, against a blank previous picture, follows nothing, so it leaves them exactly so.
TEST_F(ClassicFaceDetectorTest, FindsTheEyesOfThePortraitInFramesOfEveryScale)
{
    for (int const width : {640, 960, 1280}) {
        SCOPED_TRACE(width);
        FaceDetector fresh;
        QImage const frame = portraitFrame(width);
        auto const found = fresh.detect(&frame);
        expectEyes(found, width);
        double const scale = width / 320.0;
        for (double const coordinate : {found.leftEye.x(), found.leftEye.y(), found.rightEye.x(), found.rightEye.y()})
            EXPECT_DOUBLE_EQ(std::fmod(coordinate, scale), 0.0) << coordinate;
        EXPECT_TRUE(found.featureIndexes.isEmpty());
        // The features lie in the middle half of the face, from the hair down to the chin.
        EXPECT_GE(found.featurePoints.size(), 3);
        EXPECT_LE(found.featurePoints.size(), 10);
        double const zoom = width / 640.0;
        for (auto const& point : found.featurePoints) {
            EXPECT_GT(point.x(), 220 * zoom);
            EXPECT_LT(point.x(), 340 * zoom);
            EXPECT_GT(point.y(), 60 * zoom);
            EXPECT_LT(point.y(), 230 * zoom);
        }
    }
}

// Over a face that moves 1.5 pixels right and 0.75 down per frame, the features and the eyes follow it: every
// feature keeps its place on the face (one on the hair drifts by about 2 pixels over the run), which a new detection
// (other corners, whole pixels) would not give.
TEST_F(ClassicFaceDetectorTest, FollowsTheMovingFaceWithOpticalFlow)
{
    QImage const first = portraitFrame(640);
    auto const start = detector->detect(&first);
    expectEyes(start, 640);
    ASSERT_GE(start.featurePoints.size(), 3);

    for (int i = 1; i <= 40; ++i) {
        SCOPED_TRACE(i);
        QPointF const offset(i * 1.5, i * 0.75);
        QImage const frame = portraitFrame(640, offset);
        auto const found = detector->detect(&frame);
        EXPECT_LE(distance(found.leftEye, start.leftEye + offset), 2.0);
        EXPECT_LE(distance(found.rightEye, start.rightEye + offset), 2.0);
        ASSERT_EQ(found.featurePoints.size(), start.featurePoints.size());
        for (int p = 0; p < found.featurePoints.size(); ++p)
            EXPECT_LE(distance(found.featurePoints[p], start.featurePoints[p] + offset), 3.0) << p;
    }
}

// A bar over both eyes hides them from the cascades, so a new detector finds nothing there; the tracking detector
// follows the rest of the face and keeps the eyes where they are under the bar.
TEST_F(ClassicFaceDetectorTest, KeepsFollowingAFaceWhoseEyesAreCovered)
{
    for (int i = 0; i < 10; ++i) {
        SCOPED_TRACE(i);
        QPointF const offset(i * 1.5, i * 0.75);
        QImage frame = portraitFrame(640, offset);
        if (i >= 3) {
            QPainter painter(&frame);
            painter.fillRect(QRectF(QPointF(235, 120) + offset, QSizeF(90, 18)), QColor(90, 70, 60));
        }
        auto const found = detector->detect(&frame);
        expectEyes(found, 640, offset, 3.0);
        if (i >= 3) {
            FaceDetector fresh;
            expectNoFace(fresh.detect(&frame));
        }
    }
}

// Noise pulls the features apart: the ratio test fails, the detector detects again, and once the face is back it
// finds and follows it anew.
TEST_F(ClassicFaceDetectorTest, DetectsAgainWhenTheTrackingFallsApart)
{
    QImage const first = portraitFrame(640);
    expectEyes(detector->detect(&first), 640);

    // Each noise frame moves the features somewhere at random; within a few frames they no longer keep their
    // spread, and the detector, searching again, finds no face in noise.
    QImage noise(640, 480, QImage::Format_RGB32);
    QRandomGenerator random(7);
    int searching = -1;
    for (int i = 0; i < 30 && searching < 0; ++i) {
        for (int y = 0; y < noise.height(); ++y) {
            auto* const line = reinterpret_cast<quint32*>(noise.scanLine(y));
            for (int x = 0; x < noise.width(); ++x)
                line[x] = random.generate() | 0xff000000u;
        }
        auto const found = detector->detect(&noise);
        if (found.leftEye.isNull() && found.rightEye.isNull())
            searching = i;
    }
    ASSERT_GE(searching, 0) << "the features were followed through 30 frames of noise";

    for (int i = 0; i < 4; ++i) {
        SCOPED_TRACE(i);
        QPointF const offset(i * 10, i * 5);
        QImage const frame = portraitFrame(640, offset);
        expectEyes(detector->detect(&frame), 640, offset);
    }
}

TEST_F(ClassicFaceDetectorTest, FindsNoFaceInPlainFrames)
{
    QImage grey(640, 480, QImage::Format_ARGB32);
    grey.fill(QColor(128, 128, 128));
    QImage white(1280, 720, QImage::Format_RGB32);
    white.fill(Qt::white);
    for (QImage const* frame : {&grey, &white, &grey}) {
        auto const found = detector->detect(frame);
        expectNoFace(found);
        EXPECT_TRUE(found.featurePoints.isEmpty());
    }
}

// A frame of another size is a new picture: the copy is rebuilt and the face detected again on it, rather than
// points of the old copy followed on the new one.
TEST_F(ClassicFaceDetectorTest, DetectsAgainAfterTheFrameSizeChanges)
{
    for (int const width : {640, 1280, 640, 960}) {
        SCOPED_TRACE(width);
        QImage const frame = portraitFrame(width);
        auto const found = detector->detect(&frame);
        expectEyes(found, width);
        double const scale = width / 320.0;
        EXPECT_DOUBLE_EQ(std::fmod(found.leftEye.x(), scale), 0.0);
    }
}

// Frames of any size and format: nothing crashes; what cannot be shrunk to the working copy (null, one pixel high
// after shrinking, far taller than wide) has no face; other formats are converted and still show the face.
TEST_F(ClassicFaceDetectorTest, TakesAnyFrame)
{
    QImage const face = portraitFrame(640);
    expectEyes(detector->detect(&face), 640);

    enum Expected
    {
        NoFace,
        Face,
        // A dithered black-and-white portrait: followed or not, as the features find it.
        Either,
    };
    struct Case
    {
        char const* name;
        QImage frame;
        Expected expected;
    };
    QImage onePixel(1, 1, QImage::Format_ARGB32);
    onePixel.fill(Qt::black);
    QImage flat(4000, 3, QImage::Format_ARGB32);
    flat.fill(Qt::white);
    QImage tower(2, 20000, QImage::Format_RGB32);
    tower.fill(Qt::white);
    QImage odd(641, 479, QImage::Format_ARGB32_Premultiplied);
    odd.fill(Qt::darkGray);
    std::vector<Case> const cases{
        {"null", QImage(), NoFace},
        {"one pixel", onePixel, NoFace},
        {"wide and flat", flat, NoFace},
        {"narrow and tall", tower, NoFace},
        {"odd size", odd, NoFace},
        {"8-bit grey", portraitFrame(640, {}, QImage::Format_Grayscale8), Face},
        {"indexed", portraitFrame(640, {}, QImage::Format_Indexed8), Face},
        {"16-bit", portraitFrame(640, {}, QImage::Format_RGB16), Face},
        {"24-bit RGB", portraitFrame(640, {}, QImage::Format_RGB888), Face},
        {"mono", portraitFrame(640, {}, QImage::Format_Mono), Either},
        {"premultiplied", portraitFrame(640, {}, QImage::Format_ARGB32_Premultiplied), Face},
        {"tiny after a face", onePixel, NoFace},
    };
    EXPECT_NO_THROW(expectNoFace(detector->detect(nullptr)));
    for (auto const& [name, frame, expected] : cases) {
        SCOPED_TRACE(name);
        FaceDescription found;
        EXPECT_NO_THROW(found = detector->detect(&frame));
        if (expected == Face)
            expectEyes(found, 640, {}, 8.0);
        else if (expected == NoFace)
            expectNoFace(found);
    }
}

// Missing, empty or damaged cascade files: the detector cannot be made, and says why.
TEST(ClassicFaceDetectorCascades, MissingOrDamagedCascadesRefuseTheDetector)
{
    ASSERT_TRUE(core::video::effects::registerFaceCascadeResources());
    QString const folder = core::misc::openCvCascadesFolder();
    ASSERT_TRUE(core::misc::createFolder(folder));
    QFile faceResource(core::video::effects::faceCascadeResource());
    ASSERT_TRUE(faceResource.open(QIODevice::ReadOnly));
    QByteArray const faceCascade = faceResource.readAll();
    QFile eyeResource(core::video::effects::eyeCascadeResource());
    ASSERT_TRUE(eyeResource.open(QIODevice::ReadOnly));
    QByteArray const eyeCascade = eyeResource.readAll();

    struct Case
    {
        char const* name;
        QByteArray const* face; // null: no file
        QByteArray const* eye;
    };
    QByteArray const empty;
    QByteArray const garbage = test_support::randomBytes(4096);
    QByteArray const cut = faceCascade.left(faceCascade.size() / 2);
    QByteArray const foreignXml("<?xml version=\"1.0\"?>\n<opencv_storage><other>1</other></opencv_storage>\n");
    std::vector<Case> const cases{
        {"neither", nullptr, nullptr},
        {"no eye cascade", &faceCascade, nullptr},
        {"no face cascade", nullptr, &eyeCascade},
        {"empty face cascade", &empty, &eyeCascade},
        {"random bytes as eye cascade", &faceCascade, &garbage},
        {"cut face cascade", &cut, &eyeCascade},
        {"XML of something else", &foreignXml, &eyeCascade},
    };
    for (auto const& [name, face, eye] : cases) {
        SCOPED_TRACE(name);
        QFile::remove(folder + "face.xml");
        QFile::remove(folder + "eye.xml");
        if (face) {
            ASSERT_TRUE(test_support::writeFile(folder + "face.xml", *face));
        }
        if (eye) {
            ASSERT_TRUE(test_support::writeFile(folder + "eye.xml", *eye));
        }
        EXPECT_EQ(test_support::errorOf([] { FaceDetector detector; }), "OpenCv cascades are missing.");
    }

    ASSERT_TRUE(test_support::writeFile(folder + "face.xml", faceCascade));
    ASSERT_TRUE(test_support::writeFile(folder + "eye.xml", eyeCascade));
    EXPECT_EQ(test_support::errorOf([] { FaceDetector detector; }), "(no error)");
}

} // namespace classic_face_test

// A mask made from the face fixture: the photograph's face tracked to its 75 landmarks, a tinted crop of the face
// laid back on the landmark mesh of the model's tuning with those landmarks as its pivots. The face turns blue inside
// the mesh; nothing changes outside it.

#include "libcore/video/effects/face/face_source.h"
#include "libcore/video/effects/face/shape_predictor_capsule.h"
#include "libcore/video/effects/face_mask/opengl_animated_face_texturer.h"
#include "libcore/video/effects/vzv2/face/atlas_animation_delegate.h"
#include "libcore/video/gl/context_registry.h"
#include "libcore/video/gl/offscreen_context.h"
#include "libcore/video/gl/video_thread_gl_context.h"

#include "tests/libcore/video/effects/face/face_fixtures.h"
#include "tests/libcore/video/effects/face_mask/engine_context.h"
#include "tests/support/eventually.h"
#include "tests/support/pictures.h"

#include <gtest/gtest.h>

#include <QImage>
#include <QPainter>
#include <QThread>

#include <cstdint>
#include <cstdlib>
#include <memory>
#include <stdexcept>
#include <vector>

namespace fixture_mask_test {

namespace fm = core::video::effects::face_modifications;

using FixtureEngineContext = face_mask_test_support::EngineContext;

// Red and green are halved and blue moves halfway to 255, so (200, 100, 50) becomes (100, 50,
// 152). The same function paints the mask and gives the expected colour of a covered pixel, so the
// two can't drift apart.
QRgb blueTint(QRgb pixel)
{
    return qRgb(qRed(pixel) / 2, qGreen(pixel) / 2, (qBlue(pixel) + 255) / 2);
}

// Compares channel by channel and ignores alpha. A tolerance of 0 demands equal colours.
bool closeTo(QRgb a, QRgb b, int tolerance)
{
    return std::abs(qRed(a) - qRed(b)) <= tolerance && std::abs(qGreen(a) - qGreen(b)) <= tolerance &&
           std::abs(qBlue(a) - qBlue(b)) <= tolerance;
}

TEST(FixtureMaskTest, TintedCropOfTheFaceTintsOnlyTheMesh)
{
    fm::ShapePredictorCapsule capsule(face_fixtures::systemModel);
    capsule.initAsync();
    // The model loads in the background, so isInited() is asked only once isInitializing() has
    // turned false; asked earlier, it could report a load that is still running as a failure.
    ASSERT_TRUE(test_support::eventually([&] { return !capsule.isInitializing(); }, 40000));
    ASSERT_TRUE(capsule.isInited()) << "the landmark model did not load";

    QImage const original = face_fixtures::movingFrame(0);
    fm::FaceSource source(&capsule);
    fm::FaceObject face;
    // Detection is repeated until one call yields the full set of 75 points. The last result stays
    // in face, and the pivots and triangles below are built from it.
    ASSERT_TRUE(test_support::eventually(
        [&] {
            face = source.detectFacesInBGRAImage(original);
            return face.points.size() == 75u;
        },
        30000))
        << "no face in the fixture";

    std::vector<std::uint32_t> indices(capsule.getFaceMaskIndexes().begin(), capsule.getFaceMaskIndexes().end());
    ASSERT_FALSE(indices.empty());
    ASSERT_EQ(indices.size() % 3, 0u);

    double const w = original.width();
    double const h = original.height();
    // The box starts inside out, so the first landmark, given as a fraction of the image, replaces
    // these bounds.
    double left = 1, top = 1, right = 0, bottom = 0;
    for (fm::TPoint<double> const& point : face.points) {
        left = std::min(left, point.x);
        right = std::max(right, point.x);
        top = std::min(top, point.y);
        bottom = std::max(bottom, point.y);
    }
    // A QRect built from two corners includes both: corners at x 100 and 300 give a width of 201.
    QRect const faceRect(QPoint(int(left * w), int(top * h)), QPoint(int(right * w), int(bottom * h)));

    // The mask: the face's crop tinted blue; the pivots: the landmarks in the crop's texture space.
    QImage mask = original.copy(faceRect);
    for (int y = 0; y < mask.height(); ++y)
        for (int x = 0; x < mask.width(); ++x)
            mask.setPixel(x, y, blueTint(mask.pixel(x, y)));
    // Each landmark goes from image fraction to pixel and then to a fraction of the crop: pixel
    // 150 in a crop starting at 100 and 201 wide gives about 0.249.
    std::vector<fm::TPoint<double>> pivots;
    for (fm::TPoint<double> const& point : face.points)
        pivots.push_back(
            {(point.x * w - faceRect.x()) / faceRect.width(), (point.y * h - faceRect.y()) / faceRect.height()});

    // Declared before the texturer so that it is destroyed after it.
    FixtureEngineContext engine;
    fm::OpenGLAnimatedFaceTexturer texturer(indices, mask, pivots, new fm::AtlasFakeAnimationDelegate, true, false);
    QImage frame = original;
    ASSERT_TRUE(texturer.drawFaceObjects(&frame, {face}, {face}));
    test_support::keepPicture(frame, QStringLiteral("fixture_face_mask"));

    // Where the mesh lies, painted apart from the code under test.
    QImage coverage(original.size(), QImage::Format_ARGB32);
    coverage.fill(Qt::transparent);
    {
        QPainter painter(&coverage);
        // An outline would widen the coverage beyond the triangles themselves.
        painter.setPen(Qt::NoPen);
        painter.setBrush(Qt::white);
        for (std::size_t i = 0; i + 2 < indices.size(); i += 3) {
            QPointF triangle[3];
            for (int k = 0; k < 3; ++k) {
                fm::TPoint<double> const& point = face.points[indices[i + std::size_t(k)]];
                triangle[k] = QPointF(point.x * w, point.y * h);
            }
            painter.drawPolygon(triangle, 3);
        }
    }
    // With all set, true means that the whole square of side 2 * radius + 1 is covered; otherwise
    // one covered pixel is enough. Positions past the border are clamped to the edge pixels.
    auto const covered = [&](int x, int y, int radius, bool all) {
        for (int dy = -radius; dy <= radius; ++dy)
            for (int dx = -radius; dx <= radius; ++dx) {
                int const px = std::clamp(x + dx, 0, coverage.width() - 1);
                int const py = std::clamp(y + dy, 0, coverage.height() - 1);
                bool const on = qAlpha(coverage.pixel(px, py)) > 0;
                if (all && !on)
                    return false;
                if (!all && on)
                    return true;
            }
        return all;
    };

    int inside = 0;
    int tintedInside = 0;
    for (int y = 0; y < frame.height(); ++y)
        for (int x = 0; x < frame.width(); ++x) {
            QRgb const was = original.pixel(x, y);
            QRgb const now = frame.pixel(x, y);
            // Pixels beyond the rectangle, widened by one, must be identical. Within it, those at
            // least two pixels deep in the mesh count towards the tint, and those with no mesh
            // within two pixels must keep their colour. The strip along the mesh's edge is left
            // unjudged, since blending and rasterising may differ there.
            if (!faceRect.adjusted(-1, -1, 1, 1).contains(x, y)) {
                ASSERT_EQ(now, was) << "changed outside the face's rectangle at " << x << ", " << y;
            } else if (covered(x, y, 2, true)) {
                ++inside;
                tintedInside += closeTo(now, blueTint(was), 12) ? 1 : 0;
            } else if (!covered(x, y, 2, false)) {
                ASSERT_TRUE(closeTo(now, was, 0)) << "changed outside the mesh at " << x << ", " << y;
            }
        }
    // Without a minimum the ratio below would pass on an empty mesh, as 0 >= 0. For 6000 inside
    // pixels it asks for 5880 tinted ones.
    ASSERT_GT(inside, 5000);
    EXPECT_GE(tintedInside, inside * 98 / 100) << tintedInside << " of " << inside;
}

} // namespace fixture_mask_test

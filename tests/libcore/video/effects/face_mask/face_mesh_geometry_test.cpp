// The face mask's geometry on small hand-made faces: the border ring and its projections, the two extended
// rectangles, the extension factors of the pivots, the deformations, and the refusal of indexes and pivots that
// would read beyond the landmarks or divide by zero.

#include "libcore/video/effects/face_mask/face_mesh_geometry.h"

#include <gtest/gtest.h>

#include <cmath>
#include <stdexcept>
#include <string>

namespace fm = core::video::effects::face_modifications;

namespace face_mesh_geometry_test {

using Point = fm::TPoint<double>;

// Absolute tolerance, in fractions of the frame for the coordinates. The expected values are
// worked out by hand and the actual ones come from divisions and rotations, so exact equality
// would fail on rounding alone.
constexpr double kEps = 1e-9;

// 75 landmarks spread inside the frame, none on a line with another, so a ring point taken from the wrong
// landmark shows.
std::vector<Point> landmarks()
{
    std::vector<Point> points;
    // The steps 0.37 and 0.61 first repeat after 100 landmarks, so 75 of them have distinct x and
    // distinct y. Landmark 3 gives fractions 0.11 and 0.83, hence x = 0.266 and y = 0.731. Both
    // coordinates stay strictly between 0 and 1, so a projection onto a frame edge really moves
    // the point.
    for (int i = 0; i < fm::kBorderLandmarkCount; ++i)
        points.push_back({0.2 + 0.6 * std::fmod(i * 0.37, 1.0), 0.15 + 0.7 * std::fmod(i * 0.61, 1.0)});
    return points;
}

fm::FaceObject face()
{
    fm::FaceObject face;
    // The rectangle and the four corners describe the same box, x from 0.4 to 0.6 and y from 0.3
    // to 0.5. The expected numbers of the extension tests are derived from it, so change them
    // together.
    face.rect = fm::TRectangle<double>(0.4, 0.3, 0.2, 0.2);
    face.points = landmarks();
    face.topLeft = {0.4, 0.3};
    face.topRight = {0.6, 0.3};
    face.bottomRight = {0.6, 0.5};
    face.bottomLeft = {0.4, 0.5};
    return face;
}

void expectNear(Point actual, Point expected, std::string const& what)
{
    EXPECT_NEAR(actual.x, expected.x, kEps) << what;
    EXPECT_NEAR(actual.y, expected.y, kEps) << what;
}

// The landmarks projected onto each side, in the ring's order after its four corners.
struct RingSide
{
    char const* name;
    std::vector<int> landmarks;
};
// The order of the sides and of the landmarks within them is part of the expectation, because the
// tests walk the ring with one running index. The 5 + 6 + 7 + 6 entries make 24 projections, which
// with the four corners gives the 28 added points.
std::vector<RingSide> const kSides = {
    {"top", {70, 72, 73, 74, 71}},
    {"left", {68, 0, 1, 2, 3, 4}},
    {"bottom", {5, 6, 7, 8, 9, 10, 11}},
    {"right", {12, 13, 14, 15, 16, 69}},
};

} // namespace face_mesh_geometry_test

using namespace face_mesh_geometry_test;

// With the whole frame as the quadrilateral its sides are axis-parallel, so a projection replaces
// one coordinate by 0 or 1 and keeps the other. That lets the expected ring be written down
// without any projection formula.
TEST(FaceMeshBorderRing, WholeFrameRingLiesOnTheFrameEdges)
{
    fm::FaceObject const input = face();
    fm::FaceObject const extended = fm::extendFaceToFrame(input);

    // An assertion that stops the test, since the checks below index up to 102 and would read past
    // a shorter list.
    ASSERT_EQ(extended.points.size(), std::size_t(75 + 28));
    for (int i = 0; i < 75; ++i)
        expectNear(extended.points[i], input.points[i], "landmark " + std::to_string(i));
    // Top-left, top-right, bottom-left, bottom-right.
    expectNear(extended.points[75], {0, 0}, "corner 0");
    expectNear(extended.points[76], {1, 0}, "corner 1");
    // The ring stores the corners row by row, while the labels number them around the
    // quadrilateral. Corner 3, bottom-left, therefore comes before corner 2, bottom-right.
    expectNear(extended.points[77], {0, 1}, "corner 3");
    expectNear(extended.points[78], {1, 1}, "corner 2");

    // The projections start after 75 landmarks and 4 corners: top takes 79 to 83, left 84 to 89,
    // bottom 90 to 96 and right 97 to 102.
    std::size_t at = 79;
    for (RingSide const& side : kSides)
        for (int landmark : side.landmarks) {
            Point const p = input.points[landmark];
            std::string const what = std::string(side.name) + " " + std::to_string(landmark);
            Point expected = p;
            // The std::string makes this a comparison of text; two plain char pointers would be
            // compared by address.
            if (side.name == std::string("top"))
                expected.y = 0;
            else if (side.name == std::string("left"))
                expected.x = 0;
            else if (side.name == std::string("bottom"))
                expected.y = 1;
            else
                expected.x = 1;
            expectNear(extended.points[at++], expected, what);
        }

    // The rectangle is carried over to the extended face, whereas the four face corners come back
    // as zero. Code that needs the corners has to take them from the input face.
    EXPECT_DOUBLE_EQ(extended.rect.x, 0.4);
    EXPECT_DOUBLE_EQ(extended.rect.width(), 0.2);
    for (Point corner : {extended.topLeft, extended.topRight, extended.bottomRight, extended.bottomLeft})
        expectNear(corner, {0, 0}, "face corner");
}

TEST(FaceMeshBorderRing, ProjectionsArePerpendicularAndUnclamped)
{
    // A slanted quadrilateral, and landmarks whose feet fall beyond the corners of their sides.
    std::vector<Point> points = landmarks();
    // Along the top side, from (0.1, 0.2) in direction (0.8, -0.1), this point lies at -1.69 /
    // 0.65 = -2.6 side lengths, so its foot is (-1.98, 0.46), far left of the top-left corner.
    points[70] = {-2.0, 0.3};
    points[16] = {0.9, 5.0};
    // appendBorderPoints grows the list in place, so the unprojected landmarks are kept here for
    // comparison.
    std::vector<Point> const original = points;
    fm::BorderQuad const quad{{0.1, 0.2}, {0.9, 0.1}, {1.0, 0.8}, {0.0, 0.9}};
    fm::appendBorderPoints(points, quad);
    ASSERT_EQ(points.size(), std::size_t(103));

    // Start and end of each side, in the order of kSides. The right side runs upwards from q2, so
    // a negative position on it means below the bottom-right corner; the check of landmark 16
    // relies on that.
    Point const sideEnds[4][2] = {{quad.q0, quad.q1}, {quad.q0, quad.q3}, {quad.q3, quad.q2}, {quad.q2, quad.q1}};
    std::size_t at = 79;
    for (std::size_t s = 0; s < kSides.size(); ++s)
        for (int landmark : kSides[s].landmarks) {
            Point const a = sideEnds[s][0];
            Point const b = sideEnds[s][1];
            Point const p = original[landmark];
            Point const foot = points[at++];
            double const along = (b.x - a.x) * (foot.x - a.x) + (b.y - a.y) * (foot.y - a.y);
            // A zero cross product puts the foot on the side's line, and a zero dot product of the
            // side with the offset from landmark to foot makes that offset perpendicular. Together
            // they fix a single point, so the test needs no copy of the projection formula.
            double const cross = (b.x - a.x) * (foot.y - a.y) - (b.y - a.y) * (foot.x - a.x);
            double const perpendicular = (p.x - foot.x) * (b.x - a.x) + (p.y - foot.y) * (b.y - a.y);
            std::string const what = std::string(kSides[s].name) + " " + std::to_string(landmark);
            EXPECT_NEAR(cross, 0, kEps) << what << ": on the side's line";
            EXPECT_NEAR(perpendicular, 0, kEps) << what << ": the foot of the perpendicular";
            if (landmark == 70) {
                EXPECT_LT(along, 0) << "beyond the top-left corner, not clamped to it";
            }
            if (landmark == 16) {
                double const lengthSquared = (b.x - a.x) * (b.x - a.x) + (b.y - a.y) * (b.y - a.y);
                EXPECT_LT(along / lengthSquared, 0) << "beyond the bottom-right corner, not clamped to it";
            }
        }
}

// 74 is one short of the required count. The size is compared after the throw because the check
// must come before the first append: a caller that catches the error keeps its list as it was.
TEST(FaceMeshBorderRing, TooFewLandmarksAreRefusedUntouched)
{
    for (std::size_t count : {std::size_t(0), std::size_t(68), std::size_t(74)}) {
        std::vector<Point> points(count, Point{0.5, 0.5});
        EXPECT_THROW(fm::appendBorderPoints(points, fm::BorderQuad{{0, 0}, {1, 0}, {1, 1}, {0, 1}}),
                     std::invalid_argument)
            << count;
        EXPECT_EQ(points.size(), count);
    }
    fm::FaceObject noFace;
    EXPECT_THROW(fm::extendFaceToFrame(noFace), std::invalid_argument);
    EXPECT_THROW(fm::extendFaceToMaskQuad({1, 1, 1, 1}, noFace, 1.0), std::invalid_argument);
}

TEST(FaceMeshExtension, FactorsOfThePivots)
{
    // The extremes come from different pivots: x spans 0.2 to 0.8 through the first two, y spans
    // 0.25 to 0.75 through the second and third, and the last sets none. Sideways the factor is
    // 0.8 / 0.6 = 4/3, vertically 0.75 / 0.5 = 1.5.
    std::vector<Point> const pivots = {{0.2, 0.5}, {0.8, 0.25}, {0.5, 0.75}, {0.3, 0.4}};
    fm::ExtensionFactors const factors = fm::extensionFactors(pivots);
    EXPECT_NEAR(factors.extendLeft, 4.0 / 3.0, kEps);
    EXPECT_NEAR(factors.extendRight, 4.0 / 3.0, kEps);
    EXPECT_NEAR(factors.extendTop, 1.5, kEps);
    EXPECT_NEAR(factors.extendBottom, 1.5, kEps);

    // An empty list is not an error, unlike pivots without extent: it yields four exact zeros.
    fm::ExtensionFactors const none = fm::extensionFactors({});
    EXPECT_EQ(none.extendLeft, 0);
    EXPECT_EQ(none.extendRight, 0);
    EXPECT_EQ(none.extendTop, 0);
    EXPECT_EQ(none.extendBottom, 0);
}

TEST(FaceMeshExtension, PivotsWithoutExtentAreRefused)
{
    struct Case
    {
        char const* name;
        std::vector<Point> pivots;
        char const* error;
    };
    // One missing extent is enough for this error: the column case still spans 0.8 in y, and the
    // row case 0.8 in x, but the other axis would be the zero divisor.
    char const* const noExtent = "Pivots have no extent";
    Case const cases[] = {
        {"one pivot", {{0.5, 0.5}}, noExtent},
        {"all on one column", {{0.5, 0.1}, {0.5, 0.9}, {0.5, 0.4}}, noExtent},
        {"all on one row", {{0.1, 0.3}, {0.9, 0.3}}, noExtent},
        // A NaN would be passed over by the minimum and maximum and give factors as if it were not there.
        {"not a number", {{0.1, 0.3}, {std::nan(""), 0.6}, {0.9, 0.7}}, "Invalid pivot"},
        {"infinite", {{0.1, 0.3}, {0.5, HUGE_VAL}, {0.9, 0.7}}, "Invalid pivot"},
    };
    for (Case const& c : cases) {
        // Caught by hand rather than with EXPECT_THROW so that the message can be compared, which
        // tells the two refusals apart. A std::invalid_argument is not a std::runtime_error and
        // would not be caught here.
        try {
            fm::ExtensionFactors const factors = fm::extensionFactors(c.pivots);
            ADD_FAILURE() << c.name << ": accepted with left " << factors.extendLeft << ", top " << factors.extendTop;
        } catch (std::runtime_error const& error) {
            EXPECT_STREQ(error.what(), c.error) << c.name;
        }
    }
}

TEST(FaceMeshExtension, MaskQuadOfAnUprightFace)
{
    // These two pivots give the factors 4/3 sideways and 1.5 vertically.
    fm::ExtensionFactors const factors = fm::extensionFactors({{0.2, 0.25}, {0.8, 0.75}});
    fm::FaceObject const extended = fm::extendFaceToMaskQuad(factors, face(), 1.0);
    ASSERT_EQ(extended.points.size(), std::size_t(103));
    // Each upper corner is reached from the opposite side of the box: x = 0.6 - 0.2 * 4/3 = 1/3
    // and y = 0.5 - 0.2 * 1.5 = 0.2. The right edge is likewise 0.4 + 0.2 * 4/3 = 2/3, taken from
    // the old left edge.
    expectNear(extended.points[75], {1.0 / 3.0, 0.2}, "Q0");
    expectNear(extended.points[76], {2.0 / 3.0, 0.2}, "Q1");
    // The lower corners are measured from the new upper ones: 0.65, not 0.6.
    expectNear(extended.points[77], {1.0 / 3.0, 0.65}, "Q3");
    // The height is now 0.5 - 0.2 = 0.3, so the lower edge is 0.2 + 0.3 * 1.5 = 0.65. Starting
    // from the old top would give 0.3 + 0.2 * 1.5 = 0.6.
    expectNear(extended.points[78], {2.0 / 3.0, 0.65}, "Q2");
    for (int i = 0; i < 75; ++i)
        expectNear(extended.points[i], face().points[i], "landmark " + std::to_string(i));
    for (Point corner : {extended.topLeft, extended.topRight, extended.bottomRight, extended.bottomLeft})
        expectNear(corner, {0, 0}, "face corner");
}

TEST(FaceMeshExtension, MaskQuadProjectsInPixelProportions)
{
    // A face box turned in the picture of a 2:1 frame: its sides are perpendicular only once x is scaled by the
    // aspect, and so must the projections be.
    double const aspect = 2.0;
    fm::FaceObject turned = face();
    auto const fromPixels = [aspect](double x, double y) { return Point{x / aspect, y}; };
    // With x scaled by the aspect, the top edge is (0.2, 0.1) and the left edge (-0.1, 0.2), whose
    // dot product is 0. In frame fractions they are (0.1, 0.1) and (-0.05, 0.2), with dot product
    // 0.015, so a projection made there would miss the right angle.
    turned.topLeft = fromPixels(0.9, 0.3);
    turned.topRight = fromPixels(1.1, 0.4);
    turned.bottomRight = fromPixels(1.0, 0.6);
    turned.bottomLeft = fromPixels(0.8, 0.5);
    fm::FaceObject const extended = fm::extendFaceToMaskQuad({0.5, 1.5, 0.5, 1.5}, turned, aspect);
    ASSERT_EQ(extended.points.size(), std::size_t(103));

    auto const pixels = [aspect](Point p) { return Point{p.x * aspect, p.y}; };
    // The side is read back from the result, so the check holds for the direction of the extended
    // edge without depending on where the factors put it.
    Point const q0 = pixels(extended.points[75]);
    Point const q1 = pixels(extended.points[76]);
    std::size_t at = 79;
    for (int landmark : kSides[0].landmarks) {
        Point const p = pixels(turned.points[landmark]);
        Point const foot = pixels(extended.points[at++]);
        double const perpendicular = (p.x - foot.x) * (q1.x - q0.x) + (p.y - foot.y) * (q1.y - q0.y);
        EXPECT_NEAR(perpendicular, 0, kEps) << "top " << landmark;
    }

    // The face has its full 75 landmarks, which leaves the aspect as the reason for the refusal.
    // NaN needs its own case because a test such as aspect <= 0 is false for it.
    EXPECT_THROW(fm::extendFaceToMaskQuad({1, 1, 1, 1}, face(), 0.0), std::invalid_argument);
    EXPECT_THROW(fm::extendFaceToMaskQuad({1, 1, 1, 1}, face(), std::nan("")), std::invalid_argument);
}

namespace face_mesh_geometry_test {

// Shared ownership matters: the line list and the modifications point at the same object, and
// deformFace stores the computed centre and angle in it.
std::shared_ptr<fm::ModificationLine> line(int first, int second)
{
    auto result = std::make_shared<fm::ModificationLine>();
    result->first = first;
    result->second = second;
    return result;
}

// x scales the landmark's offset from the line's centre along the line, y scales it across, and
// newLength scales the whole offset. With 1, 1, 1 the landmark stays put. The line may be null,
// which the refusal test uses.
fm::PointModification modification(int index, double x, double y, double newLength,
                                   std::shared_ptr<fm::ModificationLine> const& on)
{
    fm::PointModification result;
    result.index = index;
    result.x = x;
    result.y = y;
    result.newLength = newLength;
    result.line = on;
    return result;
}

// Landmark 0 and 1 make the line, landmark 2 is moved.
fm::FaceObject threePointFace(Point a, Point b, Point moved)
{
    fm::FaceObject result = face();
    result.points = {a, b, moved};
    return result;
}

} // namespace face_mesh_geometry_test

TEST(FaceMeshDeformation, OneModificationAlongItsLine)
{
    struct Case
    {
        char const* name;
        int width;
        int height;
        Point a;
        Point b;
        Point moved;
        double x;
        double y;
        double newLength;
        Point expected;
    };
    // In the slanted case the line runs in pixels from (80, 40) to (120, 60) with centre (100,
    // 50), and the landmark at (95, 60) is offset by (-5, 10), at right angles to it. Doubled
    // across, that is (-10, 20), so (90, 70) or (0.45, 0.7); tripling along changes nothing. The
    // line of no length still has a centre, and equal factors make its missing direction
    // irrelevant.
    Case const cases[] = {
        {"unchanged", 1280, 720, {0.4, 0.5}, {0.6, 0.5}, {0.55, 0.6}, 1, 1, 1, {0.55, 0.6}},
        {"onto the centre", 1280, 720, {0.4, 0.5}, {0.6, 0.5}, {0.55, 0.6}, 1, 1, 0, {0.5, 0.5}},
        {"twice as far along", 1280, 720, {0.4, 0.5}, {0.6, 0.5}, {0.55, 0.6}, 2, 1, 1, {0.6, 0.6}},
        {"twice as far across", 1280, 720, {0.4, 0.5}, {0.6, 0.5}, {0.5, 0.6}, 1, 2, 1, {0.5, 0.7}},
        {"half as far", 1280, 720, {0.4, 0.5}, {0.6, 0.5}, {0.55, 0.6}, 1, 1, 0.5, {0.525, 0.55}},
        {"upright line", 1280, 720, {0.5, 0.4}, {0.5, 0.6}, {0.55, 0.5}, 1, 2, 1, {0.6, 0.5}},
        // Perpendicular to the line only in pixels of a 2:1 frame: doubling across keeps it on that normal.
        {"slanted line on a wide frame", 200, 100, {0.4, 0.4}, {0.6, 0.6}, {0.475, 0.6}, 1, 2, 1, {0.45, 0.7}},
        {"slanted line, along it", 200, 100, {0.4, 0.4}, {0.6, 0.6}, {0.475, 0.6}, 3, 1, 1, {0.475, 0.6}},
        {"line of no length", 640, 480, {0.5, 0.5}, {0.5, 0.5}, {0.6, 0.5}, 1, 1, 0.5, {0.55, 0.5}},
    };
    for (Case const& c : cases) {
        auto const on = line(0, 1);
        fm::FaceObject const input = threePointFace(c.a, c.b, c.moved);
        fm::FaceObject const deformed =
            fm::deformFace({on}, {modification(2, c.x, c.y, c.newLength, on)}, c.width, c.height, input);
        ASSERT_EQ(deformed.points.size(), std::size_t(3)) << c.name;
        expectNear(deformed.points[2], c.expected, c.name);
        expectNear(deformed.points[0], c.a, std::string(c.name) + ": the line's ends stay");
        expectNear(deformed.points[1], c.b, std::string(c.name) + ": the line's ends stay");
        // A deformation keeps the face box, whereas the extensions reset its corners to zero.
        expectNear(deformed.topLeft, input.topLeft, c.name);
        expectNear(deformed.bottomRight, input.bottomRight, c.name);
        EXPECT_DOUBLE_EQ(deformed.rect.y, input.rect.y) << c.name;
    }
}

TEST(FaceMeshDeformation, ModificationsApplyInOrderOnLinesOfTheUnmovedFace)
{
    // Two modifications of landmark 2: the second starts from where the first left it.
    {
        auto const on = line(0, 1);
        // The offset from the centre grows from 0.1 to 0.2 and is then halved to 0.1, back at y =
        // 0.6. Had the second modification started from the unmoved landmark, the result would be
        // y = 0.55.
        fm::FaceObject const deformed =
            fm::deformFace({on}, {modification(2, 1, 2, 1, on), modification(2, 1, 1, 0.5, on)}, 1280, 720,
                           threePointFace({0.4, 0.5}, {0.6, 0.5}, {0.5, 0.6}));
        expectNear(deformed.points[2], {0.5, 0.6}, "doubled across, then halved");
    }
    // Landmark 1 moves onto the first line's centre; the second line, which ends at landmark 1, still has its
    // centre where the unmoved face put it.
    {
        auto const first = line(0, 1);
        auto const second = line(1, 3);
        fm::FaceObject input = threePointFace({0.2, 0.5}, {0.6, 0.5}, {0.9, 0.9});
        input.points.push_back({0.6, 0.7});
        // Landmark 1 moves from (0.6, 0.5) to (0.4, 0.5). A centre computed after that move would
        // be (0.5, 0.6) instead of (0.6, 0.6), so the lines have to be evaluated before the first
        // landmark is changed.
        fm::FaceObject const deformed = fm::deformFace(
            {first, second}, {modification(1, 1, 1, 0, first), modification(2, 1, 1, 0, second)}, 500, 500, input);
        expectNear(deformed.points[1], {0.4, 0.5}, "onto the first centre");
        expectNear(deformed.points[2], {0.6, 0.6}, "onto the second line's centre of the unmoved face");
        // The centre is stored in frame fractions, not as pixel 300. The angle is in radians from
        // the first end to the second, with y growing, and its sine and cosine are kept beside it.
        expectNear(second->center, {0.6, 0.6}, "the stored centre");
        EXPECT_NEAR(second->angle, M_PI / 2, kEps);
        EXPECT_NEAR(second->sinAngle, 1, kEps);
        EXPECT_NEAR(second->cosAngle, 0, kEps);
    }
}

TEST(FaceMeshDeformation, IndexesBeyondTheLandmarksAreRefused)
{
    struct Case
    {
        char const* name;
        int lineFirst;
        int lineSecond;
        int index;
        bool withLine;
    };
    Case const cases[] = {
        {"line end at the count", 0, 75, 3, true},
        {"negative line end", -1, 1, 3, true},
        {"modified landmark at the count", 0, 1, 75, true},
        {"negative modified landmark", 0, 1, -2, true},
        {"far beyond", 0, 100000, 3, true},
        {"modification without a line", 0, 1, 3, false},
    };
    // The same bad indexes go through both checks, which differ in exception type:
    // std::runtime_error from checkDeformationIndexes and std::invalid_argument from deformFace. A
    // missing line is reported with the same message as an index out of range.
    for (Case const& c : cases) {
        auto const on = line(c.lineFirst, c.lineSecond);
        fm::ModificationLines const lines = {on};
        fm::PointModifications const modifications = {modification(c.index, 1, 2, 1, c.withLine ? on : nullptr)};
        try {
            fm::checkDeformationIndexes(lines, modifications, 75);
            ADD_FAILURE() << c.name << ": accepted at load";
        } catch (std::runtime_error const& error) {
            EXPECT_STREQ(error.what(), "Too large index in face deformations") << c.name;
        }
        // Had a package slipped through, drawing refuses it instead of reading beyond the list.
        EXPECT_THROW(fm::deformFace(lines, modifications, 1280, 720, face()), std::invalid_argument) << c.name;
    }

    // The last landmark is a valid end; a line that no modification uses is checked all the same.
    auto const valid = line(0, 74);
    EXPECT_NO_THROW(fm::checkDeformationIndexes({valid}, {modification(74, 1, 1, 1, valid)}, 75));
    // The modification itself is valid here; the unused second line with its end at 80 causes the
    // refusal.
    EXPECT_THROW(fm::checkDeformationIndexes({valid, line(80, 1)}, {modification(74, 1, 1, 1, valid)}, 75),
                 std::runtime_error);
    EXPECT_THROW(fm::checkDeformationIndexes({nullptr}, {}, 75), std::runtime_error);

    // A face with fewer landmarks than the package's indexes (no face at all): refused, not read.
    EXPECT_THROW(fm::deformFace({valid}, {modification(74, 1, 1, 1, valid)}, 1280, 720, fm::FaceObject{}),
                 std::invalid_argument);
    // No lines and no modifications: the face unchanged, even without landmarks.
    EXPECT_TRUE(fm::deformFace({}, {}, 1280, 720, fm::FaceObject{}).points.empty());
}

TEST(FaceMeshDeformation, FrameWithoutSizeIsRefused)
{
    auto const on = line(0, 1);
    // Zero in either dimension and a negative width are covered. Landmarks, line and modification
    // are otherwise valid, so the size alone decides.
    for (auto [width, height] : {std::pair{1280, 0}, std::pair{0, 720}, std::pair{-4, 720}})
        EXPECT_THROW(fm::deformFace({on}, {modification(2, 1, 2, 1, on)}, width, height,
                                    threePointFace({0.4, 0.5}, {0.6, 0.5}, {0.5, 0.6})),
                     std::invalid_argument)
            << width << " x " << height;
}

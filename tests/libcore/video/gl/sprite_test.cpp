/*
 * Checks the arithmetic that turns a texture, a crop and a layer transform into a textured quad,
 * without any OpenGL context. SpriteFactory holds the crop, flips and turn and makes a sprite from
 * them, and placeSprite() fits that sprite into a viewport, zooms and anchors it, cuts off what
 * sticks out and computes its clip space positions. The parameterised cases follow this whole
 * path, and the SpriteGeometry tests take its steps one by one, with empty inputs among them. The
 * four corners keep one order throughout: left-lower, right-lower, left-upper, right-upper.
 */
#include "libcore/video/gl/painter/sprite.h"
#include "libcore/video/gl/texture.h"

#include <gtest/gtest.h>

#include <QRectF>
#include <QSizeF>

#include <array>
#include <cmath>
#include <ostream>
#include <string>

namespace {

using core::gl::Point;
using core::gl::Sprite;
using core::gl::SpriteFactory;
using core::gl::Texture;
using core::video::Flip;
using core::video::LayerTransform;
using core::video::Rotation;
using core::video::ScaleBehavior;

using Corners = std::array<Point, 4>;

// Texel coordinates are stored as floats after double arithmetic; a few ulps is all the tolerance they need.
constexpr float kSpriteTolerance = 1e-5f;

// A texture of that size without an OpenGL object: the geometry reads its size only.
struct SizedTexture
{
    // Sprites carry the address of this texture and the tests compare it, so an instance has to
    // outlive the factory and the sprites made from it.
    SizedTexture(int width, int height) : texture(0x1908 /* GL_RGBA */, 0, false) { texture.setSize(width, height); }
    Texture texture;
};

// Compares corner by corner in the fixed order, so the right points in the wrong places fail too.
// Returning an AssertionResult lets EXPECT_TRUE print the first corner that differs.
testing::AssertionResult cornersNear(std::array<Point, 4> const& actual, Corners const& expected)
{
    for (int i = 0; i < 4; ++i) {
        if (std::abs(actual[i].x - expected[i].x) > kSpriteTolerance ||
            std::abs(actual[i].y - expected[i].y) > kSpriteTolerance) {
            return testing::AssertionFailure() << "corner " << i << " is (" << actual[i].x << ", " << actual[i].y
                                               << "), expected (" << expected[i].x << ", " << expected[i].y << ")";
        }
    }
    return testing::AssertionSuccess();
}

// Takes the texture half of the vertices, which says which part of the picture is shown and how it
// is turned or mirrored.
Corners texturePositions(Sprite const& sprite)
{
    Corners corners;
    for (int i = 0; i < 4; ++i)
        corners[i] = sprite.vertices[i].texturePosition;
    return corners;
}

// Takes the clip space half of the vertices, which says where on the target the quad lies.
Corners positions(Sprite const& sprite)
{
    Corners corners;
    for (int i = 0; i < 4; ++i)
        corners[i] = sprite.vertices[i].position;
    return corners;
}

// The tolerance is tighter than for corners because QRectF holds doubles. It is still needed,
// since fitting and zooming divide and multiply.
testing::AssertionResult rectNear(QRectF const& actual, QRectF const& expected)
{
    double const e = 1e-6;
    if (std::abs(actual.x() - expected.x()) > e || std::abs(actual.y() - expected.y()) > e ||
        std::abs(actual.width() - expected.width()) > e || std::abs(actual.height() - expected.height()) > e) {
        return testing::AssertionFailure()
               << "rect (" << actual.x() << ", " << actual.y() << ", " << actual.width() << " x " << actual.height()
               << "), expected (" << expected.x() << ", " << expected.y() << ", " << expected.width() << " x "
               << expected.height() << ")";
    }
    return testing::AssertionSuccess();
}

// One picture through the whole placement the painter does: crop, flips, rotation, fit, zoom, anchor, cut.
struct PlacementCase
{
    // Becomes part of the generated test name, so it has to be unique and made of letters and
    // digits.
    std::string name;
    QSize texture;
    // In texels, with y counted from the top row of the picture.
    QRectF crop;
    Rotation rotation;
    bool flipHorizontal;
    bool flipVertical;
    // In pixels of the 1280 x 720 target that the test passes to placeSprite().
    QRectF viewport;
    // Multiplies the size the picture has after it was fitted, so 1 means just fitted, not one
    // texel to a pixel.
    float zoom;
    // From (0, 0) for the top-left to (1, 1) for the bottom-right. It picks the part that stays
    // visible, and counts only along an axis where the picture is larger than the viewport.
    QPointF anchor;
    ScaleBehavior behavior;
    // In target pixels, after the cut to the viewport.
    QRectF expectedRect;
    // In shares of the texture size, in corner order. Values below 0 come from flips and rely on
    // mirrored repeat.
    Corners expectedTexture;
};

// Lets googletest print a failing case by its name rather than as raw bytes.
std::ostream& operator<<(std::ostream& out, PlacementCase const& c)
{
    return out << c.name;
}

class SpritePlacement : public testing::TestWithParam<PlacementCase>
{
};

TEST_P(SpritePlacement, LandsWhereTheGeometrySays)
{
    PlacementCase const& c = GetParam();
    SizedTexture source(c.texture.width(), c.texture.height());
    // The factory keeps the crop clipped to the texture, and makeSprite() reads the state at the
    // time of the call, so flips and turn have to be set first.
    SpriteFactory factory(&source.texture, c.crop);
    // setFlip() toggles, so it may be called only for a flip that the case wants.
    if (c.flipVertical)
        factory.setFlip(Flip::Vertical);
    if (c.flipHorizontal)
        factory.setFlip(Flip::Horizontal);
    factory.setRotation(c.rotation);

    LayerTransform transform;
    transform.scale = c.zoom;
    transform.position = c.anchor;
    transform.scaleBehavior = c.behavior;
    // The target always equals the usual viewport in size. It affects only the clip space
    // positions, which this test leaves to WholeTargetPositionsCoverClipSpace.
    Sprite const sprite = core::gl::placeSprite(factory.makeSprite(), c.viewport, transform, QSizeF(1280, 720));

    EXPECT_TRUE(rectNear(sprite.rect, c.expectedRect));
    EXPECT_TRUE(cornersNear(texturePositions(sprite), c.expectedTexture));
    // The cut builds its result from the fitted sprite, so texture and turn have to survive it.
    // The turn comes back as it was given: 5 stays 5 and is not reduced to 1.
    EXPECT_EQ(sprite.texture, &source.texture);
    EXPECT_EQ(sprite.rotation, c.rotation);
}

// As a viewport this covers the target exactly. The whole crop below has the same numbers, but
// there they are texels of a 1280 x 720 picture.
QRectF const kFullHd(0, 0, 1280, 720);
QRectF const kWhole(0, 0, 1280, 720);
QPointF const kCentre(0.5, 0.5);
// Corners 0 to 3 (left-lower, right-lower, left-upper, right-upper) of the unturned, unflipped whole picture.
Corners const kUpright{{{0, 1}, {1, 1}, {0, 0}, {1, 0}}};
// The 720 x 1280 sprite of a quarter-turned 1280 x 720 picture fitted into 1280 x 720: 405 wide, centred.
QRectF const kStanding(437.5, 0, 405, 720);

// Corners follow from kUpright. A quarter turn moves corner 1 to 0, 3 to 1, 0 to 2 and 2 to 3; a
// horizontal flip swaps left with right and negates s. CropMiddle gives 320 / 1280 = 0.25 and 960
// / 1280 = 0.75. At zoom 2 the picture is 2560 x 1440, so half of each axis shows and the anchor
// picks which half. Turns 5 and -1 equal 1 and 3 modulo 4. In the last case 170 is the part cut
// from either side: (1620 - 1280) / 2.
INSTANTIATE_TEST_SUITE_P(
    Cases, SpritePlacement,
    testing::Values(
        PlacementCase{"Upright",
                      {1280, 720},
                      kWhole,
                      Rotation::None,
                      false,
                      false,
                      kFullHd,
                      1,
                      kCentre,
                      ScaleBehavior::Fit,
                      kFullHd,
                      kUpright},
        // The picture's bottom-left texel (0, 1) reaches the upper-left corner 2.
        PlacementCase{"QuarterTurn",
                      {1280, 720},
                      kWhole,
                      Rotation::Rotate90,
                      false,
                      false,
                      kFullHd,
                      1,
                      kCentre,
                      ScaleBehavior::Fit,
                      kStanding,
                      {{{1, 1}, {1, 0}, {0, 1}, {0, 0}}}},
        PlacementCase{"HalfTurn",
                      {1280, 720},
                      kWhole,
                      Rotation::Rotate180,
                      false,
                      false,
                      kFullHd,
                      1,
                      kCentre,
                      ScaleBehavior::Fit,
                      kFullHd,
                      {{{1, 0}, {0, 0}, {1, 1}, {0, 1}}}},
        PlacementCase{"ThreeQuarterTurn",
                      {1280, 720},
                      kWhole,
                      Rotation::Rotate270,
                      false,
                      false,
                      kFullHd,
                      1,
                      kCentre,
                      ScaleBehavior::Fit,
                      kStanding,
                      {{{0, 0}, {0, 1}, {1, 0}, {1, 1}}}},
        // Out of range turns count modulo 4, as every drawing of a transform does.
        PlacementCase{"FiveQuarterTurns",
                      {1280, 720},
                      kWhole,
                      static_cast<Rotation>(5),
                      false,
                      false,
                      kFullHd,
                      1,
                      kCentre,
                      ScaleBehavior::Fit,
                      kStanding,
                      {{{1, 1}, {1, 0}, {0, 1}, {0, 0}}}},
        PlacementCase{"MinusOneQuarterTurn",
                      {1280, 720},
                      kWhole,
                      static_cast<Rotation>(-1),
                      false,
                      false,
                      kFullHd,
                      1,
                      kCentre,
                      ScaleBehavior::Fit,
                      kStanding,
                      {{{0, 0}, {0, 1}, {1, 0}, {1, 1}}}},
        PlacementCase{"FlipHorizontal",
                      {1280, 720},
                      kWhole,
                      Rotation::None,
                      true,
                      false,
                      kFullHd,
                      1,
                      kCentre,
                      ScaleBehavior::Fit,
                      kFullHd,
                      {{{-1, 1}, {0, 1}, {-1, 0}, {0, 0}}}},
        PlacementCase{"FlipVertical",
                      {1280, 720},
                      kWhole,
                      Rotation::None,
                      false,
                      true,
                      kFullHd,
                      1,
                      kCentre,
                      ScaleBehavior::Fit,
                      kFullHd,
                      {{{0, 0}, {1, 0}, {0, -1}, {1, -1}}}},
        PlacementCase{"FlipBoth",
                      {1280, 720},
                      kWhole,
                      Rotation::None,
                      true,
                      true,
                      kFullHd,
                      1,
                      kCentre,
                      ScaleBehavior::Fit,
                      kFullHd,
                      {{{-1, 0}, {0, 0}, {-1, -1}, {0, -1}}}},
        // Flips mirror the picture before it is turned.
        PlacementCase{"FlipHorizontalQuarterTurn",
                      {1280, 720},
                      kWhole,
                      Rotation::Rotate90,
                      true,
                      false,
                      kFullHd,
                      1,
                      kCentre,
                      ScaleBehavior::Fit,
                      kStanding,
                      {{{0, 1}, {0, 0}, {-1, 1}, {-1, 0}}}},
        PlacementCase{"CropMiddle",
                      {1280, 720},
                      QRectF(320, 180, 640, 360),
                      Rotation::None,
                      false,
                      false,
                      kFullHd,
                      1,
                      kCentre,
                      ScaleBehavior::Fit,
                      kFullHd,
                      {{{0.25f, 0.75f}, {0.75f, 0.75f}, {0.25f, 0.25f}, {0.75f, 0.25f}}}},
        // A crop partly outside the texture is clipped to it first: (0, 0, 640, 360) remains.
        PlacementCase{"CropPartlyOutside",
                      {1280, 720},
                      QRectF(-100, -100, 740, 460),
                      Rotation::None,
                      false,
                      false,
                      kFullHd,
                      1,
                      kCentre,
                      ScaleBehavior::Fit,
                      kFullHd,
                      {{{0, 0.5f}, {0.5f, 0.5f}, {0, 0}, {0.5f, 0}}}},
        PlacementCase{"ZoomAnchorTopLeft",
                      {1280, 720},
                      kWhole,
                      Rotation::None,
                      false,
                      false,
                      kFullHd,
                      2,
                      {0, 0},
                      ScaleBehavior::Fit,
                      kFullHd,
                      {{{0, 0.5f}, {0.5f, 0.5f}, {0, 0}, {0.5f, 0}}}},
        PlacementCase{"ZoomAnchorTopRight",
                      {1280, 720},
                      kWhole,
                      Rotation::None,
                      false,
                      false,
                      kFullHd,
                      2,
                      {1, 0},
                      ScaleBehavior::Fit,
                      kFullHd,
                      {{{0.5f, 0.5f}, {1, 0.5f}, {0.5f, 0}, {1, 0}}}},
        PlacementCase{"ZoomAnchorBottomLeft",
                      {1280, 720},
                      kWhole,
                      Rotation::None,
                      false,
                      false,
                      kFullHd,
                      2,
                      {0, 1},
                      ScaleBehavior::Fit,
                      kFullHd,
                      {{{0, 1}, {0.5f, 1}, {0, 0.5f}, {0.5f, 0.5f}}}},
        PlacementCase{"ZoomAnchorBottomRight",
                      {1280, 720},
                      kWhole,
                      Rotation::None,
                      false,
                      false,
                      kFullHd,
                      2,
                      {1, 1},
                      ScaleBehavior::Fit,
                      kFullHd,
                      {{{0.5f, 1}, {1, 1}, {0.5f, 0.5f}, {1, 0.5f}}}},
        PlacementCase{"ZoomAnchorCentre",
                      {1280, 720},
                      kWhole,
                      Rotation::None,
                      false,
                      false,
                      kFullHd,
                      2,
                      kCentre,
                      ScaleBehavior::Fit,
                      kFullHd,
                      {{{0.25f, 0.75f}, {0.75f, 0.75f}, {0.25f, 0.25f}, {0.75f, 0.25f}}}},
        // Zoomed with a flip, the anchor still picks the left of what the screen shows: s from -1 to -0.5, which
        // mirrored repeat reads as the picture's right half.
        PlacementCase{"ZoomAnchorTopLeftFlipped",
                      {1280, 720},
                      kWhole,
                      Rotation::None,
                      true,
                      false,
                      kFullHd,
                      2,
                      {0, 0},
                      ScaleBehavior::Fit,
                      kFullHd,
                      {{{-1, 0.5f}, {-0.5f, 0.5f}, {-1, 0}, {-0.5f, 0}}}},
        // 640 x 480 fitted into 1280 x 720 keeps its aspect: 960 x 720, centred.
        PlacementCase{"FitNarrower",
                      {640, 480},
                      QRectF(0, 0, 640, 480),
                      Rotation::None,
                      false,
                      false,
                      kFullHd,
                      1,
                      kCentre,
                      ScaleBehavior::Fit,
                      QRectF(160, 0, 960, 720),
                      kUpright},
        // Zoom 2 of the fitted 960 x 720 overflows by 640 x 720; anchored top-left, 1280 of its 1920 columns show.
        PlacementCase{"FitNarrowerZoomAnchorTopLeft",
                      {640, 480},
                      QRectF(0, 0, 640, 480),
                      Rotation::None,
                      false,
                      false,
                      kFullHd,
                      2,
                      {0, 0},
                      ScaleBehavior::Fit,
                      kFullHd,
                      {{{0, 0.5f}, {2.0f / 3, 0.5f}, {0, 0}, {2.0f / 3, 0}}}},
        // Filling covers 1280 x 960: the middle 720 rows show, t from 0.125 to 0.875.
        PlacementCase{"FillNarrower",
                      {640, 480},
                      QRectF(0, 0, 640, 480),
                      Rotation::None,
                      false,
                      false,
                      kFullHd,
                      1,
                      kCentre,
                      ScaleBehavior::Fill,
                      kFullHd,
                      {{{0, 0.875f}, {1, 0.875f}, {0, 0.125f}, {1, 0.125f}}}},
        PlacementCase{"StretchNarrower",
                      {640, 480},
                      QRectF(0, 0, 640, 480),
                      Rotation::None,
                      false,
                      false,
                      kFullHd,
                      1,
                      kCentre,
                      ScaleBehavior::Stretch,
                      kFullHd,
                      kUpright},
        PlacementCase{"ViewportInsideTarget",
                      {200, 100},
                      QRectF(0, 0, 200, 100),
                      Rotation::None,
                      false,
                      false,
                      QRectF(10.4, 20.6, 100, 50),
                      1,
                      kCentre,
                      ScaleBehavior::Fit,
                      QRectF(10.4, 20.6, 100, 50),
                      kUpright},
        // The half-width crop turned a quarter is 720 x 640, fitted 810 x 720, zoomed to 1620 x 1440. The cut keeps
        // its middle, and one texel covers 2.25 pixels along both axes: s 0.125 to 0.375 (320 texels over 720
        // rows), t 0.10494 to 0.89506 (568.9 texels over 1280 columns).
        PlacementCase{"CropQuarterTurnZoom",
                      {1280, 720},
                      QRectF(0, 0, 640, 720),
                      Rotation::Rotate90,
                      false,
                      false,
                      kFullHd,
                      2,
                      kCentre,
                      ScaleBehavior::Fit,
                      kFullHd,
                      {{{0.375f, 1 - 170.0f / 1620},
                        {0.375f, 170.0f / 1620},
                        {0.125f, 1 - 170.0f / 1620},
                        {0.125f, 170.0f / 1620}}}}),
    [](testing::TestParamInfo<PlacementCase> const& info) { return info.param.name; });

TEST(SpriteGeometry, WholeTargetPositionsCoverClipSpace)
{
    SizedTexture source(1280, 720);
    SpriteFactory factory(&source.texture, kWhole);
    Sprite const sprite = core::gl::placeSprite(factory.makeSprite(), kFullHd, LayerTransform{}, QSizeF(1280, 720));
    // A pixel x becomes 2 * x / 1280 - 1, and y likewise with 720. The lower corners come first
    // and have y = 1, because row 720 maps to 1.
    EXPECT_TRUE(cornersNear(positions(sprite), {{{-1, 1}, {1, 1}, {-1, -1}, {1, -1}}}));

    // The narrower picture's edges at 160 and 1120 of 1280: -0.75 and 0.75; target row 0 is clip y -1.
    SizedTexture narrow(640, 480);
    SpriteFactory narrowFactory(&narrow.texture, QRectF(0, 0, 640, 480));
    // The fitted picture is 960 x 720, so only x shrinks: 2 * 160 / 1280 - 1 = -0.75, while the
    // full height still gives -1 and 1.
    Sprite const fitted =
        core::gl::placeSprite(narrowFactory.makeSprite(), kFullHd, LayerTransform{}, QSizeF(1280, 720));
    EXPECT_TRUE(cornersNear(positions(fitted), {{{-0.75f, 1}, {0.75f, 1}, {-0.75f, -1}, {0.75f, -1}}}));

    // A copy with another rect, whose old positions must not matter: calculateVBO() derives them
    // from the rect and target size alone. x runs from 320 to 960, which gives -0.5 and 0.5, and y
    // from 180 to 540, which gives the same.
    Sprite inner = fitted;
    inner.rect = QRectF(320, 180, 640, 360);
    EXPECT_TRUE(cornersNear(positions(core::gl::calculateVBO(inner, QSizeF(1280, 720))),
                            {{{-0.5f, 0.5f}, {0.5f, 0.5f}, {-0.5f, -0.5f}, {0.5f, -0.5f}}}));
}

TEST(SpriteGeometry, FactoryStateAndFlipToggles)
{
    SizedTexture source(1280, 720);
    // The crop sticks out at the left and at the bottom. x from -10 to 90 is clipped to 0 to 90,
    // and y from 700 to 800 to 700 to 720, which leaves 90 x 20.
    SpriteFactory factory(&source.texture, QRectF(-10, 700, 100, 100));
    EXPECT_EQ(factory.textureRect(), QRectF(0, 0, 1280, 720));
    EXPECT_EQ(factory.cropRect(), QRectF(0, 700, 90, 20));

    // A second equal flip cancels the first.
    factory.setFlip(Flip::Horizontal);
    EXPECT_TRUE(factory.flipHorizontal());
    factory.setFlip(Flip::Horizontal);
    EXPECT_FALSE(factory.flipHorizontal());
    // The value 7 after it is no known flip and must change neither flag, so the vertical flip set
    // here is still on.
    factory.setFlip(Flip::Vertical);
    factory.setFlip(static_cast<Flip>(7));
    EXPECT_TRUE(factory.flipVertical());
    EXPECT_FALSE(factory.flipHorizontal());

    // resetTexture keeps the turn and flips, reset clears them.
    factory.setRotation(Rotation::Rotate90);
    // Sets up the difference between the two calls: the same texture and crop are given to both,
    // so only the kept or cleared state can change the results.
    factory.resetTexture(&source.texture, kWhole);
    EXPECT_EQ(factory.rotation(), Rotation::Rotate90);
    EXPECT_TRUE(factory.flipVertical());
    // A quarter turn swaps the sides of the 1280 x 720 crop.
    EXPECT_EQ(factory.calculateScreenRect(), QRectF(0, 0, 720, 1280));
    factory.reset(&source.texture, kWhole);
    EXPECT_EQ(factory.rotation(), Rotation::None);
    EXPECT_FALSE(factory.flipVertical());
    EXPECT_EQ(factory.calculateScreenRect(), kWhole);

    // Without a texture both rectangles are the given one and it spans the whole texture space.
    SpriteFactory bare(nullptr, QRectF(5, 6, 70, 80));
    // With no texture there is no size to clip against, so even the offset (5, 6) is kept. Shares
    // are taken of the rectangle itself, which gives corners from 0 to 1.
    EXPECT_EQ(bare.textureRect(), QRectF(5, 6, 70, 80));
    EXPECT_EQ(bare.cropRect(), QRectF(5, 6, 70, 80));
    Sprite const sprite = bare.makeSprite();
    EXPECT_EQ(sprite.rect, QRectF(5, 6, 70, 80));
    EXPECT_TRUE(cornersNear(texturePositions(sprite), kUpright));
    // makeSprite() knows no target, so its positions cover the whole of clip space, whatever the
    // rect says, until calculateVBO() or placeSprite() computes real ones.
    EXPECT_TRUE(cornersNear(positions(sprite), {{{-1, 1}, {1, 1}, {-1, -1}, {1, -1}}}));

    // Outputs, filled by reference in corner order. A half turn exchanges corner 0 with 3 and 1
    // with 2, so p0 gets (1, 0) from the upper right.
    Point p0, p1, p2, p3;
    bare.setRotation(Rotation::Rotate180);
    bare.calculateTextureRect(p0, p1, p2, p3);
    EXPECT_TRUE(cornersNear({p0, p1, p2, p3}, {{{1, 0}, {0, 0}, {1, 1}, {0, 1}}}));
}

TEST(SpriteGeometry, EmptyInputsGiveNothingToDraw)
{
    // A crop wholly outside the texture is empty, and so is every coordinate it gives; no NaN reaches the quad.
    SizedTexture source(1280, 720);
    // The crop starts at x = 2000, past the right edge at 1280. Fitting a picture of no size would
    // divide by zero, which is where a NaN could arise.
    SpriteFactory outside(&source.texture, QRectF(2000, 0, 100, 100));
    EXPECT_TRUE(outside.cropRect().isEmpty());
    Sprite const sprite = core::gl::placeSprite(outside.makeSprite(), kFullHd, LayerTransform{}, QSizeF(1280, 720));
    for (auto const& v : sprite.vertices) {
        EXPECT_FALSE(std::isnan(v.texturePosition.x) || std::isnan(v.texturePosition.y));
        EXPECT_FALSE(std::isnan(v.position.x) || std::isnan(v.position.y));
    }

    // Here the texture has no size, so taking shares of its width and height would be 0 / 0.
    SizedTexture empty(0, 0);
    SpriteFactory emptyFactory(&empty.texture, kWhole);
    Sprite const none = emptyFactory.makeSprite();
    for (auto const& v : none.vertices)
        EXPECT_FALSE(std::isnan(v.texturePosition.x) || std::isnan(v.texturePosition.y));

    // A sprite wholly outside the viewport is cut to a zero rect with zero vertices, keeping texture and turn.
    SpriteFactory factory(&source.texture, kWhole);
    // A turn other than None shows that the empty result keeps the turn rather than falling back
    // to a default.
    factory.setRotation(Rotation::Rotate270);
    Sprite away = factory.makeSprite();
    // Moved by hand, because placeSprite() would fit the sprite into the viewport and never leave
    // it wholly outside.
    away.rect = QRectF(2000, 0, 100, 100);
    Sprite const cut = core::gl::cropToViewport(away, kFullHd);
    EXPECT_EQ(cut.rect, QRectF());
    EXPECT_EQ(cut.texture, &source.texture);
    EXPECT_EQ(cut.rotation, Rotation::Rotate270);
    // All four vertices have to collapse to the same point, so that the quad covers nothing if it
    // is drawn after all.
    for (auto const& v : cut.vertices) {
        EXPECT_EQ(v.position, Point{});
        EXPECT_EQ(v.texturePosition, Point{});
    }

    // Touching the viewport along an edge only is no overlap either.
    away.rect = QRectF(1280, 0, 100, 100);
    // The sprite starts at x = 1280, exactly where the viewport ends, so the common part has no
    // width.
    EXPECT_EQ(core::gl::cropToViewport(away, kFullHd).rect, QRectF());

    // A sprite inside the viewport comes back as it was.
    Sprite inside = factory.makeSprite();
    // Wholly within the viewport, so there is nothing to cut and the texture corners must not
    // change. The turn of 270 degrees is still set, so the check covers a turned sprite.
    inside.rect = QRectF(10, 10, 100, 100);
    Sprite const same = core::gl::cropToViewport(inside, kFullHd);
    EXPECT_EQ(same.rect, inside.rect);
    EXPECT_TRUE(cornersNear(texturePositions(same), texturePositions(inside)));
}

TEST(SpriteGeometry, CornerFunctions)
{
    // Eight different values, so a corner that moves to the wrong place or a negated wrong
    // coordinate shows up. Real texture corners repeat 0 and 1 and could hide that.
    Corners const start{{{1, 2}, {3, 4}, {5, 6}, {7, 8}}};
    struct FlipCase
    {
        Flip flip;
        Corners expected;
    };
    // A horizontal flip swaps corners 0 with 1 and 2 with 3 and negates x, so corner 0 becomes
    // (-3, 4). A vertical one swaps 0 with 2 and 1 with 3 and negates y, which gives (5, -6). An
    // unknown value leaves the corners as they are.
    for (FlipCase const& c :
         {FlipCase{Flip::Horizontal, {{{-3, 4}, {-1, 2}, {-7, 8}, {-5, 6}}}},
          FlipCase{Flip::Vertical, {{{5, -6}, {7, -8}, {1, -2}, {3, -4}}}}, FlipCase{static_cast<Flip>(2), start}}) {
        // A fresh copy for each case, because the function changes the points in place.
        Corners p = start;
        core::gl::flipTextureRect(p[0], p[1], p[2], p[3], c.flip);
        EXPECT_TRUE(cornersNear(p, c.expected)) << "flip " << static_cast<int>(c.flip);
    }

    struct RotationCase
    {
        Rotation rotation;
        Corners corners;
        Corners offsets;
    };
    // Offsets are displacements and not places, so a turn changes their direction but leaves each
    // one at its corner. Mixed signs make sure that a lost minus is noticed.
    Corners const offsets{{{1, 2}, {-3, 4}, {5, -6}, {-7, -8}}};
    // A quarter turn maps an offset (x, y) to (y, -x), so (1, 2) becomes (2, -1). A half turn
    // negates both, and three quarters give (-y, x), here (-2, 1). This matches the turned
    // corners: after a quarter turn, a step to the right on screen is a step towards smaller t in
    // the texture.
    for (RotationCase const& c :
         {RotationCase{Rotation::None, start, offsets},
          RotationCase{Rotation::Rotate90, {{{3, 4}, {7, 8}, {1, 2}, {5, 6}}}, {{{2, -1}, {4, 3}, {-6, -5}, {-8, 7}}}},
          RotationCase{Rotation::Rotate180, {{{7, 8}, {5, 6}, {3, 4}, {1, 2}}}, {{{-1, -2}, {3, -4}, {-5, 6}, {7, 8}}}},
          RotationCase{
              Rotation::Rotate270, {{{5, 6}, {1, 2}, {7, 8}, {3, 4}}}, {{{-2, 1}, {-4, -3}, {6, 5}, {8, -7}}}}}) {
        // The corners themselves change places and keep their values: after a quarter turn corner
        // 0 holds what corner 1 had, (3, 4).
        Corners p = start;
        core::gl::rotateTextureRect(p[0], p[1], p[2], p[3], c.rotation);
        EXPECT_TRUE(cornersNear(p, c.corners)) << "rotation " << static_cast<int>(c.rotation);
        Corners o = offsets;
        core::gl::rotateTextureCoordOffsets(o[0], o[1], o[2], o[3], c.rotation);
        EXPECT_TRUE(cornersNear(o, c.offsets)) << "offsets, rotation " << static_cast<int>(c.rotation);
    }

    Sprite sprite;
    sprite.rect = QRectF(100, 50, 40, 20);
    // Scaling keeps the centre, here (120, 60). Doubled to 80 x 40 the rect starts at (120 - 40,
    // 60 - 20) = (80, 40), and halved to 20 x 10 it starts at (110, 55).
    EXPECT_EQ(core::gl::scale(sprite, 2).rect, QRectF(80, 40, 80, 40));
    EXPECT_EQ(core::gl::scale(sprite, 0.5).rect, QRectF(110, 55, 20, 10));
    // A picture that fits is centred whatever the anchor; one that overflows follows it.
    EXPECT_EQ(core::gl::anchorInViewport(sprite, QRectF(0, 0, 100, 100), {0, 1}).rect, QRectF(30, 40, 40, 20));
    // Now 300 wide in a viewport of 100, but still only 20 high, so the two axes are treated
    // differently in one call.
    sprite.rect = QRectF(0, 0, 300, 20);
    // Anchor x = 0 puts the left edges together. The height fits, so y is centred at (100 - 20) /
    // 2 = 40 although the anchor asks for the bottom.
    EXPECT_EQ(core::gl::anchorInViewport(sprite, QRectF(0, 0, 100, 100), {0, 1}).rect, QRectF(0, 40, 300, 20));
    // Anchor x = 1 puts the right edges together: 100 - 300 = -200.
    EXPECT_EQ(core::gl::anchorInViewport(sprite, QRectF(0, 0, 100, 100), {1, 0}).rect, QRectF(-200, 40, 300, 20));
}

} // namespace

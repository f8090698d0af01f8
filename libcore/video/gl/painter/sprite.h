#pragma once

#include "libcore/video/layer_transform.h"

#include <QPointF>
#include <QRectF>
#include <QSizeF>

#include <array>
#include <cstdint>

namespace core::video {

// Which axis a flip mirrors. Kept beside the sprite until the layer transform declares it.
enum class Flip : std::int32_t
{
    Vertical = 0,
    Horizontal = 1,
};

} // namespace core::video

namespace core::gl {

class Texture;

struct Point
{
    float x = 0.0f;
    float y = 0.0f;

    Point operator+(Point const& other) const { return {x + other.x, y + other.y}; }
    bool operator==(Point const& other) const { return x == other.x && y == other.y; }
    bool operator!=(Point const& other) const { return !(*this == other); }
};

// One vertex of the painter's quad, in the vertex buffer's own layout: the position (normalized device
// coordinates) at byte 0, the texture position at byte 8.
struct Vertex
{
    Point position;
    Point texturePosition;
};
static_assert(sizeof(Vertex) == 16, "the vertex buffer holds four floats per vertex");

// A textured quad in target pixels. Corners: 0 left-lower, 1 right-lower, 2 left-upper, 3 right-upper, "lower"
// being the larger target y.
struct Sprite
{
    Texture* texture = nullptr;
    video::Rotation rotation = video::Rotation::None;
    QRectF rect;
    std::array<Vertex, 4> vertices{};
};

// Builds the quad of a texture, or of a bare rectangle when there is no texture: which part is shown, turned by
// quarter turns and mirrored.
class SpriteFactory
{
public:
    SpriteFactory(Texture* texture, QRectF const& rect);

    // As the constructor: rotation and flips back to none.
    void reset(Texture* texture, QRectF const& rect);
    // A new texture and rectangle under the same rotation and flips.
    void resetTexture(Texture* texture, QRectF const& rect);

    void setRotation(video::Rotation rotation);
    // Toggles the flip of that axis: two equal calls cancel each other.
    void setFlip(video::Flip flip);

    // The shown part's size on screen: the crop, its sides exchanged by a quarter or three-quarter turn.
    QRectF calculateScreenRect() const;
    // The texture positions of corners 0 to 3, flips and rotation applied.
    void calculateTextureRect(Point& p0, Point& p1, Point& p2, Point& p3) const;
    Sprite makeSprite() const;

    Texture* texture() const { return m_texture; }
    QRectF textureRect() const { return m_textureRect; }
    QRectF cropRect() const { return m_cropRect; }
    video::Rotation rotation() const { return m_rotation; }
    bool flipHorizontal() const { return m_flipHorizontal; }
    bool flipVertical() const { return m_flipVertical; }

private:
    Texture* m_texture = nullptr;
    QRectF m_textureRect;
    QRectF m_cropRect;
    video::Rotation m_rotation = video::Rotation::None;
    bool m_flipHorizontal = false;
    bool m_flipVertical = false;
};

// Mirror four corner texture positions: Horizontal negates s and exchanges left and right, Vertical negates t and
// exchanges lower and upper.
void flipTextureRect(Point& p0, Point& p1, Point& p2, Point& p3, video::Flip flip);
// Move four corner texture positions round the quad by the rotation.
void rotateTextureRect(Point& p0, Point& p1, Point& p2, Point& p3, video::Rotation rotation);
// Turn screen-axis offsets into texture-axis offsets under the rotation.
void rotateTextureCoordOffsets(Point& o0, Point& o1, Point& o2, Point& o3, video::Rotation rotation);

// The sprite sized by the transform's scale behaviour into the viewport, centred on it.
Sprite fitInViewport(Sprite const& sprite, QRectF const& viewport, video::LayerTransform const& transform);
// The sprite's rect scaled by factor about its centre.
Sprite scale(Sprite const& sprite, qreal factor);
// The sprite centred on the viewport; along an axis where it is larger than the viewport it is moved so that the
// anchor (0 to 1) picks the visible part: 0 shows its left or top, 1 its right or bottom.
Sprite anchorInViewport(Sprite const& sprite, QRectF const& viewport, QPointF const& anchor);
// The part of the sprite inside the viewport, showing the same texels at the same target positions.
Sprite cropToViewport(Sprite const& sprite, QRectF const& viewport);
// The sprite with its corner positions in normalized device coordinates of a target of that size.
Sprite calculateVBO(Sprite const& sprite, QSizeF const& targetSize);

// The painter's placement of a sprite in one go: fitted into the viewport, zoomed by the transform's factor,
// anchored, cut to the viewport and given its positions in a target of that size.
Sprite placeSprite(Sprite const& sprite, QRectF const& viewport, video::LayerTransform const& transform,
                   QSizeF const& targetSize);

} // namespace core::gl

/*
 * Works out where a picture lands on a target and which part of its texture each corner shows.
 * SpriteFactory turns crop, flips and rotation into texture coordinates; placeSprite then fits,
 * scales, anchors and crops the rect in target pixels and converts it to clip coordinates. The
 * steps take a sprite and return a changed copy. Corners keep one order throughout: left-lower,
 * right-lower, left-upper, right-upper as seen on screen.
 */
#include "libcore/video/gl/painter/sprite.h"

#include "libcore/video/gl/texture.h"

#include <algorithm>
#include <cmath>
#include <utility>

namespace core::gl {

namespace {

// Rotations outside 0 to 3 can reach a transform in memory; a draw counts them modulo 4.
int quarterTurns(video::Rotation rotation)
{
    // The remainder takes the sign of the dividend: -1 gives -1 and is lifted to 3, while 5 gives
    // 1.
    int const turns = static_cast<std::int32_t>(rotation) % 4;
    return turns < 0 ? turns + 4 : turns;
}

bool sidesExchanged(video::Rotation rotation)
{
    int const turns = quarterTurns(rotation);
    return turns == 1 || turns == 3;
}

// The sprite's corner positions before calculateVBO places it.
constexpr Point kUnplacedPositions[4] = {{-1.0f, 1.0f}, {1.0f, 1.0f}, {-1.0f, -1.0f}, {1.0f, -1.0f}};

void setUnplacedPositions(Sprite& sprite)
{
    for (int i = 0; i < 4; ++i)
        sprite.vertices[i].position = kUnplacedPositions[i];
}

// A texture coordinate of a span that may be empty: an empty texture shows nothing, never NaN.
double spanFraction(double part, double whole)
{
    return whole != 0.0 ? part / whole : 0.0;
}

} // namespace

SpriteFactory::SpriteFactory(Texture* texture, QRectF const& rect)
{
    reset(texture, rect);
}

void SpriteFactory::reset(Texture* texture, QRectF const& rect)
{
    resetTexture(texture, rect);
    m_rotation = video::Rotation::None;
    m_flipHorizontal = false;
    m_flipVertical = false;
}

void SpriteFactory::resetTexture(Texture* texture, QRectF const& rect)
{
    m_texture = texture;
    if (texture) {
        m_textureRect = QRectF(0, 0, texture->width(), texture->height());
        m_cropRect = m_textureRect.intersected(rect);
    } else {
        // Without a texture the rect is both whole and crop, so the coordinates run from 0 to 1
        // across it.
        m_textureRect = rect;
        m_cropRect = rect;
    }
}

void SpriteFactory::setRotation(video::Rotation rotation)
{
    m_rotation = rotation;
}

// Each call toggles, so the same flip set twice cancels out.
void SpriteFactory::setFlip(video::Flip flip)
{
    if (flip == video::Flip::Horizontal)
        m_flipHorizontal = !m_flipHorizontal;
    else if (flip == video::Flip::Vertical)
        m_flipVertical = !m_flipVertical;
}

// An upright or half-turned sprite keeps the crop's position, which drawNoise relies on; a quarter
// turn starts at the origin. For frames fitInViewport replaces the position anyway.
QRectF SpriteFactory::calculateScreenRect() const
{
    if (sidesExchanged(m_rotation))
        return QRectF(0, 0, m_cropRect.height(), m_cropRect.width());
    return m_cropRect;
}

void SpriteFactory::calculateTextureRect(Point& p0, Point& p1, Point& p2, Point& p3) const
{
    // A 200-wide texture cropped from x = 50 to its right edge gives sL = 50 / 200 = 0.25 and sR =
    // 0.25 + 150 / 200 = 1.
    double const sL = spanFraction(m_cropRect.x() - m_textureRect.x(), m_textureRect.width());
    double const sR = sL + spanFraction(m_cropRect.width(), m_textureRect.width());
    double const tT = spanFraction(m_cropRect.y() - m_textureRect.y(), m_textureRect.height());
    double const tB = tT + spanFraction(m_cropRect.height(), m_textureRect.height());

    Point lb{float(sL), float(tB)};
    Point rb{float(sR), float(tB)};
    Point lt{float(sL), float(tT)};
    Point rt{float(sR), float(tT)};
    // The mirrored span is negated as well as reversed, so a full width runs from -1 to 0 and
    // still increases to the right. cropToViewport depends on that: it adds the same offsets
    // whether or not the picture is flipped.
    if (m_flipHorizontal) {
        lb = {-float(sR), float(tB)};
        rb = {-float(sL), float(tB)};
        lt = {-float(sR), float(tT)};
        rt = {-float(sL), float(tT)};
    }
    if (m_flipVertical) {
        std::swap(lb, lt);
        std::swap(rb, rt);
        for (Point* p : {&lb, &rb, &lt, &rt})
            p->y = -p->y;
    }

    // One turn is clockwise: the picture's left-upper corner moves to the screen's right-upper,
    // p3.
    switch (quarterTurns(m_rotation)) {
    case 1:
        p0 = rb, p1 = rt, p2 = lb, p3 = lt;
        break;
    case 2:
        p0 = rt, p1 = lt, p2 = rb, p3 = lb;
        break;
    case 3:
        p0 = lt, p1 = lb, p2 = rt, p3 = rb;
        break;
    default:
        p0 = lb, p1 = rb, p2 = lt, p3 = rt;
        break;
    }
}

Sprite SpriteFactory::makeSprite() const
{
    Sprite sprite;
    sprite.texture = m_texture;
    sprite.rotation = m_rotation;
    sprite.rect = calculateScreenRect();
    calculateTextureRect(sprite.vertices[0].texturePosition, sprite.vertices[1].texturePosition,
                         sprite.vertices[2].texturePosition, sprite.vertices[3].texturePosition);
    setUnplacedPositions(sprite);
    return sprite;
}

// On unrotated corners this matches the factory's flips: left and right coordinates 0 and 1 become
// -1 and 0.
void flipTextureRect(Point& p0, Point& p1, Point& p2, Point& p3, video::Flip flip)
{
    if (flip == video::Flip::Horizontal) {
        Point const o0 = p0, o1 = p1, o2 = p2, o3 = p3;
        p0 = {-o1.x, o1.y};
        p1 = {-o0.x, o0.y};
        p2 = {-o3.x, o3.y};
        p3 = {-o2.x, o2.y};
    } else if (flip == video::Flip::Vertical) {
        Point const o0 = p0, o1 = p1, o2 = p2, o3 = p3;
        p0 = {o2.x, -o2.y};
        p2 = {o0.x, -o0.y};
        p1 = {o3.x, -o3.y};
        p3 = {o1.x, -o1.y};
    }
}

void rotateTextureRect(Point& p0, Point& p1, Point& p2, Point& p3, video::Rotation rotation)
{
    // The points are references that get overwritten below, so the assignments read from copies.
    Point const o0 = p0, o1 = p1, o2 = p2, o3 = p3;
    switch (quarterTurns(rotation)) {
    case 1:
        p0 = o1, p1 = o3, p2 = o0, p3 = o2;
        break;
    case 2:
        p0 = o3, p1 = o2, p2 = o1, p3 = o0;
        break;
    case 3:
        p0 = o2, p1 = o0, p2 = o3, p3 = o1;
        break;
    default:
        break;
    }
}

// Turns offsets measured along the screen into texture axes. Under one clockwise turn, moving
// right on screen means moving up the texture, so (0.1, 0) becomes (0, -0.1).
void rotateTextureCoordOffsets(Point& o0, Point& o1, Point& o2, Point& o3, video::Rotation rotation)
{
    int const turns = quarterTurns(rotation);
    for (Point* o : {&o0, &o1, &o2, &o3}) {
        Point const p = *o;
        switch (turns) {
        case 1:
            *o = {p.y, -p.x};
            break;
        case 2:
            *o = {-p.x, -p.y};
            break;
        case 3:
            *o = {-p.y, p.x};
            break;
        default:
            break;
        }
    }
}

Sprite fitInViewport(Sprite const& sprite, QRectF const& viewport, video::LayerTransform const& transform)
{
    Sprite fitted = sprite;
    QSizeF const size = transform.scaleSize(sprite.rect.size(), viewport.size());
    QPointF const centre = viewport.topLeft() + QPointF(viewport.width() / 2, viewport.height() / 2);
    fitted.rect = QRectF(centre - QPointF(size.width() / 2, size.height() / 2), size);
    return fitted;
}

// Grows about the sprite's own centre: 100 wide at x = 0 with factor 2 becomes 200 wide at x =
// -50.
Sprite scale(Sprite const& sprite, qreal factor)
{
    Sprite scaled = sprite;
    QRectF const& r = sprite.rect;
    QSizeF const size = r.size() * factor;
    scaled.rect = QRectF(r.x() + r.width() / 2 - size.width() / 2, r.y() + r.height() / 2 - size.height() / 2,
                         size.width(), size.height());
    return scaled;
}

// The anchor acts only on an axis where the sprite is larger than the viewport; otherwise the
// sprite is centred. For 150 in a viewport of 100 at 0, the overflow is 50 and anchors 0, 0.5 and
// 1 give x = 0, -25 and -50.
Sprite anchorInViewport(Sprite const& sprite, QRectF const& viewport, QPointF const& anchor)
{
    Sprite anchored = sprite;
    QSizeF const size = sprite.rect.size();
    qreal const overflowX = std::max(size.width() - viewport.width(), 0.0);
    qreal const overflowY = std::max(size.height() - viewport.height(), 0.0);
    anchored.rect.moveTopLeft(
        QPointF(viewport.x() + viewport.width() / 2 - size.width() / 2 + (0.5 - anchor.x()) * overflowX,
                viewport.y() + viewport.height() / 2 - size.height() / 2 + (0.5 - anchor.y()) * overflowY));
    return anchored;
}

Sprite cropToViewport(Sprite const& sprite, QRectF const& viewport)
{
    QRectF const& rect = sprite.rect;
    if (viewport.contains(rect))
        return sprite;

    QRectF const cut = rect.intersected(viewport);
    // Past this check the rect has width and height, so the divisions below have no zero divisor.
    if (cut.width() <= 0 || cut.height() <= 0) {
        Sprite empty;
        empty.texture = sprite.texture;
        empty.rotation = sprite.rotation;
        return empty;
    }

    // Left and top cuts are zero or positive, right and bottom zero or negative. A rect from -25
    // to 125 in a viewport of 0 to 100 gives 25 and -25, which moves a 0 to 1 span to 1/6 and 5/6.
    double const left = cut.x() - rect.x();
    double const right = (cut.x() + cut.width()) - (rect.x() + rect.width());
    double const top = cut.y() - rect.y();
    double const bottom = (cut.y() + cut.height()) - (rect.y() + rect.height());

    // Corners 0 and 3 are diagonally opposite under every rotation, so they span both texture axes.
    Point const& a = sprite.vertices[0].texturePosition;
    Point const& b = sprite.vertices[3].texturePosition;
    double const sSpan = std::abs(double(a.x) - double(b.x));
    double const tSpan = std::abs(double(a.y) - double(b.y));
    // After a quarter turn the screen's width runs along the texture's vertical axis.
    bool const exchanged = sidesExchanged(sprite.rotation);
    double const perPixelX = (exchanged ? tSpan : sSpan) / rect.width();
    double const perPixelY = (exchanged ? sSpan : tSpan) / rect.height();

    Point offsets[4] = {
        {float(left * perPixelX), float(bottom * perPixelY)},
        {float(right * perPixelX), float(bottom * perPixelY)},
        {float(left * perPixelX), float(top * perPixelY)},
        {float(right * perPixelX), float(top * perPixelY)},
    };
    rotateTextureCoordOffsets(offsets[0], offsets[1], offsets[2], offsets[3], sprite.rotation);

    Sprite cropped = sprite;
    cropped.rect = cut;
    for (int i = 0; i < 4; ++i)
        cropped.vertices[i].texturePosition = sprite.vertices[i].texturePosition + offsets[i];
    setUnplacedPositions(cropped);
    return cropped;
}

Sprite calculateVBO(Sprite const& sprite, QSizeF const& targetSize)
{
    Sprite placed = sprite;
    if (targetSize.width() <= 0 || targetSize.height() <= 0)
        return placed;
    double const kx = 1.0 / targetSize.width();
    double const ky = 1.0 / targetSize.height();
    QRectF const& r = sprite.rect;
    // Pixel row 0 maps to y = -1, the target texture's first row, so the top of the picture is
    // stored first. A 100 by 100 rect at the origin of a 200 by 100 target spans x from -1 to 0
    // and y from -1 to 1.
    double const left = 2 * r.x() * kx - 1;
    double const right = 2 * (r.x() + r.width()) * kx - 1;
    double const upper = 2 * r.y() * ky - 1;
    double const lower = 2 * (r.y() + r.height()) * ky - 1;
    placed.vertices[0].position = {float(left), float(lower)};
    placed.vertices[1].position = {float(right), float(lower)};
    placed.vertices[2].position = {float(left), float(upper)};
    placed.vertices[3].position = {float(right), float(upper)};
    return placed;
}

// The order matters: anchoring needs the final size to know the overflow, and cropping needs the
// final position. Only then are the pixels converted to clip coordinates.
Sprite placeSprite(Sprite const& sprite, QRectF const& viewport, video::LayerTransform const& transform,
                   QSizeF const& targetSize)
{
    Sprite placed = fitInViewport(sprite, viewport, transform);
    placed = scale(placed, qreal(transform.scale));
    placed = anchorInViewport(placed, viewport, transform.position);
    placed = cropToViewport(placed, viewport);
    return calculateVBO(placed, targetSize);
}

} // namespace core::gl

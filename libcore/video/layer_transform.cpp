/*
 * Turns a layer's fit, zoom, pan, turn and flips into one placement of the picture, then draws
 * from it or reports what a draw would cover. The geometry is worked out in place, which drawing,
 * the painted area, the pixel report and the one-to-one check all start from, so a change there
 * moves them together. The translate, rotate, scale sequence is written out both in paintedArea
 * and in drawImageWithTransform, and the two must stay in step. Drawing takes a transform as it
 * stands; reading one from a stream passes it through makeValid first.
 */
#include "libcore/video/layer_transform.h"

#include "libcore/video/helpers/scaled_image.h"

#include <QDataStream>
#include <QImage>
#include <QPainter>
#include <QRect>
#include <QTransform>

#include <algorithm>
#include <cmath>
#include <optional>
#include <stdexcept>
#include <utility>

namespace core::video {

namespace {

// A rotation counted modulo 4, never negative, whatever value it holds.
Rotation normalisedRotation(std::int64_t turns)
{
    // The remainder of a negative number is negative or zero in C++, hence the added 4: -1 gives
    // -1, then 3, a turn of 270 degrees; 5 gives 1, then 5, then 1.
    return static_cast<Rotation>(((turns % 4) + 4) % 4);
}

qreal clampedOr(qreal value, qreal low, qreal high, qreal fallback)
{
    // Damaged stored values can be NaN, which no clamp turns into a number.
    return std::isnan(value) ? fallback : std::clamp(value, low, high);
}

} // namespace

QSizeF LayerTransform::scaleSize(QSizeF const& source, QSizeF const& target) const
{
    switch (scaleBehavior) {
    case ScaleBehavior::Fit:
        return source.scaled(target, Qt::KeepAspectRatio);
    case ScaleBehavior::Fill:
        return source.scaled(target, Qt::KeepAspectRatioByExpanding);
    // Ends at the target's height, whatever the width. For a 100x100 target, a 100x200 source
    // covers it as 100x200 and shrinks to 50x100, while a 200x100 source already has the height
    // and stays 200 wide.
    case ScaleBehavior::FitByHeight: {
        QSizeF covering = source.scaled(target, Qt::KeepAspectRatioByExpanding);
        if (covering.height() > target.height())
            covering = QSizeF(covering.width() * target.height() / covering.height(), target.height());
        return covering;
    }
    // The same with the axes exchanged: for a 100x100 target, a 200x100 source becomes 100x50 and
    // a 100x200 source stays 100x200.
    case ScaleBehavior::FitByWidth: {
        QSizeF covering = source.scaled(target, Qt::KeepAspectRatioByExpanding);
        if (covering.width() > target.width())
            covering = QSizeF(target.width(), covering.height() * target.width() / covering.width());
        return covering;
    }
    case ScaleBehavior::Stretch:
        return target;
    }
    // Reached by a value outside the enumeration, which a transform that never went through
    // makeValid can hold; it is treated as Fit.
    return source.scaled(target, Qt::KeepAspectRatio);
}

LayerTransform makeValid(LayerTransform const& transform)
{
    LayerTransform const defaults;
    LayerTransform valid = transform;
    valid.scale = float(clampedOr(qreal(transform.scale), 1.0, 4.0, qreal(defaults.scale)));
    valid.position = QPointF(clampedOr(transform.position.x(), 0.0, 1.0, defaults.position.x()),
                             clampedOr(transform.position.y(), 0.0, 1.0, defaults.position.y()));
    // The unsigned cast lets one comparison catch both ends: -1 becomes 4294967295, which is above
    // 4.
    if (static_cast<std::uint32_t>(transform.scaleBehavior) > static_cast<std::uint32_t>(ScaleBehavior::Stretch))
        valid.scaleBehavior = ScaleBehavior::Fit;
    return valid;
}

Rotation sum(Rotation a, Rotation b)
{
    // In 64 bits: two extreme 32-bit values must not overflow before the remainder is taken.
    return normalisedRotation(std::int64_t(static_cast<std::int32_t>(a)) + static_cast<std::int32_t>(b));
}

// Unlike place, this does not count modulo 4: a rotation of 5 gives 0 here but draws as a quarter
// turn. Passing the value through sum with None first brings it into range.
float rotationToDegrees(Rotation rotation)
{
    switch (rotation) {
    case Rotation::Rotate90:
        return 90.0f;
    case Rotation::Rotate180:
        return 180.0f;
    case Rotation::Rotate270:
        return 270.0f;
    case Rotation::None:
        break;
    }
    return 0.0f;
}

void rotatePoints(QPointF& p1, QPointF& p2, QPointF& p3, QPointF& p4, Rotation rotation)
{
    switch (rotation) {
    case Rotation::Rotate90: {
        // Each assignment overwrites the value the next corner would need, so the last one is
        // saved first: A, B, C, D becomes D, A, B, C.
        QPointF const last = p4;
        p4 = p3;
        p3 = p2;
        p2 = p1;
        p1 = last;
        break;
    }
    case Rotation::Rotate180:
        std::swap(p1, p3);
        std::swap(p2, p4);
        break;
    case Rotation::Rotate270: {
        QPointF const first = p1;
        p1 = p2;
        p2 = p3;
        p3 = p4;
        p4 = first;
        break;
    }
    case Rotation::None:
        break;
    }
}

// Flips and quarter turns do not commute, so callers must keep to one order: A, B, C, D turned by
// 90 and then flipped this way gives A, D, C, B, but flipped and then turned gives C, B, A, D.
void flipPointsHorizontal(QPointF& p1, QPointF& p2, QPointF& p3, QPointF& p4)
{
    std::swap(p1, p2);
    std::swap(p3, p4);
}

void flipPointsVertical(QPointF& p1, QPointF& p2, QPointF& p3, QPointF& p4)
{
    std::swap(p1, p4);
    std::swap(p2, p3);
}

namespace {

// Where the source part lands in the target: a transform from the part's centred rectangle (placed) to the target's
// coordinates. Empty for an empty source or target, or a picture that scales to nothing.
struct Placement
{
    // The point in the target's coordinates where the picture's centre lands; it may lie outside
    // the target when a zoomed picture is panned.
    QPointF centre;
    qreal degrees = 0;
    // Negative for a mirrored axis. The scale acts on the picture before the turn, so a flip is
    // along the picture's own axes, not the screen's.
    qreal scaleX = 1;
    qreal scaleY = 1;
    QRectF placed;
};

// The pixel rectangle, inclusive corners, that a painted area is reported as.
QRect paintedPixels(QRectF const& painted)
{
    // QRect's right and bottom are the last pixels inside, hence the -1: an area from 0 to 100 is
    // reported as 0 to 99, a width of 100.
    return QRect(QPoint(qRound(painted.left()), qRound(painted.top())),
                 QPoint(qRound(painted.right()) - 1, qRound(painted.bottom()) - 1));
}

std::optional<Placement> place(QRectF const& target, QRectF const& source, LayerTransform const* transform)
{
    if (source.width() <= 0 || source.height() <= 0 || target.width() <= 0 || target.height() <= 0)
        return std::nullopt;
    LayerTransform const defaults;
    LayerTransform const& t = transform ? *transform : defaults;

    // A rotation of 5 is a quarter turn like 1, and needs the same swap of width and height.
    Rotation const rotation = normalisedRotation(static_cast<std::int32_t>(t.rotation));
    bool const quarterTurn = rotation == Rotation::Rotate90 || rotation == Rotation::Rotate270;
    // The fit is made for the picture as it looks after the turn: 1920x1080 turned by 90 counts as
    // 1080x1920, and fits a 1920x1080 target as 607.5x1080.
    QSizeF const s = quarterTurn ? source.size().transposed() : source.size();
    QSizeF const f = t.scaleSize(s, target.size()) * qreal(t.scale);
    if (f.width() <= 0 || f.height() <= 0)
        return std::nullopt;
    // A picture smaller than the target is centred; the pan position only moves an axis along which it overflows.
    QPointF const overflow(std::max(f.width() - target.width(), 0.0), std::max(f.height() - target.height(), 0.0));
    // For a target 100 wide at 0 and a picture 200 wide, the overflow is 100. Position 0 puts the
    // centre at 100, so the left edges meet; position 1 puts it at 0, so the right edges meet.
    QPointF const centre(target.left() + target.width() * 0.5 + overflow.x() * (0.5 - t.position.x()),
                         target.top() + target.height() * 0.5 + overflow.y() * (0.5 - t.position.y()));
    qreal const kx = f.width() / s.width();
    qreal const ky = f.height() / s.height();

    Placement placement;
    placement.centre = centre;
    placement.degrees = qreal(static_cast<std::int32_t>(rotation)) * 90.0;
    placement.scaleX = t.flipHorizontal ? -kx : kx;
    placement.scaleY = t.flipVertical ? -ky : ky;
    // Centred on the origin so that the turn, zoom and flips pivot about the picture's middle. It
    // keeps the unturned size, because the rotation itself does the turning.
    placement.placed = QRectF(-source.width() / 2, -source.height() / 2, source.width(), source.height());
    return placement;
}

} // namespace

void storePaintedPixels(QImage const& image, QRectF const& target, QRectF const& source,
                        LayerTransform const* transform, QRect* out)
{
    // The placement is only tested here. Without the test, paintedArea's empty rectangle would
    // overwrite out.
    if (!out || image.isNull() || !place(target, source, transform))
        return;
    // paintedArea's rectangle is the one drawImageWithTransform rounds on an untransformed painter.
    QRectF const painted = paintedArea(target, source, transform);
    *out = paintedPixels(painted);
}

bool drawsOneToOne(QSize const& imageSize, QRectF const& target, QRectF const& source, LayerTransform const* transform,
                   QSize const& device)
{
    std::optional<Placement> const placement = place(target, source, transform);
    if (!placement || imageSize != device || source != QRectF(QPointF(0, 0), QSizeF(imageSize)))
        return false;
    if (placement->degrees != 0 || placement->scaleX != 1 || placement->scaleY != 1)
        return false;
    QPointF const topLeft = placement->centre + placement->placed.topLeft();
    // A matching origin is not enough, since the target also clips. A 1920x1080 image in a 960x540
    // target with zoom 2 and position (0, 0) has scale 1 and starts at the origin, yet three
    // quarters of it are cut off.
    return topLeft == QPointF(0, 0) && target.contains(QRectF(QPointF(0, 0), QSizeF(device)));
}

QRectF paintedArea(QRectF const& target, QRectF const& source, LayerTransform const* transform)
{
    std::optional<Placement> const placement = place(target, source, transform);
    if (!placement)
        return {};
    // The steps the painter takes in drawImageWithTransform, on an untransformed painter.
    QTransform mapping;
    mapping.translate(placement->centre.x(), placement->centre.y());
    mapping.rotate(placement->degrees);
    mapping.scale(placement->scaleX, placement->scaleY);
    // Turns are multiples of 90 degrees, so the bounding rectangle mapRect returns is the
    // picture's own outline, with no slack at the corners.
    return mapping.mapRect(placement->placed).intersected(target);
}

void drawImageWithTransform(QImage const& image, QPainter* painter, QRectF const& target, QRectF const& source,
                            LayerTransform const* transform, QRect* out)
{
    // Checked before the image, so a null painter throws even when there is nothing to draw.
    if (!painter)
        throw std::invalid_argument("drawImageWithTransform: no painter");
    if (image.isNull())
        return;
    std::optional<Placement> const placement = place(target, source, transform);
    if (!placement)
        return;

    painter->save();
    // The clip has to be set before the painter is moved, because target is in the caller's
    // coordinates. Intersecting keeps a clip the caller already set.
    painter->setClipRect(target, Qt::IntersectClip);
    painter->translate(placement->centre);
    painter->rotate(placement->degrees);
    painter->scale(placement->scaleX, placement->scaleY);
    helpers::drawScaledImage(painter, placement->placed, image, source);
    if (out) {
        // Has to run before restore, which discards the mapping it reads.
        QRectF const painted = painter->transform().mapRect(placement->placed).intersected(target);
        *out = paintedPixels(painted);
    }
    painter->restore();
}

void drawImageWithTransform(QImage const& image, QPainter* painter, QRectF const& target,
                            LayerTransform const* transform, QRect* out)
{
    drawImageWithTransform(image, painter, target, QRectF(0, 0, image.width(), image.height()), transform, out);
}

QDataStream& operator<<(QDataStream& stream, LayerTransform const& transform)
{
    // Values go out as they are held, without makeValid; the reader repairs them. The GPU filter
    // is left out, as a pointer means nothing once stored.
    stream << qint32(transform.rotation) << transform.flipVertical << transform.flipHorizontal << transform.scale
           << transform.position << qint32(transform.scaleBehavior);
    return stream;
}

QDataStream& operator>>(QDataStream& stream, LayerTransform& transform)
{
    if (stream.status() != QDataStream::Ok)
        return stream;
    qint32 rotation = 0;
    LayerTransform read;
    qint32 behavior = 0;
    stream >> rotation >> read.flipVertical >> read.flipHorizontal >> read.scale >> read.position >> behavior;
    // A short stream reads zeros past its end; none of them may reach the target.
    if (stream.status() != QDataStream::Ok)
        return stream;
    // Normalised here because makeValid copies the rotation unchanged.
    read.rotation = normalisedRotation(rotation);
    read.scaleBehavior = static_cast<ScaleBehavior>(behavior);
    // The freshly built value has a null filter, so without this line the assignment below would
    // clear the target's.
    read.gpuLayerTransform = transform.gpuLayerTransform;
    transform = makeValid(read);
    return stream;
}

void registerLayerTransformMetaType()
{
    // A function-local static: one registration however many threads ask at once.
    static bool const registered = [] {
        // The stream operators belong to the type's id. The second name is an alias for that same
        // id, so it needs no operators of its own.
        qRegisterMetaTypeStreamOperators<LayerTransform>("core::video::LayerTransform");
        qRegisterMetaType<LayerTransform>("video_transform");
        return true;
    }();
    (void)registered;
}

} // namespace core::video

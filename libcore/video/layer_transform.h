#pragma once

#include <QMetaType>
#include <QPointF>
#include <QRectF>
#include <QSizeF>

#include <cstdint>

class QDataStream;
class QImage;
class QPainter;
class QRect;
class QSize;

namespace core::video::render {
class IGpuLayerTransform;
}

namespace core::video {

// Quarter turns clockwise on screen. Values outside 0 to 3 can reach a transform in memory; what draws or is read
// from a stream counts them modulo 4.
enum class Rotation : std::int32_t
{
    None = 0,
    Rotate90 = 1,
    Rotate180 = 2,
    Rotate270 = 3,
};

// How a picture's size is fitted into a target size.
enum class ScaleBehavior : std::int32_t
{
    Fit = 0,
    Fill = 1,
    FitByHeight = 2,
    FitByWidth = 3,
    Stretch = 4,
};

// How a layer's picture sits inside the layer's rectangle. Default-constructed it changes nothing: the picture is
// fitted into the rectangle, centred.
struct LayerTransform
{
    Rotation rotation = Rotation::None;
    bool flipVertical = false;
    bool flipHorizontal = false;
    // Zoom applied after the scale behaviour, 1 to 4.
    float scale = 1.0f;
    // Where the visible window lies inside a picture larger than the rectangle, each coordinate 0 to 1.
    QPointF position{0.5, 0.5};
    ScaleBehavior scaleBehavior = ScaleBehavior::Fit;
    // The GPU filter a back-end's painter applies during one draw; not owned, null for none.
    render::IGpuLayerTransform* gpuLayerTransform = nullptr;

    // The source size fitted into the target by the scale behaviour, without the zoom.
    QSizeF scaleSize(QSizeF const& source, QSizeF const& target) const;
};

// The transform with the zoom clamped to [1, 4], each pan coordinate to [0, 1] and a scale behaviour outside 0 to 4
// (negative ones included) replaced by fit. A zoom or pan coordinate that is not a number takes its default.
// Rotation, flips and the GPU filter are copied as they are.
LayerTransform makeValid(LayerTransform const& transform);

// The rotation a, then b: (a + b) modulo 4, never negative.
Rotation sum(Rotation a, Rotation b);
// 90, 180 or 270 for the rotations 1 to 3; 0 for anything else.
float rotationToDegrees(Rotation rotation);

// The four corners of a quad in clockwise order from its top-left, moved as the rotation moves them: 1 shifts every
// value one place forward (p2 takes p1's), 2 swaps the opposite corners, 3 shifts back; other values leave them.
void rotatePoints(QPointF& p1, QPointF& p2, QPointF& p3, QPointF& p4, Rotation rotation);
// Mirror the quad left to right (p1 with p2, p3 with p4) or top to bottom (p1 with p4, p2 with p3).
void flipPointsHorizontal(QPointF& p1, QPointF& p2, QPointF& p3, QPointF& p4);
void flipPointsVertical(QPointF& p1, QPointF& p2, QPointF& p3, QPointF& p4);

// Draws the source part of the image into the target rectangle with the transform (null means the default one),
// clipped to the target; the painter's state is restored afterwards. When out is given it receives the painted
// pixel rectangle: the mapped picture intersected with the target, with inclusive corners. Nothing is drawn, and
// out is left alone, for a null image or an empty source or target. Throws std::invalid_argument for a null painter.
void drawImageWithTransform(QImage const& image, QPainter* painter, QRectF const& target, QRectF const& source,
                            LayerTransform const* transform, QRect* out);
// The part of target that drawImageWithTransform paints with that source part, in the target's coordinates (the
// exact, unrounded rectangle); empty when it paints nothing.
QRectF paintedArea(QRectF const& target, QRectF const& source, LayerTransform const* transform);
// Whether drawImageWithTransform of an image of that size, on an untransformed painter of a device of that size,
// lays the whole image on the whole device pixel for pixel: no scaling, turn or flip, at the device's origin.
bool drawsOneToOne(QSize const& imageSize, QRectF const& target, QRectF const& source, LayerTransform const* transform,
                   QSize const& device);
// What drawImageWithTransform stores in out on an untransformed painter, without drawing; out is left alone where
// it would draw nothing.
void storePaintedPixels(QImage const& image, QRectF const& target, QRectF const& source,
                        LayerTransform const* transform, QRect* out);
void drawImageWithTransform(QImage const& image, QPainter* painter, QRectF const& target,
                            LayerTransform const* transform, QRect* out);

// The stored form, in this order: rotation (qint32), flipVertical and flipHorizontal (one byte each), scale (through
// the stream's float operator: an 8-byte double at the default precision), position (two doubles, x then y) and
// scaleBehavior (qint32). Stored settings depend on it, so it never changes. Reading makes the values valid as
// makeValid does and counts the rotation modulo 4; the GPU filter of the target is kept. A stream that ends early
// or is already failed leaves the target as it was and keeps its failed status.
QDataStream& operator<<(QDataStream& stream, LayerTransform const& transform);
QDataStream& operator>>(QDataStream& stream, LayerTransform& transform);

// Registers the type with its stream form under "core::video::LayerTransform", and under the older name
// "video_transform" that earlier settings stored it with. Safe to call from several threads, any number of times.
void registerLayerTransformMetaType();

} // namespace core::video

Q_DECLARE_METATYPE(core::video::LayerTransform)

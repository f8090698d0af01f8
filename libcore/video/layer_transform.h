#pragma once

#include <QPointF>
#include <QRectF>
#include <QSizeF>

#include <cstdint>

class QImage;
class QPainter;
class QRect;

namespace core::video::render {
class IGpuLayerTransform;
}

namespace core::video {

// Quarter turns clockwise on screen.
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

// Draws the source part of the image into the target rectangle with the transform (null means the default one),
// clipped to the target; the painter's state is restored afterwards. When out is given it receives the painted
// pixel rectangle: the mapped picture intersected with the target, with inclusive corners. Nothing is drawn, and
// out is left alone, for a null image or an empty source or target. Throws std::invalid_argument for a null painter.
void drawImageWithTransform(QImage const& image, QPainter* painter, QRectF const& target, QRectF const& source,
                            LayerTransform const* transform, QRect* out);
void drawImageWithTransform(QImage const& image, QPainter* painter, QRectF const& target,
                            LayerTransform const* transform, QRect* out);

} // namespace core::video

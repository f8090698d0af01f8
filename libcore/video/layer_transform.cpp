#include "libcore/video/layer_transform.h"

#include <QImage>
#include <QPainter>
#include <QRect>

#include <algorithm>
#include <stdexcept>

namespace core::video {

QSizeF LayerTransform::scaleSize(QSizeF const& source, QSizeF const& target) const
{
    switch (scaleBehavior) {
    case ScaleBehavior::Fit:
        return source.scaled(target, Qt::KeepAspectRatio);
    case ScaleBehavior::Fill:
        return source.scaled(target, Qt::KeepAspectRatioByExpanding);
    case ScaleBehavior::FitByHeight: {
        QSizeF covering = source.scaled(target, Qt::KeepAspectRatioByExpanding);
        if (covering.height() > target.height())
            covering = QSizeF(covering.width() * target.height() / covering.height(), target.height());
        return covering;
    }
    case ScaleBehavior::FitByWidth: {
        QSizeF covering = source.scaled(target, Qt::KeepAspectRatioByExpanding);
        if (covering.width() > target.width())
            covering = QSizeF(target.width(), covering.height() * target.width() / covering.width());
        return covering;
    }
    case ScaleBehavior::Stretch:
        return target;
    }
    return source.scaled(target, Qt::KeepAspectRatio);
}

void drawImageWithTransform(QImage const& image, QPainter* painter, QRectF const& target, QRectF const& source,
                            LayerTransform const* transform, QRect* out)
{
    if (!painter)
        throw std::invalid_argument("drawImageWithTransform: no painter");
    if (image.isNull() || source.width() <= 0 || source.height() <= 0 || target.width() <= 0 || target.height() <= 0)
        return;
    LayerTransform const defaults;
    LayerTransform const& t = transform ? *transform : defaults;

    bool const quarterTurn = t.rotation == Rotation::Rotate90 || t.rotation == Rotation::Rotate270;
    QSizeF const s = quarterTurn ? source.size().transposed() : source.size();
    QSizeF const f = t.scaleSize(s, target.size()) * qreal(t.scale);
    if (f.width() <= 0 || f.height() <= 0)
        return;
    // A picture smaller than the target is centred; the pan position only moves an axis along which it overflows.
    QPointF const overflow(std::max(f.width() - target.width(), 0.0), std::max(f.height() - target.height(), 0.0));
    QPointF const centre(target.left() + target.width() * 0.5 + overflow.x() * (0.5 - t.position.x()),
                         target.top() + target.height() * 0.5 + overflow.y() * (0.5 - t.position.y()));
    qreal const kx = f.width() / s.width();
    qreal const ky = f.height() / s.height();

    painter->save();
    painter->setClipRect(target, Qt::IntersectClip);
    painter->translate(centre);
    painter->rotate(qreal(static_cast<std::int32_t>(t.rotation)) * 90.0);
    painter->scale(t.flipHorizontal ? -kx : kx, t.flipVertical ? -ky : ky);
    QRectF const placed(-source.width() / 2, -source.height() / 2, source.width(), source.height());
    painter->drawImage(placed, image, source);
    if (out) {
        QRectF const painted = painter->transform().mapRect(placed).intersected(target);
        *out = QRect(QPoint(qRound(painted.left()), qRound(painted.top())),
                     QPoint(qRound(painted.right()) - 1, qRound(painted.bottom()) - 1));
    }
    painter->restore();
}

void drawImageWithTransform(QImage const& image, QPainter* painter, QRectF const& target,
                            LayerTransform const* transform, QRect* out)
{
    drawImageWithTransform(image, painter, target, QRectF(0, 0, image.width(), image.height()), transform, out);
}

} // namespace core::video

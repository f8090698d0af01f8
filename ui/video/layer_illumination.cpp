#include "ui/video/layer_illumination.h"

#include <QColor>
#include <QPainter>
#include <QRegion>

namespace ui::video {

void drawLayerIllumination(QPainter* painter, QRect const& area, std::vector<QRect> const& layers, unsigned long index)
{
    if (!painter || layers.size() == 1 || index >= layers.size())
        return;
    // Only the part of the layer that shows is tinted: the layers stacked above it are cut out.
    QRegion region(area);
    for (std::size_t i = index + 1; i < layers.size(); ++i)
        region -= QRegion(layers[i]);

    painter->save();
    painter->setClipRegion(region, Qt::ReplaceClip);
    painter->setPen(Qt::NoPen);
    painter->setBrush(QColor(100, 255, 100, 100));
    painter->drawRect(layers[index].adjusted(0, 0, 1, 1));
    painter->restore();
}

} // namespace ui::video

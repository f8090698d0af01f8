/*
 * Turns a layer's normalised rectangle into pixels and places a panel within the visible part of a
 * layer.
 */
#include "ui/video/layer_controls/placement.h"

#include "ui/helpers/dpi.h"

#include <QWidget>

namespace ui::video::helper {

QRect layerGeometryToScreenGeometry(QRectF const& layerGeometry, QWidget const* widget)
{
    if (!widget)
        return {};
    double const width = widget->width();
    double const height = widget->height();
    return QRect(static_cast<int>(layerGeometry.x() * width), static_cast<int>(layerGeometry.y() * height),
                 static_cast<int>(layerGeometry.width() * width), static_cast<int>(layerGeometry.height() * height));
}

void layoutControlPanelInsideLayer(QWidget* panel, QRect const& area, QRect const& layerRect)
{
    if (!panel)
        return;
    QRect const visible = layerRect.intersected(area);
    int const left = layerRect.left();
    int const top = layerRect.top();
    // The result is relative to the layer's left edge, where the panel's parent starts: a layer
    // from -100 to 299, visible from 0, and a panel 200 wide give (100 + 399) / 2 - 199 / 2 = 249
    // - 99 = 150.
    int const x = ((visible.left() - left) + (visible.right() - left)) / 2 - (panel->width() - 1) / 2;
    int const y = visible.bottom() - top - ui::helpers::considerDpiY(16) - (panel->height() - 1);
    panel->move(x, y);
}

} // namespace ui::video::helper

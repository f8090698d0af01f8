#pragma once

#include <QRect>
#include <QRectF>

class QWidget;

// Where the overlay controls of a layer go on the widget that covers the scene's picture.
namespace ui::video::helper {

// The layer's rectangle, normalised to the picture (0 to 1 on both axes), in the widget's pixels: each edge and
// size multiplied by the widget's width or height and truncated toward zero. Without a widget, an invalid QRect.
QRect layerGeometryToScreenGeometry(QRectF const& layerGeometry, QWidget const* widget);

// Moves a panel, a child of the control that covers the layer's rectangle, inside the part of the layer that can be
// seen: centred across it, its bottom edge 16 DPI units above that part's bottom edge. `area` is where layers can
// be seen (the parent's whole rectangle, from (0, 0)); `layerRect` is the layer's rectangle in the same
// coordinates. The panel keeps its size.
void layoutControlPanelInsideLayer(QWidget* panel, QRect const& area, QRect const& layerRect);

} // namespace ui::video::helper

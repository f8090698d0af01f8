#pragma once

#include "libcore/video/gl/painter/filter_fragment_func.h"

#include <QRectF>

namespace core::gl {

// Clears what lies outside a rounded box, with a one-pixel soft edge.
class FilterRoundedRect : public FilterFragmentFunc
{
public:
    FilterRoundedRect();

    // A fraction of the shorter half side: 0 square corners, 1 fully round ends.
    void setCornerRadius(float radius);
    // In the drawn quad's texture coordinates, 0..1 on both axes; (0, 0, 1, 1) is the whole quad.
    void setClipRect(QRectF const& rect);

private:
    QRectF m_clipRect;
    float m_cornerRadius = 0.0f;
    Uniform* m_cornerRad = nullptr;
    Uniform* m_xBoxScale = nullptr;
    Uniform* m_yBoxScale = nullptr;
    Uniform* m_xPosOffset = nullptr;
    Uniform* m_yPosOffset = nullptr;
};

} // namespace core::gl

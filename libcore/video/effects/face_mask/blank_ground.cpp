#include "libcore/video/effects/face_mask/blank_ground.h"

namespace core::video::effects::face_modifications {

BlankGround::BlankGround(QColor const& color) : m_color(color) {}

void BlankGround::apply(QImage* frame)
{
    // A null frame has no pixels; QImage::fill leaves it alone.
    if (frame)
        frame->fill(m_color);
}

QColor BlankGround::color() const
{
    return m_color;
}

} // namespace core::video::effects::face_modifications

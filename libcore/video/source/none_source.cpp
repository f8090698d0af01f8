/*
 * Paints noise on every draw that has a painter, with no loading or failed phase.
 */
#include "libcore/video/source/none_source.h"

#include "libcore/video/interfaces/i_painter.h"
#include "libcore/video/source/info/blank_info.h"
#include "libcore/video/source/info/crop_info.h"
#include "libcore/video/source/info/info.h"
#include "libcore/video/source/info/none_info.h"

namespace core::video::source {

// The base class receives the new descriptor already wrapped in a shared pointer, so nothing here
// deletes it.
None::None(ICore* core, int id) : DurationSource(core, QSharedPointer<info::DurationInfo>(new info::NoneInfo()), id) {}

None::~None() = default;

int None::state() const
{
    return Ready;
}

// The source size is ignored: noise has none to report.
void None::draw(IPainter* painter, QRectF const& target, QSizeF*, QRect* paintedRect)
{
    if (painter)
        painter->drawNoise(target, paintedRect);
}

} // namespace core::video::source

#include "moc_none_source.cpp"

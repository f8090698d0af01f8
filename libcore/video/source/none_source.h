#pragma once

#include "libcore/video/source/duration_source.h"

namespace core::video::source {

// What a layer shows when it has nothing to show: noise. Makes its own descriptor; ready at once and never counted
// in the usage metrics.
class None : public DurationSource
{
    Q_OBJECT

public:
    None(ICore* core, int id);
    ~None() override;

    int state() const override;
    void draw(IPainter* painter, QRectF const& target, QSizeF* sourceSize, QRect* paintedRect) override;
};

} // namespace core::video::source

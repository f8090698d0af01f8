#pragma once

#include "libcore/video/source/duration_source.h"

namespace core::video::render {
class IContext;
}

namespace core::video::source::info {
class BlankInfo;
}

namespace core::video::source {

// A layer of one colour, the descriptor's. Ready at once.
class Blank : public DurationSource
{
    Q_OBJECT

public:
    Blank(ICore* core, QSharedPointer<info::BlankInfo> info, int id);
    ~Blank() override;

    int state() const override;
    // The source size is the target's own. The software pipeline fills the target; a GPU one stretches a 1 x 1
    // texture of the colour over it, made on the first draw from the colour at that moment.
    void draw(IPainter* painter, QRectF const& target, QSizeF* sourceSize, QRect* paintedRect) override;
    // Makes the texture on a GPU context; does nothing on another.
    void prepareBlankTexture(render::IContext* context);

private:
    struct Impl;
    std::unique_ptr<Impl> d;
};

} // namespace core::video::source

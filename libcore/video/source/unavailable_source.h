#pragma once

#include "libcore/video/source/duration_source.h"
#include "libcore/video/source/source.h"

namespace core::video::source {

// What a layer gets for a request whose source was given up before it finished loading: the request's own
// descriptor and id, the failed state (so the views show "Invalid source"), noise in the frame, and the
// descriptor's play time, so that a playlist moves on past it as it would past any failed item.
class Unavailable : public Source
{
    Q_OBJECT

public:
    Unavailable(ICore* core, QSharedPointer<info::Info> info, int id);
    ~Unavailable() override;

    int state() const override;
    void play() override;
    void pause() override;
    bool isPaused() const override;
    void draw(IPainter* painter, QRectF const& target, QSizeF* sourceSize, QRect* paintedRect) override;
    // The descriptor's duration for a timed kind, 0 for the others.
    unsigned int duration() const override;
    void setPosition(float position) override;
    float position() const override;

    // Measures play time with this clock from now on instead of the steady clock.
    void setClock(DurationSource::Clock clock);

private:
    struct Impl;
    std::unique_ptr<Impl> d;
};

} // namespace core::video::source

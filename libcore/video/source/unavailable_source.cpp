#include "libcore/video/source/unavailable_source.h"

#include "libcore/video/interfaces/i_painter.h"
#include "libcore/video/source/info/info.h"
#include "libcore/video/source/info/none_info.h"

namespace core::video::source {
namespace {

// Keeps the play time of the request. It runs over a None descriptor that mirrors the request's duration, so that
// it is not counted in the usage metrics as a second source of the request's kind.
class PlayTime : public DurationSource
{
public:
    PlayTime(ICore* core, QSharedPointer<info::NoneInfo> const& timing, int id) : DurationSource(core, timing, id) {}

    int state() const override { return Failed; }
    void draw(IPainter*, QRectF const&, QSizeF*, QRect*) override {}
};

} // namespace

struct Unavailable::Impl
{
    QSharedPointer<info::NoneInfo> timing = QSharedPointer<info::NoneInfo>::create();
    std::unique_ptr<PlayTime> playTime;
};

Unavailable::Unavailable(ICore* core, QSharedPointer<info::Info> info, int id)
    : Source(core, info, id), d(std::make_unique<Impl>())
{
    d->playTime = std::make_unique<PlayTime>(core, d->timing, id);
    if (auto const timed = info.dynamicCast<info::DurationInfo>()) {
        d->timing->setDuration(timed->duration());
        // The playlist may change the item's duration while it shows.
        connect(timed.data(), &info::DurationInfo::durationChanged, this,
                [timing = d->timing, descriptor = timed.data()] { timing->setDuration(descriptor->duration()); });
    }
}

Unavailable::~Unavailable() = default;

int Unavailable::state() const
{
    return Failed;
}

void Unavailable::play()
{
    d->playTime->play();
}

void Unavailable::pause()
{
    d->playTime->pause();
}

bool Unavailable::isPaused() const
{
    return d->playTime->isPaused();
}

void Unavailable::draw(IPainter* painter, QRectF const& target, QSizeF*, QRect* paintedRect)
{
    if (painter)
        painter->drawNoise(target, paintedRect);
}

unsigned int Unavailable::duration() const
{
    return d->playTime->duration();
}

void Unavailable::setPosition(float position)
{
    d->playTime->setPosition(position);
}

float Unavailable::position() const
{
    return d->playTime->position();
}

void Unavailable::setClock(DurationSource::Clock clock)
{
    d->playTime->setClock(std::move(clock));
}

} // namespace core::video::source

#include "moc_unavailable_source.cpp"

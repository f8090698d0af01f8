/*
 * Runs a fixed chain of effects over a stereo block: the first reads the caller's input and writes
 * dst, and each later one reworks dst, so the order given to the constructor matters.
 */
#include "libcore/audio/effects/effect.h"

#include <algorithm>
#include <vector>

namespace core::audio::effects {

struct Group::Impl
{
    std::vector<QSharedPointer<Effect>> effects;
};

Group::Group() : d(std::make_unique<Impl>()) {}

Group::Group(QSharedPointer<Effect> e1) : Group()
{
    d->effects = {std::move(e1)};
}

Group::Group(QSharedPointer<Effect> e1, QSharedPointer<Effect> e2) : Group()
{
    d->effects = {std::move(e1), std::move(e2)};
}

Group::Group(QSharedPointer<Effect> e1, QSharedPointer<Effect> e2, QSharedPointer<Effect> e3) : Group()
{
    d->effects = {std::move(e1), std::move(e2), std::move(e3)};
}

Group::Group(QSharedPointer<Effect> e1, QSharedPointer<Effect> e2, QSharedPointer<Effect> e3, QSharedPointer<Effect> e4)
    : Group()
{
    d->effects = {std::move(e1), std::move(e2), std::move(e3), std::move(e4)};
}

Group::~Group() = default;

void Group::process(float* dst, float const* src, unsigned int frames)
{
    // An empty chain passes the input through, so dst still gets a full block.
    if (d->effects.empty()) {
        if (dst != src) {
            std::copy(src, src + std::size_t(frames) * 2, dst);
        }
        return;
    }
    d->effects.front()->process(dst, src, frames);
    // From here on dst is both source and target, so these effects must work in place.
    for (std::size_t i = 1; i < d->effects.size(); ++i) {
        d->effects[i]->process(dst, dst, frames);
    }
}

} // namespace core::audio::effects

#pragma once

#include "libcore/video/titles/animation_clock.h"
#include "libcore/video/titles/i_painter_factory.h"

#include <memory>

namespace core::video::lower_third {

// Makes the painter of a title's animation type, or the null painter. A type outside the known ones (a value
// read back from the settings store is taken as stored) gets the plain painter, logged, so a title always has a
// painter that draws and ends its exit.
//
// Threads: the user-interface thread; the factory keeps no state besides the clock its painters run on.
class PainterFactory : public IPainterFactory, public std::enable_shared_from_this<IPainterFactory>
{
public:
    // The clock is the system's unless a test steps its own.
    explicit PainterFactory(std::shared_ptr<IAnimationClock> clock = steadyAnimationClock());
    ~PainterFactory() override;

    std::shared_ptr<IPainter> createPainter(MetaInfo const& metaInfo, AnimationFiles const& animationFiles,
                                            bool rtlEnabled) override;
    std::shared_ptr<IPainter> createNullPainter() override;

private:
    std::shared_ptr<IAnimationClock> m_clock;
};

} // namespace core::video::lower_third

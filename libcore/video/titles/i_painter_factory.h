#pragma once

#include "libcore/video/titles/records.h"

#include <memory>

namespace core::video::lower_third {

class IPainter;

// Makes the painter of a title's animation type. Every returned pointer releases its painter through
// IPainter::deletePainter().
class IPainterFactory
{
public:
    virtual ~IPainterFactory() = default;
    virtual std::shared_ptr<IPainter> createPainter(MetaInfo const& metaInfo, AnimationFiles const& animationFiles,
                                                    bool rtlEnabled) = 0;
    virtual std::shared_ptr<IPainter> createNullPainter() = 0;
};

} // namespace core::video::lower_third

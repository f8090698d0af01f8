#pragma once

#include "libcore/video/portrait_matting/weights.h"

#include <QString>

namespace core::video::portrait_matting {

// A read-only group of the matting weight tree: its tensors, numbers and child groups by name. Look-ups never
// fail: a missing tensor is empty, a missing number is the default, and a missing group is an empty one, so a chain
// of look-ups through missing groups ends in an empty tensor or a default.
class IDecoder
{
public:
    virtual ~IDecoder() = default;

    virtual Weights weights(QString const& name) const = 0;
    virtual double scalar(QString const& name, double defaultValue) const = 0;
    // Lives as long as the decoder that handed it out.
    virtual IDecoder const& subGroup(QString const& name) const = 0;
};

} // namespace core::video::portrait_matting

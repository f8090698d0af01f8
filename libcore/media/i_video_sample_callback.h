#pragma once

#include <memory>

namespace core::media {

class IVideoSample;

// Receives the samples a converter or a render task queue produces for its owner.
class IVideoSampleCallback
{
public:
    virtual ~IVideoSampleCallback() = default;

    virtual void onSampleConverted(std::shared_ptr<IVideoSample> const& sample) = 0;
    // A flush task of the owner's render task queue has been reached.
    virtual void onQueueCompleted() {}
    virtual std::shared_ptr<IVideoSample> lastSample() { return {}; }
};

} // namespace core::media

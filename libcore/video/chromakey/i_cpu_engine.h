#pragma once

#include <memory>

class QImage;

namespace core::misc {
class ThreadContext;
}

namespace core::video::chromakey {

class IAlgorithmSettings;

// A software keying engine: keys a frame in place with the settings it was built with.
class ICPUEngine
{
public:
    virtual ~ICPUEngine() = default;

    // Keys the target in place, computing the key from the source (the same picture or a blurred copy of it).
    virtual void apply(misc::ThreadContext* context, QImage* target, QImage const& source) = 0;
    virtual std::shared_ptr<IAlgorithmSettings> settings() const = 0;
};

} // namespace core::video::chromakey

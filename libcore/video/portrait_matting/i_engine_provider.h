#pragma once

#include <memory>

namespace core::video::portrait_matting {

class EngineFuture;

// Hands out the matting engine that layers use.
class IEngineProvider
{
public:
    virtual ~IEngineProvider() = default;

    // A future that resolves to the engine (empty with the error when none could be made); it may be finished
    // already.
    virtual std::shared_ptr<EngineFuture> provideAsync() = 0;
};

} // namespace core::video::portrait_matting

#pragma once

#include "libcore/video/interfaces/render/type.h"

#include <memory>

namespace core::video::render {

class IContext;

// One per back-end; it makes the contexts that draw.
class IEngine
{
public:
    explicit IEngine(Type type) : m_type(type) {}
    virtual ~IEngine() = default;

    IEngine(IEngine const&) = delete;
    IEngine& operator=(IEngine const&) = delete;

    Type type() const { return m_type; }

    // The adapter (graphics device) contexts use by default.
    virtual int mainAdapterId() = 0;
    // Never empty: a context whose set-up failed reports isHealthy() false.
    virtual std::shared_ptr<IContext> createContext(int adapterId) = 0;

private:
    Type const m_type;
};

} // namespace core::video::render

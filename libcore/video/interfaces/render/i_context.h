#pragma once

#include "libcore/video/interfaces/render/type.h"

#include <memory>

class QThread;

namespace core::video::render {

class IFactory;

// A drawing context, bound to one thread at a time; it owns its back-end's factory.
class IContext
{
public:
    virtual ~IContext() = 0;

    virtual bool makeCurrent() { return true; }
    virtual void doneCurrent() {}
    // Whether the context is the calling thread's current one; a context without that notion never is.
    virtual bool isCurrent() const { return false; }
    virtual int adapterId() const = 0;
    virtual void moveToThread(QThread* thread) = 0;
    virtual bool isHealthy() const = 0;
    // Every call returns the same factory, owned by the context.
    virtual std::shared_ptr<IFactory> factory() const = 0;
    virtual Type type() const = 0;

    bool isGpuAccelerated() const { return type() != Type::Software; }
};

inline IContext::~IContext() = default;

} // namespace core::video::render

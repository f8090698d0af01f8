/*
 * Holds one process-wide record of a context, which initialize() creates and deinitialize()
 * removes. The record's presence is itself the initialised flag.
 */
#include "libcore/video/gl/thread_context.h"

#include "libcore/video/gl/context_registry.h"

namespace core::video::opengl {

struct ThreadContext::Impl
{
    ThreadContext* owner = nullptr;
    QOpenGLContext* context = nullptr;
};

ThreadContext* ThreadContext::instance()
{
    static ThreadContext context;
    return &context;
}

void ThreadContext::initializeInstance(QOpenGLContext* context)
{
    instance()->initialize(context);
}

void ThreadContext::deinitializeInstance()
{
    instance()->deinitialize();
}

ThreadContext::ThreadContext() = default;

ThreadContext::~ThreadContext()
{
    deinitialize();
}

void ThreadContext::initialize(QOpenGLContext* context)
{
    // A second context is ignored until deinitialize() has run.
    if (d)
        return;
    d = new Impl{this, context};
}

void ThreadContext::deinitialize()
{
    if (!d)
        return;
    delete d;
    d = nullptr;
}

bool ThreadContext::isInitialized() const
{
    return d != nullptr;
}

core::gl::Functions* ThreadContext::funcs() const
{
    // The table is looked up on each call rather than cached, and is null while no record exists.
    return d ? core::gl::getFunctions(d->context) : nullptr;
}

} // namespace core::video::opengl

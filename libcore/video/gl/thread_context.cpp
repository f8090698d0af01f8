#include "libcore/video/gl/thread_context.h"

#include "libcore/video/gl/context_registry.h"
#include "libcore/video/gl/shared_gl_buffer_keeper.h"

namespace core::video::opengl {

struct ThreadContext::Impl
{
    ThreadContext* owner = nullptr;
    QOpenGLContext* context = nullptr;
    effects::face_modifications::SharedGLBufferKeeper* keeper = nullptr;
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
    if (d)
        return;
    d = new Impl{this, context, nullptr};
}

void ThreadContext::deinitialize()
{
    if (!d)
        return;
    delete d->keeper;
    delete d;
    d = nullptr;
}

bool ThreadContext::isInitialized() const
{
    return d != nullptr;
}

core::gl::Functions* ThreadContext::funcs() const
{
    return d ? core::gl::getFunctions(d->context) : nullptr;
}

effects::face_modifications::SharedGLBufferKeeper* ThreadContext::sharedGLBuffers()
{
    if (!d)
        return nullptr;
    if (!d->keeper)
        d->keeper = new effects::face_modifications::SharedGLBufferKeeper;
    return d->keeper;
}

} // namespace core::video::opengl

/*
 * Holds one borrowed OpenGL context for the whole process and looks up its function table on
 * request. The pointer d carries all the state: it is non-null exactly between initialize() and
 * deinitialize(), and funcs() gives null outside that span.
 */
#include "libcore/video/gl/video_thread_gl_context.h"

#include "libcore/video/gl/context_registry.h"

namespace core::video::opengl {

struct VideoThreadGlContext::Impl
{
    VideoThreadGlContext* owner = nullptr;
    QOpenGLContext* context = nullptr;
};

VideoThreadGlContext* VideoThreadGlContext::instance()
{
    static VideoThreadGlContext context;
    return &context;
}

void VideoThreadGlContext::initializeInstance(QOpenGLContext* context)
{
    instance()->initialize(context);
}

void VideoThreadGlContext::deinitializeInstance()
{
    instance()->deinitialize();
}

VideoThreadGlContext::VideoThreadGlContext() = default;

VideoThreadGlContext::~VideoThreadGlContext()
{
    deinitialize();
}

void VideoThreadGlContext::initialize(QOpenGLContext* context)
{
    // The first context stays; switching to another takes a deinitialize() first.
    if (d)
        return;
    d = new Impl{this, context};
}

void VideoThreadGlContext::deinitialize()
{
    if (!d)
        return;
    // Frees only the holder; the QOpenGLContext itself is left alone.
    delete d;
    d = nullptr;
}

bool VideoThreadGlContext::isInitialized() const
{
    return d != nullptr;
}

core::gl::Functions* VideoThreadGlContext::funcs() const
{
    return d ? core::gl::getFunctions(d->context) : nullptr;
}

} // namespace core::video::opengl

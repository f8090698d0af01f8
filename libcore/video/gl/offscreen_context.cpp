/*
 * Owns one QOpenGLContext and the offscreen surface it is made current on, and ties them to the
 * per-thread context registry and a back-end factory. The constructor builds the factory; create()
 * then makes the Qt objects, moveToThread() hands the context to its working thread and registers
 * it, and makeCurrent() binds it there. The destructor and a repeated creation share the same
 * teardown steps: surface, function table, context. The factory maker is process-wide and guarded
 * by a mutex; the object's own state has no lock.
 */
#include "libcore/video/gl/offscreen_context.h"

#include "libcore/log/log_wrapper.h"
#include "libcore/video/gl/context_registry.h"
#include "libcore/video/interfaces/render/i_factory.h"

#include <QMutex>
#include <QMutexLocker>
#include <QOffscreenSurface>
#include <QOpenGLContext>
#include <QThread>

namespace core::gl {

namespace {

QMutex factoryMakerLock;
OffscreenContext::FactoryMaker factoryMaker;

} // namespace

struct OffscreenContext::Impl
{
    QOpenGLContext* context = nullptr;
    QOffscreenSurface* surface = nullptr;
    // Atomic, so the flag can be read from another thread; the plain pointers beside it have no
    // such protection.
    QAtomicInt healthy = 0;
    QString name;
    std::shared_ptr<video::render::IFactory> factory;
};

void OffscreenContext::setFactoryMaker(FactoryMaker maker)
{
    QMutexLocker lock(&factoryMakerLock);
    factoryMaker = std::move(maker);
}

OffscreenContext::OffscreenContext(QString const& name) : d(std::make_unique<Impl>())
{
    d->name = name;
    // The maker is copied under the lock and called after its release: QMutex is not recursive by
    // default, so a maker that reached setFactoryMaker() would otherwise deadlock.
    FactoryMaker maker;
    {
        QMutexLocker lock(&factoryMakerLock);
        maker = factoryMaker;
    }
    // The maker runs before create(), so context(), surface() and functions() are still null for
    // it.
    if (maker)
        d->factory = maker(this);
}

OffscreenContext::~OffscreenContext()
{
    destroySurface();
    destroyFunctions();
    destroyContext();
    // Callers of factory() share ownership, so this drops only the object's own reference.
    d->factory.reset();
}

bool OffscreenContext::create(QOpenGLContext* share)
{
    OpenGLInfo const info = openglInfo();
    VZ_LOG(P7::Info, vz::log::Channel::Gl) << "Creating OpenGL context (" << info.major << "," << info.minor << ")";
    bool const firstIsEs = info.renderableType == QSurfaceFormat::OpenGLES;
    if (createVersion(share, info.major, info.minor, firstIsEs)) {
        VZ_LOG(P7::Info, vz::log::Channel::Gl) << "OpenGL context created";
        return true;
    }
    // Skipped when the first attempt already was OpenGL ES 3.0. With desktop 3.3 reported, 3.3 and
    // then ES 3.0 are tried; with ES 3.0 reported, there is one attempt.
    if (!(firstIsEs && info.major == 3 && info.minor == 0)) {
        VZ_LOG(P7::Error, vz::log::Channel::Gl)
            << "Failed to create OpenGL context, trying fallback to (" << 3 << "," << 0 << ")";
        if (createVersion(share, 3, 0, true)) {
            VZ_LOG(P7::Info, vz::log::Channel::Gl) << "OpenGL context created";
            return true;
        }
    }
    VZ_LOG(P7::Error, vz::log::Channel::Gl) << "OpenGL context creation failed";
    return false;
}

// A null share, or one that has no context yet, gives a context that shares with nothing.
bool OffscreenContext::create(OffscreenContext* share)
{
    return create(share ? share->context() : static_cast<QOpenGLContext*>(nullptr));
}

// The earlier context is gone even when the new attempt fails.
bool OffscreenContext::createVersion(QOpenGLContext* share, int major, int minor, bool es)
{
    // A context made again replaces the earlier one.
    destroySurface();
    destroyFunctions();
    destroyContext();

    QSurfaceFormat format = QSurfaceFormat::defaultFormat();
    format.setMajorVersion(major);
    format.setMinorVersion(minor);
    format.setRenderableType(es ? QSurfaceFormat::OpenGLES : QSurfaceFormat::OpenGL);

    d->surface = new QOffscreenSurface;
    d->surface->setFormat(format);
    d->surface->create();

    d->context = new QOpenGLContext;
    d->context->setObjectName(d->name);
    d->context->setFormat(format);
    if (share)
        d->context->setShareContext(share);
    // Qt may deliver another version than the requested one, so healthy means that a context
    // exists, not that it has this version.
    d->healthy = d->context->create() ? 1 : 0;

    // The other methods test the context pointer, so a failed context is deleted instead of kept.
    if (!d->healthy) {
        d->surface->destroy();
        delete d->surface;
        d->surface = nullptr;
        delete d->context;
        d->context = nullptr;
        d->healthy = 0;
    }
    return d->healthy != 0;
}

bool OffscreenContext::makeCurrent()
{
    if (!d->context)
        return false;
    // Qt tracks the current context per thread, so this shortcut answers for the calling thread
    // only.
    if (QOpenGLContext::currentContext() == d->context)
        return true;
    // Without its surface Qt would only release the context and still answer true.
    if (!d->surface)
        return false;
    // Qt ends the process when a context is made current away from its thread; refuse instead.
    if (d->context->thread() != QThread::currentThread())
        return false;
    // Qt's answer is passed on: a context that cannot be made current must not pass for a working one.
    return d->context->makeCurrent(d->surface);
}

bool OffscreenContext::isCurrent() const
{
    return d->context && QOpenGLContext::currentContext() == d->context;
}

void OffscreenContext::doneCurrent()
{
    if (d->context)
        d->context->doneCurrent();
}

int OffscreenContext::adapterId() const
{
    return 0;
}

void OffscreenContext::moveToThread(QThread* thread)
{
    if (!d->context)
        return;
    // A QObject is moved from the thread it lives in, so the call belongs on that thread. The
    // surface object is not moved.
    d->context->moveToThread(thread);
    registerContext(this, thread);
}

bool OffscreenContext::isHealthy() const
{
    return d->healthy != 0;
}

std::shared_ptr<video::render::IFactory> OffscreenContext::factory() const
{
    return d->factory;
}

video::render::Type OffscreenContext::type() const
{
    return video::render::Type::OpenGL;
}

QOpenGLContext* OffscreenContext::context() const
{
    return d->context;
}

QOffscreenSurface* OffscreenContext::surface() const
{
    return d->surface;
}

Functions* OffscreenContext::functions() const
{
    return d->context ? getFunctions(d->context) : nullptr;
}

bool OffscreenContext::validate() const
{
    // The QOpenGLContext pointers are compared, so a context that is current but not registered
    // for this thread fails too.
    OffscreenContext* registered = currentContext(QThread::currentThread());
    if (!registered || !d->context)
        return false;
    return registered->context() == d->context && QOpenGLContext::currentContext() == d->context;
}

QString OffscreenContext::name() const
{
    return d->name;
}

void OffscreenContext::setName(QString const& name)
{
    d->name = name;
    if (d->context)
        d->context->setObjectName(name);
}

void OffscreenContext::destroySurface()
{
    if (!d->surface)
        return;
    d->surface->destroy();
    delete d->surface;
    d->surface = nullptr;
}

void OffscreenContext::destroyFunctions()
{
    // The table is looked up by the context pointer, so this has to run before destroyContext()
    // clears it.
    if (d->context)
        freeFunctions(d->context);
}

void OffscreenContext::destroyContext()
{
    delete d->context;
    d->context = nullptr;
    d->healthy = 0;
}

} // namespace core::gl

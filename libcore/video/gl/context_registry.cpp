/*
 * Keeps two maps, function tables by QOpenGLContext and registered contexts by thread, in one heap
 * object that the free functions reach through a global pointer. Each map has its own mutex, so
 * looking up a thread's context does not wait for a function table being built. While the registry
 * does not exist, lookups return null and changes to the maps are ignored.
 */
#include "libcore/video/gl/context_registry.h"

#include "libcore/misc/tsan_annotations.h"
#include "libcore/video/gl/functions.h"

#include <QCoreApplication>
#include <QMap>
#include <QMutex>
#include <QMutexLocker>
#include <QThread>

namespace core::gl {

namespace {

// A QMutexLocker that also tells ThreadSanitizer of the hand-over, which happens inside Qt where it cannot see.
class RegistryLock
{
public:
    // The member order matters: m_locker takes the mutex before acquire() is reported.
    explicit RegistryLock(QMutex* mutex) : m_locker(mutex), m_mutex(mutex) { misc::tsan::acquire(m_mutex); }
    // The body runs before m_locker is destroyed, so release() is reported while the mutex is
    // still held.
    ~RegistryLock() { misc::tsan::release(m_mutex); }

    RegistryLock(RegistryLock const&) = delete;
    RegistryLock& operator=(RegistryLock const&) = delete;

private:
    QMutexLocker m_locker;
    QMutex* m_mutex;
};

// The registry of the process, between initialize() and deinitialize().
class ContextRegistry
{
public:
    ~ContextRegistry()
    {
        RegistryLock lock(&m_functionsLock);
        qDeleteAll(m_functions);
    }

    Functions* functions(QOpenGLContext* context)
    {
        RegistryLock lock(&m_functionsLock);
        // A new context gets a null entry here, and the reference puts the table built below into
        // the map. The lock is held while building, so two threads asking at once get the same
        // table.
        Functions*& table = m_functions[context];
        if (!table)
            table = new Functions(context);
        return table;
    }

    void freeFunctions(QOpenGLContext* context)
    {
        Functions* table = nullptr;
        {
            RegistryLock lock(&m_functionsLock);
            // Gives null for an unknown context, which delete accepts. The table leaves the map
            // first, so its destructor runs without the lock; pointers to it handed out earlier
            // are invalid afterwards.
            table = m_functions.take(context);
        }
        delete table;
    }

    void setContext(QThread* thread, OffscreenContext* context)
    {
        RegistryLock lock(&m_contextsLock);
        m_contexts[thread] = context;
    }

    void removeContext(QThread* thread)
    {
        RegistryLock lock(&m_contextsLock);
        m_contexts.remove(thread);
    }

    OffscreenContext* context(QThread* thread)
    {
        RegistryLock lock(&m_contextsLock);
        return m_contexts.value(thread, nullptr);
    }

private:
    QMutex m_functionsLock;
    QMap<QOpenGLContext*, Functions*> m_functions;
    QMutex m_contextsLock;
    QMap<QThread*, OffscreenContext*> m_contexts;
};

ContextRegistry* registry = nullptr;

} // namespace

void initialize()
{
    if (!registry)
        registry = new ContextRegistry;
}

void setApplicationDefaults()
{
    // Starting from the present default keeps its other settings.
    QSurfaceFormat format = QSurfaceFormat::defaultFormat();
    format.setVersion(OpenGLInfo().major, OpenGLInfo().minor);
    format.setProfile(QSurfaceFormat::CoreProfile);
    QSurfaceFormat::setDefaultFormat(format);
    QCoreApplication::setAttribute(Qt::AA_ShareOpenGLContexts);
}

bool isInitialized()
{
    return registry != nullptr;
}

void deinitialize()
{
    delete registry;
    registry = nullptr;
}

Functions* getFunctions(QOpenGLContext* context)
{
    if (!context || !registry)
        return nullptr;
    return registry->functions(context);
}

void freeFunctions(QOpenGLContext* context)
{
    if (registry)
        registry->freeFunctions(context);
}

void registerContext(OffscreenContext* context, QThread* thread)
{
    if (registry)
        registry->setContext(thread, context);
}

void unregisterContext(QThread* thread)
{
    if (registry)
        registry->removeContext(thread);
}

OffscreenContext* currentContext(QThread* thread)
{
    return registry ? registry->context(thread) : nullptr;
}

OffscreenContext* uiSharedContext()
{
    QCoreApplication* application = QCoreApplication::instance();
    // Without an application object there is no thread to look up.
    return application ? currentContext(application->thread()) : nullptr;
}

OpenGLInfo openglInfo()
{
    return OpenGLInfo{};
}

} // namespace core::gl

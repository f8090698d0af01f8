#include "libcore/video/gl/fence.h"

#include "libcore/video/gl/context_registry.h"
#include "libcore/video/gl/functions.h"

#include <QOpenGLContext>
#include <QThread>

namespace core::gl {

namespace {

bool signalled(GLenum result)
{
    return result == GL_ALREADY_SIGNALED || result == GL_CONDITION_SATISFIED;
}

Functions* currentFunctions()
{
    return getFunctions(QOpenGLContext::currentContext());
}

// Not ready when no context is current: the question cannot be asked of the GPU then.
bool waitOn(GLsync sync, unsigned flags, unsigned long long timeoutNs)
{
    Functions* const functions = currentFunctions();
    return functions && signalled(functions->glClientWaitSync(sync, flags, timeoutNs));
}

} // namespace

Fence::Fence()
{
    Functions* const functions = currentFunctions();
    if (!functions)
        return;
    m_sync = functions->glFenceSync(GL_SYNC_GPU_COMMANDS_COMPLETE, 0);
    m_waitedNs = 0;
    functions->glFlush();
}

Fence::~Fence()
{
    if (!m_sync)
        return;
    if (Functions* const functions = currentFunctions())
        functions->glDeleteSync(m_sync);
}

bool Fence::isReady() const
{
    return !m_sync || waitOn(m_sync, GL_SYNC_FLUSH_COMMANDS_BIT, 0);
}

bool Fence::waitSync(unsigned long long timeoutNs, unsigned flags) const
{
    return !m_sync || waitOn(m_sync, flags, timeoutNs);
}

bool Fence::sleepSync(unsigned long long timeoutNs, unsigned flags) const
{
    unsigned long long waited = 0;
    bool ready = !m_sync;
    while (!ready && waited < timeoutNs) {
        if (waitOn(m_sync, flags, 0)) {
            ready = true;
            break;
        }
        QThread::msleep(1);
        waited += 1000000ULL;
    }
    // One more look once the time is up, so that work finished during the last sleep (or a zero timeout on
    // finished work) counts as done: a fence reports whether it has signalled, not whether it had at once.
    if (!ready)
        ready = waitOn(m_sync, flags, 0);
    m_waitedNs = waited;
    return ready;
}

} // namespace core::gl

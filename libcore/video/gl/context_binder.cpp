/*
 * Switches the OpenGL context in the constructor and back in the destructor, both deciding by the
 * same test on the two remembered pointers.
 */
#include "libcore/video/gl/context_binder.h"

#include "libcore/video/gl/context_registry.h"
#include "libcore/video/gl/offscreen_context.h"

#include <QThread>

namespace core::gl {

namespace {

// A null target, or one without a context, counts as no difference, so nothing is switched.
bool differs(OffscreenContext* target, OffscreenContext* previous)
{
    return target && target->context() && (!previous || previous->context() != target->context());
}

} // namespace

ContextBinder::ContextBinder(OffscreenContext* target)
    : m_target(target), m_previous(currentContext(QThread::currentThread()))
{
    if (differs(m_target, m_previous))
        m_target->makeCurrent();
}

ContextBinder::~ContextBinder()
{
    if (differs(m_target, m_previous) && m_previous)
        m_previous->makeCurrent();
}

} // namespace core::gl

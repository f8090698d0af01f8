/*
 * Counts nested binds so that the end of an inner scope does not unbind the object: after two
 * binds, the first safeUnbind() only lowers the depth from 2 to 1.
 */
#include "libcore/video/gl/bindable.h"

#include <algorithm>

namespace core::gl {

void IBindable::safeBind()
{
    ++m_bindDepth;
    bind();
}

bool IBindable::safeUnbind()
{
    bool const outermost = m_bindDepth == 1;
    if (outermost)
        unbind();
    // An unmatched call at depth 0 stays at 0.
    m_bindDepth = std::max(m_bindDepth - 1, 0);
    return outermost;
}

Bind::Bind(IBindable* object) : m_object(object)
{
    if (m_object)
        m_object->safeBind();
}

Bind::~Bind()
{
    if (m_object)
        m_object->safeUnbind();
}

} // namespace core::gl

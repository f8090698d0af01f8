/*
 * Starts the NDI library in the constructor and shuts it down in the destructor.
 */
#include "libcore/media/ndi/find/libary.h"

#include "libcore/log/log_wrapper.h"
#include "libcore/media/ndi/common/runtime.h"

#include <QTextStream>

namespace core::media::ndi {

Libary::Libary() : m_runtime(runtime())
{
    m_initialized = m_runtime && m_runtime->NDIlib_initialize();
    if (!m_initialized)
        VZ_LOG(P7::Error, vz::log::Channel::Ndi) << "Failed to initialize NDI libary";
}

Libary::~Libary()
{
    // A failed start is not matched with a destroy call.
    if (m_initialized)
        m_runtime->NDIlib_destroy();
}

bool Libary::initialized() const
{
    return m_initialized;
}

} // namespace core::media::ndi

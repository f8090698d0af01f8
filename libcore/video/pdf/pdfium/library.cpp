/*
 * Records that set-up was requested, without calling into any PDF library.
 */
#include "libcore/video/pdf/pdfium/library.h"

namespace core::video::pdf::pdfium {

void Library::initialize()
{
    // Repeated calls change nothing.
    m_initialized = true;
}

void Library::destroy() {}

bool Library::isInitialized() const
{
    return m_initialized;
}

} // namespace core::video::pdf::pdfium

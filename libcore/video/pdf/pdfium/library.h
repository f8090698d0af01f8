#pragma once

#include "libcore/video/pdf/i_library.h"

namespace core::video::pdf::pdfium {

// The PDF renderer's process-wide set-up. poppler needs none of its own, so only the flag is kept: the factory
// still initialises before its first document and destroys once at the end.
class Library final : public ILibrary
{
public:
    void initialize() override;
    // The flag stays set: the library is never brought up twice in one process.
    void destroy() override;
    bool isInitialized() const override;

private:
    bool m_initialized = false;
};

} // namespace core::video::pdf::pdfium

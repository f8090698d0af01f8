#pragma once

// Happens-before edges for ThreadSanitizer where the synchronisation lives in code it cannot see (Qt's libraries
// are not built with it). In other builds these are empty.

#if defined(VZ_TSAN)
#include <sanitizer/tsan_interface.h>
#endif

namespace core::misc::tsan {

// Everything the calling thread did before release(address) happens before what a thread does after a later
// acquire(address).
inline void release(void const* address)
{
#if defined(VZ_TSAN)
    __tsan_release(const_cast<void*>(address));
#else
    (void)address;
#endif
}

inline void acquire(void const* address)
{
#if defined(VZ_TSAN)
    __tsan_acquire(const_cast<void*>(address));
#else
    (void)address;
#endif
}

} // namespace core::misc::tsan

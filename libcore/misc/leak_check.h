#pragma once

// For objects left on purpose when the process ends (a renderer whose OpenGL context is gone, so that deleting it
// would call into nothing): LeakSanitizer, in the AddressSanitizer tree, is told not to report them nor what they
// hold. In other builds this is empty.

#if defined(VZ_ASAN)
#include <sanitizer/lsan_interface.h>
#endif

namespace core::misc::leak_check {

// The block starting at `object`, allocated with new or malloc, is never reported as leaked while it lives.
inline void leftOnPurpose(void const* object)
{
#if defined(VZ_ASAN)
    __lsan_ignore_object(object);
#else
    (void)object;
#endif
}

} // namespace core::misc::leak_check

#include "libcore/feature/config.h"

// Nothing else may live in this file: a program that links the lite copy of it must not need anything else of the
// library's copy, or both would link and clash.

namespace core::feature {

InterfaceLayoutType definedInterfaceLayoutType()
{
#ifdef VZ_LITE_LAYOUT
    return InterfaceLayoutType::Lite;
#else
    return InterfaceLayoutType::Regular;
#endif
}

} // namespace core::feature

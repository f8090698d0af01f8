#include "libcore/misc/identity.h"

#include "libcore/misc/machine_info.h"
#include "libcore/misc/version.h"

namespace core::misc {

QString commonUserAgent()
{
    return QStringLiteral("Mozilla/5.0 (%1) Vezmora/%2").arg(osVersion(), applicationVersion());
}

} // namespace core::misc

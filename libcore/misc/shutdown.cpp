#include "libcore/misc/shutdown.h"

#include <QCoreApplication>

namespace core::misc {

void shutdownVezmora(ShutdownCode code)
{
    QCoreApplication::exit(static_cast<int>(code));
}

} // namespace core::misc

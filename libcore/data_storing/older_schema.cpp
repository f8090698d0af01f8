#include "libcore/data_storing/older_schema.h"

namespace core::data_storing {

bool convertOlderSchema(core::rsqlite::Connection&)
{
    // The conversion of the older tables is not available in this build. Refusing keeps such a file exactly as
    // it is (its copy beside it), rather than opening it with the old tree unread.
    return false;
}

} // namespace core::data_storing

/*
 * Compares only the low byte, so 261 (SQLITE_BUSY_RECOVERY) counts as busy.
 */
#include "libcore/sqlite_settings/common/busy_retry.h"

#include <sqlite3.h>

namespace core::sqlite_common {

bool isBusy(int code)
{
    return (code & 0xff) == SQLITE_BUSY;
}

} // namespace core::sqlite_common

/*
 * Sends the savepoint's statements through the supplied callback, with open_ recording whether an
 * ending is still due, so the destructor runs nothing after a successful release.
 */
#include "libcore/sqlite_settings/common/savepoint.h"

#include <utility>

namespace core::sqlite_common {

Savepoint::Savepoint(QByteArray name, Execute execute) : name_(std::move(name)), execute_(std::move(execute))
{
    open_ = execute_(QByteArray("SAVEPOINT " + name_).constData());
}

Savepoint::~Savepoint()
{
    try {
        rollback();
    } catch (...) {
        // Nothing may leave a destructor; the connections themselves never throw.
    }
}

bool Savepoint::release()
{
    if (!open_)
        return false;
    if (!execute_(QByteArray("RELEASE " + name_).constData()))
        return false;
    open_ = false;
    return true;
}

void Savepoint::rollback()
{
    if (!open_)
        return;
    // Cleared before the statements run, so the destructor does not repeat a rollback that failed
    // or threw.
    open_ = false;
    execute_(QByteArray("ROLLBACK TO " + name_).constData());
    execute_(QByteArray("RELEASE " + name_).constData());
}

} // namespace core::sqlite_common

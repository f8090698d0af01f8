#pragma once

namespace core::rsqlite {

// Pragmas switched on or off: "foreign_keys", "read_uncommitted", "recursive_triggers".
enum class EnablingPragmas : int
{
    ForeignKeys = 0,
    ReadUncommitted = 1,
    RecursiveTriggers = 2,
};

// Pragmas that hold a number: "page_size", "page_count", "user_version".
enum class NumericalPragmas : int
{
    PageSize = 0,
    PageCount = 1,
    UserVersion = 2,
};

// The journal modes by the words SQLite uses for them.
enum class JournalMode : int
{
    Delete = 0,
    Truncate = 1,
    Persist = 2,
    Memory = 3,
    Wal = 4,
    Off = 5,
};

// SQLite's synchronous levels, written and read as the digits "0" to "3".
enum class Synchronous : int
{
    Off = 0,
    Normal = 1,
    Full = 2,
    Extra = 3,
};

} // namespace core::rsqlite

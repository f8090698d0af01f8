#pragma once

namespace core::sqlite_common {

// What an integrity check says about a file. Only Damaged is a verdict on it: a check that could not run (busy,
// out of memory, an I/O error) or that answered nothing says nothing about the file, which must then be kept.
enum class Integrity : int
{
    Sound = 0,
    Damaged = 1,
    Undetermined = 2,
};

} // namespace core::sqlite_common

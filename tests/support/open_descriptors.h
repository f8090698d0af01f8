#pragma once

// How many descriptors a process holds open, as /proc lists them: for tests that check a refused message or a failed
// operation leaves none behind.

#include <cstddef>

namespace test_support {

// Entries of /proc/<pid>/fd; this process's own when pid is 0, the listing's own descriptor among them. 0 when the
// folder cannot be read.
std::size_t openDescriptors(long long pid = 0);

} // namespace test_support

#pragma once

#include <cstdint>
#include <string>
#include <vector>

// The running processes as /proc shows them. Every path is read below root ("" is the real file system), so tests
// can point the functions at a tree of their own. Nothing here throws.
namespace platform::machine {

// One process of the kernel's table.
struct ProcRecord
{
    std::int32_t pid = 0;
    std::int32_t ppid = 0;
    // The kernel's short command name (at most 15 bytes), NUL-terminated.
    char comm[16] = {};
};

// The identifiers of the processes listed in proc, in the order the folder lists them; empty when proc cannot
// be read. Entries that are not process folders are skipped.
std::vector<std::int32_t> processIds(std::string const& root = std::string());

// The full path of the process's executable (the proc/<pid>/exe link); empty when it cannot be read, as for
// kernel threads and, without the rights, other users' processes.
std::string executablePath(std::int32_t pid, std::string const& root = std::string());

// Reads the proc/<pid>/stat line of one process; false when it is missing or malformed.
bool processRecord(std::int32_t pid, ProcRecord* record, std::string const& root = std::string());

// Every process's record in one block allocated with malloc, which the caller frees with free. 0 on success;
// otherwise the error number (ENOMEM when the block cannot be allocated), with a null block and a count of 0.
// Processes that end while the table is read are left out.
int processTable(ProcRecord** records, unsigned long* count, std::string const& root = std::string());

// This process's identifier.
std::int32_t currentProcessId();

} // namespace platform::machine

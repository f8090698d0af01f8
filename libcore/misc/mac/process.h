#pragma once

#include <QString>

#include <cstdint>
#include <string>
#include <utility>
#include <vector>

class QIcon;

namespace platform::machine {
struct ProcRecord;
}

// The kernel's record of one process: its identifier, its parent's and its short command name.
using kinfo_proc = platform::machine::ProcRecord;

// Hands out a block of every process's record, which the caller frees with free, and the number of records.
// 0 on success; otherwise the error number, with a null block and a count of 0.
int GetBSDProcessList(kinfo_proc** procList, unsigned long* procCount);

// The running processes of the system. Identifiers are 64-bit for the callers; only their low 32 bits count.
namespace core::misc::process::mac {

using ProcessEntry = std::pair<std::uint64_t, QString>;

// Every running process but the one with identifier 0: its identifier and its executable's file name, which is
// empty when the executable cannot be read (another user's process, a kernel thread).
std::vector<ProcessEntry> enumerate();
// The full path of the process's executable, or a null string.
QString filePath(unsigned long pid);
// The application's name as its desktop entry gives it, else the executable's file name, or a null string.
QString fileName(unsigned long pid);
// The application's icon, else the icon of ":images/common/source_menu/desktop.png".
QIcon icon(unsigned long pid);
// This process's identifier, never -1 (0 when it cannot be had).
std::uint64_t vezmoraProcessId();
// Asks the desktop to bring a window of that process to the front; false when the process has none.
bool activateApp(unsigned long pid);

// The same readings below another root than "/", for a tree that stands in for /proc.
namespace detail {
std::vector<ProcessEntry> enumerate(std::string const& root);
QString filePath(unsigned long pid, std::string const& root);
QString fileName(unsigned long pid, std::string const& root);
int processList(kinfo_proc** procList, unsigned long* procCount, std::string const& root);
// The identifier as the kernel knows it: the low 32 bits, sign-extended back.
std::int32_t nativeId(std::uint64_t pid);
} // namespace detail

} // namespace core::misc::process::mac

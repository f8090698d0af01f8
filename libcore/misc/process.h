#pragma once

#include "libcore/misc/mac/process.h"

// The running processes, for the views that show and bring forward other applications.
namespace core::misc::process {

std::vector<mac::ProcessEntry> enumerate();
QString filePath(unsigned long pid);
QIcon icon(unsigned long pid);
std::uint64_t vezmoraProcessId();
bool activateApp(unsigned long pid);

} // namespace core::misc::process

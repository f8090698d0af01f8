#pragma once

#include <QString>

#include <syslog.h>

// The uninstaller's only log: the system log, copied to the standard error stream.
namespace uninstaller {

void openSystemLog();
void systemLog(int priority, QString const& text);

} // namespace uninstaller

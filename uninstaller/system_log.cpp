/*
 * Passes messages to syslog as an argument, so a percent sign stays plain text.
 */
#include "uninstaller/system_log.h"

namespace uninstaller {

void openSystemLog()
{
    openlog("vezmora-uninstaller", LOG_PERROR | LOG_PID, LOG_USER);
}

void systemLog(int priority, QString const& text)
{
    syslog(priority, "%s", text.toUtf8().constData());
}

} // namespace uninstaller

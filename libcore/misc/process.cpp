#include "libcore/misc/process.h"

#include <QIcon>

namespace core::misc::process {

std::vector<mac::ProcessEntry> enumerate()
{
    return mac::enumerate();
}

QString filePath(unsigned long pid)
{
    return mac::filePath(pid);
}

QIcon icon(unsigned long pid)
{
    return mac::icon(pid);
}

std::uint64_t vezmoraProcessId()
{
    return mac::vezmoraProcessId();
}

bool activateApp(unsigned long pid)
{
    return mac::activateApp(pid);
}

} // namespace core::misc::process

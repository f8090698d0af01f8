#include "libcore/misc/mac/process.h"

#include "platform/machine/application_entry.h"
#include "platform/machine/application_window.h"
#include "platform/machine/processes.h"

#include <QFileInfo>
#include <QIcon>

namespace core::misc::process::mac {

namespace {

// Shown for processes without an icon of their own.
QString const fallbackIcon = QStringLiteral(":images/common/source_menu/desktop.png");

bool findEntry(unsigned long pid, platform::machine::ApplicationEntry* entry)
{
    std::string const path = platform::machine::executablePath(detail::nativeId(pid));
    return !path.empty() &&
           platform::machine::findApplicationEntry(path, platform::machine::applicationFolders(), entry);
}

} // namespace

namespace detail {

std::int32_t nativeId(std::uint64_t pid)
{
    return std::int32_t(std::uint32_t(pid & 0xffffffffu));
}

std::vector<ProcessEntry> enumerate(std::string const& root)
{
    std::vector<ProcessEntry> result;
    for (std::int32_t pid : platform::machine::processIds(root)) {
        if (pid == 0)
            continue;
        std::string const path = platform::machine::executablePath(pid, root);
        QString const name = path.empty() ? QString() : QFileInfo(QString::fromStdString(path)).fileName();
        // Sign-extended like the system's own 32-bit identifiers.
        result.emplace_back(std::uint64_t(std::int64_t(pid)), name);
    }
    return result;
}

QString filePath(unsigned long pid, std::string const& root)
{
    std::string const path = platform::machine::executablePath(nativeId(pid), root);
    return path.empty() ? QString() : QString::fromStdString(path);
}

QString fileName(unsigned long pid, std::string const& root)
{
    QString const path = filePath(pid, root);
    return path.isNull() ? QString() : QFileInfo(path).fileName();
}

int processList(kinfo_proc** procList, unsigned long* procCount, std::string const& root)
{
    return platform::machine::processTable(procList, procCount, root);
}

} // namespace detail

std::vector<ProcessEntry> enumerate()
{
    return detail::enumerate(std::string());
}

QString filePath(unsigned long pid)
{
    return detail::filePath(pid, std::string());
}

QString fileName(unsigned long pid)
{
    platform::machine::ApplicationEntry entry;
    if (findEntry(pid, &entry) && !entry.name.empty())
        return QString::fromStdString(entry.name);
    return detail::fileName(pid, std::string());
}

QIcon icon(unsigned long pid)
{
    platform::machine::ApplicationEntry entry;
    if (findEntry(pid, &entry) && !entry.icon.empty()) {
        QString const name = QString::fromStdString(entry.icon);
        if (QFileInfo(name).isAbsolute()) {
            QIcon const fromFile(name);
            if (QFileInfo::exists(name) && !fromFile.availableSizes().isEmpty())
                return fromFile;
        } else if (QIcon::hasThemeIcon(name)) {
            return QIcon::fromTheme(name);
        }
    }
    return QIcon(fallbackIcon);
}

std::uint64_t vezmoraProcessId()
{
    std::int32_t const pid = platform::machine::currentProcessId();
    return pid == -1 ? 0 : std::uint64_t(std::int64_t(pid));
}

bool activateApp(unsigned long pid)
{
    return platform::machine::activateProcessWindow(detail::nativeId(pid));
}

} // namespace core::misc::process::mac

int GetBSDProcessList(kinfo_proc** procList, unsigned long* procCount)
{
    return core::misc::process::mac::detail::processList(procList, procCount, std::string());
}

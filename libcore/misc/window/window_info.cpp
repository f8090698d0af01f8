#include "libcore/misc/window/window_info.h"

#include "platform/screen/window_list.h"

#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QSet>
#include <QTextStream>

#include <cstdlib>

namespace core::misc::window {

namespace {

QString environmentPath(char const* name)
{
    char const* value = std::getenv(name);
    return value ? QString::fromLocal8Bit(value) : QString();
}

// The folders that hold "applications", most important first. Relative entries are ignored, as the base-directory
// rules ask: they would depend on the working folder of whoever asks.
QStringList dataFolders()
{
    QStringList result;
    QString home = environmentPath("XDG_DATA_HOME");
    if (home.isEmpty() || QDir::isRelativePath(home)) {
        QString const userHome = environmentPath("HOME");
        home = userHome.isEmpty() ? QString() : userHome + QStringLiteral("/.local/share");
    }
    if (!home.isEmpty())
        result << home;
    QString dirs = environmentPath("XDG_DATA_DIRS");
    if (dirs.isEmpty())
        dirs = QStringLiteral("/usr/local/share/:/usr/share/");
    for (QString const& dir : dirs.split(QLatin1Char(':'), Qt::SkipEmptyParts)) {
        if (!QDir::isRelativePath(dir))
            result << dir;
    }
    return result;
}

// Whether the entry names an application that belongs in a menu. Only the main group counts; other groups (actions)
// carry keys of the same names.
bool isListedApplication(QString const& path)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly | QIODevice::Text))
        return false;
    QTextStream stream(&file);
    stream.setCodec("UTF-8");
    bool inMainGroup = false;
    QString type;
    bool noDisplay = false;
    bool hidden = false;
    QString line;
    while (stream.readLineInto(&line)) {
        QString const trimmed = line.trimmed();
        if (trimmed.isEmpty() || trimmed.startsWith(QLatin1Char('#')))
            continue;
        if (trimmed.startsWith(QLatin1Char('['))) {
            if (inMainGroup)
                break;
            inMainGroup = trimmed == QLatin1String("[Desktop Entry]");
            continue;
        }
        if (!inMainGroup)
            continue;
        int const equals = trimmed.indexOf(QLatin1Char('='));
        if (equals <= 0)
            continue;
        QString const key = trimmed.left(equals).trimmed();
        QString const value = trimmed.mid(equals + 1).trimmed();
        if (key == QLatin1String("Type"))
            type = value;
        else if (key == QLatin1String("NoDisplay"))
            noDisplay = value == QLatin1String("true");
        else if (key == QLatin1String("Hidden"))
            hidden = value == QLatin1String("true");
    }
    return type == QLatin1String("Application") && !noDisplay && !hidden;
}

} // namespace

std::vector<WindowInfo> enumerate()
{
    std::vector<WindowInfo> result;
    try {
        for (platform::screen::WindowDescription const& window : platform::screen::onScreenWindows()) {
            if (!window.hasName || !window.hasOwnerName)
                continue;
            WindowInfo info;
            info.number = window.number;
            info.ownerProcess = window.ownerPid;
            info.ownerName = QString::fromStdString(window.ownerName);
            QString const title = QString::fromStdString(window.name);
            info.caption = title.isEmpty() ? info.ownerName : QStringLiteral("%1 - %2").arg(info.ownerName, title);
            result.push_back(std::move(info));
        }
    } catch (...) {
        return {};
    }
    return result;
}

QString caption(unsigned long long number)
{
    auto const wanted = std::uint32_t(number);
    for (WindowInfo const& info : enumerate()) {
        if (info.number == wanted)
            return info.caption;
    }
    return QString();
}

QStringList enumerateInstalledApplications()
{
    QStringList result;
    try {
        // An entry is known by its path below "applications" (with "-" for "/"); the first folder that has an
        // entry of a name decides about it, even to leave it out, so users can hide what the system installed.
        QSet<QString> decided;
        for (QString const& folder : dataFolders()) {
            QString const applications = QDir::cleanPath(folder + QStringLiteral("/applications"));
            QDirIterator it(applications, {QStringLiteral("*.desktop")}, QDir::Files | QDir::NoDotAndDotDot,
                            QDirIterator::Subdirectories);
            while (it.hasNext()) {
                QString const path = it.next();
                QString id = path.mid(applications.size() + 1);
                id.replace(QLatin1Char('/'), QLatin1Char('-'));
                if (decided.contains(id))
                    continue;
                decided.insert(id);
                if (isListedApplication(path))
                    result << path;
            }
        }
        result.sort();
    } catch (...) {
        return {};
    }
    return result;
}

} // namespace core::misc::window

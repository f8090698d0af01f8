/*
 * Finds a messenger's program and starts it as a detached process. messengerProgram() maps the
 * messenger to a settings value or to a list of fixed paths, and an empty string means not found
 * throughout. AppLauncher keeps the answer of its lookup, whether found or empty, and checks the
 * path again before starting it, because a lookup passed in by a caller need not have checked
 * anything.
 */
#include "ui/connect_tab/app_launcher.h"

#include "libcore/log/log_wrapper.h"

#include <QDir>
#include <QFileInfo>
#include <QProcess>
#include <QSettings>
#include <QStringList>

#include <memory>
#include <utility>

namespace ui::connect_tab {

namespace {

// Native settings opened on a path, or none where the path is no place of this system.
std::unique_ptr<QSettings> nativeSettingsAt(QString const& path)
{
    // Without this check QSettings would take a relative name for a file in the working folder.
    // Callers treat the null pointer as nothing found.
    if (!QDir::isAbsolutePath(path))
        return nullptr;
    return std::make_unique<QSettings>(path, QSettings::NativeFormat);
}

// The first key, in allKeys() order, that contains every part (case-insensitive).
QString firstKeyContaining(QSettings const& settings, QStringList const& parts)
{
    // allKeys() also lists keys of nested groups, as "group/name", so one part can match the group
    // and another the value's name.
    for (QString const& key : settings.allKeys()) {
        // An empty list of parts would match the first key.
        bool all = true;
        for (QString const& part : parts)
            all = all && key.contains(part, Qt::CaseInsensitive);
        if (all)
            return key;
    }
    return QString();
}

bool existsHere(QString const& path)
{
    return QDir::isAbsolutePath(path) && QFileInfo::exists(path);
}

QString firstExisting(QStringList const& paths)
{
    // The order of the list is the preference: the first path that exists wins.
    for (QString const& path : paths)
        if (existsHere(path))
            return path;
    return QString();
}

// The value of the settings at the path followed by the suffix; empty when there is no value.
QString settingsValueWithSuffix(QString const& path, QString const& key, QString const& suffix)
{
    std::unique_ptr<QSettings> const settings = nativeSettingsAt(path);
    if (!settings)
        return QString();
    QString const value = settings->value(key, QString()).toString();
    // An empty value must not get the suffix, or the result would be a bare "\icq.exe" that looks
    // like a found program.
    return value.isEmpty() ? QString() : value + suffix;
}

QString zooskProgram()
{
    std::unique_ptr<QSettings> const settings =
        nativeSettingsAt(QStringLiteral("HKEY_LOCAL_MACHINE\\SOFTWARE\\Microsoft\\Windows\\CurrentVersion\\Uninstall"));
    if (!settings)
        return QString();
    // Both parts must occur in one key: the first picks out the application's entry, the second
    // the value that holds its folder.
    QString const key =
        firstKeyContaining(*settings, {QStringLiteral("com.zoosk.Desktop"), QStringLiteral("InstallLocation")});
    if (key.isEmpty())
        return QString();
    QString const location = settings->value(key).toString();
    return location.isEmpty() ? QString() : location + QStringLiteral("\\ZooskMessenger.exe");
}

QString aimProgram()
{
    std::unique_ptr<QSettings> const settings =
        nativeSettingsAt(QStringLiteral("HKEY_CURRENT_USER\\Software\\America Online\\AOL Diagnostics"));
    if (!settings)
        return QString();
    QString const key = firstKeyContaining(*settings, {QStringLiteral("aim.exe")});
    // The value is returned as it is stored, with no program name appended.
    return key.isEmpty() ? QString() : settings->value(key).toString();
}

} // namespace

QString messengerProgram(Messenger messenger)
{
    switch (messenger) {
    case Messenger::Zoosk:
        return zooskProgram();
    case Messenger::OoVoo:
        return firstExisting({QStringLiteral("C:\\Program Files\\ooVoo\\ooVoo.exe"),
                              QStringLiteral("C:\\Program Files (x86)\\ooVoo\\ooVoo.exe")});
    case Messenger::Icq:
        return settingsValueWithSuffix(QStringLiteral("HKEY_CURRENT_USER\\Software\\ICQ\\ICQ"),
                                       QStringLiteral("InstallPath"), QStringLiteral("\\icq.exe"));
    case Messenger::Aim:
        return aimProgram();
    case Messenger::Yahoo:
        return firstExisting({QStringLiteral("C:\\Program Files\\Yahoo!\\Messenger\\YahooMessenger.exe"),
                              QStringLiteral("C:\\Program Files (x86)\\Yahoo!\\Messenger\\YahooMessenger.exe")});
    case Messenger::Skype:
        // The empty suffix means that the stored value is already the whole program path.
        return settingsValueWithSuffix(QStringLiteral("HKEY_CURRENT_USER\\Software\\Skype\\Phone"),
                                       QStringLiteral("SkypePath"), QString());
    }
    // Reached when the number behind the enum matches no case; launch() then reports false.
    return QString();
}

AppLauncher::AppLauncher() : AppLauncher(&messengerProgram) {}

// The function must not be empty: launch() calls it unchecked, and an empty std::function throws
// when called.
AppLauncher::AppLauncher(Lookup lookup) : m_lookup(std::move(lookup)) {}

bool AppLauncher::launch(Messenger messenger)
{
    auto const known = m_programs.constFind(messenger);
    // The path is a copy of its own, so the insertion below cannot invalidate it.
    QString const path = known != m_programs.cend() ? *known : m_lookup(messenger);
    // Storing an empty result as well means that a messenger installed later is not noticed until
    // a new launcher is made.
    m_programs.insert(messenger, path);
    if (path.isEmpty())
        return false;
    // A relative path would be found through the working folder: only a program at a place of its own is started.
    if (!QDir::isAbsolutePath(path)) {
        VZ_LOG(P7::Warning, vz::log::Channel::Ui)
            << "The messenger " << int(messenger) << " was not started: its program has no absolute path";
        return false;
    }
    // The path goes in as the program, apart from the argument list, so spaces as in "Program
    // Files" do not split it. True means that the process was started, not that it keeps running.
    bool const started = QProcess::startDetached(path, QStringList());
    if (!started)
        VZ_LOG(P7::Warning, vz::log::Channel::Ui) << "The messenger " << int(messenger) << " could not be started";
    return started;
}

} // namespace ui::connect_tab

#pragma once

// An installation of Vezmora and a user's home holding everything it leaves there, for the uninstaller run as a
// program on the test's X server and driven with xdotool where the widget probe shows its widgets.

#include "tests/main/program_probe.h"

#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QProcess>
#include <QStringList>

#include <sys/stat.h>
#include <unistd.h>

#include <optional>

namespace uninstaller_fixture {

inline QString const kExtensionId = QStringLiteral("test.Vezmora.uninstaller");
// A user id nobody has: programs it owns are the user's own, not root's.
inline uid_t const kUserId = 4242;

inline void writeFile(QString const& path, QByteArray const& content = "x")
{
    QDir().mkpath(QFileInfo(path).path());
    QFile file(path);
    file.open(QIODevice::WriteOnly | QIODevice::Truncate);
    file.write(content);
}

inline QByteArray desktopEntry(QString const& name, QString const& exec)
{
    return "[Desktop Entry]\nType=Application\nName=" + name.toUtf8() + "\nExec=" + exec.toUtf8() + "\n";
}

// A click in the middle of the widget. Without --sync: the wizard's buttons share one place from page to page, and
// a synced move to where the pointer already is waits for a motion that never comes.
inline bool click(program_probe::Shown const& widget)
{
    QPoint const centre = widget.place.center();
    return program_probe::xdotool(
        {"mousemove", QString::number(centre.x()), QString::number(centre.y()), "click", "1"});
}

inline bool run(QString const& program, QStringList const& arguments)
{
    QProcess process;
    process.start(program, arguments);
    return process.waitForFinished(20000) && process.exitStatus() == QProcess::NormalExit && process.exitCode() == 0;
}

// The fixture's folders: the probe's folder holds the home, the installation and the recording pkexec.
class Installation
{
public:
    Installation()
    {
        root = probe.home.path();
        home = root + "/home";
        install = root + "/install";
        data = home + "/.local/share/Vezmora/Vezmora";
        QDir().mkpath(root + "/runtime");
        ::chmod(QFile::encodeName(root + "/runtime").constData(), 0700);
        QDir().mkpath(install);
        QFile::copy(qEnvironmentVariable("VZ_UNINSTALLER_BINARY"), install + "/vezmora-uninstaller");
        QFile::copy(qEnvironmentVariable("VZ_UNINSTALL_SCRIPT"), install + "/uninstall.sh");
        ::chmod(QFile::encodeName(install + "/vezmora-uninstaller").constData(), 0755);
        writeFile(install + "/vezmora", "#!/bin/sh\n");
        writeFile(install + "/vezmora-camera-extension", "#!/bin/sh\n");
        // What pkexec is asked to run is recorded; it then runs it, or ends with the code the test set.
        writeFile(root + "/bin/pkexec", ("#!/bin/sh\necho \"$@\" >> '" + root +
                                         "/pkexec.log'\n"
                                         "code=$(cat '" +
                                         root +
                                         "/pkexec.code' 2>/dev/null || echo 0)\n"
                                         "[ \"$code\" = 0 ] || exit \"$code\"\nexec \"$@\"\n")
                                            .toUtf8());
        ::chmod(QFile::encodeName(root + "/bin/pkexec").constData(), 0755);
        fillHome();
    }

    ~Installation()
    {
        stopUninstaller();
        if (extension.state() != QProcess::NotRunning) {
            extension.kill();
            extension.waitForFinished(5000);
        }
        // An immutable file would keep the harness from removing the home.
        for (QString const& path : immutable)
            run("chattr", {"-i", path});
    }

    void fillHome()
    {
        for (char const* item :
             {"effects/Video/blur.vzfx", "state_storage/state.bin", "stamps/star.svg", "lowers/title.vzlt",
              "cache/effects/thumb.png", "Logs/vezmora.log", "Vezmora/settings", "Vezmora/settings-wal"})
            writeFile(data + "/" + item);
        writeFile(home + "/.config/Vezmora/Vezmora.conf", "[General]\n");
        writeFile(home + "/.config/autostart/vezmora.desktop", desktopEntry("Vezmora", install + "/vezmora"));
        writeFile(home + "/.config/autostart/" + kExtensionId + ".desktop",
                  desktopEntry("Vezmora Camera Extension", "\"" + install + "/vezmora-camera-extension\""));
        writeFile(home + "/.config/autostart/editor.desktop", desktopEntry("Editor", "/usr/bin/editor"));
        writeFile(home + "/.local/share/applications/vezmora.desktop",
                  desktopEntry("Vezmora", "\"" + install + "/vezmora\" %F"));
        writeFile(home + "/Documents/notes.txt");
    }

    // The programs belong to the user instead of root: they go to the Trash without the administrator.
    void programsOwnedByUser()
    {
        for (char const* program : {"/vezmora", "/vezmora-camera-extension"})
            ::chown(QFile::encodeName(install + program).constData(), kUserId, kUserId);
    }

    QProcessEnvironment environment() const
    {
        QProcessEnvironment env;
        env.insert("HOME", home);
        env.insert("XDG_DATA_HOME", home + "/.local/share");
        env.insert("XDG_CONFIG_HOME", home + "/.config");
        env.insert("XDG_CACHE_HOME", home + "/.cache");
        env.insert("XDG_RUNTIME_DIR", root + "/runtime");
        env.insert("PATH", root + "/bin:/usr/bin:/bin");
        env.insert("DISPLAY", qEnvironmentVariable("DISPLAY"));
        env.insert("QT_FONT_DPI", "72");
        env.insert("VZ_CAMERA_EXTENSION_ID", kExtensionId);
        env.insert("QT_PLUGIN_PATH", qEnvironmentVariable("VZ_WIDGET_PROBE_PLUGINS"));
        env.insert("QT_QPA_GENERIC_PLUGINS", "vzwidgetprobe:" + root + "/probe");
        for (auto const& [name, value] : extraEnvironment)
            value.isNull() ? env.remove(name) : env.insert(name, value);
        return env;
    }

    // The real camera-extension program, as the main program starts it; true once it serves its socket.
    bool startExtension()
    {
        QProcessEnvironment env = environment();
        env.insert("VZ_CAMERA_NODE_NAME", "vezmora-uninstaller-test-camera");
        extension.setProcessEnvironment(env);
        extension.start(qEnvironmentVariable("VZ_CAMERA_EXTENSION_BINARY"), QStringList());
        return extension.waitForStarted(10000) &&
               program_probe::waitUntil([&] { return QFile::exists(extensionSocket()); }, 15000);
    }

    QString extensionSocket() const { return root + "/runtime/" + kExtensionId + "/cmio.sock"; }

    bool startUninstaller()
    {
        uninstaller.setProcessEnvironment(environment());
        uninstaller.setStandardErrorFile(root + "/uninstaller.err");
        uninstaller.start(install + "/vezmora-uninstaller", QStringList());
        std::optional<program_probe::Shown> const button = probe.waitFor("forwardButton");
        return button && program_probe::xdotool({"windowfocus", "--sync", button->window});
    }

    void stopUninstaller()
    {
        if (uninstaller.state() == QProcess::NotRunning)
            return;
        uninstaller.kill();
        uninstaller.waitForFinished(5000);
    }

    // The forward button once it reads the text, clicked.
    bool forward(QString const& reading)
    {
        std::optional<program_probe::Shown> button;
        return program_probe::waitUntil(
                   [&] {
                       QList<program_probe::Shown> const found = probe.find("forwardButton");
                       if (found.isEmpty() || found.first().text != reading || !found.first().enabled)
                           return false;
                       button = found.first();
                       return true;
                   },
                   15000) &&
               click(*button);
    }

    // Unticks the options page's box.
    bool untick(QString const& box)
    {
        QList<program_probe::Shown> const shown = probe.find(box);
        return !shown.isEmpty() && click(shown.first()) &&
               program_probe::waitUntil(
                   [&] {
                       QList<program_probe::Shown> const found = probe.find(box);
                       return !found.isEmpty() && found.first().checked == 0;
                   },
                   5000);
    }

    QString shownText(QString const& name)
    {
        QList<program_probe::Shown> const found = probe.find(name);
        return found.isEmpty() ? QString() : found.first().text;
    }

    // Everything under the home, as `find` lists it, relative to it and sorted.
    QStringList homeListing() const
    {
        QProcess find;
        find.setWorkingDirectory(home);
        find.start("find", {".", "-mindepth", "1"});
        find.waitForFinished(20000);
        QStringList lines = QString::fromUtf8(find.readAllStandardOutput()).split('\n', Qt::SkipEmptyParts);
        for (QString& line : lines)
            line = line.mid(2);
        lines.sort();
        return lines;
    }

    QString errors() const
    {
        QFile file(root + "/uninstaller.err");
        file.open(QIODevice::ReadOnly);
        return QString::fromUtf8(file.readAll());
    }

    program_probe::Program probe;
    QString root;
    QString home;
    QString install;
    QString data;
    QProcess uninstaller;
    QProcess extension;
    QStringList immutable;
    QList<QPair<QString, QString>> extraEnvironment;
};

} // namespace uninstaller_fixture

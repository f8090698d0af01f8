#pragma once

// The real program on the test's own X server with the widget probe (tests/main/widget_probe) in it, used as a
// person uses it: keys and clicks go through the X server with xdotool, at the places the probe reports for the
// widgets the program shows.

#include "tests/main/start_environment.h"
#include "tests/support/eventually.h"

#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QLocalSocket>
#include <QProcess>
#include <QRect>
#include <QTemporaryDir>

#include <csignal>
#include <functional>
#include <optional>
#include <ostream>
#include <string>

// gtest shows a QString in a failure as its text.
QT_BEGIN_NAMESPACE
inline void PrintTo(QString const& text, std::ostream* out)
{
    *out << '"' << text.toStdString() << '"';
}
QT_END_NAMESPACE

namespace program_probe {

inline QString const kExtension = QStringLiteral("com.vezmora.test.settingsWindow");

// Each ask of most conditions here is a round trip through the program's probe.
inline bool waitUntil(std::function<bool()> const& condition, int timeoutMs)
{
    return test_support::eventually(condition, timeoutMs, test_support::kAskProcessEveryMs);
}

// What xdotool did on the test's display; false when it failed.
inline bool xdotool(QStringList const& arguments)
{
    QProcess tool;
    tool.start(QStringLiteral("xdotool"), arguments);
    if (!tool.waitForFinished(20000)) {
        tool.kill();
        tool.waitForFinished(2000);
        return false;
    }
    return tool.exitStatus() == QProcess::NormalExit && tool.exitCode() == 0;
}

// One shown widget as the probe reports it.
struct Shown
{
    QString type;
    QString name;
    QRect place;
    bool enabled = false;
    int checked = -1;
    QString window;
    QString text;
    // The part its parents do not clip.
    QRect seen;
};

// The program on the test's display with the widget probe in it, ended (killed if need be) when the test leaves
// it, also when the test fails.
class Program
{
public:
    Program() { QDir().mkpath(data()); }
    ~Program()
    {
        if (process.state() != QProcess::NotRunning) {
            process.kill();
            process.waitForFinished(10000);
        }
    }

    QString data() const { return home.path() + QStringLiteral("/data"); }
    QString settingsFile() const { return data() + QStringLiteral("/Vezmora/settings"); }

    // Runs a seeder on the home's data folder; its exit code (-1 when it did not end).
    int seed(QString const& binary, QStringList const& arguments = {})
    {
        QProcess seeder;
        QProcessEnvironment env = environment();
        env.insert("QT_QPA_PLATFORM", "offscreen");
        env.insert("VZ_SYNTHETIC_CAMERA", "0");
        seeder.setProcessEnvironment(env);
        seeder.setProcessChannelMode(QProcess::ForwardedChannels);
        seeder.start(binary, arguments);
        if (!seeder.waitForFinished(60000)) {
            seeder.kill();
            seeder.waitForFinished(5000);
            return -1;
        }
        return seeder.exitStatus() == QProcess::NormalExit ? seeder.exitCode() : -1;
    }

    // Starts it and waits for its engine, the probe and its window, which gets the keyboard.
    bool start()
    {
        process.setProcessEnvironment(environment());
        process.setStandardOutputFile(home.path() + QStringLiteral("/out.log"));
        process.setStandardErrorFile(home.path() + QStringLiteral("/err.log"));
        process.start(qEnvironmentVariable("VZ_VEZMORA_BINARY"), QStringList());
        if (!process.waitForStarted(10000) || !start_environment::waitForLog(data(), "The engine runs", 40000))
            return false;
        std::optional<Shown> const tab = waitFor(QStringLiteral("leftPanelTab_2"));
        return tab && xdotool({QStringLiteral("windowfocus"), QStringLiteral("--sync"), tab->window});
    }

    qint64 pid() const { return process.processId(); }

    // Ends it with SIGKILL, as a power cut or the kernel's out-of-memory killer would; true once it is gone.
    bool killHard()
    {
        if (process.state() == QProcess::NotRunning || process.processId() <= 0)
            return false;
        ::kill(pid_t(process.processId()), SIGKILL);
        return process.waitForFinished(10000) && process.exitStatus() == QProcess::CrashExit;
    }

    QStringList ask(QString const& request)
    {
        QLocalSocket socket;
        socket.connectToServer(probeSocket());
        if (!socket.waitForConnected(2000))
            return {};
        socket.write(request.toUtf8() + '\n');
        QByteArray reply;
        QElapsedTimer clock;
        clock.start();
        // The answer ends with an empty line; when nothing matched, that line is all of it.
        while (reply != "\n" && !reply.endsWith("\n\n") && clock.elapsed() < 5000)
            if (socket.waitForReadyRead(200))
                reply += socket.readAll();
        reply.chop(1);
        return QString::fromUtf8(reply).split(QLatin1Char('\n'), Qt::SkipEmptyParts);
    }

    QList<Shown> find(QString const& name, QString const& type = QStringLiteral("*"),
                      QString const& under = QStringLiteral("*"))
    {
        QList<Shown> found;
        for (QString const& line :
             ask(QStringList{QStringLiteral("find"), name, type, under}.join(QLatin1Char('\t')))) {
            QStringList const fields = line.split(QLatin1Char('\t'));
            if (fields.size() < 8)
                continue;
            QStringList const place = fields[2].split(QLatin1Char(' '));
            QStringList const seen = fields[7].split(QLatin1Char(' '));
            found << Shown{
                fields[0],
                fields[1],
                QRect(place.value(0).toInt(), place.value(1).toInt(), place.value(2).toInt(), place.value(3).toInt()),
                fields[3] == QLatin1String("1"),
                fields[4].toInt(),
                fields[5],
                fields[6],
                QRect(seen.value(0).toInt(), seen.value(1).toInt(), seen.value(2).toInt(), seen.value(3).toInt())};
        }
        return found;
    }

    // The first shown match once it has held its place for a few reads (the views slide in on animations).
    std::optional<Shown> waitFor(QString const& name, QString const& type = QStringLiteral("*"),
                                 QString const& under = QStringLiteral("*"), int timeoutMs = 15000)
    {
        std::optional<Shown> last;
        int still = 0;
        bool const found = waitUntil(
            [&] {
                QList<Shown> const now = find(name, type, under);
                if (now.isEmpty()) {
                    still = 0;
                    return false;
                }
                still = last && last->place == now.first().place ? still + 1 : 0;
                last = now.first();
                return still >= 3;
            },
            timeoutMs);
        return found ? last : std::nullopt;
    }

    static bool pointAt(Shown const& widget)
    {
        QPoint const centre = widget.place.center();
        return xdotool({QStringLiteral("mousemove"), QStringLiteral("--sync"), QString::number(centre.x()),
                        QString::number(centre.y())});
    }

    // A click in the middle of the widget, the pointer moved there first, as the program's buttons act on a
    // release over them.
    static bool click(Shown const& widget)
    {
        return pointAt(widget) && xdotool({QStringLiteral("click"), QStringLiteral("1")});
    }

    bool clickOn(QString const& name, QString const& type = QStringLiteral("*"),
                 QString const& under = QStringLiteral("*"))
    {
        std::optional<Shown> const widget = waitFor(name, type, under);
        return widget && click(*widget);
    }

    // What the field shows.
    QString fieldText(QString const& field)
    {
        QList<Shown> const found = find(field);
        return found.isEmpty() ? QStringLiteral("<no field>") : found.first().text;
    }

    // Clicks into the field, empties it and types the text key by key; true once the field shows what it should
    // then (the text, unless the field refuses some of the keys). Under Xvfb a key xdotool sends is now and then
    // never delivered (the first "a" of a run in the RTMP view: the program's X connection gets no press for it),
    // so a field that does not show the text is typed into once more.
    bool retype(QString const& field, QString const& text, std::optional<QString> const& shown = std::nullopt)
    {
        return typeOnce(field, text, shown) || typeOnce(field, text, shown);
    }

    bool typeOnce(QString const& field, QString const& text, std::optional<QString> const& shown)
    {
        if (!clickOn(field))
            return false;
        // Emptied from its end key by key: not every field selects all on Ctrl+A.
        QStringList keys{QStringLiteral("key"), QStringLiteral("--delay"), QStringLiteral("20"), QStringLiteral("End")};
        for (int left = int(fieldText(field).size()); left > 0; --left)
            keys << QStringLiteral("BackSpace");
        return xdotool(keys) && waitUntil([&] { return fieldText(field).isEmpty(); }, 5000) &&
               xdotool({QStringLiteral("type"), QStringLiteral("--delay"), QStringLiteral("30"), text}) &&
               waitUntil([&] { return fieldText(field) == shown.value_or(text); }, 3000);
    }

    // The settings page of the left panel at one of its views.
    bool openView(int view)
    {
        return clickOn(QStringLiteral("leftPanelTab_2")) && clickOn(QStringLiteral("settingsEntry_%1").arg(view));
    }

    // Turns the mouse wheel over the view until the whole widget is in sight.
    bool bringIntoSight(QString const& name, QString const& view)
    {
        // In the view's left margin, over no control of its own.
        std::optional<Shown> const area = waitFor(QStringLiteral("*"), view);
        if (!area || !xdotool({QStringLiteral("mousemove"), QStringLiteral("--sync"),
                               QString::number(area->seen.left() + 4), QString::number(area->seen.center().y())}))
            return false;
        return waitUntil(
            [&] {
                QList<Shown> const found = find(name);
                if (!found.isEmpty() && found.first().seen == found.first().place)
                    return true;
                xdotool({QStringLiteral("click"), QStringLiteral("5")});
                return false;
            },
            10000);
    }

    // Opens the list of the view with a click and clicks its row that reads the text, in the popup.
    bool choose(QString const& list, QString const& view, QString const& row)
    {
        if (!bringIntoSight(list, view) || !clickOn(list))
            return false;
        QRect place;
        bool const shown = waitUntil(
            [&] {
                for (QString const& line : ask(QStringLiteral("rows")))
                    if (line.section(QLatin1Char('\t'), 0, 0) == row) {
                        QStringList const at = line.section(QLatin1Char('\t'), 1).split(QLatin1Char(' '));
                        place =
                            QRect(at.value(0).toInt(), at.value(1).toInt(), at.value(2).toInt(), at.value(3).toInt());
                    }
                return !place.isEmpty();
            },
            5000);
        // The popup fades in; its rows hold their places meanwhile.
        return shown && click(Shown{QString(), QString(), place, true, -1, QString(), QString(), place}) &&
               waitUntil([&] { return ask(QStringLiteral("rows")).isEmpty(); }, 5000);
    }

    // The shown OpenGL widgets: type, whether its context is valid, and its GL_RENDERER, tab-separated.
    QStringList openGLWidgets() { return ask(QStringLiteral("gl")); }

    void stop()
    {
        if (process.state() == QProcess::NotRunning)
            return;
        process.terminate();
        if (!process.waitForFinished(20000)) {
            process.kill();
            process.waitForFinished(10000);
        }
    }

    std::string errors()
    {
        QFile file(home.path() + QStringLiteral("/err.log"));
        file.open(QIODevice::ReadOnly);
        return file.readAll().right(3000).toStdString();
    }

    QTemporaryDir home;
    QProcess process;
    // The runtime folder of a sound server the test started, which the program then plays on; empty: one in the
    // home, with no sound server.
    QString runtimeFolder;

private:
    QString probeSocket() const { return home.path() + QStringLiteral("/probe"); }

    QProcessEnvironment environment() const
    {
        QProcessEnvironment env =
            start_environment::startEnvironment(home.path(), kExtension, start_environment::Screen::TestDisplay);
        env.insert("VZ_SYNTHETIC_CAMERA", "0");
        if (!runtimeFolder.isEmpty())
            env.insert("XDG_RUNTIME_DIR", runtimeFolder);
        env.insert("QT_PLUGIN_PATH", qEnvironmentVariable("VZ_WIDGET_PROBE_PLUGINS"));
        env.insert("QT_QPA_GENERIC_PLUGINS", QStringLiteral("vzwidgetprobe:") + probeSocket());
        return env;
    }
};

} // namespace program_probe

#include "libcore/auto_login/storage.h"
#include "libcore/feature/feature_manager.h"
#include "libcore/misc/storage_location.h"
#include "main/entry.h"
#include "tests/main/start_environment.h"
#include "tests/main/x_windows.h"
#include "tests/support/eventually.h"
#include "ui/helpers/run_guard.h"

#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QProcess>
#include <QProcessEnvironment>
#include <QRegularExpression>
#include <QSettings>
#include <QTemporaryDir>
#include <QThread>

#include <sys/socket.h>
#include <sys/un.h>
#include <sys/utsname.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <csignal>
#include <cstdlib>
#include <cstring>
#include <memory>

namespace entry_test {

using start_environment::logText;
using start_environment::ProgramRun;
using start_environment::Screen;
using start_environment::startEnvironment;
using start_environment::waitForLog;

QString vezmoraProgram()
{
    return qEnvironmentVariable("VZ_VEZMORA_BINARY");
}

QString const kExtension = QStringLiteral("test.Vezmora.entry");

// A run that ends by itself: its code and what it wrote.
struct Finished
{
    int code;
    QString out;
    QString err;
};

Finished runToEnd(QProcessEnvironment const& env, QStringList const& arguments)
{
    ProgramRun run(env, arguments);
    int const code = run.finish();
    return {code, run.out(), run.err()};
}

// The paths the program computes for the home, as this process computes them under the same environment.
struct Home
{
    QTemporaryDir folder;
    QString data;

    Home()
    {
        data = folder.path() + "/data";
        qputenv("VEZMORA_DATA_HOME", data.toUtf8());
        qputenv("XDG_RUNTIME_DIR", (folder.path() + "/runtime").toUtf8());
        QDir().mkpath(folder.path() + "/runtime");
        QFile::setPermissions(folder.path() + "/runtime",
                              QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner);
    }
    ~Home()
    {
        qunsetenv("VEZMORA_DATA_HOME");
        qunsetenv("XDG_RUNTIME_DIR");
    }
    QString path() const { return folder.path(); }
    QProcessEnvironment env(Screen screen = Screen::TestDisplay) const
    {
        return startEnvironment(folder.path(), kExtension, screen);
    }
};

// Starts the whole program and waits until its engine runs.
bool startAndWait(ProgramRun& run, QString const& data)
{
    bool const running = waitForLog(data, "The engine runs", 30000);
    EXPECT_TRUE(running) << run.err().toStdString() << logText(data).constData();
    return running;
}

// Without a desktop the program says so in one line and starts nothing; what needs no window still runs.
TEST(EntryWithoutDesktop, RefusesInOneLineAndStartsNothingWhileHelpAndOneShotActionsStillRun)
{
    ASSERT_FALSE(vezmoraProgram().isEmpty());
    Home home;
    QString const line =
        "Vezmora needs a desktop session to show its window: neither DISPLAY nor WAYLAND_DISPLAY is set.\n";
    Finished const run = runToEnd(home.env(Screen::None), {});
    EXPECT_EQ(run.code, 1);
    EXPECT_EQ(run.err.toStdString(), line.toStdString());
    EXPECT_EQ(run.out.toStdString(), "");
    // Asked for, the debug messages come beside the line.
    Finished const verbose = runToEnd(home.env(Screen::None), {"--verbose"});
    EXPECT_EQ(verbose.code, 1);
    EXPECT_TRUE(verbose.err.startsWith(line)) << verbose.err.toStdString();
    EXPECT_FALSE(QFileInfo::exists(home.data)) << "the data folder was made";
    EXPECT_TRUE(QDir(home.path() + "/runtime").isEmpty()) << "a lock or socket was made";
    // Qt's own options hide no full start from the check (found only once Qt has taken them away).
    Finished const styled = runToEnd(home.env(Screen::None), {"-style", "fusion"});
    EXPECT_EQ(styled.code, 1);
    EXPECT_EQ(styled.err.toStdString(), line.toStdString());

    Finished const help = runToEnd(home.env(Screen::None), {"--help"});
    EXPECT_EQ(help.code, 0);
    EXPECT_TRUE(help.out.contains("--remove-settings")) << help.out.toStdString();
    Finished const removal = runToEnd(home.env(Screen::None), {"--remove-settings"});
    EXPECT_EQ(removal.code, 0) << removal.err.toStdString();
    EXPECT_EQ(removal.out.toStdString(), "Settings removed successfully.\n");
}

TEST(EntryOptions, HelpListsTheOptionsAndTheParserRefusesWhatItDoesNotKnow)
{
    Home home;
    Finished const help = runToEnd(home.env(), {"--help"});
    EXPECT_EQ(help.code, 0);
    for (char const* line : {"--remove-settings", "Remove Vezmora settings.", "--autologin-username <login>",
                             "Use the Username to stay logged into Vezmora", "--autologin-password <password>",
                             "Use the Password to stay logged into Vezmora", "--deactivateCamExt",
                             "Deactivate camera extension", "--verbose"})
        EXPECT_TRUE(help.out.contains(QLatin1String(line))) << line << " not in:\n" << help.out.toStdString();

    struct Case
    {
        QStringList arguments;
        char const* message;
    };
    for (Case const& c : {Case{{"--bogus"}, "Unknown option 'bogus'."},
                          Case{{"--autologin-username"}, "Missing value after '--autologin-username'."},
                          Case{{"--remove-settings=yes"}, "Unexpected value after '--remove-settings'."}}) {
        SCOPED_TRACE(c.arguments.join(' ').toStdString());
        Finished const run = runToEnd(home.env(), c.arguments);
        EXPECT_EQ(run.code, 1);
        EXPECT_TRUE(run.err.contains(QLatin1String(c.message))) << run.err.toStdString();
    }
    // Nothing of a start happened in any of these runs.
    EXPECT_FALSE(QFileInfo::exists(home.data + "/Logs"));
    EXPECT_FALSE(QFileInfo::exists(home.path() + "/runtime/vezmora"));
}

// The settings path of the default QSettings, as the program reports it among its debug messages.
QString settingsFile(Home const& home)
{
    Finished const run = runToEnd(home.env(), {"--verbose", "--help"});
    int const start = run.err.indexOf("Settings file path: \"");
    if (start < 0)
        return QString();
    int const from = start + int(qstrlen("Settings file path: \""));
    return run.err.mid(from, run.err.indexOf('"', from) - from);
}

void makeCache(QString const& folder)
{
    QDir().mkpath(folder);
    QFile file(folder + "/thumbnail.png");
    file.open(QIODevice::WriteOnly);
    file.write("not really a picture");
}

TEST(EntryRemoveSettings, RemovesKeysCachesAndDatabaseButNotWhileACopyRuns)
{
    Home home;
    QString const iniPath = settingsFile(home);
    ASSERT_FALSE(iniPath.isEmpty());
    QStringList const caches = {core::misc::effectThumbnailsCacheFolder(),
                                core::misc::lowerThirdThumbnailsCacheFolder(),
                                core::misc::galleryThumbnailsCacheFolder()};
    QString const otherCache = core::misc::backgroundThumbnailsCacheFolder();
    QString const database = core::misc::settingsPath();

    ProgramRun first(home.env(), {});
    ASSERT_TRUE(startAndWait(first, home.data));
    {
        QSettings settings(iniPath, QSettings::IniFormat);
        settings.setValue("ui/main_window/geometry", QByteArray("kept"));
        settings.setValue("vz/recent", QStringList{"a", "b"});
        settings.setValue("top_level", 7);
    }
    for (QString const& folder : caches + QStringList{otherCache})
        makeCache(folder);
    ASSERT_TRUE(QFileInfo::exists(database));

    // While the first copy runs, nothing is removed and the refusal says why.
    Finished const refused = runToEnd(home.env(), {"--remove-settings"});
    EXPECT_EQ(refused.code, 1);
    EXPECT_EQ(refused.err.toStdString(),
              "Vezmora is running: quit it before removing its settings. Nothing was removed.\n");
    EXPECT_TRUE(QFileInfo::exists(database));
    EXPECT_EQ(QSettings(iniPath, QSettings::IniFormat).value("top_level").toInt(), 7);
    EXPECT_EQ(QSettings(iniPath, QSettings::IniFormat).value("vz/recent").toStringList().size(), 2);
    for (QString const& folder : caches)
        EXPECT_TRUE(QFileInfo::exists(folder + "/thumbnail.png")) << folder.toStdString();

    EXPECT_EQ(first.terminate(), 0);
    QByteArray const logBefore = logText(home.data);

    // With "--deactivateCamExt" beside it, only the settings are removed.
    Finished const removed = runToEnd(home.env(), {"--remove-settings", "--deactivateCamExt"});
    EXPECT_EQ(removed.code, 0) << removed.err.toStdString();
    EXPECT_EQ(removed.out.toStdString(), "Settings removed successfully.\n");
    EXPECT_TRUE(QSettings(iniPath, QSettings::IniFormat).allKeys().isEmpty());
    for (QString const& folder : caches)
        EXPECT_FALSE(QFileInfo::exists(folder)) << folder.toStdString();
    EXPECT_TRUE(QFileInfo::exists(otherCache + "/thumbnail.png")) << "a cache the option does not name was removed";
    EXPECT_FALSE(QFileInfo::exists(database));
    EXPECT_EQ(logText(home.data), logBefore) << "the removal started the program";
}

TEST(EntryAutologin, StoresTheCredentialsAndEndsAndAPasswordAloneStartsTheProgram)
{
    Home home;
    QString const shared = home.path() + "/shared";
    qputenv("VEZMORA_SHARED_HOME", shared.toUtf8());
    QProcessEnvironment env = home.env();
    env.insert("VEZMORA_SHARED_HOME", shared);

    struct Case
    {
        QStringList arguments;
        core::auto_login::Credentials stored;
    };
    for (Case const& c : {Case{{"--autologin-username", "bob", "--autologin-password", "s3cret"}, {"bob", "s3cret"}},
                          Case{{"--autologin-username=carol"}, {"carol", ""}}}) {
        SCOPED_TRACE(c.arguments.join(' ').toStdString());
        Finished const run = runToEnd(env, c.arguments);
        EXPECT_EQ(run.code, 0) << run.err.toStdString();
        EXPECT_EQ(run.out.toStdString(), "The auto-login credentials are stored.\n");
        core::auto_login::Credentials const loaded = core::auto_login::Storage().loadCredentials();
        EXPECT_EQ(loaded.account, c.stored.account);
        EXPECT_EQ(loaded.password, c.stored.password);
        EXPECT_FALSE(QFileInfo::exists(home.data + "/Logs")) << "the option started the program";
    }

    // The password alone is no action: the program starts, and the process list does not show the password.
    ProgramRun started(env, {"--autologin-password", "visible-in-ps"});
    ASSERT_TRUE(startAndWait(started, home.data));
    QFile commandLine(QStringLiteral("/proc/%1/cmdline").arg(started.process.processId()));
    ASSERT_TRUE(commandLine.open(QIODevice::ReadOnly));
    QByteArray const shown = commandLine.readAll();
    EXPECT_TRUE(shown.contains("--autologin-password"));
    EXPECT_FALSE(shown.contains("visible-in-ps")) << shown.constData();
    EXPECT_EQ(core::auto_login::Storage().loadCredentials().account, "carol");
    EXPECT_EQ(started.terminate(), 0);
    qunsetenv("VEZMORA_SHARED_HOME");
}

// A second start reaches the first over the socket beside the lock and ends with 0. Files a killed copy left (the
// lock file and its socket) block neither the first start nor the message.
TEST(EntrySecondStart, TellsTheRunningCopyAndEndsWithZeroAlsoOverFilesAKilledCopyLeft)
{
    Home home;
    ui::helpers::RunGuard guard(
        QStringLiteral("%1Guard").arg(QString::fromStdWString(core::feature::manager()->appNameSystem())));
    ASSERT_TRUE(guard.acquare());
    guard.release();
    QFile stale(guard.lockFilePath() + ".activate");
    ASSERT_TRUE(stale.open(QIODevice::WriteOnly));
    stale.close();
    ASSERT_TRUE(QFileInfo::exists(guard.lockFilePath()));

    ProgramRun first(home.env(), {});
    ASSERT_TRUE(startAndWait(first, home.data));

    Finished const second = runToEnd(home.env(), {});
    EXPECT_EQ(second.code, 0);
    EXPECT_EQ(second.out.toStdString(), "Vezmora has already started.\n");
    EXPECT_TRUE(waitForLog(home.data, "A second start asked for the window", 10000)) << logText(home.data).constData();
    EXPECT_TRUE(first.process.state() == QProcess::Running);
    EXPECT_EQ(first.terminate(), 0);
}

// The smallest size the window asks the window manager for, from its size hints.
QSize minimumSizeHint(xcb_window_t window)
{
    QProcess tool;
    tool.start(QStringLiteral("xprop"),
               {QStringLiteral("-id"), QString::number(window), QStringLiteral("WM_NORMAL_HINTS")});
    tool.waitForFinished(10000);
    QRegularExpressionMatch const m = QRegularExpression(QStringLiteral("minimum size: (\\d+) by (\\d+)"))
                                          .match(QString::fromLocal8Bit(tool.readAllStandardOutput()));
    return m.hasMatch() ? QSize(m.captured(1).toInt(), m.captured(2).toInt()) : QSize();
}

// The program's shown window and what the X server says of it, once it has settled where it is.
struct ShownWindow
{
    xcb_window_t id = 0;
    x_windows::Info info;
};

ShownWindow waitForShownWindow(x_windows::Connection& x, qint64 pid)
{
    ShownWindow shown;
    x_windows::waitUntil([&] { return (shown.id = x.shownWindowOf(pid)) != 0; }, 30000);
    if (shown.id != 0) {
        // The window may still be placed after it maps: the place counts once it held for half a second.
        QRect last;
        for (int i = 0; i < 100; ++i) {
            QThread::msleep(100);
            shown.info = x_windows::windowInfo(shown.id);
            if (i >= 5 && shown.info.geometry == last)
                break;
            last = shown.info.geometry;
        }
    }
    return shown;
}

QRect centredDefault(QSize const& size)
{
    // The test display is 1280 x 1024 (tests/support/run-test.sh).
    return QRect((1280 - size.width()) / 2, (1024 - size.height()) / 2, size.width(), size.height());
}

void expectNear(QRect const& actual, QRect const& expected)
{
    EXPECT_LE(std::abs(actual.x() - expected.x()), 1) << actual.x() << " vs " << expected.x();
    EXPECT_LE(std::abs(actual.y() - expected.y()), 1) << actual.y() << " vs " << expected.y();
    EXPECT_EQ(actual.size(), expected.size());
}

// The first start maps the window centred at its start size, as far as the screen holds it and never below its
// minimum; moved and resized, then ended by SIGTERM, it comes back where it was; a damaged stored geometry gives the
// default again.
TEST(EntryWindow, FirstStartCentresTheWindowAndItsPlaceIsKeptUnlessTheStoredOneIsDamaged)
{
    Home home;
    QString const iniPath = settingsFile(home);
    ASSERT_FALSE(iniPath.isEmpty());
    x_windows::Connection x;
    ASSERT_TRUE(x.ok());

    QSize minimum;
    QRect start;
    QRect moved;
    {
        ProgramRun first(home.env(), {});
        ShownWindow const shown = waitForShownWindow(x, first.process.processId());
        ASSERT_NE(shown.id, 0u) << "no window: " << first.err().toStdString();
        minimum = minimumSizeHint(shown.id);
        ASSERT_TRUE(minimum.isValid());
        start = shown.info.geometry;
        expectNear(start, centredDefault(start.size()));
        EXPECT_TRUE(QRect(0, 0, 1280, 1024).contains(start)) << "the window is not all on the screen";
        EXPECT_GE(start.width(), minimum.width());
        EXPECT_GE(start.height(), minimum.height());

        // Larger than the minimum: without a window manager nothing else would keep the window from going below it.
        moved = QRect(40, 30, minimum.width() + 60, minimum.height() + 40);
        QProcess::execute("xdotool", {"windowsize", QString::number(shown.id), QString::number(moved.width()),
                                      QString::number(moved.height())});
        QProcess::execute("xdotool", {"windowmove", QString::number(shown.id), QString::number(moved.x()),
                                      QString::number(moved.y())});
        EXPECT_TRUE(x_windows::waitUntil([&] { return x_windows::windowInfo(shown.id).geometry == moved; }, 10000))
            << "xdotool did not move the window";
        QThread::msleep(300);
        EXPECT_EQ(first.terminate(), 0);
    }
    {
        ProgramRun second(home.env(), {});
        ShownWindow const shown = waitForShownWindow(x, second.process.processId());
        ASSERT_NE(shown.id, 0u);
        expectNear(shown.info.geometry, moved);
        EXPECT_EQ(second.terminate(), 0);
    }
    {
        QSettings settings(iniPath, QSettings::IniFormat);
        ASSERT_TRUE(settings.contains("ui/main_window/geometry")) << "the geometry is not stored under its key";
        settings.setValue("ui/main_window/geometry", QByteArray("\x01\x02 not a geometry"));
    }
    {
        ProgramRun third(home.env(), {});
        ShownWindow const shown = waitForShownWindow(x, third.process.processId());
        ASSERT_NE(shown.id, 0u);
        expectNear(shown.info.geometry, start);
        EXPECT_EQ(third.terminate(), 0);
    }
}

// Sends bytes to the socket at path from this process, or from a child running as another user; the result is
// 0 when the bytes were sent, else the errno of the failed step.
int sendTo(QString const& path, QByteArray const& bytes, uid_t asUser = ::getuid())
{
    QByteArray const name = QFile::encodeName(path);
    pid_t const child = ::fork();
    if (child == 0) {
        if (asUser != ::getuid() && (::setgid(asUser) != 0 || ::setuid(asUser) != 0))
            ::_exit(100);
        int const fd = ::socket(AF_UNIX, SOCK_STREAM, 0);
        sockaddr_un address = {};
        address.sun_family = AF_UNIX;
        std::memcpy(address.sun_path, name.constData(), std::min(sizeof(address.sun_path) - 1, size_t(name.size())));
        if (::connect(fd, reinterpret_cast<sockaddr*>(&address), sizeof(address)) != 0)
            ::_exit(errno);
        ssize_t const sent = ::send(fd, bytes.constData(), size_t(bytes.size()), MSG_NOSIGNAL);
        ::usleep(200 * 1000);
        ::_exit(sent == bytes.size() ? 0 : 101);
    }
    int status = 0;
    ::waitpid(child, &status, 0);
    return WIFEXITED(status) ? WEXITSTATUS(status) : 102;
}

// A second start shows the window again when the user had closed it; junk on the socket does not, and a process of
// another user cannot even reach it.
TEST(EntryWindow, ASecondStartShowsTheClosedWindowAgain)
{
    Home home;
    x_windows::Connection x;
    ASSERT_TRUE(x.ok());
    ProgramRun first(home.env(), {});
    ShownWindow const shown = waitForShownWindow(x, first.process.processId());
    ASSERT_NE(shown.id, 0u) << first.err().toStdString();
    x.close(shown.id);
    ASSERT_TRUE(x_windows::waitUntil([&] { return !x_windows::windowInfo(shown.id).viewable; }, 10000))
        << "closing did not hide the window";
    EXPECT_EQ(first.process.state(), QProcess::Running) << "closing the window ended the program";

    ui::helpers::RunGuard const guard(
        QStringLiteral("%1Guard").arg(QString::fromStdWString(core::feature::manager()->appNameSystem())));
    QString const socket = guard.lockFilePath() + ".activate";
    EXPECT_EQ(sendTo(socket, "show yourself\n"), 0);
    EXPECT_EQ(sendTo(socket, QByteArray(100000, 'x')), 0);
    if (::geteuid() == 0) {
        // nobody: the private folder keeps the socket out of reach.
        EXPECT_EQ(sendTo(socket, "vezmora activate\n", 65534), EACCES);
    }
    QThread::msleep(1000);
    EXPECT_FALSE(x_windows::windowInfo(shown.id).viewable) << "junk on the socket showed the window";
    EXPECT_TRUE(logText(home.data).contains("bytes that are no request")) << logText(home.data).constData();

    Finished const second = runToEnd(home.env(), {});
    EXPECT_EQ(second.code, 0);
    EXPECT_EQ(second.out.toStdString(), "Vezmora has already started.\n");
    EXPECT_TRUE(x_windows::waitUntil([&] { return x.shownWindowOf(first.process.processId()) != 0; }, 10000))
        << "the window did not come back";
    EXPECT_EQ(first.terminate(), 0);
}

bool processGone(qint64 pid)
{
    QFile stat(QStringLiteral("/proc/%1/stat").arg(pid));
    if (!stat.open(QIODevice::ReadOnly))
        return true;
    QByteArray const text = stat.readAll();
    int const state = text.lastIndexOf(')') + 2;
    return state < text.size() && (text[state] == 'Z' || text[state] == 'X');
}

// The entry's run ends with the restart code (from inside, as the settings page ends it); one new copy starts, with
// no arguments, and gets the lock the old one released.
TEST(EntryRestart, ARestartCodeStartsOneNewCopyWithoutArgumentsThatGetsTheLock)
{
    QString const probe = qEnvironmentVariable("VZ_ENTRY_PROBE");
    ASSERT_FALSE(probe.isEmpty());
    Home home;
    QString const recordPath = home.path() + "/record";
    QProcessEnvironment env = home.env();
    env.insert("VZ_PROBE_RECORD", recordPath);

    auto records = [&] {
        QFile record(recordPath);
        record.open(QIODevice::ReadOnly);
        return QString::fromUtf8(record.readAll()).split('\n', Qt::SkipEmptyParts);
    };
    ProgramRun first(env, {"--verbose"}, probe);
    int const code = first.finish(40000);
    EXPECT_EQ(code, 0) << first.err().toStdString();

    test_support::eventually([&] { return records().size() >= 2; }, 40000, test_support::kAskProcessEveryMs);
    QStringList const lines = records();
    ASSERT_EQ(lines.size(), 2) << lines.join('\n').toStdString();
    QStringList const firstRun = lines[0].split(' ');
    QStringList const secondRun = lines[1].split(' ', Qt::SkipEmptyParts);
    EXPECT_EQ(firstRun.value(1), "--verbose");
    ASSERT_EQ(secondRun.size(), 1) << "the new copy got arguments: " << lines[1].toStdString();
    qint64 const newPid = secondRun[0].toLongLong();
    EXPECT_NE(newPid, firstRun[0].toLongLong());

    // The new copy ended normally (the probe's second run does), and started nothing further.
    bool const gone =
        test_support::eventually([&] { return processGone(newPid); }, 30000, test_support::kAskProcessEveryMs);
    if (!gone)
        ::kill(pid_t(newPid), SIGKILL);
    EXPECT_TRUE(gone);
    QThread::msleep(1000);
    EXPECT_EQ(records().size(), 2);
    ui::helpers::RunGuard guard(
        QStringLiteral("%1Guard").arg(QString::fromStdWString(core::feature::manager()->appNameSystem())));
    EXPECT_TRUE(guard.acquare()) << "a copy still holds the lock";
}

TEST(SystemBuild, OnlyTheOneBrokenBuildIsRefusedInAnyLetterCase)
{
    struct Case
    {
        char const* build;
        bool refused;
    };
    for (Case const c : {Case{"14D131", true}, Case{"14d131", true}, Case{"14D13", false}, Case{"14D1310", false},
                         Case{" 14D131", false}, Case{"", false}, Case{"14D136", false},
                         Case{"#1 SMP PREEMPT_DYNAMIC Debian 6.1.0-18 (2024-02-01)", false}}) {
        SCOPED_TRACE(c.build);
        EXPECT_EQ(vezmora::entry::isRefusedSystemBuild(QString::fromLatin1(c.build)), c.refused);
    }
    // The build string read here is the kernel's own, and this machine's is not the refused one.
    struct utsname names = {};
    ASSERT_EQ(::uname(&names), 0);
    EXPECT_EQ(vezmora::entry::systemBuild(), QString::fromLocal8Bit(names.version));
    EXPECT_FALSE(vezmora::entry::isRefusedSystemBuild(vezmora::entry::systemBuild()));
}

} // namespace entry_test

// A plain timing program: what the program costs at rest, against a plain Qt window of the same size with nothing
// drawn, measured side by side in the same run. Run under a display:
//
//     xvfb-run -a -s "-screen 0 1920x1080x24" build/bench/vz_rest_bench [seconds] [--loaded-only | --empty-only]
//
// The program (VZ_BENCH_VEZMORA) starts on a fresh profile (a temporary HOME, XDG folders and data folder, no
// PipeWire session, no camera extension), so nothing reads its camera. openbox is started on the display, so that
// xdotool can minimise the windows. For each state the CPU time of both processes, and of each thread of the
// program by name, is read from /proc/<pid>/stat and /proc/<pid>/task/*/stat over the same seconds (30 by default):
//
// 1. the first start's empty scene, window shown;
// 2. the same, both windows minimised;
// 3. the live scene loaded over the remote-control API (rest_bench_client.py): four layers showing a movie, the
//    whole screen, the peer's window and a picture; window shown;
// 4. the same, minimised.
//
// --loaded-only skips the two empty-scene states, so that a profiler can be held on the loaded ones sooner;
// --empty-only measures the first state alone and ends, for quick rounds on the empty scene. The program's pid is
// printed once it shows its window.
//
// "--peer W H" and "--seed-api PORT PHRASE" are the program's own helpers: the peer window, and the settings that
// turn the remote-control server on for the run's profile.

#include "bench/child_process.h"
#include "libcore/settings/general.h"
#include "libcore/settings/remote_control.h"
#include "libcore/settings/settings.h"
#include "tests/main/x_windows.h"
#include "tests/support/process_cpu.h"

#include <QApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QGuiApplication>
#include <QHostAddress>
#include <QImage>
#include <QPainter>
#include <QProcess>
#include <QProcessEnvironment>
#include <QStandardPaths>
#include <QTcpServer>
#include <QTemporaryDir>
#include <QThread>
#include <QWidget>

#include <unistd.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <map>
#include <string>
#include <vector>

namespace {

char const* const kPeerCaption = "vz rest bench peer";
QString const kPhrase = QStringLiteral("the rest bench's own phrase");

// Ends a process however the run ends: SIGTERM, then SIGKILL.
struct Child
{
    QProcess process;
    ~Child() { bench::stopChild(process); }
};

// Ticks per thread name, summed over the threads of that name; "" holds the whole process.
using Ticks = std::map<std::string, long long>;

// The UI thread by its id (the process's own), not by its name: every thread started without a name of its own
// (a capture thread, a pool thread) is called after the program too.
char const* const kUiThread = "UI thread";

std::map<int, std::pair<std::string, long long>> snapshot(qint64 pid)
{
    auto threads = test_support::threadTicks(int(pid));
    auto const ui = threads.find(int(pid));
    if (ui != threads.end())
        ui->second.first = kUiThread;
    threads[-1] = {std::string(), test_support::cpuTicks("/proc/" + std::to_string(pid) + "/stat")};
    return threads;
}

// What each thread (and the process) spent between the two snapshots. A thread that started meanwhile counts
// from zero; one that ended is only in the process's figure.
Ticks spent(std::map<int, std::pair<std::string, long long>> const& before,
            std::map<int, std::pair<std::string, long long>> const& after)
{
    Ticks result;
    for (auto const& [tid, thread] : after) {
        auto const earlier = before.find(tid);
        long long const start = earlier != before.end() ? earlier->second.second : 0;
        result[thread.first] += std::max(0LL, thread.second - start);
    }
    return result;
}

struct Measurement
{
    std::string state;
    Ticks program;
    long long peer = 0;
};

Measurement measure(std::string const& state, qint64 program, qint64 peer, double seconds)
{
    auto const programBefore = snapshot(program);
    long long const peerBefore = test_support::cpuTicks("/proc/" + std::to_string(peer) + "/stat");
    QThread::msleep(static_cast<unsigned long>(seconds * 1000));
    auto const programAfter = snapshot(program);
    long long const peerAfter = test_support::cpuTicks("/proc/" + std::to_string(peer) + "/stat");
    Measurement m;
    m.state = state;
    m.program = spent(programBefore, programAfter);
    m.peer = peerAfter - peerBefore;
    std::fprintf(stderr, "measured: %s\n", state.c_str());
    return m;
}

bool xdotool(QStringList const& arguments)
{
    QProcess tool;
    tool.start(QStringLiteral("xdotool"), arguments);
    return tool.waitForFinished(10000) && tool.exitCode() == 0;
}

// Minimises (or brings back) the window and waits until the X server shows it so.
bool setMinimised(x_windows::Connection& x, xcb_window_t window, bool minimised)
{
    QString const id = QString::number(window);
    if (minimised)
        xdotool({QStringLiteral("windowminimize"), id});
    else
        xdotool({QStringLiteral("windowactivate"), id});
    return x_windows::waitUntil([&] { return x.isViewable(window) != minimised; }, 10000);
}

// The first viewable window of the process. A window manager puts each top-level window into a frame of its own,
// so the windows are looked up through the whole tree (xdotool), not among the root's children.
xcb_window_t shownWindowOf(qint64 pid)
{
    QProcess tool;
    tool.start(QStringLiteral("xdotool"), {"search", "--onlyvisible", "--pid", QString::number(pid)});
    if (!tool.waitForFinished(10000))
        return 0;
    QList<QByteArray> const lines = tool.readAllStandardOutput().split('\n');
    for (QByteArray const& line : lines) {
        bool ok = false;
        xcb_window_t const window = line.trimmed().toUInt(&ok);
        if (ok && x_windows::windowInfo(window).geometry.width() > 100)
            return window;
    }
    return 0;
}

xcb_window_t waitForWindow(qint64 pid)
{
    xcb_window_t window = 0;
    x_windows::waitUntil([&] { return (window = shownWindowOf(pid)) != 0; }, 30000);
    return window;
}

quint16 freePort()
{
    QTcpServer probe;
    probe.listen(QHostAddress::LocalHost, 0);
    return probe.serverPort();
}

bool makeMovie(QString const& path)
{
    QProcess ffmpeg;
    ffmpeg.setProcessChannelMode(QProcess::MergedChannels);
    ffmpeg.start(QStringLiteral("ffmpeg"),
                 {"-nostdin", "-loglevel", "error", "-y", "-f", "lavfi", "-i", "testsrc2=size=1280x720:rate=30", "-t",
                  "120", "-c:v", "libx264", "-preset", "ultrafast", "-pix_fmt", "yuv420p", path});
    return ffmpeg.waitForFinished(120000) && ffmpeg.exitCode() == 0;
}

bool makePicture(QString const& path)
{
    QImage picture(1280, 720, QImage::Format_RGB32);
    QPainter painter(&picture);
    QLinearGradient gradient(0, 0, 1280, 720);
    gradient.setColorAt(0, Qt::darkBlue);
    gradient.setColorAt(1, Qt::darkYellow);
    painter.fillRect(picture.rect(), gradient);
    painter.end();
    return picture.save(path);
}

double percent(long long ticks, double seconds)
{
    return test_support::percentOfACore(ticks, seconds);
}

void printTable(std::vector<Measurement> const& results, double seconds)
{
    std::printf("\nCPU over %.0f s per state, %% of one core\n\n", seconds);
    std::printf("| state | vezmora | UI thread | Video Core | other threads of vezmora | plain Qt window |\n");
    std::printf("|---|---|---|---|---|---|\n");
    for (Measurement const& m : results) {
        auto const get = [&](std::string const& name) {
            auto const found = m.program.find(name);
            return found != m.program.end() ? found->second : 0LL;
        };
        long long const total = get("");
        long long const ui = get(kUiThread);
        long long const video = get("Video Core");
        std::printf("| %s | %.2f | %.2f | %.2f | %.2f | %.2f |\n", m.state.c_str(), percent(total, seconds),
                    percent(ui, seconds), percent(video, seconds), percent(total - ui - video, seconds),
                    percent(m.peer, seconds));
    }
    // The threads behind the "other" column, where they spent anything.
    std::printf("\nThreads of vezmora by name (threads started without a name are \"vezmora\"):\n");
    for (Measurement const& m : results) {
        std::vector<std::pair<long long, std::string>> busy;
        for (auto const& [name, ticks] : m.program)
            if (!name.empty() && ticks > 0)
                busy.emplace_back(ticks, name);
        std::sort(busy.rbegin(), busy.rend());
        std::printf("  %s:", m.state.c_str());
        for (auto const& [ticks, name] : busy)
            std::printf(" %s %.2f;", name.c_str(), percent(ticks, seconds));
        std::printf("\n");
    }
}

int measure(int argc, char** argv)
{
    double const seconds = argc > 1 ? std::max(1.0, std::atof(argv[1])) : 30.0;
    bool const loadedOnly = argc > 2 && std::strcmp(argv[2], "--loaded-only") == 0;
    bool const emptyOnly = argc > 2 && std::strcmp(argv[2], "--empty-only") == 0;
    if (qEnvironmentVariableIsEmpty("DISPLAY")) {
        std::fprintf(stderr, "vz_rest_bench needs a display: run it under xvfb-run\n");
        return 1;
    }
    QString const vezmora = qEnvironmentVariable("VZ_BENCH_VEZMORA", QStringLiteral(VZ_BENCH_VEZMORA));
    QString const client = QStringLiteral(VZ_BENCH_SOURCE_DIR "/bench/rest_bench_client.py");
    QTemporaryDir home;
    if (!home.isValid())
        return 1;
    QString const h = home.path();
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert("HOME", h);
    env.insert("XDG_CONFIG_HOME", h + "/config");
    env.insert("XDG_DATA_HOME", h + "/share");
    env.insert("XDG_CACHE_HOME", h + "/cache");
    env.insert("XDG_STATE_HOME", h + "/state");
    env.insert("XDG_RUNTIME_DIR", h + "/runtime");
    QDir().mkpath(h + "/runtime");
    QFile::setPermissions(h + "/runtime", QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner);
    env.insert("VEZMORA_DATA_HOME", h + "/data");
    env.insert("VEZMORA_SHARED_HOME", h + "/shared");
    env.insert("VZ_CAMERA_EXTENSION_ID", QStringLiteral("bench.vezmora.rest-%1").arg(::getpid()));
    // No camera extension: nothing reads the camera, and none outlives the run.
    env.insert("VZ_CAMERA_EXTENSION_PROGRAM", h + "/no-camera-extension");
    env.remove("QT_QPA_PLATFORM");
    env.remove("WAYLAND_DISPLAY");
    env.remove("PIPEWIRE_REMOTE");
    env.remove("PIPEWIRE_RUNTIME_DIR");

    QString const movie = h + "/movie.mp4";
    QString const picture = h + "/picture.png";
    if (!makeMovie(movie) || !makePicture(picture)) {
        std::fprintf(stderr, "the movie or the picture could not be made (ffmpeg)\n");
        return 1;
    }

    quint16 const port = freePort();
    Child seed;
    seed.process.setProcessEnvironment(env);
    seed.process.setProcessChannelMode(QProcess::ForwardedChannels);
    seed.process.start(QCoreApplication::applicationFilePath(), {"--seed-api", QString::number(port), kPhrase});
    if (!seed.process.waitForFinished(30000) || seed.process.exitCode() != 0) {
        std::fprintf(stderr, "the remote-control settings could not be stored\n");
        return 1;
    }

    Child windowManager;
    QString const openbox = QStandardPaths::findExecutable(QStringLiteral("openbox"));
    if (openbox.isEmpty()) {
        std::fprintf(stderr, "openbox is needed to minimise the windows (apt-get install openbox)\n");
        return 1;
    }
    windowManager.process.setProcessEnvironment(env);
    windowManager.process.setStandardOutputFile(QProcess::nullDevice());
    windowManager.process.setStandardErrorFile(QProcess::nullDevice());
    windowManager.process.start(openbox, QStringList());
    QThread::msleep(1000);

    x_windows::Connection x;
    Child program;
    program.process.setProcessEnvironment(env);
    program.process.setStandardOutputFile(h + "/vezmora.out");
    program.process.setStandardErrorFile(h + "/vezmora.err");
    program.process.start(vezmora, QStringList());
    xcb_window_t const programWindow = waitForWindow(program.process.processId());
    if (!programWindow) {
        std::fprintf(stderr, "the program showed no window\n");
        return 1;
    }
    QThread::msleep(1000);
    QRect const geometry = x_windows::windowInfo(programWindow).geometry;

    Child peer;
    peer.process.setProcessEnvironment(env);
    peer.process.setProcessChannelMode(QProcess::ForwardedChannels);
    peer.process.start(QCoreApplication::applicationFilePath(),
                       {"--peer", QString::number(geometry.width()), QString::number(geometry.height())});
    xcb_window_t const peerWindow = waitForWindow(peer.process.processId());
    if (!peerWindow) {
        std::fprintf(stderr, "the peer showed no window\n");
        return 1;
    }
    std::fprintf(stderr, "windows of %d x %d; settling\n", geometry.width(), geometry.height());
    QThread::msleep(3000);

    qint64 const programPid = program.process.processId();
    qint64 const peerPid = peer.process.processId();
    std::vector<Measurement> results;
    auto const hidden = [&](std::string const& state) {
        if (!setMinimised(x, programWindow, true) || !setMinimised(x, peerWindow, true)) {
            std::fprintf(stderr, "a window did not minimise\n");
            return false;
        }
        QThread::msleep(2000);
        results.push_back(measure(state, programPid, peerPid, seconds));
        return setMinimised(x, programWindow, false) && setMinimised(x, peerWindow, false);
    };

    std::fprintf(stderr, "program pid %lld\n", static_cast<long long>(programPid));
    if (!loadedOnly) {
        results.push_back(measure("empty scene, shown", programPid, peerPid, seconds));
        if (emptyOnly) {
            printTable(results, seconds);
            return 0;
        }
        if (!hidden("empty scene, minimised"))
            return 1;
    }

    QProcess load;
    load.setProcessChannelMode(QProcess::ForwardedChannels);
    load.start(QStringLiteral("/usr/bin/python3"),
               {client, QString::number(port), kPhrase, movie, picture, QString::fromLatin1(kPeerCaption)});
    if (!load.waitForFinished(60000) || load.exitCode() != 0) {
        load.kill();
        load.waitForFinished(5000);
        std::fprintf(stderr, "the scene could not be loaded over the remote-control API\n");
        return 1;
    }
    QThread::msleep(5000);
    results.push_back(measure("loaded scene, shown", programPid, peerPid, seconds));
    if (!hidden("loaded scene, minimised"))
        return 1;

    printTable(results, seconds);
    return 0;
}

// The remote-control server on 127.0.0.1 and the port, with the phrase's MD5 as its key, in the profile's store.
int seedApi(char** argv)
{
    qputenv("QT_QPA_PLATFORM", "offscreen");
    int argc = 1;
    QGuiApplication application(argc, argv);
    core::settings::initializeGlobalSettings();
    core::settings::Api* const group = core::settings::globalSettings()->general()->api();
    group->initFromStore();
    group->setBindingAddress(QStringLiteral("127.0.0.1"));
    group->setPort(QString::fromLocal8Bit(argv[2]).toULong());
    group->setHashedAccessKey(core::api::json::calculateMd5Hash(QString::fromLocal8Bit(argv[3])));
    group->setServerStarted(true, true);
    core::settings::deinitializeGlobalSettings();
    return 0;
}

} // namespace

int main(int argc, char** argv)
{
    if (argc > 3 && std::strcmp(argv[1], "--seed-api") == 0)
        return seedApi(argv);
    if (argc > 3 && std::strcmp(argv[1], "--peer") == 0) {
        QApplication application(argc, argv);
        QWidget window;
        window.setWindowTitle(QString::fromLatin1(kPeerCaption));
        window.resize(std::atoi(argv[2]), std::atoi(argv[3]));
        window.show();
        return QApplication::exec();
    }
    QApplication application(argc, argv);
    return measure(argc, argv);
}

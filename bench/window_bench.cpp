// A plain timing program for the main window, run under a display (xvfb-run):
//
// 1. Start to first painted window: the program (VZ_BENCH_VEZMORA) and a minimal Qt widgets program (this program
//    with --minimal-window), each started three times, timed from the start of the process until its first
//    top-level window is mapped and shows more than one colour.
// 2. Idle CPU of the shown window (the first start's empty scene, the header with its strip) against the hidden
//    engine rendering for one reader (gst-launch-1.0 pipewiresrc on the virtual camera), in the same run of the
//    program, on a PipeWire session of the bench's own with the real camera-extension program.
//
//     xvfb-run -a -s "-screen 0 1920x1080x24" build/bench/vz_window_bench [seconds per measurement]

#include "bench/child_process.h"
#include "tests/main/x_windows.h"
#include "tests/support/pipewire_stack.h"
#include "tests/support/process_cpu.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QLabel>
#include <QProcess>
#include <QProcessEnvironment>
#include <QTemporaryDir>
#include <QThread>

#include <xcb/xcb.h>

#include <unistd.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <set>
#include <string>
#include <vector>

namespace {

// More than one colour in the window's picture: something was drawn into it, not only its background cleared.
bool painted(xcb_window_t window, int width, int height)
{
    xcb_connection_t* const c = xcb_connect(nullptr, nullptr);
    bool result = false;
    if (xcb_connection_has_error(c) == 0) {
        xcb_get_image_reply_t* image =
            xcb_get_image_reply(c,
                                xcb_get_image(c, XCB_IMAGE_FORMAT_Z_PIXMAP, window, 0, 0,
                                              uint16_t(std::min(width, 2000)), uint16_t(std::min(height, 2000)), ~0u),
                                nullptr);
        if (image) {
            auto const* pixels = reinterpret_cast<std::uint32_t const*>(xcb_get_image_data(image));
            int const count = xcb_get_image_data_length(image) / 4;
            std::set<std::uint32_t> colours;
            for (int i = 0; i < count && colours.size() < 2; i += 7)
                colours.insert(pixels[i] & 0xffffff);
            result = colours.size() >= 2;
            std::free(image);
        }
    }
    xcb_disconnect(c);
    return result;
}

// Milliseconds from the start of the process until its first window is mapped and painted; -1 when that did not
// happen within 30 s. The process is left running.
qint64 timeToFirstPaint(QProcess& process, QString const& program, QStringList const& arguments,
                        QProcessEnvironment const& env)
{
    x_windows::Connection x;
    process.setProcessEnvironment(env);
    process.setProcessChannelMode(QProcess::ForwardedErrorChannel);
    process.setStandardOutputFile(QProcess::nullDevice());
    QElapsedTimer clock;
    clock.start();
    process.start(program, arguments);
    if (!process.waitForStarted(10000))
        return -1;
    while (clock.elapsed() < 30000) {
        if (xcb_window_t const window = x.shownWindowOf(process.processId())) {
            x_windows::Info const info = x_windows::windowInfo(window);
            if (painted(window, info.geometry.width(), info.geometry.height()))
                return clock.elapsed();
        }
        QThread::msleep(5);
    }
    return -1;
}

double cpuPercent(qint64 pid, double seconds)
{
    std::string const stat = "/proc/" + std::to_string(pid) + "/stat";
    long long const before = test_support::cpuTicks(stat);
    QThread::msleep(static_cast<unsigned long>(seconds * 1000));
    long long const after = test_support::cpuTicks(stat);
    return before < 0 || after < 0 ? -1 : test_support::percentOfACore(after - before, seconds);
}

bool nodePublished(std::string const& nodeName)
{
    QProcess list;
    list.start(QStringLiteral("pw-cli"), {QStringLiteral("ls"), QStringLiteral("Node")});
    return list.waitForFinished(10000) &&
           list.readAllStandardOutput().contains(QByteArray::fromStdString("\"" + nodeName + "\""));
}

qint64 median(std::vector<qint64> values)
{
    std::sort(values.begin(), values.end());
    return values.empty() ? -1 : values[values.size() / 2];
}

int measure(int argc, char** argv)
{
    double const seconds = argc > 1 ? std::atof(argv[1]) : 10.0;
    if (qEnvironmentVariableIsEmpty("DISPLAY")) {
        std::fprintf(stderr, "vz_window_bench needs a display: run it under xvfb-run\n");
        return 1;
    }
    QString const vezmora = qEnvironmentVariable("VZ_BENCH_VEZMORA", QStringLiteral(VZ_BENCH_VEZMORA));
    QTemporaryDir home;
    qputenv("HOME", home.path().toLocal8Bit());
    // The PipeWire session points XDG_RUNTIME_DIR at a folder of its own; every program below inherits it.
    test_support::PipeWireStack stack;
    std::string const bundleId = "bench.vezmora.window-" + std::to_string(::getpid());
    std::string const nodeName = "vezmora-bench-window-" + std::to_string(::getpid());

    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert("VEZMORA_DATA_HOME", home.path() + "/data");
    env.insert("XDG_CONFIG_HOME", home.path() + "/config");
    env.insert("VZ_CAMERA_EXTENSION_ID", QString::fromStdString(bundleId));
    env.insert("VZ_CAMERA_NODE_NAME", QString::fromStdString(nodeName));
    env.insert("VZ_CAMERA_EXTENSION_PROGRAM", QStringLiteral(VZ_BENCH_EXTENSION_PROGRAM));
    env.remove("QT_QPA_PLATFORM");

    // 1. Start to first painted window, three starts each, the program's first start among them.
    std::vector<qint64> program;
    std::vector<qint64> minimal;
    for (int i = 0; i < 3; ++i) {
        QProcess run;
        program.push_back(timeToFirstPaint(run, vezmora, {}, env));
        bench::stopChild(run);
        QProcess baseline;
        minimal.push_back(
            timeToFirstPaint(baseline, QCoreApplication::applicationFilePath(), {"--minimal-window"}, env));
        bench::stopChild(baseline);
    }
    std::printf("start to first painted window (ms), three starts: vezmora %lld %lld %lld, minimal Qt window %lld "
                "%lld %lld\n",
                program[0], program[1], program[2], minimal[0], minimal[1], minimal[2]);
    std::printf("median: vezmora %lld ms, minimal Qt window %lld ms (target: vezmora under 3000 ms)\n", median(program),
                median(minimal));

    // 2. Idle CPU: the shown window, then the hidden engine rendering for one reader.
    QProcess run;
    if (timeToFirstPaint(run, vezmora, {}, env) < 0) {
        std::fprintf(stderr, "the program showed no window\n");
        bench::stopChild(run);
        return 1;
    }
    QThread::msleep(3000);
    double const shown = cpuPercent(run.processId(), seconds);

    x_windows::Connection x;
    x.close(x.shownWindowOf(run.processId()));
    QElapsedTimer clock;
    clock.start();
    while (!nodePublished(nodeName) && clock.elapsed() < 30000)
        QThread::msleep(100);
    double hidden = -1;
    {
        test_support::GstReader reader(nodeName, 0);
        clock.restart();
        while (reader.framesReceived() < 10 && clock.elapsed() < 15000)
            QThread::msleep(50);
        if (reader.framesReceived() >= 10) {
            QThread::msleep(2000);
            hidden = cpuPercent(run.processId(), seconds);
        } else {
            std::fprintf(stderr, "the reader received no frames: %s\n", reader.stop().log.c_str());
        }
    }
    bench::stopChild(run);
    // The extension the program activated outlives it; it belongs to this run's PipeWire session.
    QProcess deactivate;
    deactivate.setProcessEnvironment(env);
    deactivate.start(vezmora, {QStringLiteral("--deactivateCamExt")});
    deactivate.waitForFinished(30000);

    std::printf("idle CPU over %.0f s (%% of a core): shown window %.2f, hidden engine for one reader %.2f, ratio "
                "%.2f (target: at most 1.25)\n",
                seconds, shown, hidden, hidden > 0 ? shown / hidden : -1.0);
    return 0;
}

} // namespace

int main(int argc, char** argv)
{
    if (argc > 1 && qstrcmp(argv[1], "--minimal-window") == 0) {
        QApplication application(argc, argv);
        QLabel label(QStringLiteral("A minimal Qt window"));
        label.resize(400, 200);
        label.show();
        return QApplication::exec();
    }
    QApplication application(argc, argv);
    return measure(argc, argv);
}

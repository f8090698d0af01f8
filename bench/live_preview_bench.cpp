// A plain timing program for the two live previews and the output windows, run under a display with OpenGL
// (xvfb-run, Mesa llvmpipe):
//
//     xvfb-run -a -s "-screen 0 1920x1080x24 +extension Composite" build/bench/vz_live_preview_bench \
//         [seconds per case] [rounds of the windows] [previews|windows]
//
// The previews: for each rate (30 and 60 frames per second, 1080p composition) it shows the painter preview and then
// the OpenGL preview in a 1280 x 720 window of their own and measures, over the same span:
// - CPU per shown frame: the process's CPU time (every thread: the engine composing, the UI thread painting, Mesa's
//   threads) and the UI thread's alone, over the frames the preview painted; the engine composing with no preview
//   shown is measured too, so that what the preview adds can be read off;
// - composed-to-painted latency: from the video thread's liveFrameRendered() of a frame to the end of the paint
//   that drew it (for OpenGL after glFinish, so that llvmpipe's work is inside), median and 99th percentile.
// Against GStreamer's `videotestsrc ! videoscale ! ximagesink` at the same rate, 1080p scaled into 1280 x 720 in the
// same run: its process CPU per frame, and its source-to-sink latency from GStreamer's latency tracer.
//
// The windows: on a PipeWire session of the run's own, an engine root whose virtual device starts the
// camera-extension program; the Overlay Mode live window (420 x 260) against gst-launch-1.0 reading that camera with
// pipewiresrc and showing it at the window's size with ximagesink, in rounds (see runCameraCases).

#include "bench/camera_extension_program.h"
#include "bench/interface_session.h"
#include "bench/percentile.h"
#include "bench/temporary_home.h"
#include "core/core/core.h"
#include "core/facade/facades.h"
#include "libcore/media/image_sample.h"
#include "libcore/settings/settings.h"
#include "libcore/settings/types/resolution.h"
#include "libcore/settings/video.h"
#include "libcore/video/box/i_box.h"
#include "libcore/video/box/i_collection.h"
#include "libcore/video/gl/context_registry.h"
#include "libcore/video/interfaces/i_core.h"
#include "libcore/video/layer/i_layer.h"
#include "libcore/video/player/player.h"
#include "libcore/video/source/info/blank_info.h"
#include "libcore/video/source/source.h"
#include "libcore/video/transition/transition.h"
#include "tests/support/engine_root.h"
#include "tests/support/player_source.h"
#include "tests/support/process_cpu.h"
#include "tests/support/ui_services.h"
#include "tests/ui/facaded_root.h"
#include "tests/ui/video/panel/camera_session.h"
#include "ui/dialogs/video_overlay/live_widget.h"
#include "ui/dialogs/video_overlay/live_window.h"
#include "ui/dialogs/video_overlay/overlay_toolbar.h"
#include "ui/fullscreen_broadcast_dialog.h"
#include "ui/video/live_gl_renderer.h"
#include "ui/video/live_renderer.h"

#include <QApplication>
#include <QByteArray>
#include <QCursor>
#include <QElapsedTimer>
#include <QFileInfo>
#include <QOpenGLContext>
#include <QOpenGLFunctions>
#include <QProcess>
#include <QRegularExpression>
#include <QTest>

#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <functional>
#include <memory>
#include <mutex>
#include <string>
#include <vector>

namespace {

using Clock = std::chrono::steady_clock;

double msSince(Clock::time_point from, Clock::time_point to)
{
    return std::chrono::duration<double, std::milli>(to - from).count();
}

// When each composed frame was announced, by frame, written on the video thread and read on the UI thread.
class ComposedTimes
{
public:
    void composed(core::media::ImageSample const* frame)
    {
        std::lock_guard<std::mutex> lock(m_mutex);
        m_ring[m_next] = {frame, Clock::now()};
        m_next = (m_next + 1) % m_ring.size();
    }

    // The newest announcement of that frame: the engine's frames come from a pool, so one address returns.
    bool find(core::media::ImageSample const* frame, Clock::time_point& at) const
    {
        std::lock_guard<std::mutex> lock(m_mutex);
        for (std::size_t back = 1; back <= m_ring.size(); ++back) {
            auto const& entry = m_ring[(m_next + m_ring.size() - back) % m_ring.size()];
            if (frame && entry.first == frame) {
                at = entry.second;
                return true;
            }
        }
        return false;
    }

private:
    mutable std::mutex m_mutex;
    std::vector<std::pair<core::media::ImageSample const*, Clock::time_point>> m_ring{16};
    std::size_t m_next = 0;
};

struct PaintLog
{
    int paints = 0;
    std::vector<double> latenciesMs;
    bool recording = false;

    void painted(core::video::ICore* video, ComposedTimes const& times)
    {
        if (!recording)
            return;
        ++paints;
        auto const frame = video->currentLiveFrame();
        Clock::time_point at;
        if (frame && times.find(frame.get(), at))
            latenciesMs.push_back(msSince(at, Clock::now()));
    }
};

class TimedPainterPreview : public ui::video::LiveRenderer
{
public:
    TimedPainterPreview(core::facade::Facades* core, ComposedTimes const& times, PaintLog& log)
        : LiveRenderer(core, ui::Services{}), m_video(core->engine()->videoCore()), m_times(times), m_log(log)
    {}

protected:
    void paintEvent(QPaintEvent* event) override
    {
        LiveRenderer::paintEvent(event);
        m_log.painted(m_video, m_times);
    }

private:
    core::video::ICore* const m_video;
    ComposedTimes const& m_times;
    PaintLog& m_log;
};

class TimedGLPreview : public ui::video::LiveGLRenderer
{
public:
    TimedGLPreview(core::facade::Facades* core, ComposedTimes const& times, PaintLog& log)
        : LiveGLRenderer(core, test_support::uiServices()), m_video(core->engine()->videoCore()), m_times(times),
          m_log(log)
    {}

protected:
    void paintGL() override
    {
        LiveGLRenderer::paintGL();
        context()->functions()->glFinish();
        m_log.painted(m_video, m_times);
    }

private:
    core::video::ICore* const m_video;
    ComposedTimes const& m_times;
    PaintLog& m_log;
};

// Counts the paints of a widget it filters, after they ran.
class PaintCounter : public QObject
{
public:
    PaintCounter(core::video::ICore* video, ComposedTimes const& times, PaintLog& log)
        : m_video(video), m_times(times), m_log(log)
    {}

    bool eventFilter(QObject* watched, QEvent* event) override
    {
        if (event->type() != QEvent::Paint)
            return false;
        // The paint runs now, and the log notes its end.
        static_cast<QWidget*>(watched)->removeEventFilter(this);
        QApplication::sendEvent(watched, event);
        watched->installEventFilter(this);
        m_log.painted(m_video, m_times);
        return true;
    }

private:
    core::video::ICore* const m_video;
    ComposedTimes const& m_times;
    PaintLog& m_log;
};

struct Figures
{
    double shownFps = 0;
    double processMsPerFrame = 0;
    double uiThreadMsPerFrame = 0;
    double processPercent = 0;
    double latencyP50 = 0;
    double latencyP99 = 0;
    int latencySamples = 0;
};

long long processTicks()
{
    return test_support::cpuTicks("/proc/self/stat");
}

long long uiThreadTicks()
{
    return test_support::cpuTicks("/proc/self/task/" + std::to_string(getpid()) + "/stat");
}

double ticksToMs(long long ticks)
{
    return 1000.0 * double(ticks) / double(sysconf(_SC_CLK_TCK));
}

// The preview (or none) shown for one span after a second of warm-up.
Figures measure(QWidget* preview, PaintLog* log, double seconds)
{
    if (preview) {
        preview->setWindowFlag(Qt::FramelessWindowHint);
        preview->setGeometry(0, 0, 1280, 720);
        preview->show();
        if (!QTest::qWaitForWindowExposed(preview))
            std::fprintf(stderr, "the preview window was not shown; its figures are of an unseen widget\n");
    }
    QTest::qWait(1000);
    if (log)
        log->recording = true;
    long long const process0 = processTicks();
    long long const ui0 = uiThreadTicks();
    QElapsedTimer span;
    span.start();
    QTest::qWait(int(seconds * 1000));
    double const elapsed = span.elapsed() / 1000.0;
    long long const process = processTicks() - process0;
    long long const ui = uiThreadTicks() - ui0;
    if (log)
        log->recording = false;
    if (preview)
        preview->hide();

    Figures f;
    f.processPercent = test_support::percentOfACore(process, elapsed);
    if (log) {
        f.shownFps = log->paints / elapsed;
        int const frames = std::max(1, log->paints);
        f.processMsPerFrame = ticksToMs(process) / frames;
        f.uiThreadMsPerFrame = ticksToMs(ui) / frames;
        f.latencyP50 = bench::percentile(log->latenciesMs, 0.5);
        f.latencyP99 = bench::percentile(log->latenciesMs, 0.99);
        f.latencySamples = int(log->latenciesMs.size());
    }
    return f;
}

// GStreamer's own way: a 1080p test picture scaled into a 1280 x 720 X window at the rate, its CPU over the span
// after a second of warm-up, and its source-to-sink latency per buffer from the latency tracer.
Figures measurePeer(int rate, double seconds)
{
    QProcess peer;
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    environment.insert(QStringLiteral("GST_TRACERS"), QStringLiteral("latency(flags=pipeline)"));
    environment.insert(QStringLiteral("GST_DEBUG"), QStringLiteral("GST_TRACER:9"));
    environment.insert(QStringLiteral("GST_DEBUG_NO_COLOR"), QStringLiteral("1"));
    peer.setProcessEnvironment(environment);
    peer.setProcessChannelMode(QProcess::SeparateChannels);
    QString const caps = QStringLiteral("video/x-raw,width=1920,height=1080,framerate=%1/1").arg(rate);
    peer.start(QStringLiteral("gst-launch-1.0"),
               {QStringLiteral("-q"), QStringLiteral("videotestsrc"), QStringLiteral("is-live=true"),
                QStringLiteral("!"), caps, QStringLiteral("!"), QStringLiteral("videoscale"), QStringLiteral("!"),
                QStringLiteral("video/x-raw,width=1280,height=720"), QStringLiteral("!"),
                QStringLiteral("ximagesink")});
    Figures f;
    if (!peer.waitForStarted(5000)) {
        std::fprintf(stderr, "gst-launch-1.0 did not start\n");
        return f;
    }
    std::string const stat = "/proc/" + std::to_string(peer.processId()) + "/stat";
    QTest::qWait(1000);
    peer.readAllStandardError();
    long long const ticks0 = test_support::cpuTicks(stat);
    QElapsedTimer span;
    span.start();
    QTest::qWait(int(seconds * 1000));
    double const elapsed = span.elapsed() / 1000.0;
    long long const ticks = test_support::cpuTicks(stat) - ticks0;
    QByteArray const spanLog = peer.readAllStandardError();
    peer.terminate();
    if (!peer.waitForFinished(5000)) {
        peer.kill();
        peer.waitForFinished();
    }
    // One tracer line per buffer that reached the sink: "..., sink-element=(string)ximagesink0, sink=(string)sink,
    // time=(guint64)<ns>, ...".
    QRegularExpression const line(
        QStringLiteral("sink-element=\\(string\\)ximagesink[^,]*, sink=\\(string\\)[^,]*, time=\\(guint64\\)(\\d+)"));
    std::vector<double> latencies;
    auto matches = line.globalMatch(QString::fromLatin1(spanLog));
    while (matches.hasNext())
        latencies.push_back(matches.next().captured(1).toDouble() / 1e6);
    int const frames = int(latencies.size());
    int const shown = frames > 0 ? frames : int(rate * elapsed);
    f.shownFps = shown / elapsed;
    f.processMsPerFrame = ticksToMs(ticks) / std::max(1, shown);
    f.uiThreadMsPerFrame = f.processMsPerFrame;
    f.processPercent = test_support::percentOfACore(ticks, elapsed);
    f.latencyP50 = bench::percentile(latencies, 0.5);
    f.latencyP99 = bench::percentile(latencies, 0.99);
    f.latencySamples = int(latencies.size());
    return f;
}

void print(char const* name, int rate, Figures const& f)
{
    std::printf("%-24s 1080p%-3d %7.1f fps %9.2f ms %9.2f ms %7.1f %% %9.2f ms %9.2f ms %6d\n", name, rate, f.shownFps,
                f.processMsPerFrame, f.uiThreadMsPerFrame, f.processPercent, f.latencyP50, f.latencyP99,
                f.latencySamples);
}

// The live scene shows one solid-colour layer.
void showColour(core::video::ICore* video)
{
    core::video::box::ICollection* const collection = video->boxCollection();
    // The layer is held only here: it must go before the engine does.
    core::video::box::IBox* const live = collection->boxByID(collection->liveBoxID());
    auto const layers = live->layers();
    auto const layer = layers.empty() ? live->createLayer() : layers.front();
    core::video::player::Player& player = *layer->player();
    test_support::showSource(
        player, QSharedPointer<core::video::source::info::BlankInfo>::create(QColor(200, 60, 30)),
        [&] { return player.currentSource() != nullptr; }, 20);
}

// Notes when each live frame was composed, on the video thread.
void timeCompositions(core::video::ICore* video, ComposedTimes& times)
{
    core::video::box::ICollection* const collection = video->boxCollection();
    QObject::connect(
        collection, &core::video::box::ICollection::liveFrameRendered, collection,
        [&times, video] { times.composed(video->currentLiveFrame().get()); }, Qt::DirectConnection);
}

// The program's own virtual camera for the output windows' cases: the camera tests' session (a PipeWire session, and
// on it an engine root whose virtual device starts the camera-extension program under a node name of this run, with
// the interface's application object over it), its runtime folder and wireplumber's state under a home of the run's
// own.
class CameraSession : public camera_session::Session
{
public:
    CameraSession(std::string const& extensionProgram, std::string const& home) : m_homeBefore(qgetenv("HOME"))
    {
        qputenv("HOME", QByteArray::fromStdString(home));
        qputenv("VZ_CAMERA_EXTENSION_BINARY", QByteArray::fromStdString(extensionProgram));
        start("bench-live");
    }

    ~CameraSession()
    {
        stop();
        qunsetenv("VZ_CAMERA_EXTENSION_ID");
        qunsetenv("VZ_CAMERA_NODE_NAME");
        qunsetenv("VZ_CAMERA_EXTENSION_PROGRAM");
        qputenv("HOME", m_homeBefore);
    }

    CameraSession(CameraSession const&) = delete;
    CameraSession& operator=(CameraSession const&) = delete;

private:
    QByteArray const m_homeBefore;
};

// The camera-extension program: VZ_CAMERA_EXTENSION_BINARY when set, else the one built with the tree (next to
// this program's build, or the path it was built with).
std::string extensionProgram()
{
    if (QByteArray const given = qgetenv("VZ_CAMERA_EXTENSION_BINARY"); !given.isEmpty())
        return given.toStdString();
    return bench::builtCameraExtension();
}

// CPU time of every thread of a process in milliseconds, from the scheduler's own count in nanoseconds
// (/proc/<pid>/task/*/schedstat): a few per cent of a core over a few seconds are some ten clock ticks of
// /proc/<pid>/stat, whose rounding alone moved a ratio by a tenth. 0 for no process.
double cpuMs(int pid)
{
    if (pid <= 0)
        return 0;
    double ns = 0;
    std::error_code error;
    for (auto const& task : std::filesystem::directory_iterator("/proc/" + std::to_string(pid) + "/task", error)) {
        std::ifstream stat(task.path() / "schedstat");
        double onCpu = 0;
        if (stat >> onCpu)
            ns += onCpu;
    }
    return ns / 1e6;
}

// One span of a case: its length, the frames shown, and the CPU of this process, of the reader (when one runs) and of
// the extension over it.
struct Span
{
    double seconds = 0;
    double frames = 0;
    double selfMs = 0;
    double readerMs = 0;
    double extensionMs = 0;

    double fps() const { return seconds > 0 ? frames / seconds : 0; }
    double selfPercent() const { return seconds > 0 ? selfMs / seconds / 10.0 : 0; }
};

// Waits a second, then runs `seconds` with the CPU of the three counted around it; `during` is told when the span
// starts (true) and ends (false).
template <typename During> Span timedSpan(double seconds, int reader, int extension, During during)
{
    QTest::qWait(1000);
    double const self0 = cpuMs(::getpid()), reader0 = cpuMs(reader), extension0 = cpuMs(extension);
    during(true);
    QElapsedTimer span;
    span.start();
    QTest::qWait(int(seconds * 1000));
    Span f;
    f.seconds = span.elapsed() / 1000.0;
    f.selfMs = cpuMs(::getpid()) - self0;
    f.readerMs = cpuMs(reader) - reader0;
    f.extensionMs = cpuMs(extension) - extension0;
    during(false);
    return f;
}

// A reader of the program's virtual camera as any X application would show it, at the size: gst-launch-1.0 with
// pipewiresrc on the camera's node at the engine's frame size, scaled to the size before it is converted for
// ximagesink (the cheaper order for it: the conversion then works on the small picture). Its frames are counted by
// fpsdisplaysink around ximagesink, which reports the frames the sink rendered (a late frame the sink drops counts as
// dropped, not shown) four times a second; the shown rate is taken between the first and the last report of the span.
// Timed after a second of warm-up from its first shown frame. `caps` receives the camera stream's caps.
Span measureCameraReader(std::string const& nodeName, QSize const& frame, QSize const& size, int extension,
                         double seconds, std::string& caps)
{
    QProcess peer;
    peer.setProcessChannelMode(QProcess::MergedChannels);
    peer.start(QStringLiteral("gst-launch-1.0"),
               {QStringLiteral("-v"), QStringLiteral("pipewiresrc"),
                QStringLiteral("target-object=%1").arg(QString::fromStdString(nodeName)), QStringLiteral("!"),
                QStringLiteral("video/x-raw,width=%1,height=%2").arg(frame.width()).arg(frame.height()),
                QStringLiteral("!"), QStringLiteral("videoscale"), QStringLiteral("!"),
                QStringLiteral("video/x-raw,width=%1,height=%2").arg(size.width()).arg(size.height()),
                QStringLiteral("!"), QStringLiteral("videoconvert"), QStringLiteral("!"),
                QStringLiteral("fpsdisplaysink"), QStringLiteral("video-sink=ximagesink"),
                QStringLiteral("text-overlay=false"), QStringLiteral("fps-update-interval=250")});
    if (!peer.waitForStarted(5000)) {
        std::fprintf(stderr, "gst-launch-1.0 did not start\n");
        return {};
    }
    // "... last-message = rendered: 31, dropped: 0, current: 30.01, average: 30.01", each noted with when it came.
    QRegularExpression const report(QStringLiteral("last-message = rendered: (\\d+), dropped: (\\d+)"));
    QRegularExpression const negotiated(QStringLiteral("GstPipeWireSrc:[^:]*\\.GstPad:src: caps = (.*)"));
    std::vector<std::pair<Clock::time_point, long long>> reports;
    QByteArray pending, log;
    bool recording = false, shownOne = false;
    QObject::connect(&peer, &QProcess::readyRead, [&] {
        pending += peer.readAll();
        for (int end; (end = pending.indexOf('\n')) >= 0;) {
            QString const line = QString::fromUtf8(pending.left(end));
            log += pending.left(end + 1);
            pending.remove(0, end + 1);
            if (auto const match = negotiated.match(line); match.hasMatch() && caps.empty())
                caps = match.captured(1).toStdString();
            if (auto const match = report.match(line); match.hasMatch()) {
                shownOne = shownOne || match.captured(1).toLongLong() > 0;
                if (recording)
                    reports.emplace_back(Clock::now(), match.captured(1).toLongLong());
            }
        }
    });
    auto const stop = [&] {
        peer.terminate();
        if (!peer.waitForFinished(5000)) {
            peer.kill();
            peer.waitForFinished();
        }
    };
    QElapsedTimer waiting;
    waiting.start();
    while (!shownOne && peer.state() == QProcess::Running && waiting.elapsed() < 20000)
        QTest::qWait(50);
    if (!shownOne) {
        std::fprintf(stderr, "the camera's reader showed no frame:\n%s\n", log.constData());
        stop();
        return {};
    }
    Span f = timedSpan(seconds, int(peer.processId()), extension, [&](bool on) { recording = on; });
    stop();
    if (reports.size() >= 2) {
        double const between = msSince(reports.front().first, reports.back().first) / 1000.0;
        if (between > 0)
            f.frames = double(reports.back().second - reports.front().second) / between * f.seconds;
    }
    return f;
}

// A window shown for a span (by `show` when given, else at a place of its own), its frames counted by its paint log.
Span measureWindow(QWidget* window, PaintLog& log, int extension, double seconds, std::function<void()> const& show)
{
    if (show) {
        show();
    } else {
        window->move(200, 200);
        window->show();
    }
    if (!QTest::qWaitForWindowExposed(window))
        std::fprintf(stderr, "the window was not shown; its figures are of an unseen widget\n");
    log.paints = 0;
    Span f = timedSpan(seconds, 0, extension, [&](bool on) { log.recording = on; });
    f.frames = log.paints;
    window->hide();
    return f;
}

double median(std::vector<double> values)
{
    return bench::percentile(std::move(values), 0.5);
}

// The full-screen window, counting the paints that drew a camera frame.
class CountedFullScreenWindow : public ui::FullscreenBroadcastDialog
{
public:
    CountedFullScreenWindow(core::facade::Outputs* outputs, PaintLog& log)
        : FullscreenBroadcastDialog(outputs), m_log(log)
    {}

protected:
    void paintEvent(QPaintEvent* event) override
    {
        FullscreenBroadcastDialog::paintEvent(event);
        if (m_log.recording && !currentFrame().isNull())
            ++m_log.paints;
    }

private:
    PaintLog& m_log;
};

// One window case of a comparison: how it is shown (none: at a place of its own), and whether it reads the camera
// (then the engine hands the camera its frames while it is shown, as while the reader runs).
struct WindowCase
{
    char const* name;
    QWidget* window;
    PaintLog* log;
    std::function<void()> show;
    bool readsCamera = false;
};

// Window cases against a reader of the camera at `size`, with the engine composing `frame`: the engine alone (no
// window, no reader), each window, then the reader, taking turns in rounds so that all see the same machine; each
// figure is the median of the rounds. A window's figure is what it adds to this process beyond the engine alone per
// frame it showed; the reader's is its own process's. The reader's whole chain adds the extension's CPU and what
// handing the camera its frames costs this process; a window's chain adds the extension's CPU.
void compareWithReader(char const* title, CameraSession const& session, QSize const& frame, QSize const& size,
                       std::vector<WindowCase> const& cases, int extension, double seconds, int rounds)
{
    std::printf("\n%s %dx%d against the camera's reader, composition %dx%d at 30 fps, %d rounds of %.0f s per case\n",
                title, size.width(), size.height(), frame.width(), frame.height(), rounds, seconds);
    std::printf("%-5s %-36s %9s %10s %13s %13s\n", "round", "case", "shown", "this proc.", "reader/frame",
                "extension/fr");
    auto const row = [](int round, char const* name, Span const& f) {
        std::printf("%-5d %-36s %5.1f fps %8.1f %% %10.2f ms %10.2f ms\n", round, name, f.fps(), f.selfPercent(),
                    f.frames > 0 ? f.readerMs / f.frames : 0.0, f.frames > 0 ? f.extensionMs / f.frames : 0.0);
    };
    std::vector<double> engine, reader, extensionForReader, selfForReader;
    std::vector<std::vector<double>> added(cases.size()), extensionForWindow(cases.size()), ownPart(cases.size());
    std::string caps;
    for (int round = 1; round <= rounds; ++round) {
        Span const alone = timedSpan(seconds, 0, extension, [](bool) {});
        row(round, "engine alone (no window, no reader)", alone);
        engine.push_back(alone.selfPercent());
        // What a case adds to this process beyond the engine alone, per frame it showed.
        auto const beyond = [&](Span const& f) {
            return f.frames > 0 ? (f.selfMs - alone.selfMs * f.seconds / alone.seconds) / f.frames : 0.0;
        };
        std::vector<Span> windows;
        for (std::size_t i = 0; i < cases.size(); ++i) {
            windows.push_back(measureWindow(cases[i].window, *cases[i].log, extension, seconds, cases[i].show));
            Span const& shown = windows.back();
            row(round, cases[i].name, shown);
            if (shown.frames > 0) {
                added[i].push_back(beyond(shown));
                extensionForWindow[i].push_back(shown.extensionMs / shown.frames);
            }
        }
        Span const peer = measureCameraReader(session.nodeName, frame, size, extension, seconds, caps);
        row(round, "gst pipewiresrc reader", peer);
        if (peer.frames > 0) {
            reader.push_back(peer.readerMs / peer.frames);
            extensionForReader.push_back(peer.extensionMs / peer.frames);
            selfForReader.push_back(beyond(peer));
            // A window that reads the camera, beyond what this process spends while the reader reads it.
            for (std::size_t i = 0; i < cases.size(); ++i)
                if (cases[i].readsCamera && windows[i].frames > 0)
                    ownPart[i].push_back((windows[i].selfMs - peer.selfMs * windows[i].seconds / peer.seconds) /
                                         windows[i].frames);
        }
        std::fflush(stdout);
    }
    if (reader.empty()) {
        std::fprintf(stderr, "the reader showed no frames; no comparison\n");
        return;
    }
    double const peerMs = median(reader);
    double const peerChainMs = peerMs + median(extensionForReader) + median(selfForReader);
    std::printf("  camera stream %s; the engine alone %.1f %% of a core\n",
                caps.empty() ? "(caps not seen)" : caps.c_str(), median(engine));
    std::printf("  %-36s %8.2f ms per shown frame; whole chain %.2f ms (the extension %.2f, handing the camera its "
                "frames %.2f)\n",
                "gst pipewiresrc reader (its process)", peerMs, peerChainMs, median(extensionForReader),
                median(selfForReader));
    for (std::size_t i = 0; i < cases.size(); ++i) {
        if (added[i].empty()) {
            std::printf("  %-36s showed no frames\n", cases[i].name);
            continue;
        }
        double const windowMs = median(added[i]);
        double const chainMs = windowMs + median(extensionForWindow[i]);
        std::printf("  %-36s %8.2f ms per shown frame added to this process, %.2f times the reader's process; whole "
                    "chain %.2f ms, %.2f times the reader's\n",
                    cases[i].name, windowMs, windowMs / peerMs, chainMs, chainMs / peerChainMs);
        if (!ownPart[i].empty())
            std::printf("  %-36s %8.2f ms per shown frame beyond this process's CPU while the reader reads (the "
                        "window's reading and painting alone), %.2f times the reader's process\n",
                        "", median(ownPart[i]), median(ownPart[i]) / peerMs);
    }
    std::fflush(stdout);
}

// Waits until the engine composes frames of the size; false when it does not within a few seconds.
bool composeAt(core::Core& root, core::video::resolution::Type type, QSize const& size)
{
    core::video::ICore* const video = root.videoCore();
    if (!video->setResolutionType(type) && video->frameSize() != size)
        return false;
    QElapsedTimer waiting;
    waiting.start();
    while (video->frameSize() != size && waiting.elapsed() < 5000)
        QTest::qWait(50);
    QTest::qWait(300);
    return video->frameSize() == size;
}

// The output windows on the program's own virtual camera at 30 frames a second: the Overlay Mode live window
// (420 x 260 design points, the live scene of 1080p fitted into its oval), each frame it painted counted by a filter
// on its picture widget, with its tool bar shown as it first opens and with the pointer gone from it (the tool bar
// hidden); then the full-screen window at 1280 x 720 on a 720p composition, which reads the camera as any client
// does and paints each frame unscaled, its paints that drew a camera frame counted. Each against a reader of the
// camera at the window's size.
int runCameraCases(double seconds, int rounds)
{
    std::string const program = extensionProgram();
    if (!std::filesystem::exists(program)) {
        std::fprintf(stderr, "no camera-extension program at %s (set VZ_CAMERA_EXTENSION_BINARY)\n", program.c_str());
        return 1;
    }
    std::string const home =
        QFileInfo(QString::fromLocal8Bit(qgetenv("VEZMORA_DATA_HOME"))).path().toStdString() + "/home";
    std::filesystem::create_directories(home);
    CameraSession session(program, home);
    core::video::ICore* const video = session.root->videoCore();
    session.root->onMainWindowShown();
    session.root->settings()->video()->setFps(30);
    showColour(video);
    ComposedTimes times;
    timeCompositions(video, times);

    QElapsedTimer waiting;
    waiting.start();
    while (!session.nodePublished() && waiting.elapsed() < 30000)
        QTest::qWait(200);
    if (!session.nodePublished()) {
        std::fprintf(stderr, "the virtual camera's node never appeared\n");
        return 1;
    }
    int const extension = bench::processRunning(program);
    if (extension <= 0)
        std::fprintf(stderr, "the extension's process was not found; its CPU is left out\n");
    std::printf("\noutput windows on the program's virtual camera (node %s)\n", session.nodeName.c_str());

    int failures = 0;
    if (!composeAt(*session.root, core::video::resolution::Type::P1080, QSize(1920, 1080))) {
        std::fprintf(stderr, "the engine does not compose 1080p; the live window is not measured\n");
        ++failures;
    } else {
        ui::dialogs::video_overlay::LiveWindow window(session.facades.get());
        PaintLog log;
        PaintCounter counter(video, times, log);
        window.liveWidget()->installEventFilter(&counter);
        // Shown, and the pointer passes over the window and leaves it, as after a look at its tool bar.
        auto const pointerAway = [&] {
            window.move(200, 200);
            window.show();
            QTest::qWaitForWindowExposed(&window);
            QCursor::setPos(window.geometry().center());
            QTest::qWait(300);
            QCursor::setPos(window.geometry().bottomRight() + QPoint(300, 300));
            QElapsedTimer hiding;
            hiding.start();
            while (window.toolbar()->isVisible() && hiding.elapsed() < 5000)
                QTest::qWait(20);
            if (window.toolbar()->isVisible())
                std::fprintf(stderr, "the tool bar stayed after the pointer left\n");
        };
        QCursor::setPos(0, 0);
        compareWithReader("Overlay live window", session, video->frameSize(), window.liveWidget()->size(),
                          {{"live window, tool bar shown", &window, &log, {}},
                           {"live window, pointer away", &window, &log, pointerAway}},
                          extension, seconds, rounds);
    }

    if (!composeAt(*session.root, core::video::resolution::Type::P720, QSize(1280, 720))) {
        std::fprintf(stderr, "the engine does not compose 720p; the full-screen window is not measured\n");
        ++failures;
    } else {
        PaintLog log;
        CountedFullScreenWindow window(&session.facades->outputs(), log);
        window.setWindowFlag(Qt::FramelessWindowHint);
        window.resize(1280, 720);
        auto const opened = [&] {
            window.setGeometry(0, 0, 1280, 720);
            ui::FullscreenBroadcastDialog::openDialog(&window);
            window.setGeometry(0, 0, 1280, 720);
        };
        compareWithReader("full-screen window", session, video->frameSize(), QSize(1280, 720),
                          {{"full-screen window", &window, &log, opened, true}}, extension, seconds, rounds);
    }
    return failures == 0 ? 0 : 1;
}

int run(double seconds)
{
    bench::InterfaceSession const session;
    test_support::FacadedRoot* const root = session.root();
    root->root->onMainWindowShown();
    core::video::ICore* const video = root->video();
    if (!video->setResolutionType(core::video::resolution::Type::P1080))
        std::fprintf(stderr, "the engine refused 1080p; it composes %dx%d\n", video->frameSize().width(),
                     video->frameSize().height());

    showColour(video);
    ComposedTimes times;
    timeCompositions(video, times);

    std::printf("composition %dx%d, window 1280x720, %.0f s per case\n", video->frameSize().width(),
                video->frameSize().height(), seconds);
    std::printf("%-24s %-8s %11s %12s %12s %9s %12s %12s %6s\n", "case", "rate", "shown", "process/fr", "UI thread/fr",
                "process", "latency p50", "latency p99", "n");
    for (int const rate : {30, 60}) {
        root->root->settings()->video()->setFps(static_cast<unsigned char>(rate));
        QTest::qWait(300);
        Figures const engine = measure(nullptr, nullptr, seconds);
        print("engine alone (no view)", rate, engine);
        Figures painter;
        {
            PaintLog log;
            TimedPainterPreview preview(&root->facades, times, log);
            painter = measure(&preview, &log, seconds);
        }
        print("painter preview", rate, painter);
        Figures gl;
        {
            PaintLog log;
            TimedGLPreview preview(&root->facades, times, log);
            gl = measure(&preview, &log, seconds);
        }
        print("OpenGL preview", rate, gl);
        Figures const peer = measurePeer(rate, seconds);
        print("gst videotestsrc", rate, peer);
        // What the preview adds to the engine: the process's CPU beyond the engine alone, per frame the preview showed.
        auto const added = [&](Figures const& f) {
            return f.shownFps > 0 ? (f.processPercent - engine.processPercent) * 10.0 / f.shownFps : 0.0;
        };
        std::printf("  added by the view per shown frame: painter %.2f ms, OpenGL %.2f ms\n", added(painter),
                    added(gl));
        if (peer.processMsPerFrame > 0)
            std::printf("  CPU per shown frame over GStreamer's (process, engine included): painter %.2f, OpenGL %.2f; "
                        "view alone over GStreamer's: painter %.2f, OpenGL %.2f\n",
                        painter.processMsPerFrame / peer.processMsPerFrame,
                        gl.processMsPerFrame / peer.processMsPerFrame, added(painter) / peer.processMsPerFrame,
                        added(gl) / peer.processMsPerFrame);
        std::fflush(stdout);
    }

    return 0;
}

} // namespace

int main(int argc, char** argv)
{
    core::gl::setApplicationDefaults();
    // Design points are pixels at 72 DPI: the windows then have their nominal sizes in pixels.
    if (qEnvironmentVariableIsEmpty("QT_FONT_DPI"))
        qputenv("QT_FONT_DPI", "72");
    double const seconds = argc > 1 ? std::max(1.0, std::atof(argv[1])) : 5.0;
    int const rounds = argc > 2 ? std::max(1, std::atoi(argv[2])) : 3;
    // Both parts unless one is named.
    std::string const part = argc > 3 ? argv[3] : "";
    if (!part.empty() && part != "previews" && part != "windows") {
        std::fprintf(stderr, "usage: %s [seconds per case] [rounds of the windows] [previews|windows]\n", argv[0]);
        return 2;
    }
    return bench::runWithTemporaryHome<QApplication>(
        argc, argv, "vz_live_preview_bench", [seconds, rounds, part](int, char** argv) {
            int const previews = part != "windows" ? run(seconds) : 0;
            int const windows = part != "previews" ? runCameraCases(seconds, rounds) : 0;
            return previews != 0 ? previews : windows;
        });
}

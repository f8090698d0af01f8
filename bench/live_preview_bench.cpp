// A plain timing program for the two live previews, run under a display with OpenGL (xvfb-run, Mesa llvmpipe):
//
//     xvfb-run -a -s "-screen 0 1920x1080x24" build/bench/vz_live_preview_bench [seconds per case]
//
// For each rate (30 and 60 frames per second, 1080p composition) it shows the painter preview and then the OpenGL
// preview in a 1280 x 720 window of their own and measures, over the same span:
// - CPU per shown frame: the process's CPU time (every thread: the engine composing, the UI thread painting, Mesa's
//   threads) and the UI thread's alone, over the frames the preview painted; the engine composing with no preview
//   shown is measured too, so that what the preview adds can be read off;
// - composed-to-painted latency: from the video thread's liveFrameRendered() of a frame to the end of the paint
//   that drew it (for OpenGL after glFinish, so that llvmpipe's work is inside), median and 99th percentile.
// Against GStreamer's `videotestsrc ! videoscale ! ximagesink` at the same rate, 1080p scaled into 1280 x 720 in the
// same run: its process CPU per frame, and its source-to-sink latency from GStreamer's latency tracer.
// Then the Overlay Mode live window (420 x 260) at 30 frames a second, against the same pipeline at its size.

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
#include "ui/dialogs/video_overlay/live_widget.h"
#include "ui/dialogs/video_overlay/live_window.h"
#include "ui/video/live_gl_renderer.h"
#include "ui/video/live_renderer.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QOpenGLContext>
#include <QOpenGLFunctions>
#include <QProcess>
#include <QRegularExpression>
#include <QTest>

#include <unistd.h>

#include <chrono>
#include <cstdio>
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

// The preview (or none) shown for one span after a second of warm-up, in a window of the size (none: a window of
// its own size).
Figures measure(QWidget* preview, PaintLog* log, double seconds, QSize const& size = QSize(1280, 720))
{
    if (preview) {
        preview->setWindowFlag(Qt::FramelessWindowHint);
        preview->setGeometry(QRect(QPoint(0, 0), size.isEmpty() ? preview->sizeHint() : size));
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

// GStreamer's own way: a 1080p test picture scaled into an X window of the size at the rate, its CPU over the span
// after a second of warm-up, and its source-to-sink latency per buffer from the latency tracer.
Figures measurePeer(int rate, double seconds, QSize const& size = QSize(1280, 720))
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
                QStringLiteral("video/x-raw,width=%1,height=%2").arg(size.width()).arg(size.height()),
                QStringLiteral("!"), QStringLiteral("ximagesink")});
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

// The Overlay Mode live window (420 x 260, the live scene fitted, oval) at 30 frames a second against GStreamer at
// that size, each frame it painted counted by a filter on its picture widget.
void measureOverlayLiveWindow(test_support::FacadedRoot* root, core::video::ICore* video, ComposedTimes const& times,
                              double seconds)
{
    int const rate = 30;
    root->root->settings()->video()->setFps(static_cast<unsigned char>(rate));
    QTest::qWait(300);
    Figures const engine = measure(nullptr, nullptr, seconds);
    Figures overlay;
    {
        PaintLog log;
        ui::dialogs::video_overlay::LiveWindow window(&root->facades);
        PaintCounter counter(video, times, log);
        window.liveWidget()->installEventFilter(&counter);
        overlay = measure(&window, &log, seconds, QSize());
    }
    Figures const peer = measurePeer(rate, seconds, QSize(420, 260));
    std::printf("live window 420x260:\n");
    print("engine alone (no view)", rate, engine);
    print("Overlay live window", rate, overlay);
    print("gst videotestsrc 420x260", rate, peer);
    if (peer.processMsPerFrame > 0 && overlay.shownFps > 0) {
        double const added = (overlay.processPercent - engine.processPercent) * 10.0 / overlay.shownFps;
        std::printf("  added by the window per shown frame %.2f ms; over GStreamer's: %.2f (process, engine "
                    "included %.2f)\n",
                    added, added / peer.processMsPerFrame, overlay.processMsPerFrame / peer.processMsPerFrame);
    }
    std::fflush(stdout);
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

    core::video::box::ICollection* const collection = video->boxCollection();
    // The layer is held only here: it must go before the engine does.
    {
        core::video::box::IBox* const live = collection->boxByID(collection->liveBoxID());
        auto const layers = live->layers();
        auto const layer = layers.empty() ? live->createLayer() : layers.front();
        core::video::player::Player& player = *layer->player();
        test_support::showSource(
            player, QSharedPointer<core::video::source::info::BlankInfo>::create(QColor(200, 60, 30)),
            [&] { return player.currentSource() != nullptr; }, 20);
    }

    ComposedTimes times;
    QObject::connect(
        collection, &core::video::box::ICollection::liveFrameRendered, collection,
        [&] { times.composed(video->currentLiveFrame().get()); }, Qt::DirectConnection);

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

    measureOverlayLiveWindow(root, video, times, seconds);
    return 0;
}

} // namespace

int main(int argc, char** argv)
{
    core::gl::setApplicationDefaults();
    double const seconds = argc > 1 ? std::max(1.0, std::atof(argv[1])) : 5.0;
    return bench::runWithTemporaryHome<QApplication>(argc, argv, "vz_live_preview_bench",
                                                     [seconds](int, char**) { return run(seconds); });
}

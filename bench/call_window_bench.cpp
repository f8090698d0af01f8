// The call window's cost per shown frame with each of its renderers, against GStreamer showing the same pictures,
// in one run on one X display:
//  - ours: contact B, the tests' webrtcbin peer (tests/support/webrtc_call_peer.py), calls in at 1280 x 720 and 30
//    frames a second over the transport plug-in to an engine root signed in to the test stand-ins; B's call is shown
//    in the full-screen call window (FullscreenVideoCall, as its manager makes it) with a picture area of 1280 x 720,
//    repainted 20 times a second, the program's own picture (one colour layer) in its corner. The renderer follows
//    the engine's back-end: the painter on software, the OpenGL renderer on OpenGL (Mesa), the Vulkan renderer on
//    Vulkan (lavapipe). Each back-end runs in a process of its own (the back-end is chosen when the engine starts),
//    in a private network with a veth pair, since libnice gathers no candidate on loopback.
//  - GStreamer: gst-launch-1.0 playing twenty of B's pictures, as the call delivered them, at 20 frames a second
//    into ximagesink and into glimagesink (multifilesrc ! rawvideoparse ! videoconvert ! fpsdisplaysink).
// Each of ours is measured twice over the same span after a warm-up: the call up with no window (what receiving B
// costs), then with the window shown. The window's figure is what it adds to the process (its painting, its
// renderer's uploads and read-backs, the program's composition that its own picture keeps going) per frame it
// painted; GStreamer's is its whole process per frame its sink rendered. Goals: painter at most 1.5 times
// ximagesink, OpenGL at most 1.5 times glimagesink, Vulkan at most OpenGL.
//
//     xvfb-run -a -s "-screen 0 1920x1080x24" build/bench/vz_call_window_bench [seconds per span, default 10]

#include "bench/temporary_home.h"
#include "core/core/core.h"
#include "core/facade/calls.h"
#include "core/facade/facades.h"
#include "core/facade/layers.h"
#include "core/facade/scenes.h"
#include "core/facade/sources.h"
#include "libcore/media/image_sample.h"
#include "libcore/settings/general.h"
#include "libcore/settings/settings.h"
#include "libcore/settings/types/render_type.h"
#include "libcore/video/gl/context_registry.h"
#include "libcore/video/interfaces/i_core.h"
#include "tests/libcore/media/p2p/transport/webrtc_peer_process.h"
#include "tests/libcore/media/video_call/session_recorder.h"
#include "tests/support/netns.h"
#include "tests/support/paint_counter.h"
#include "tests/support/process_cpu.h"
#include "tests/ui/im/messaging_fixture.h"
#include "ui/application.h"
#include "ui/common/svg_icon/svg_icon_renderer.h"
#include "ui/im/renderer/sample_renderer.h"
#include "ui/im/video_call/fullscreen_manager.h"
#include "ui/im/video_call/fullscreen_video_call.h"

#include <QApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QProcess>
#include <QRegularExpression>
#include <QTemporaryDir>
#include <QThread>

#include <unistd.h>

#include <algorithm>
#include <cctype>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <vector>

namespace {

using core::video::RenderType;

constexpr int kRecordedFrames = 20;
constexpr int kWarmUpMs = 3000;
constexpr int kRounds = 3;
QSize const kArea(1280, 720);

double ticksToMs(long long ticks)
{
    return 1000.0 * double(ticks) / double(::sysconf(_SC_CLK_TCK));
}

long long ownTicks()
{
    return test_support::cpuTicks("/proc/self/stat");
}

// Runs the event loop for that long, keeping B's reports read so that its queue stays short.
void spin(int milliseconds, p2p_media_test::Peer& peer)
{
    QElapsedTimer clock;
    clock.start();
    while (clock.elapsed() < milliseconds) {
        QCoreApplication::processEvents(QEventLoop::AllEvents, 5);
        while (!peer.next(std::chrono::milliseconds(0)).isEmpty()) {
        }
        QThread::msleep(2);
    }
}

bool spinUntil(std::function<bool()> const& done, p2p_media_test::Peer& peer, int timeoutMs)
{
    QElapsedTimer clock;
    clock.start();
    while (!done()) {
        if (clock.elapsed() > timeoutMs)
            return false;
        spin(10, peer);
    }
    return true;
}

// B's pictures as the call delivers them, one raw BGRA file each, named for multifilesrc (f-00.bgra, ...).
bool recordFrames(core::facade::CallView& view, QString const& folder, p2p_media_test::Peer& peer)
{
    QDir().mkpath(folder);
    std::shared_ptr<core::media::ImageSample> last;
    int written = 0;
    bool const done = spinUntil(
        [&] {
            std::shared_ptr<core::media::ImageSample> const image = view.currentImage();
            if (!image || image == last)
                return written >= kRecordedFrames;
            last = image;
            QImage const picture = image->image().convertToFormat(QImage::Format_ARGB32);
            if (picture.size() != kArea)
                return false;
            QFile file(QStringLiteral("%1/f-%2.bgra").arg(folder).arg(written, 2, 10, QLatin1Char('0')));
            if (!file.open(QIODevice::WriteOnly))
                return false;
            for (int y = 0; y < picture.height(); ++y)
                file.write(reinterpret_cast<char const*>(picture.constScanLine(y)), picture.width() * 4);
            ++written;
            return written >= kRecordedFrames;
        },
        peer, 20000);
    return done && written >= kRecordedFrames;
}

struct Span
{
    double seconds = 0;
    double cpuMs = 0;
    int paints = 0;
    // Milliseconds by thread name.
    QJsonObject threads;
};

// One back-end in this process: B's call connected, then measured without and with its window.
int runCase(RenderType type, int seconds, QString const& framesFolder)
{
    core::settings::globalSettings()->general()->setVideoRenderType(type);
    im_test::MessagingFixture engine;
    if (!p2p_media_test::makeVethPair()) {
        std::fprintf(stderr, "no veth pair in the private network\n");
        return 1;
    }
    engine.addRules(QJsonArray{
        call_test::rule("get_stun_hosts",
                        call_test::success(QJsonObject{
                            {"hosts", QJsonArray{QJsonObject{{"type", "stun"}, {"host", "stun:127.0.0.1:3478"}}}}}))});
    if (!engine.signIn()) {
        std::fprintf(stderr, "the engine did not sign in to the stand-ins\n");
        return 1;
    }
    if (engine.engine().videoCore()->renderType() != type) {
        std::fprintf(stderr, "the engine runs render type %d, not %d\n", int(engine.engine().videoCore()->renderType()),
                     int(type));
        return 1;
    }
    core::facade::Facades& facades = engine.facades();

    // The program's picture: one colour over the whole live scene.
    int const layer = facades.layers().addLayer(facades.scenes().liveID());
    core::facade::SourceChoice colour;
    colour.kind = core::video::source::info::Type::Blank;
    colour.color = QColor(40, 120, 200);
    if (layer <= 0 || !facades.layers().placeSources(layer, {colour}) ||
        !facades.layers().setGeometry(layer, QRectF(0, 0, 1, 1))) {
        std::fprintf(stderr, "no colour layer in the live scene\n");
        return 1;
    }

    p2p_media_test::Peer peer("webrtc_call_peer.py", {QFileInfo(engine.messagingServer().outbox()).path().toStdString(),
                                                      std::string(im_test::kBUserId)});
    if (peer.next(std::chrono::seconds(20)).isEmpty()) {
        std::fprintf(stderr, "B's peer did not start\n");
        return 1;
    }
    core::facade::Calls& calls = facades.calls();
    std::unique_ptr<core::facade::CallView> const view = calls.attach(im_test::kB);
    if (!view || !calls.toggleCall(im_test::kB)) {
        std::fprintf(stderr, "no call to B\n");
        return 1;
    }
    if (!spinUntil([&] { return view->state() == core::facade::CallView::Connected && view->currentFrame(); }, peer,
                   40000)) {
        std::fprintf(stderr, "B's call did not connect with pictures (state %d)\n", view->state());
        return 1;
    }
    if (!framesFolder.isEmpty()) {
        view->setNeedImage(true);
        if (!recordFrames(*view, framesFolder, peer)) {
            std::fprintf(stderr, "B's pictures were not recorded\n");
            return 1;
        }
        view->setNeedImage(false);
    }

    auto const measure = [&](test_support::PaintCounter* counter) {
        spin(kWarmUpMs, peer);
        Span span;
        int const paintsBefore = counter ? counter->paints : 0;
        long long const before = ownTicks();
        auto const threadsBefore = test_support::threadTicks(int(::getpid()));
        QElapsedTimer clock;
        clock.start();
        spin(seconds * 1000, peer);
        span.seconds = double(clock.elapsed()) / 1000.0;
        span.cpuMs = ticksToMs(ownTicks() - before);
        span.paints = counter ? counter->paints - paintsBefore : 0;
        // By thread name (numbers dropped, so that a pool's threads add up), for where the time goes.
        std::map<std::string, long long> byName;
        for (auto const& [tid, thread] : test_support::threadTicks(int(::getpid()))) {
            auto const found = threadsBefore.find(tid);
            long long const spent = thread.second - (found == threadsBefore.end() ? 0 : found->second.second);
            std::string name = tid == int(::getpid()) ? std::string("UI") : thread.first;
            while (!name.empty() && (std::isdigit(static_cast<unsigned char>(name.back())) || name.back() == ':'))
                name.pop_back();
            byName[name] += spent;
        }
        for (auto const& [name, spent] : byName)
            if (spent > 0)
                span.threads[QString::fromStdString(name)] = ticksToMs(spent);
        return span;
    };

    // Rounds of the call alone and the call in its window, so that both see the same machine.
    ui::common::initSvgIconRendererChacher();
    auto application = std::make_unique<ui::Application>();
    QJsonArray rounds;
    for (int round = 0; round < kRounds; ++round) {
        Span const idle = measure(nullptr);
        Span shown;
        ui::im::video_call::FullscreenManager manager(&calls);
        manager.showInFullscreenWindow(im_test::kB, engine.contactB());
        ui::im::video_call::FullscreenVideoCall* const window = manager.window(im_test::kB);
        if (!window || !window->renderer()) {
            std::fprintf(stderr, "no call window\n");
            return 1;
        }
        window->resize(kArea);
        QWidget* const area = window->renderer()->widget();
        if (!spinUntil([&] { return area->size() == kArea && area->isVisible(); }, peer, 10000)) {
            std::fprintf(stderr, "the picture area is %dx%d, not 1280x720\n", area->width(), area->height());
            return 1;
        }
        test_support::PaintCounter counter(area);
        shown = measure(&counter);
        rounds.append(QJsonObject{{"idleSeconds", idle.seconds},
                                  {"idleCpuMs", idle.cpuMs},
                                  {"seconds", shown.seconds},
                                  {"cpuMs", shown.cpuMs},
                                  {"paints", shown.paints},
                                  {"idleThreads", idle.threads},
                                  {"threads", shown.threads}});
    }
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    application.reset();
    ui::common::deinitSvgIconRendererChacher();
    view->stopCall();

    QJsonObject const result{{"rounds", rounds}, {"type", int(type)}};
    std::printf("RESULT %s\n", QJsonDocument(result).toJson(QJsonDocument::Compact).constData());
    std::fflush(stdout);
    return 0;
}

struct Figures
{
    bool ok = false;
    double fps = 0;
    // The whole process per shown frame, and for ours what the window adds to it.
    double cpuPerFrame = 0;
    double addedPerFrame = 0;
    double idlePercent = 0;
    // What the window adds to the interface thread alone, which carries its painting.
    double addedOnUiThread = 0;
    int rounds = 1;
    // What the window adds per shown frame by thread name, the largest first.
    std::vector<std::pair<double, QString>> addedByThread;
};

double median(std::vector<double> values)
{
    std::sort(values.begin(), values.end());
    size_t const middle = values.size() / 2;
    return values.size() % 2 ? values[middle] : (values[middle - 1] + values[middle]) / 2;
}

Figures runChild(QString const& self, QString const& type, int seconds, QString const& framesFolder)
{
    QProcess child;
    child.setProcessChannelMode(QProcess::ForwardedErrorChannel);
    QStringList arguments{QStringLiteral("--case"), type, QString::number(seconds)};
    if (!framesFolder.isEmpty())
        arguments << framesFolder;
    child.start(self, arguments);
    Figures figures;
    if (!child.waitForFinished(kRounds * 2 * (seconds * 1000 + kWarmUpMs) + 180000)) {
        child.kill();
        child.waitForFinished(5000);
        std::fprintf(stderr, "%s: the case did not end in time\n", qPrintable(type));
        return figures;
    }
    for (QByteArray const& line : child.readAllStandardOutput().split('\n')) {
        if (!line.startsWith("RESULT "))
            continue;
        std::vector<double> fps, whole, added, idle;
        std::map<QString, std::vector<double>> byThread;
        for (QJsonValue const& value : QJsonDocument::fromJson(line.mid(7)).object().value("rounds").toArray()) {
            QJsonObject const round = value.toObject();
            int const paints = round.value("paints").toInt();
            double const shownSeconds = round.value("seconds").toDouble();
            double const idleSeconds = round.value("idleSeconds").toDouble();
            if (paints <= 0 || shownSeconds <= 0 || idleSeconds <= 0)
                continue;
            double const cpu = round.value("cpuMs").toDouble();
            double const idleRate = round.value("idleCpuMs").toDouble() / idleSeconds;
            fps.push_back(paints / shownSeconds);
            whole.push_back(cpu / paints);
            added.push_back((cpu - idleRate * shownSeconds) / paints);
            idle.push_back(idleRate / 10.0);
            QJsonObject const threads = round.value("threads").toObject();
            QJsonObject const idleThreads = round.value("idleThreads").toObject();
            QStringList names = threads.keys() + idleThreads.keys();
            names.removeDuplicates();
            for (QString const& name : names)
                byThread[name].push_back(
                    (threads.value(name).toDouble() - idleThreads.value(name).toDouble() * shownSeconds / idleSeconds) /
                    paints);
        }
        if (fps.empty())
            break;
        figures.ok = true;
        figures.fps = median(fps);
        figures.cpuPerFrame = median(whole);
        figures.addedPerFrame = median(added);
        figures.idlePercent = median(idle);
        figures.rounds = int(fps.size());
        for (auto const& [name, values] : byThread) {
            figures.addedByThread.emplace_back(median(values), name);
            if (name == QLatin1String("UI"))
                figures.addedOnUiThread = median(values);
        }
        std::sort(figures.addedByThread.rbegin(), figures.addedByThread.rend());
    }
    if (!figures.ok)
        std::fprintf(stderr, "%s: the case failed (exit code %d)\n", qPrintable(type), child.exitCode());
    return figures;
}

// gst-launch-1.0 showing the recorded pictures at 20 frames a second into the sink; its CPU over the span per frame
// its sink rendered, as fpsdisplaysink counts them.
Figures runGStreamer(QString const& framesFolder, QString const& sink, int seconds)
{
    QProcess gst;
    gst.setProcessChannelMode(QProcess::MergedChannels);
    gst.start(QStringLiteral("gst-launch-1.0"),
              {QStringLiteral("-v"), QStringLiteral("multifilesrc"),
               QStringLiteral("location=%1/f-%02d.bgra").arg(framesFolder), QStringLiteral("loop=true"),
               QStringLiteral("caps=video/x-raw,format=BGRA,width=1280,height=720,framerate=20/1"), QStringLiteral("!"),
               QStringLiteral("rawvideoparse"), QStringLiteral("use-sink-caps=true"), QStringLiteral("!"),
               QStringLiteral("videoconvert"), QStringLiteral("!"), QStringLiteral("fpsdisplaysink"),
               QStringLiteral("video-sink=%1").arg(sink), QStringLiteral("text-overlay=false")});
    Figures figures;
    if (!gst.waitForStarted(5000)) {
        std::fprintf(stderr, "gst-launch-1.0 did not start\n");
        return figures;
    }
    std::string const stat = "/proc/" + std::to_string(gst.processId()) + "/stat";
    QByteArray output;
    QRegularExpression const rendered(QStringLiteral("rendered: (\\d+)"));
    auto const lastRendered = [&]() -> int {
        output += gst.readAll();
        int value = -1;
        for (auto it = rendered.globalMatch(QString::fromUtf8(output)); it.hasNext();)
            value = it.next().captured(1).toInt();
        return value;
    };
    auto const wait = [&](int milliseconds) {
        QElapsedTimer clock;
        clock.start();
        while (clock.elapsed() < milliseconds)
            gst.waitForReadyRead(50);
    };
    wait(kWarmUpMs);
    int const renderedBefore = lastRendered();
    long long const before = test_support::cpuTicks(stat);
    QElapsedTimer clock;
    clock.start();
    wait(seconds * 1000);
    long long const after = test_support::cpuTicks(stat);
    int const renderedAfter = lastRendered();
    double const spanSeconds = double(clock.elapsed()) / 1000.0;
    gst.terminate();
    if (!gst.waitForFinished(5000)) {
        gst.kill();
        gst.waitForFinished(5000);
    }
    int const frames = renderedAfter - renderedBefore;
    if (renderedBefore < 0 || frames <= 0 || before < 0 || after < 0) {
        std::fprintf(stderr, "gst-launch-1.0 with %s showed nothing:\n%s\n", qPrintable(sink),
                     output.right(2000).constData());
        return figures;
    }
    figures.ok = true;
    figures.fps = frames / spanSeconds;
    figures.cpuPerFrame = ticksToMs(after - before) / frames;
    figures.addedPerFrame = figures.cpuPerFrame;
    return figures;
}

// Ours over theirs per shown frame: what the window adds to the process, to its interface thread alone, and the
// whole process.
void printRatio(char const* what, Figures const& ours, Figures const& theirs, bool againstOurs, double goal)
{
    if (!ours.ok || !theirs.ok) {
        std::printf("%-22s -\n", what);
        return;
    }
    // A ratio over a figure that the machine's noise took to nothing or below is no ratio.
    auto const ratio = [goal](double mine, double other) {
        if (other <= 0)
            return std::string("  -  (its figure is not above 0)");
        char text[64];
        std::snprintf(text, sizeof text, "%5.2f (%s)", mine / other, mine / other <= goal ? "met" : "NOT met");
        return std::string(text);
    };
    std::string const added = ratio(ours.addedPerFrame, theirs.addedPerFrame);
    std::string const ui = ratio(ours.addedOnUiThread, againstOurs ? theirs.addedOnUiThread : theirs.cpuPerFrame);
    std::string const whole = ratio(ours.cpuPerFrame, theirs.cpuPerFrame);
    std::printf("%-22s window %s, its UI thread %s, whole process %s; goal at most %.1f\n", what, added.c_str(),
                ui.c_str(), whole.c_str(), goal);
}

int runAll(QString const& self, int seconds)
{
    QTemporaryDir frames;
    if (!frames.isValid()) {
        std::fprintf(stderr, "no folder for B's pictures\n");
        return 1;
    }
    std::printf("B: 1280 x 720 at 30 fps; the window's picture area 1280 x 720, repainted at 20 fps, own picture "
                "on; %d rounds of %d s per span after %d s of warm-up, medians\n\n",
                kRounds, seconds, kWarmUpMs / 1000);
    std::fflush(stdout);
    Figures const painter = runChild(self, QStringLiteral("software"), seconds, frames.path());
    Figures const opengl = runChild(self, QStringLiteral("opengl"), seconds, {});
    Figures const vulkan = runChild(self, QStringLiteral("vulkan"), seconds, {});
    bool const recorded = QFileInfo::exists(frames.path() + QStringLiteral("/f-00.bgra"));
    Figures const ximage = recorded ? runGStreamer(frames.path(), QStringLiteral("ximagesink"), seconds) : Figures{};
    Figures const glimage = recorded ? runGStreamer(frames.path(), QStringLiteral("glimagesink"), seconds) : Figures{};

    std::printf("%-34s %8s %16s %18s %16s\n", "case", "shown", "process/frame", "window adds/frame", "call alone");
    auto const row = [](char const* what, Figures const& f, bool ours) {
        if (!f.ok) {
            std::printf("%-34s %8s\n", what, "failed");
            return;
        }
        if (ours)
            std::printf("%-34s %5.1f fps %13.2f ms %15.2f ms %12.1f %%\n", what, f.fps, f.cpuPerFrame, f.addedPerFrame,
                        f.idlePercent);
        else
            std::printf("%-34s %5.1f fps %13.2f ms\n", what, f.fps, f.cpuPerFrame);
    };
    row("call window, painter (software)", painter, true);
    row("call window, OpenGL renderer", opengl, true);
    row("call window, Vulkan renderer", vulkan, true);
    row("gst-launch-1.0 into ximagesink", ximage, false);
    row("gst-launch-1.0 into glimagesink", glimage, false);
    std::printf("\nwhere what the window adds goes, per shown frame (threads by name, the largest four):\n");
    for (auto const& [what, f] : {std::pair<char const*, Figures const&>{"painter", painter},
                                  std::pair<char const*, Figures const&>{"OpenGL", opengl},
                                  std::pair<char const*, Figures const&>{"Vulkan", vulkan}}) {
        std::printf("%-8s", what);
        for (size_t i = 0; i < f.addedByThread.size() && i < 4; ++i)
            std::printf("  %s %.2f ms", qPrintable(f.addedByThread[i].second), f.addedByThread[i].first);
        std::printf("\n");
    }
    std::printf("\nper shown frame, ours over theirs (GStreamer: its whole process; Vulkan over OpenGL: the same "
                "figure of each):\n");
    printRatio("painter / ximagesink", painter, ximage, false, 1.5);
    printRatio("OpenGL / glimagesink", opengl, glimage, false, 1.5);
    printRatio("Vulkan / OpenGL", vulkan, opengl, true, 1.0);
    return painter.ok && opengl.ok && vulkan.ok && ximage.ok && glimage.ok ? 0 : 1;
}

std::optional<RenderType> typeNamed(QString const& name)
{
    if (name == QLatin1String("software"))
        return RenderType::Software;
    if (name == QLatin1String("opengl"))
        return RenderType::OpenGL;
    if (name == QLatin1String("vulkan"))
        return RenderType::Metal;
    return std::nullopt;
}

} // namespace

int main(int argc, char** argv)
{
    setenv("VZ_SOURCE_DIR", VZ_BENCH_SOURCE_DIR, 0);
    // unshare and ip, for the private network and its veth pair.
    char const* const path = std::getenv("PATH");
    setenv("PATH", (std::string("/usr/bin:/bin:/usr/sbin:/sbin:") + (path ? path : "")).c_str(), 1);
    // Design points are pixels.
    setenv("QT_FONT_DPI", "72", 0);
    // The Vulkan back-end on lavapipe, Mesa's CPU rasteriser, without the validation layer.
    setenv("VK_ICD_FILENAMES", "/usr/share/vulkan/icd.d/lvp_icd.x86_64.json", 0);
    setenv("VK_DRIVER_FILES", "/usr/share/vulkan/icd.d/lvp_icd.x86_64.json", 0);
    if (!std::getenv("DISPLAY")) {
        std::fprintf(stderr, "vz_call_window_bench needs an X display (xvfb-run -a -s \"-screen 0 1920x1080x24\")\n");
        return 1;
    }

    if (argc >= 4 && std::string(argv[1]) == "--case") {
        std::optional<RenderType> const type = typeNamed(QString::fromLocal8Bit(argv[2]));
        if (!type)
            return 2;
        // A network of the case's own, with the veth pair the call's candidates go over; B's peer inherits it.
        if (!test_support::enterPrivateNetwork(argc, argv))
            return 1;
        int const seconds = std::max(1, std::atoi(argv[3]));
        QString const frames = argc >= 5 ? QString::fromLocal8Bit(argv[4]) : QString();
        // As the program starts: OpenGL 3.3 core, and the interface's contexts sharing with the engine's, whose
        // textures the OpenGL renderer draws.
        core::gl::setApplicationDefaults();
        return bench::runWithTemporaryHome<QApplication>(argc, argv, "vz_call_window_bench",
                                                         [&](int, char**) { return runCase(*type, seconds, frames); });
    }

    int const seconds = argc > 1 ? std::max(1, std::atoi(argv[1])) : 10;
    QCoreApplication application(argc, argv);
    return runAll(QCoreApplication::applicationFilePath(), seconds);
}

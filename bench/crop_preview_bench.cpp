// A plain timing program for the source properties dialog's crop preview of a 1280 x 720 synthetic camera, run
// under a display with OpenGL (xvfb-run, Mesa llvmpipe):
//
//     VZ_SYNTHETIC_CAMERA=1 xvfb-run -a -s "-screen 0 1920x1080x24" build/bench/vz_crop_preview_bench [seconds]
//
// The interface context is chosen when the engine starts, so the program runs itself once per context: the
// software one, then the OpenGL one. In each it shows the crop preview alone in a window and then a plain widget
// that paints the same camera's frames as QImages, scaled into the same rectangle, at 50 Hz (and, for reference, one
// that paints one still frame), each over the same span after a second of warm-up, and measures:
// - the UI thread's CPU per second, and its ratio to the plain widget's;
// - how long each paint of the preview takes (its 99th percentile), which holds the wait for the read-back on a
//   GPU context;
// - the video thread's period meanwhile: the intervals between composed frames and how many exceed two periods.

#include "bench/interface_session.h"
#include "bench/percentile.h"
#include "bench/temporary_home.h"
#include "core/core/core.h"
#include "core/facade/cameras.h"
#include "core/facade/facades.h"
#include "core/facade/layers.h"
#include "core/facade/source_picture.h"
#include "libcore/settings/general.h"
#include "libcore/settings/settings.h"
#include "libcore/settings/video.h"
#include "libcore/video/box/i_box.h"
#include "libcore/video/box/i_collection.h"
#include "libcore/video/gl/context_registry.h"
#include "libcore/video/interfaces/i_core.h"
#include "libcore/video/interfaces/render/i_context.h"
#include "libcore/video/layer/i_layer.h"
#include "libcore/video/pip/type.h"
#include "libcore/video/player/player.h"
#include "libcore/video/source/info/camera_info.h"
#include "libcore/video/source/source.h"
#include "platform/capture/synthetic_camera.h"
#include "tests/support/player_source.h"
#include "tests/support/process_cpu.h"
#include "tests/ui/facaded_root.h"
#include "ui/dialogs/camera_preview_widget.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QPainter>
#include <QProcess>
#include <QTest>
#include <QTimer>

#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <cstring>
#include <memory>
#include <mutex>
#include <string>
#include <vector>

namespace {

using Clock = std::chrono::steady_clock;

QSize const kPreviewSize(640, 360);
constexpr int kRate = 30;

double msSince(Clock::time_point from)
{
    return std::chrono::duration<double, std::milli>(Clock::now() - from).count();
}

// The intervals between the video thread's composed frames, written on the video thread.
class FramePeriods
{
public:
    void composed()
    {
        std::lock_guard<std::mutex> lock(m_mutex);
        Clock::time_point const now = Clock::now();
        if (m_recording && m_last != Clock::time_point{})
            m_intervalsMs.push_back(std::chrono::duration<double, std::milli>(now - m_last).count());
        m_last = now;
    }
    void setRecording(bool on)
    {
        std::lock_guard<std::mutex> lock(m_mutex);
        m_recording = on;
        if (on)
            m_intervalsMs.clear();
    }
    std::vector<double> intervals() const
    {
        std::lock_guard<std::mutex> lock(m_mutex);
        return m_intervalsMs;
    }

private:
    mutable std::mutex m_mutex;
    bool m_recording = false;
    Clock::time_point m_last;
    std::vector<double> m_intervalsMs;
};

class TimedCropPreview : public ui::dialogs::CameraPreviewWidget
{
public:
    TimedCropPreview(core::facade::Facades* core, int layerId, std::vector<double>& paints)
        : CameraPreviewWidget(core, layerId), m_paints(paints)
    {}

protected:
    void paintEvent(QPaintEvent* event) override
    {
        Clock::time_point const start = Clock::now();
        CameraPreviewWidget::paintEvent(event);
        m_paints.push_back(msSince(start));
    }

private:
    std::vector<double>& m_paints;
};

// The plain way: the camera's frames as QImages, scaled into the preview's rectangle at 50 Hz. With a source
// picture each paint takes the current frame as the crop preview does; without one it paints one still frame.
class PlainImageWidget : public QWidget
{
public:
    PlainImageWidget(core::facade::SourcePicture* picture, QImage still, QSize const& size, std::vector<double>& paints)
        : m_picture(picture), m_frame(std::move(still)), m_paints(paints)
    {
        setFixedSize(size);
        connect(&m_timer, &QTimer::timeout, this, qOverload<>(&QWidget::update));
        m_timer.start(20);
    }

protected:
    void paintEvent(QPaintEvent*) override
    {
        Clock::time_point const start = Clock::now();
        if (m_picture) {
            QImage const frame = m_picture->picture(size(), nullptr);
            if (!frame.isNull())
                m_frame = frame;
        }
        QPainter painter(this);
        painter.setRenderHint(QPainter::SmoothPixmapTransform);
        painter.drawImage(rect(), m_frame);
        m_paints.push_back(msSince(start));
    }

private:
    core::facade::SourcePicture* const m_picture;
    QImage m_frame;
    std::vector<double>& m_paints;
    QTimer m_timer;
};

struct Figures
{
    double uiPercent = 0;
    double paintsPerSecond = 0;
    double paintP50 = 0;
    double paintP99 = 0;
    double periodMaxMs = 0;
    int framesComposed = 0;
    int framesLate = 0;
};

long long uiThreadTicks()
{
    return test_support::cpuTicks("/proc/self/task/" + std::to_string(getpid()) + "/stat");
}

Figures measure(QWidget& widget, std::vector<double>& paints, FramePeriods& periods, double seconds)
{
    widget.setWindowFlag(Qt::FramelessWindowHint);
    widget.move(0, 0);
    widget.show();
    (void)QTest::qWaitForWindowExposed(&widget);
    QTest::qWait(1000);
    paints.clear();
    periods.setRecording(true);
    long long const ui0 = uiThreadTicks();
    QElapsedTimer span;
    span.start();
    QTest::qWait(int(seconds * 1000));
    double const elapsed = span.elapsed() / 1000.0;
    long long const ui = uiThreadTicks() - ui0;
    periods.setRecording(false);
    widget.hide();

    Figures f;
    f.uiPercent = test_support::percentOfACore(ui, elapsed);
    f.paintsPerSecond = paints.size() / elapsed;
    f.paintP50 = bench::percentile(paints, 0.5);
    f.paintP99 = bench::percentile(paints, 0.99);
    std::vector<double> const intervals = periods.intervals();
    f.framesComposed = int(intervals.size());
    double const period = 1000.0 / kRate;
    for (double const interval : intervals) {
        f.periodMaxMs = std::max(f.periodMaxMs, interval);
        if (interval > 2 * period)
            ++f.framesLate;
    }
    return f;
}

void print(char const* context, char const* name, Figures const& f)
{
    std::printf("%-9s %-24s %8.1f %% %8.1f /s %8.2f ms %8.2f ms %6d %9.1f ms %5d\n", context, name, f.uiPercent,
                f.paintsPerSecond, f.paintP50, f.paintP99, f.framesComposed, f.periodMaxMs, f.framesLate);
}

// The camera's 1280 x 720 format at 30 frames a second, stored and reopened; false when it offers none.
bool choose720p(core::facade::Cameras& cameras, QString const& camera)
{
    for (core::facade::CameraOffer const& offer : cameras.offers(camera)) {
        if (offer.resolution != QSize(1280, 720) || !offer.rates.contains(kRate))
            continue;
        core::facade::CameraFormat format;
        format.resolution = offer.resolution;
        format.fps = kRate;
        format.pixelFormat = offer.pixelFormat;
        if (!cameras.storeFormat(camera, format))
            return false;
        cameras.reopen(camera);
        return true;
    }
    return false;
}

int runContext(bool openGL, double seconds)
{
    char const* const contextName = openGL ? "OpenGL" : "software";
    // The back-end is chosen when the engine starts: a first start stores it for the second.
    {
        test_support::Root first;
        first.root->settings()->general()->setVideoRenderType(openGL ? core::video::RenderType::OpenGL
                                                                     : core::video::RenderType::Software);
    }
    bench::InterfaceSession const session;
    test_support::FacadedRoot* const root = session.root();
    root->root->onMainWindowShown();
    core::video::ICore* const video = root->video();
    core::video::render::IContext* const context = video->uiContext();
    if (openGL && !(context && context->isGpuAccelerated())) {
        std::fprintf(stderr, "no OpenGL interface context here\n");
        return 1;
    }
    root->root->settings()->video()->setFps(static_cast<unsigned char>(kRate));

    core::video::box::ICollection* const collection = video->boxCollection();
    FramePeriods periods;
    QObject::connect(
        collection, &core::video::box::ICollection::liveFrameRendered, collection, [&] { periods.composed(); },
        Qt::DirectConnection);

    QString const camera = QString::fromLatin1(platform::capture::synthetic::defaultDeviceName);
    int layerId = 0;
    {
        core::video::box::IBox* const live = collection->boxByID(collection->liveBoxID());
        live->setPipMode(core::video::pip::FreePip);
        auto const layers = live->layers();
        auto const layer = layers.empty() ? live->createLayer() : layers.front();
        layerId = root->facades.layers().order(live->id()).value(live->layers().indexOf(layer));
        core::video::player::Player& player = *layer->player();
        auto const info = QSharedPointer<core::video::source::info::CameraInfo>::create(camera);
        bool const shown = test_support::showSource(
            player, info,
            [&] {
                return player.currentSource() && player.currentSource()->info() == info &&
                       player.currentSource()->currentFrame() != nullptr;
            },
            250, std::chrono::milliseconds(20));
        if (!shown) {
            std::fprintf(stderr, "the synthetic camera gave no frame (is VZ_SYNTHETIC_CAMERA=1 set?)\n");
            return 1;
        }
    }
    if (!choose720p(root->facades.cameras(), camera)) {
        std::fprintf(stderr, "the synthetic camera offers no 1280x720 format at %d fps\n", kRate);
        return 1;
    }
    QTest::qWait(1000);
    core::facade::CameraFormat const actual = root->facades.cameras().actualFormat(camera);

    std::vector<double> paints;
    Figures crop;
    QImage frame;
    {
        TimedCropPreview preview(&root->facades, layerId, paints);
        preview.setPreviewSize(kPreviewSize);
        crop = measure(preview, paints, periods, seconds);
        // The camera's frame as the preview receives it, for the plain widget; read twice, since a GPU context
        // gives the picture of the call before.
        if (auto picture = root->facades.layers().sourcePicture(layerId)) {
            for (int i = 0; i < 20 && frame.isNull(); ++i) {
                frame = picture->picture(kPreviewSize, nullptr).copy();
                QTest::qWait(20);
            }
        }
        std::fprintf(stderr, "camera %dx%d, preview widget %dx%d\n", actual.resolution.width(),
                     actual.resolution.height(), preview.width(), preview.height());
        if (frame.isNull())
            frame = QImage(1280, 720, QImage::Format_RGB32);
    }
    Figures plain;
    {
        std::unique_ptr<core::facade::SourcePicture> const picture = root->facades.layers().sourcePicture(layerId);
        PlainImageWidget widget(picture.get(), frame, kPreviewSize, paints);
        plain = measure(widget, paints, periods, seconds);
    }
    Figures still;
    {
        PlainImageWidget widget(nullptr, frame, kPreviewSize, paints);
        still = measure(widget, paints, periods, seconds);
    }
    print(contextName, "crop preview", crop);
    print(contextName, "plain, camera frames", plain);
    print(contextName, "plain, one still frame", still);
    double const ratio = plain.uiPercent > 0 ? crop.uiPercent / plain.uiPercent : 0;
    double const target = openGL ? 2.0 : 1.5;
    std::printf("%-9s UI thread CPU against the plain widget: %.2fx (target at most %.1fx: %s); paint p99 %.2f ms; "
                "video thread late frames (over 2 periods) during the preview %d of %d\n",
                contextName, ratio, target, ratio <= target ? "met" : "missed", crop.paintP99, crop.framesLate,
                crop.framesComposed);
    std::fflush(stdout);

    return 0;
}

} // namespace

int main(int argc, char** argv)
{
    double seconds = 5.0;
    char const* context = nullptr;
    for (int i = 1; i < argc; ++i) {
        if (std::strncmp(argv[i], "--context=", 10) == 0)
            context = argv[i] + 10;
        else
            seconds = std::max(1.0, std::atof(argv[i]));
    }
    if (!context) {
        // One child per interface context, each in a home of its own.
        std::printf("camera 1280x720 at %d fps, preview %dx%d, %.0f s per case\n", kRate, kPreviewSize.width(),
                    kPreviewSize.height(), seconds);
        std::printf("%-9s %-24s %10s %11s %11s %11s %6s %12s %5s\n", "context", "case", "UI thread", "paints",
                    "paint p50", "paint p99", "frames", "max period", "late");
        std::fflush(stdout);
        int failed = 0;
        for (char const* const name : {"software", "opengl"}) {
            QProcess child;
            child.setProcessChannelMode(QProcess::ForwardedChannels);
            child.start(QString::fromLocal8Bit(argv[0]),
                        {QStringLiteral("--context=") + QLatin1String(name), QString::number(seconds)});
            if (!child.waitForFinished(int(seconds * 4000) + 60000)) {
                child.kill();
                child.waitForFinished();
            }
            if (child.exitStatus() != QProcess::NormalExit || child.exitCode() != 0)
                ++failed;
        }
        return failed ? 1 : 0;
    }
    bool const openGL = std::strcmp(context, "opengl") == 0;
    core::gl::setApplicationDefaults();
    return bench::runWithTemporaryHome<QApplication>(
        argc, argv, "vz_crop_preview_bench", [openGL, seconds](int, char**) { return runContext(openGL, seconds); });
}

// The synthetic camera through its capture session and hub into a layer of the live box, composed at 1920 x 1080 by
// the video thread on the software back-end, for the camera's YUYV, NV12 and motion JPEG formats at 1080p: camera
// frames reaching the composed frame per second, the process's CPU time per camera frame, and the latency from a
// frame's capture timestamp to the composed frame that first shows it (p50, p99, worst).
//
//     vz_camera_bench [seconds per format, default 5]
//
// A plain timing program, like the video thread's. Which camera frame a composed frame shows is read from the
// frame counter the synthetic camera draws into its pattern; the capture timestamp of each counter is noted by a
// thread that watches the hub's latest frame. The settings live in a temporary folder, never in the user's own.

#include "bench/percentile.h"
#include "bench/temporary_home.h"
#include "core/core/i_sample_stealer.h"
#include "core/core/sample_sender.h"
#include "libcore/media/camera/camera_format_info.h"
#include "libcore/media/camera/explorer.h"
#include "libcore/media/camera/hub.h"
#include "libcore/media/i_video_sample.h"
#include "libcore/media/image_sample.h"
#include "libcore/media/pixel_format.h"
#include "libcore/settings/general.h"
#include "libcore/settings/settings.h"
#include "libcore/settings/video.h"
#include "libcore/video/box/i_box.h"
#include "libcore/video/box/i_collection.h"
#include "libcore/video/core.h"
#include "libcore/video/gl/context_registry.h"
#include "libcore/video/layer/i_layer.h"
#include "libcore/video/player/player.h"
#include "libcore/video/player/playlist.h"
#include "libcore/video/resolution.h"
#include "libcore/video/source/info/camera_info.h"
#include "platform/capture/synthetic_camera.h"

#include <QElapsedTimer>
#include <QEventLoop>
#include <QGuiApplication>
#include <QTemporaryDir>
#include <QTimer>

#include <sys/resource.h>

#include <atomic>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <map>
#include <mutex>
#include <optional>
#include <thread>
#include <vector>

namespace {

namespace synthetic = platform::capture::synthetic;
using core::media::camera::CameraFormatInfo;
using core::media::camera::Explorer;

QString const kCamera = QString::fromLatin1(synthetic::defaultDeviceName);

std::int64_t steadyMilliseconds()
{
    return std::chrono::duration_cast<std::chrono::milliseconds>(std::chrono::steady_clock::now().time_since_epoch())
        .count();
}

std::int64_t processCpuMicroseconds()
{
    rusage usage{};
    getrusage(RUSAGE_SELF, &usage);
    return (std::int64_t(usage.ru_utime.tv_sec) + usage.ru_stime.tv_sec) * 1000000 + usage.ru_utime.tv_usec +
           usage.ru_stime.tv_usec;
}

std::optional<std::uint32_t> counterOf(QImage const& image)
{
    if (image.isNull() || image.depth() != 32)
        return std::nullopt;
    return synthetic::readFrameCounter(image.constBits(), image.width(), image.height(),
                                       std::size_t(image.bytesPerLine()));
}

// The capture time of each camera frame, by its counter, and the composed frames that showed a new one.
class Timeline
{
public:
    void noteCapture(std::uint32_t counter, std::int64_t captureMs)
    {
        std::lock_guard<std::mutex> lock(m_mutex);
        m_captures.emplace(counter, captureMs);
    }

    void noteComposed(std::uint32_t counter, std::int64_t composedMs)
    {
        std::lock_guard<std::mutex> lock(m_mutex);
        if (!m_recording || (m_last && *m_last == counter))
            return;
        m_last = counter;
        ++m_shown;
        auto const capture = m_captures.find(counter);
        if (capture != m_captures.end())
            m_latencies.push_back(double(composedMs - capture->second));
    }

    void record(bool on)
    {
        std::lock_guard<std::mutex> lock(m_mutex);
        m_recording = on;
        if (on) {
            m_shown = 0;
            m_latencies.clear();
            m_captures.clear();
            m_last.reset();
        }
    }

    long shown() const
    {
        std::lock_guard<std::mutex> lock(m_mutex);
        return m_shown;
    }
    std::vector<double> latencies() const
    {
        std::lock_guard<std::mutex> lock(m_mutex);
        return m_latencies;
    }

private:
    mutable std::mutex m_mutex;
    bool m_recording = false;
    std::map<std::uint32_t, std::int64_t> m_captures;
    std::optional<std::uint32_t> m_last;
    long m_shown = 0;
    std::vector<double> m_latencies;
};

// Reads the counter of every composed frame on the video thread.
class Consumer : public core::ISampleStealer
{
public:
    explicit Consumer(Timeline& timeline) : m_timeline(timeline) {}

    core::media::PixelFormat requiredVideoFormat() const override { return core::media::PixelFormat::ARGB32; }
    bool canReceiveNextVideoFrame() const override { return true; }
    bool canChangeVideoFrameSize() const override { return true; }
    void pushVideoFrame(std::shared_ptr<core::media::ImageSample> const& frame) override
    {
        std::int64_t const now = steadyMilliseconds();
        if (std::optional<std::uint32_t> const counter = counterOf(frame->image()))
            m_timeline.noteComposed(*counter, now);
        m_frames.fetch_add(1);
    }
    bool canReceiveNextAudioFrame() const override { return false; }
    void pushAudioFrame(float const*, std::uint32_t, std::chrono::milliseconds) override {}

    long frames() const { return m_frames.load(); }

private:
    Timeline& m_timeline;
    std::atomic<long> m_frames{0};
};

void pump(int milliseconds)
{
    QEventLoop loop;
    QTimer::singleShot(milliseconds, Qt::PreciseTimer, &loop, &QEventLoop::quit);
    loop.exec();
}

bool waitUntil(std::function<bool()> const& condition, int milliseconds)
{
    QElapsedTimer waited;
    waited.start();
    while (!condition()) {
        if (waited.elapsed() > milliseconds)
            return false;
        pump(20);
    }
    return true;
}

struct Path
{
    char const* name;
    core::media::PixelFormat format;
    double fps;
};

void measure(Path const& path, Explorer& explorer, Timeline& timeline, Consumer& consumer, double seconds)
{
    CameraFormatInfo format;
    format.resolution = QSize(1920, 1080);
    format.fps = path.fps;
    format.colorSpace = path.format;
    explorer.setCameraFormat(kCamera, format);
    explorer.reconnectCamera(kCamera);
    core::media::camera::Hub* const hub = explorer.hub(kCamera);
    bool const opened = waitUntil(
        [&] {
            return explorer.actualCameraFormat(kCamera).colorSpace == path.format &&
                   hub->state() == core::media::camera::Hub::Connected && hub->currentSample();
        },
        20000);
    if (!opened) {
        std::printf("%-6s  the camera did not open in this format\n", path.name);
        return;
    }

    // Notes the capture time of each frame the hub keeps, by the counter in its picture.
    std::atomic<bool> watching{true};
    std::atomic<long> hubFrames{0};
    std::atomic<long> readable{0};
    std::thread watcher([&] {
        std::int64_t last = -1;
        while (watching.load()) {
            std::shared_ptr<core::media::IVideoSample> const sample = hub->currentSample();
            std::int64_t const stamp = sample ? std::int64_t(sample->startTime().count()) : -1;
            if (sample && stamp != last) {
                last = stamp;
                hubFrames.fetch_add(1);
                if (auto const* image = dynamic_cast<core::media::ImageSample const*>(sample.get()))
                    if (std::optional<std::uint32_t> const counter = counterOf(image->image())) {
                        readable.fetch_add(1);
                        timeline.noteCapture(*counter, stamp);
                    }
            }
            std::this_thread::sleep_for(std::chrono::microseconds(500));
        }
    });

    pump(1000);
    long const hubBefore = hubFrames.load();
    long const readableBefore = readable.load();
    std::uint64_t const producedBefore = synthetic::framesProduced(synthetic::defaultDeviceUniqueID);
    long const composedBefore = consumer.frames();
    std::int64_t const cpuBefore = processCpuMicroseconds();
    timeline.record(true);
    pump(int(seconds * 1000));
    timeline.record(false);
    std::int64_t const cpuSpent = processCpuMicroseconds() - cpuBefore;
    long const composed = consumer.frames() - composedBefore;
    std::uint64_t const produced = synthetic::framesProduced(synthetic::defaultDeviceUniqueID) - producedBefore;
    long const kept = hubFrames.load() - hubBefore;
    long const counted = readable.load() - readableBefore;
    watching = false;
    watcher.join();

    long const shown = timeline.shown();
    std::vector<double> const latencies = timeline.latencies();
    std::printf("%-6s  captured %5.1f fps  shown in the composition %5.1f fps  composed %5.1f fps\n", path.name,
                double(produced) / seconds, double(shown) / seconds, double(composed) / seconds);
    std::printf("        frames the hub kept %5.1f fps, %ld of %ld with a readable counter\n", double(kept) / seconds,
                counted, kept);
    std::printf("        process CPU per camera frame shown %6.2f ms (%.0f %% of a core)\n",
                shown ? double(cpuSpent) / 1000.0 / double(shown) : 0.0, double(cpuSpent) / 1e4 / seconds);
    std::printf("        capture to composed frame ms: p50 %6.1f  p99 %6.1f  max %6.1f  (%zu frames)\n",
                bench::percentile(latencies, 0.5), bench::percentile(latencies, 0.99),
                bench::percentile(latencies, 1.0), latencies.size());
}

} // namespace

int main(int argc, char** argv)
{
    double const seconds = argc > 1 ? std::atof(argv[1]) : 5.0;
    if (seconds <= 0) {
        std::fprintf(stderr, "usage: %s [seconds per format > 0]\n", argv[0]);
        return 2;
    }
    QTemporaryDir home;
    if (!bench::useTemporaryHome(home))
        return 1;
    QGuiApplication application(argc, argv);
    QCoreApplication::setOrganizationName(QStringLiteral("VezmoraBench"));
    core::gl::initialize();
    synthetic::setEnabled(true);
    Explorer::initialize();
    int result = 0;
    {
        core::settings::Settings settings;
        settings.general()->setVideoRenderType(core::video::RenderType::Software);
        settings.video()->setFps(30);
        core::SampleSender sender;
        Timeline timeline;
        Consumer consumer(timeline);
        sender.registerStealer(&consumer);
        core::video::Core engine(&sender, nullptr, &settings);
        engine.init();
        if (!engine.setResolutionType(core::video::resolution::Type::P1080)) {
            std::fprintf(stderr, "the engine refused 1080p\n");
            result = 1;
        }
        auto* const collection = engine.boxCollection();
        auto* const box = collection->boxByID(collection->liveBoxID());
        auto const layer = box ? box->activeLayer() : nullptr;
        if (!layer) {
            std::fprintf(stderr, "the live box has no layer\n");
            result = 1;
        } else {
            layer->player()->playlist()->pushSource(
                QSharedPointer<core::video::source::info::CameraInfo>::create(kCamera));
            layer->player()->play();
            if (!waitUntil([&] { return Explorer::instance()->hub(kCamera) != nullptr; }, 20000)) {
                std::fprintf(stderr, "the layer did not open the camera\n");
                result = 1;
            } else {
                std::printf("camera: synthetic, 1920x1080, into a %dx%d composition at 30 fps on the software "
                            "back-end, %.1f s per format\n",
                            engine.frameSize().width(), engine.frameSize().height(), seconds);
                Path const paths[] = {{"YUYV", core::media::PixelFormat::YUY2, 30.0},
                                      {"NV12", core::media::PixelFormat::NV12, 30.0},
                                      {"MJPEG", core::media::PixelFormat::MJPG, 29.97}};
                for (Path const& path : paths)
                    measure(path, *Explorer::instance(), timeline, consumer, seconds);
            }
        }
        sender.unregisterStealer(&consumer);
    }
    Explorer::deinitialize();
    synthetic::setEnabled(false);
    core::gl::deinitialize();
    return result;
}

// The synthetic camera through its capture session and hub into a layer of the live box, composed at 1920 x 1080 by
// the video thread on the software back-end, for the camera's YUYV, NV12 and motion JPEG formats at 1080p: camera
// frames reaching the composed frame per second, the process's CPU time per camera frame, and the latency from a
// frame's capture timestamp to the composed frame that first shows it (p50, p99, worst). Before that, the motion JPEG
// decode alone: a 1080p 4:2:2 picture such as a camera sends, decoded by the camera's JPEG decoder into frames the
// engine takes (each held until the next arrives, as the hub holds its latest), beside TurboJPEG's tjDecompress2
// into one reused buffer, with the minor page faults of each over the measured frames in steady state.
//
// With --keyed the decode is left out and each format runs twice: the camera alone as above, then with a keyed layer
// over it, a half-size layer in the lower right quarter (clear of the camera's counter band) showing a 1080p
// green-screen picture keyed by the layer's chroma key, with another picture as its virtual background, set up as
// the composition bench's keyed case sets it. Both rounds also give the video thread's CPU time per composed frame
// (p50, p99), read in the consumer of the sample sender, which the video thread calls.
//
//     vz_camera_bench [seconds per format, default 5] [--decode-only | --keyed]
//
// A plain timing program, like the video thread's. Which camera frame a composed frame shows is read from the
// frame counter the synthetic camera draws into its pattern; the capture timestamp of each counter is noted by a
// thread that watches the hub's latest frame. The settings live in a temporary folder, never in the user's own.

#include "bench/elapsed.h"
#include "bench/frame_consumer.h"
#include "bench/percentile.h"
#include "bench/temporary_home.h"
#include "core/core/sample_sender.h"
#include "libcore/media/camera/camera_format_info.h"
#include "libcore/media/camera/explorer.h"
#include "libcore/media/camera/hub.h"
#include "libcore/media/cm_sample_buffer_wrapper.h"
#include "libcore/media/decoder/callback.h"
#include "libcore/media/decoder/hw_jpeg_decoder.h"
#include "libcore/media/i_video_sample.h"
#include "libcore/media/image_sample.h"
#include "libcore/media/pixel_format.h"
#include "libcore/settings/general.h"
#include "libcore/settings/settings.h"
#include "libcore/settings/video.h"
#include "libcore/video/box/i_box.h"
#include "libcore/video/box/i_collection.h"
#include "libcore/video/chromakey/chromakey.h"
#include "libcore/video/core.h"
#include "libcore/video/gl/context_registry.h"
#include "libcore/video/layer/i_layer.h"
#include "libcore/video/player/player.h"
#include "libcore/video/player/playlist.h"
#include "libcore/video/source/info/camera_info.h"
#include "libcore/video/source/info/image_info.h"
#include "libcore/video/source/source.h"
#include "libcore/video/virtual_background/virtual_background.h"
#include "platform/capture/synthetic_camera.h"
#include "platform/media/block_buffer.h"
#include "platform/media/sample_buffer.h"
#include "tests/support/green_key_settings.h"

// The engine's older trees keep the sample sender's consumer and the resolutions elsewhere; the bench builds in both
// for before and after figures.
#if __has_include("libcore/media/i_sample_stealer.h")
#include "libcore/media/i_sample_stealer.h"
#else
#include "core/core/i_sample_stealer.h"
#endif
#if __has_include("libcore/settings/types/resolution.h")
#include "libcore/settings/types/resolution.h"
#else
#include "libcore/video/resolution.h"
#endif

#include <QElapsedTimer>
#include <QGuiApplication>
#include <QImage>
#include <QLinearGradient>
#include <QPainter>
#include <QTemporaryDir>

#include <turbojpeg.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <condition_variable>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <deque>
#include <fstream>
#include <functional>
#include <map>
#include <mutex>
#include <optional>
#include <sstream>
#include <string>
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

using bench::processCpuMicroseconds;
using bench::pump;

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

// Reads the counter of every composed frame on the video thread, and while recording the video thread's CPU clock
// at each.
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
        std::int64_t const threadCpu = bench::threadCpuMicroseconds();
        std::lock_guard<std::mutex> lock(m_mutex);
        if (m_recording)
            m_threadCpu.push_back(threadCpu);
        if (m_snapshotWanted) {
            m_snapshot = frame->image().copy();
            m_snapshotWanted = false;
        }
    }
    bool canReceiveNextAudioFrame() const override { return false; }
    void pushAudioFrame(float const*, std::uint32_t, std::chrono::milliseconds) override {}

    long frames() const { return m_frames.load(); }

    void record(bool on)
    {
        std::lock_guard<std::mutex> lock(m_mutex);
        m_recording = on;
        if (on)
            m_threadCpu.clear();
    }
    // A copy of the next composed frame, null when none came within two seconds.
    QImage snapshot()
    {
        {
            std::lock_guard<std::mutex> lock(m_mutex);
            m_snapshot = QImage();
            m_snapshotWanted = true;
        }
        QImage taken;
        waitUntil(
            [&] {
                std::lock_guard<std::mutex> lock(m_mutex);
                taken = m_snapshot;
                return !taken.isNull();
            },
            2000);
        return taken;
    }
    // The video thread's CPU time from each recorded frame to the next, in milliseconds.
    std::vector<double> threadCpuPerFrame() const
    {
        std::lock_guard<std::mutex> lock(m_mutex);
        std::vector<double> spent;
        for (std::size_t i = 1; i < m_threadCpu.size(); ++i)
            spent.push_back(double(m_threadCpu[i] - m_threadCpu[i - 1]) / 1000.0);
        return spent;
    }

private:
    Timeline& m_timeline;
    std::atomic<long> m_frames{0};
    mutable std::mutex m_mutex;
    bool m_recording = false;
    std::vector<std::int64_t> m_threadCpu;
    bool m_snapshotWanted = false;
    QImage m_snapshot;
};

struct Path
{
    char const* name;
    core::media::PixelFormat format;
    double fps;
};

void measure(Path const& path, Explorer& explorer, Timeline& timeline, Consumer& consumer, double seconds,
             bool videoThread)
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
    consumer.record(true);
    pump(int(seconds * 1000));
    consumer.record(false);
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
    if (videoThread) {
        std::vector<double> const threadCpu = consumer.threadCpuPerFrame();
        std::printf("        video thread CPU per composed frame ms: p50 %6.2f  p99 %6.2f  (%zu frames)\n",
                    bench::percentile(threadCpu, 0.5), bench::percentile(threadCpu, 0.99), threadCpu.size());
    }
}

// ----- the keyed layer ---------------------------------------------------------------------------------------------

// Where the green-screen picture's figure stands; the rest of it is pure green.
QRect const kFigure(640, 270, 640, 540);

// A 1080p green screen with a figure of graded colours with noise, far from green everywhere, in its middle.
QImage greenScreen()
{
    QImage picture(1920, 1080, QImage::Format_ARGB32);
    picture.fill(qRgb(0, 255, 0));
    std::uint32_t state = 424242u;
    for (int y = kFigure.top(); y <= kFigure.bottom(); ++y)
        for (int x = kFigure.left(); x <= kFigure.right(); ++x) {
            state = state * 1664525u + 1013904223u;
            int const noise = int(state >> 27) - 16;
            picture.setPixel(x, y,
                             qRgb(std::clamp(160 + x / 16 + noise, 0, 255), std::clamp(40 + y / 12, 0, 255),
                                  std::clamp(200 - x / 12 + noise, 0, 255)));
        }
    return picture;
}

// The virtual background: a 1080p gradient.
QImage backgroundPicture()
{
    QImage picture(1920, 1080, QImage::Format_ARGB32);
    QPainter painter(&picture);
    QLinearGradient gradient(0, 0, 1920, 1080);
    gradient.setColorAt(0, QColor(200, 60, 40));
    gradient.setColorAt(1, QColor(30, 40, 160));
    painter.fillRect(picture.rect(), gradient);
    return picture;
}

// A new layer over the box's others in its lower right quarter, showing the green screen keyed by its chroma key
// with the background picture behind the figure, set as the virtual background panel sets it. Empty when it is up,
// else what failed.
std::string addKeyedLayer(core::video::box::IBox& box, QString const& folder, Consumer& consumer)
{
    QString const screenPath = folder + QStringLiteral("/green-screen.bmp");
    QString const backgroundPath = folder + QStringLiteral("/background.bmp");
    if (!greenScreen().save(screenPath) || !backgroundPicture().save(backgroundPath))
        return "the pictures could not be saved";
    auto const layer = box.createLayer();
    if (!layer)
        return "the box made no layer";
    QRectF const quarter(0.5, 0.5, 0.5, 0.5);
    layer->setGeometryIfAllowed(quarter);
    if (layer->geometry() != quarter)
        return "the layer did not take its place";
    auto* const player = layer->player();
    player->playlist()->pushSource(QSharedPointer<core::video::source::info::ImageInfo>::create(screenPath));
    player->activateItem(player->playlist()->orderedIdentifiers().back());
    if (!waitUntil(
            [&] {
                auto const source = player->currentSource();
                return source && source->state() == core::video::source::Source::Ready;
            },
            20000))
        return "the green screen did not become ready";
    core::video::chromakey::Chromakey& key = *layer->chromakey();
    key.installAlgorithmSettings(std::make_shared<test_support::GreenKeySettings>());
    key.setSetupMode(core::video::chromakey::SetupMode::picker);
    // The picture replaces what the chroma key takes away; not blurred, as the composition bench has it.
    core::video::virtual_background::VirtualBackground& background = *layer->virtualBackground();
    background.setUseChromakey(true);
    background.setMode(core::video::virtual_background::Replace);
    background.setBackgroundImageBlurred(false);
    background.setBackground(backgroundPath);
    background.enable();
    if (!waitUntil([&] { return key.isEnabled() && key.currentBackgroundSample() != nullptr; }, 20000))
        return "the virtual background did not key the layer over its picture";
    // In the composed frame the quarter shows the background's red corner where the screen was green near its top
    // left, and the figure (red above 150, where the background's middle is below it) at the figure's middle. The
    // background's picture reaches the frames a moment after the key is on.
    auto const keyedFrame = [](QImage const& frame) {
        if (frame.size() != QSize(1920, 1080))
            return false;
        QRgb const screen = frame.pixel(1000, 580);
        QRgb const figure = frame.pixel(1440, 810);
        return qRed(screen) > 150 && qGreen(screen) < 100 && qRed(figure) > 150;
    };
    if (!waitUntil([&] { return keyedFrame(consumer.snapshot()); }, 10000))
        return "the composed frame does not show the figure keyed over the virtual background";
    return {};
}

// The minor page faults of this process so far: field 10 of /proc/self/stat.
long minorFaults()
{
    std::ifstream file("/proc/self/stat");
    std::string text((std::istreambuf_iterator<char>(file)), std::istreambuf_iterator<char>());
    // The command name in field 2 may hold spaces; the fields after it are counted from its closing parenthesis.
    std::size_t const close = text.rfind(')');
    if (close == std::string::npos)
        return -1;
    std::istringstream fields(text.substr(close + 2));
    std::string field;
    for (int number = 3; fields >> field; ++number)
        if (number == 10)
            return std::atol(field.c_str());
    return -1;
}

// A 1080p camera picture: a gradient with fine detail, compressed as the synthetic camera does (4:2:2, quality 90).
std::vector<unsigned char> cameraPicture(int width, int height)
{
    std::vector<unsigned char> bgra(std::size_t(width) * std::size_t(height) * 4);
    for (int y = 0; y < height; ++y)
        for (int x = 0; x < width; ++x) {
            unsigned char* pixel = &bgra[(std::size_t(y) * std::size_t(width) + std::size_t(x)) * 4];
            pixel[0] = static_cast<unsigned char>(x * 255 / width);
            pixel[1] = static_cast<unsigned char>(y * 255 / height);
            pixel[2] = static_cast<unsigned char>(((x / 8) ^ (y / 8)) * 37);
            pixel[3] = 255;
        }
    tjhandle const compressor = tjInitCompress();
    unsigned char* jpeg = nullptr;
    unsigned long size = 0;
    std::vector<unsigned char> picture;
    if (compressor &&
        tjCompress2(compressor, bgra.data(), width, width * 4, height, TJPF_BGRA, &jpeg, &size, TJSAMP_422, 90, 0) == 0)
        picture.assign(jpeg, jpeg + size);
    tjFree(jpeg);
    if (compressor)
        tjDestroy(compressor);
    return picture;
}

// Keeps the decoded frames until the bench thread lets the older ones go, as the engine holds a camera's latest
// few frames and lets them go on threads other than the decoder's.
class HeldFrames : public core::media::decoder::Callback
{
public:
    void videoDecoded(std::shared_ptr<core::media::IVideoSample> const& sample) override
    {
        {
            std::lock_guard<std::mutex> lock(m_mutex);
            m_held.push_back(sample);
            ++m_frames;
        }
        m_arrived.notify_all();
    }
    void onError(int) override
    {
        {
            std::lock_guard<std::mutex> lock(m_mutex);
            ++m_frames;
            ++m_errors;
        }
        m_arrived.notify_all();
    }
    bool waitFor(long frames)
    {
        std::unique_lock<std::mutex> lock(m_mutex);
        return m_arrived.wait_for(lock, std::chrono::seconds(10), [&] { return m_frames >= frames; });
    }
    long errors() const
    {
        std::lock_guard<std::mutex> lock(m_mutex);
        return m_errors;
    }
    std::shared_ptr<core::media::IVideoSample> latest() const
    {
        std::lock_guard<std::mutex> lock(m_mutex);
        return m_held.empty() ? nullptr : m_held.back();
    }
    // Lets all but the newest count frames go, on the calling thread.
    void keep(std::size_t count)
    {
        std::vector<std::shared_ptr<core::media::IVideoSample>> released;
        std::lock_guard<std::mutex> lock(m_mutex);
        while (m_held.size() > count) {
            released.push_back(std::move(m_held.front()));
            m_held.pop_front();
        }
    }

private:
    mutable std::mutex m_mutex;
    std::condition_variable m_arrived;
    std::deque<std::shared_ptr<core::media::IVideoSample>> m_held;
    long m_frames = 0;
    long m_errors = 0;
};

struct DecodeFigures
{
    double meanMs = 0;
    double medianMs = 0;
    long faults = 0;
};

DecodeFigures figuresOf(std::vector<double> times, long faults)
{
    DecodeFigures figures;
    for (double const time : times)
        figures.meanMs += time / double(times.size());
    figures.medianMs = bench::percentile(times, 0.5);
    figures.faults = faults;
    return figures;
}

void printFigures(char const* name, DecodeFigures const& figures, int frames)
{
    std::printf("%-40s mean %5.2f ms  median %5.2f ms  minor page faults %6ld over %d frames (%.2f a frame)\n", name,
                figures.meanMs, figures.medianMs, figures.faults, frames, double(figures.faults) / frames);
}

// The camera's JPEG decoder and TurboJPEG on the same picture; returns false when either cannot decode it.
bool measureDecode()
{
    constexpr int kWidth = 1920;
    constexpr int kHeight = 1080;
    constexpr int kWarmUp = 30;
    constexpr int kFrames = 300;
    std::vector<unsigned char> const picture = cameraPicture(kWidth, kHeight);
    if (picture.empty()) {
        std::fprintf(stderr, "TurboJPEG could not compress the picture\n");
        return false;
    }
    std::printf("MJPEG decode: %dx%d 4:2:2 picture of %zu bytes, %d frames after %d to warm up\n", kWidth, kHeight,
                picture.size(), kFrames, kWarmUp);
    namespace pm = platform::media;

    // The decoder as the camera session uses it on the software back-end: BGRA frames the engine shows as they are.
    HeldFrames receiver;
    std::vector<double> times;
    long faults = 0;
    {
        core::media::decoder::HwJpegDecoder decoder(&receiver, false);
        for (int frame = 0; frame < kWarmUp + kFrames; ++frame) {
            auto bytes = pm::Ref<pm::BlockBuffer>::adopt(pm::BlockBuffer::create(picture.size()));
            std::memcpy(bytes->dataPointer(0, nullptr), picture.data(), picture.size());
            auto sample = pm::Ref<pm::SampleBuffer>::adopt(pm::SampleBuffer::createForBlockBuffer(
                bytes.get(), {pm::codec_format::JPEGOpenDML, kWidth, kHeight}, pm::MediaTime::make(frame * 33, 1000)));
            auto wrapper = std::make_shared<core::media::CMSampleBufferWrapper>(sample.get());
            if (frame == kWarmUp)
                faults = minorFaults();
            QElapsedTimer clock;
            clock.start();
            decoder.decompress(wrapper, std::chrono::milliseconds(0));
            if (!receiver.waitFor(frame + 1)) {
                std::fprintf(stderr, "the decoder gave no frame\n");
                return false;
            }
            if (frame >= kWarmUp)
                times.push_back(bench::msSince(clock));
            receiver.keep(3);
        }
        faults = minorFaults() - faults;
        std::shared_ptr<core::media::IVideoSample> const last = receiver.latest();
        if (receiver.errors() != 0 || !last || last->size() != QSize(kWidth, kHeight)) {
            std::fprintf(stderr, "the decoder refused the picture\n");
            return false;
        }
        receiver.keep(0);
    }
    DecodeFigures const ours = figuresOf(times, faults);

    // TurboJPEG alone, into the same buffer every time, on this thread.
    tjhandle const session = tjInitDecompress();
    std::vector<unsigned char> target(std::size_t(kWidth) * kHeight * 4);
    times.clear();
    for (int frame = 0; frame < kWarmUp + kFrames; ++frame) {
        if (frame == kWarmUp)
            faults = minorFaults();
        QElapsedTimer clock;
        clock.start();
        if (tjDecompress2(session, picture.data(), picture.size(), target.data(), kWidth, kWidth * 4, kHeight,
                          TJPF_BGRA, 0) != 0) {
            std::fprintf(stderr, "TurboJPEG refused the picture: %s\n", tjGetErrorStr2(session));
            tjDestroy(session);
            return false;
        }
        if (frame >= kWarmUp)
            times.push_back(bench::msSince(clock));
    }
    faults = minorFaults() - faults;
    tjDestroy(session);
    DecodeFigures const turbo = figuresOf(times, faults);

    printFigures("camera JPEG decoder, frames for the engine", ours, kFrames);
    printFigures("tjDecompress2 into a reused buffer", turbo, kFrames);
    std::printf("ratio of medians %.2f (goal at most 1.2), page faults a frame %.2f (goal below 1)\n",
                ours.medianMs / turbo.medianMs, double(ours.faults) / kFrames);
    return true;
}

} // namespace

int main(int argc, char** argv)
{
    bool decodeOnly = false;
    bool keyed = false;
    double seconds = 5.0;
    for (int i = 1; i < argc; ++i) {
        if (std::strcmp(argv[i], "--decode-only") == 0)
            decodeOnly = true;
        else if (std::strcmp(argv[i], "--keyed") == 0)
            keyed = true;
        else
            seconds = std::atof(argv[i]);
    }
    if (seconds <= 0 || (decodeOnly && keyed)) {
        std::fprintf(stderr, "usage: %s [seconds per format > 0] [--decode-only | --keyed]\n", argv[0]);
        return 2;
    }
    QTemporaryDir home;
    if (!bench::useTemporaryHome(home))
        return 1;
    QGuiApplication application(argc, argv);
    QCoreApplication::setOrganizationName(QStringLiteral("VezmoraBench"));
    if (!keyed && !measureDecode())
        return 1;
    if (decodeOnly)
        return 0;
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
                    measure(path, *Explorer::instance(), timeline, consumer, seconds, keyed);
                if (keyed) {
                    std::string const failure = addKeyedLayer(*box, home.path(), consumer);
                    if (!failure.empty()) {
                        std::fprintf(stderr, "%s\n", failure.c_str());
                        result = 1;
                    } else {
                        std::printf("with a keyed layer over the camera: a 1920x1080 green screen with its virtual "
                                    "background, in a half-size layer in the lower right quarter\n");
                        for (Path const& path : paths)
                            measure(path, *Explorer::instance(), timeline, consumer, seconds, true);
                    }
                }
            }
        }
        sender.unregisterStealer(&consumer);
    }
    Explorer::deinitialize();
    synthetic::setEnabled(false);
    core::gl::deinitialize();
    return result;
}

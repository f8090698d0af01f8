// The software back-end at 1920 x 1080: converting camera and decoder frames to ARGB32, composing a full-frame
// layer with a half-size picture-in-picture, and a crossfade between two boxes, each next to ffmpeg doing the same
// work on the same frames in the same run. The frame rates and their ratios are printed after the run.
#include "libcore/media/image_sample.h"
#include "libcore/media/pixel_buffer.h"
#include "libcore/media/raw_frame_sample.h"
#include "libcore/video/helpers/painter.h"
#include "libcore/video/render/cpu_engine.h"
#include "libcore/video/render/i_context.h"
#include "libcore/video/render/i_converter.h"
#include "libcore/video/render/i_factory.h"
#include "libcore/video/transition/drawing.h"

#include "bench/timing_reporter.h"

#include <benchmark/benchmark.h>

#include <QByteArray>
#include <QFile>
#include <QImage>
#include <QPainter>
#include <QString>
#include <QStringList>
#include <QTemporaryDir>

#include <fcntl.h>
#include <unistd.h>

#include <cerrno>
#include <chrono>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <map>
#include <memory>
#include <stdexcept>
#include <string>
#include <vector>

using core::media::ImageSample;
using core::media::IVideoSample;
using core::media::PixelFormat;
using core::video::render::IContext;
using core::video::render::IConverter;

namespace {

constexpr int frameWidth = 1920;
constexpr int frameHeight = 1080;
// The picture-in-picture layer: half size, near the bottom right corner.
constexpr int pipX = 912;
constexpr int pipY = 516;
constexpr int pipWidth = frameWidth / 2;
constexpr int pipHeight = frameHeight / 2;
// ffmpeg's rawvideo input runs at 25 frames per second unless told otherwise; the crossfade spans every frame fed.
constexpr int ffmpegInputRate = 25;
// The frames of the shorter ffmpeg run, whose time (start-up, probing, the first frame) is taken off the longer.
constexpr int ffmpegWarmUpFrames = 10;

int ffmpegFrames()
{
    char const* const configured = std::getenv("VZ_BENCH_FFMPEG_FRAMES");
    int const frames = configured ? std::atoi(configured) : 0;
    return frames > 0 ? frames : 150;
}

QByteArray randomBytes(std::size_t count, std::uint32_t seed)
{
    QByteArray bytes(int(count), Qt::Uninitialized);
    std::uint32_t state = seed;
    for (char& byte : bytes) {
        state = state * 1664525u + 1013904223u;
        byte = char(state >> 24);
    }
    return bytes;
}

// An opaque frame of random colours: layers are opaque as a rule, and both sides then blend the same way.
QImage opaqueFrame(std::uint32_t seed)
{
    QImage image(frameWidth, frameHeight, QImage::Format_ARGB32_Premultiplied);
    QByteArray const bytes = randomBytes(std::size_t(image.sizeInBytes()), seed);
    std::memcpy(image.bits(), bytes.constData(), std::size_t(bytes.size()));
    for (int y = 0; y < frameHeight; ++y) {
        auto* const row = reinterpret_cast<QRgb*>(image.scanLine(y));
        for (int x = 0; x < frameWidth; ++x) {
            row[x] |= 0xff000000u;
        }
    }
    return image;
}

QByteArray bytesOf(QImage const& image)
{
    return QByteArray(reinterpret_cast<char const*>(image.constBits()), int(image.sizeInBytes()));
}

// The same pixels in ffmpeg's planar gbrap (planes G, B, R, A), the layout its crossfade works in.
QByteArray planarGbrap(QImage const& image)
{
    std::size_t const pixels = std::size_t(frameWidth) * frameHeight;
    QByteArray planar(int(pixels * 4), Qt::Uninitialized);
    auto* const g = reinterpret_cast<std::uint8_t*>(planar.data());
    std::uint8_t* const b = g + pixels;
    std::uint8_t* const r = b + pixels;
    std::uint8_t* const a = r + pixels;
    auto const* const bgra = image.constBits();
    for (std::size_t i = 0; i < pixels; ++i) {
        b[i] = bgra[4 * i + 0];
        g[i] = bgra[4 * i + 1];
        r[i] = bgra[4 * i + 2];
        a[i] = bgra[4 * i + 3];
    }
    return planar;
}

// The frames both sides work on, made once.
struct Frames
{
    std::map<PixelFormat, QByteArray> yuv;
    QImage base = opaqueFrame(11);
    QImage pip = opaqueFrame(12);
    QImage outgoing = opaqueFrame(13);
    QImage incoming = opaqueFrame(14);

    Frames()
    {
        std::size_t const pixels = std::size_t(frameWidth) * frameHeight;
        yuv[PixelFormat::UYVY] = randomBytes(pixels * 2, 1);
        yuv[PixelFormat::NV12] = randomBytes(pixels * 3 / 2, 2);
        yuv[PixelFormat::I420] = randomBytes(pixels * 3 / 2, 3);
    }
};

Frames const& frames()
{
    static Frames const made;
    return made;
}

std::shared_ptr<IContext> const& context()
{
    static std::shared_ptr<IContext> const made = core::video::render::CpuEngine().createContext(0);
    return made;
}

std::shared_ptr<IVideoSample> outputSample()
{
    return std::shared_ptr<IVideoSample>(context()->factory()->createSample(frameWidth, frameHeight, nullptr));
}

// ----- The software back-end

template <PixelFormat Format> void BM_Cpu_Convert(benchmark::State& state)
{
    // A raw sample from the factory's pixel buffers, filled as a decoder or camera fills it: the planes of the
    // 4:2:0 formats tightly packed, exactly as ffmpeg reads them.
    std::shared_ptr<core::media::RawFrameSample> const frame(
        context()->factory()->createRawSample(QSize(frameWidth, frameHeight), Format));
    QByteArray const& bytes = frames().yuv.at(Format);
    std::memcpy(frame->pixelBuffer()->data(), bytes.constData(), std::size_t(bytes.size()));
    std::unique_ptr<IConverter> const converter(
        core::video::render::getImageConverter(context().get(), Format, core::media::YUVColorSpace::Default, nullptr));
    converter->init();
    std::shared_ptr<IVideoSample> target = outputSample();
    for (auto _ : state) {
        converter->run(frame, target);
        benchmark::DoNotOptimize(converter->checkUploaded());
        benchmark::ClobberMemory();
    }
    state.SetItemsProcessed(state.iterations());
}

void BM_Cpu_Compose(benchmark::State& state)
{
    std::shared_ptr<IVideoSample> const output = outputSample();
    std::shared_ptr<IVideoSample> const base(context()->factory()->createSample(frames().base));
    std::shared_ptr<IVideoSample> const pip(context()->factory()->createSample(frames().pip));
    QImage& image = static_cast<ImageSample&>(*output).image();
    for (auto _ : state) {
        core::video::helpers::Painter painter(&image);
        painter.drawSample(QRectF(0, 0, frameWidth, frameHeight), base);
        painter.drawSample(QRectF(pipX, pipY, pipWidth, pipHeight), pip);
    }
    benchmark::DoNotOptimize(image.constBits());
    state.SetItemsProcessed(state.iterations());
}

void BM_Cpu_Transition(benchmark::State& state)
{
    std::shared_ptr<IVideoSample> const output = outputSample();
    QImage& image = static_cast<ImageSample&>(*output).image();
    QRectF const rect(0, 0, frameWidth, frameHeight);
    int const span = ffmpegFrames();
    int frame = 0;
    for (auto _ : state) {
        // The progress runs through the crossfade as ffmpeg's does over the frames it is fed.
        float const progress = float(frame % span) / float(span);
        ++frame;
        QPainter painter(&image);
        core::video::transition::drawBackgroundWithTransition(&painter, rect, frames().outgoing, progress,
                                                              core::video::transition::Type::Crossfade);
        core::video::transition::drawForegroundWithTransition(&painter, rect, frames().incoming, progress,
                                                              core::video::transition::Type::Crossfade);
    }
    benchmark::DoNotOptimize(image.constBits());
    state.SetItemsProcessed(state.iterations());
}

// ----- ffmpeg doing the same

QString shellQuoted(QString const& argument)
{
    QString quoted = argument;
    quoted.replace('\'', "'\\''");
    return '\'' + quoted + '\'';
}

// Runs ffmpeg with its first input on a pipe fed with count copies of the frame, and returns the wall time.
double runFfmpeg(QStringList const& arguments, QByteArray const& frame, int count)
{
    QStringList quoted;
    for (QString const& argument : arguments) {
        quoted << shellQuoted(argument);
    }
    QString program = QString::fromLocal8Bit(qgetenv("VZ_FFMPEG"));
    if (program.isEmpty()) {
        program = "ffmpeg";
    }
    std::string const command = (shellQuoted(program) + ' ' + quoted.join(' ')).toStdString();
    auto const start = std::chrono::steady_clock::now();
    FILE* const pipe = popen(command.c_str(), "w");
    if (!pipe) {
        throw std::runtime_error("Cannot start " + command);
    }
    // Whole frames through a wide pipe, past stdio's small buffer: feeding ffmpeg should cost it as little as
    // reading a file does.
    int const descriptor = fileno(pipe);
    fcntl(descriptor, F_SETPIPE_SZ, 1 << 20);
    bool written = true;
    for (int i = 0; i < count && written; ++i) {
        char const* data = frame.constData();
        std::size_t left = std::size_t(frame.size());
        while (left > 0) {
            ssize_t const done = ::write(descriptor, data, left);
            if (done < 0 && errno == EINTR) {
                continue;
            }
            if (done <= 0) {
                written = false;
                break;
            }
            data += done;
            left -= std::size_t(done);
        }
    }
    int const status = pclose(pipe);
    auto const end = std::chrono::steady_clock::now();
    if (!written || status != 0) {
        throw std::runtime_error("ffmpeg failed: " + command);
    }
    return std::chrono::duration<double>(end - start).count();
}

// Seconds per frame of ffmpeg's work: the difference between a long and a short run over the extra frames, so
// that start-up and probing do not count. The arguments may hold "%FRAMES%" for the number of output frames.
void measureFfmpeg(benchmark::State& state, QStringList const& arguments, QByteArray const& frame)
{
    int const frames = ffmpegFrames();
    auto withFrames = [&](int count) {
        QStringList replaced = arguments;
        replaced.replaceInStrings("%FRAMES%", QString::number(count));
        return replaced;
    };
    for (auto _ : state) {
        try {
            double const shortRun = runFfmpeg(withFrames(ffmpegWarmUpFrames), frame, ffmpegWarmUpFrames);
            double const longRun =
                runFfmpeg(withFrames(ffmpegWarmUpFrames + frames), frame, ffmpegWarmUpFrames + frames);
            state.SetIterationTime(std::max(longRun - shortRun, 1e-9) / frames);
        } catch (std::exception const& error) {
            state.SkipWithError(error.what());
            break;
        }
    }
    state.SetItemsProcessed(state.iterations());
}

// Single-threaded, like the back-end's own conversions and painting on the video thread.
QStringList ffmpegCommon()
{
    return {
        "-hide_banner", "-loglevel", "error", "-threads", "1", "-filter_threads", "1", "-filter_complex_threads", "1"};
}

QStringList rawInput(char const* pixelFormat, QString const& file)
{
    return {"-f", "rawvideo", "-pix_fmt", pixelFormat, "-s", QString("%1x%2").arg(frameWidth).arg(frameHeight),
            "-i", file};
}

template <PixelFormat Format> void BM_Ffmpeg_Convert(benchmark::State& state)
{
    char const* const ffmpegFormat = Format == PixelFormat::UYVY   ? "uyvy422"
                                     : Format == PixelFormat::NV12 ? "nv12"
                                                                   : "yuv420p";
    // Nearest-neighbour chroma, as libyuv reads it (and as the converter tests compare against).
    measureFfmpeg(state,
                  ffmpegCommon() + rawInput(ffmpegFormat, "-") +
                      QStringList{"-sws_flags", "neighbor", "-pix_fmt", "bgra", "-f", "null", "-"},
                  frames().yuv.at(Format));
}

// ffmpeg's fixed cost per frame, which its figures above include: reading a UYVY frame from the pipe and passing
// it on unconverted.
void BM_Ffmpeg_Read_UYVY(benchmark::State& state)
{
    measureFfmpeg(state, ffmpegCommon() + rawInput("uyvy422", "-") + QStringList{"-f", "null", "-"},
                  frames().yuv.at(PixelFormat::UYVY));
}

// The second layer comes from a file of one frame that ffmpeg reads over and over.
class LoopedFrame
{
public:
    explicit LoopedFrame(QByteArray const& bytes)
    {
        QFile file(m_folder.filePath("frame.raw"));
        if (!m_folder.isValid() || !file.open(QIODevice::WriteOnly) || file.write(bytes) != bytes.size()) {
            throw std::runtime_error("Cannot write the looped frame.");
        }
    }
    QString path() const { return m_folder.filePath("frame.raw"); }

private:
    QTemporaryDir m_folder;
};

void BM_Ffmpeg_Compose(benchmark::State& state)
{
    LoopedFrame const pip(bytesOf(frames().pip));
    QString const graph = QString("[1:v]scale=%1:%2:flags=bilinear[p];[0:v][p]overlay=%3:%4:format=rgb")
                              .arg(pipWidth)
                              .arg(pipHeight)
                              .arg(pipX)
                              .arg(pipY);
    measureFfmpeg(
        state,
        ffmpegCommon() + rawInput("bgra", "-") + QStringList{"-stream_loop", "-1"} + rawInput("bgra", pip.path()) +
            QStringList{"-filter_complex", graph, "-frames:v", "%FRAMES%", "-pix_fmt", "bgra", "-f", "null", "-"},
        bytesOf(frames().base));
}

void BM_Ffmpeg_Transition(benchmark::State& state)
{
    // xfade works on planar RGB; given it in that layout, ffmpeg converts nothing and only blends.
    LoopedFrame const incoming(planarGbrap(frames().incoming));
    QString const graph = QString("[0:v][1:v]xfade=transition=fade:duration=%1:offset=0")
                              .arg(double(ffmpegWarmUpFrames + ffmpegFrames()) / ffmpegInputRate);
    measureFfmpeg(
        state,
        ffmpegCommon() + rawInput("gbrap", "-") + QStringList{"-stream_loop", "-1"} +
            rawInput("gbrap", incoming.path()) +
            QStringList{"-filter_complex", graph, "-frames:v", "%FRAMES%", "-pix_fmt", "gbrap", "-f", "null", "-"},
        planarGbrap(frames().outgoing));
}

BENCHMARK(BM_Cpu_Convert<PixelFormat::UYVY>)->Name("BM_Cpu_UYVY_to_ARGB32")->Unit(benchmark::kMillisecond);
BENCHMARK(BM_Ffmpeg_Convert<PixelFormat::UYVY>)
    ->Name("BM_Ffmpeg_UYVY_to_ARGB32")
    ->UseManualTime()
    ->Iterations(3)
    ->Unit(benchmark::kMillisecond);
BENCHMARK(BM_Cpu_Convert<PixelFormat::NV12>)->Name("BM_Cpu_NV12_to_ARGB32")->Unit(benchmark::kMillisecond);
BENCHMARK(BM_Ffmpeg_Convert<PixelFormat::NV12>)
    ->Name("BM_Ffmpeg_NV12_to_ARGB32")
    ->UseManualTime()
    ->Iterations(3)
    ->Unit(benchmark::kMillisecond);
BENCHMARK(BM_Cpu_Convert<PixelFormat::I420>)->Name("BM_Cpu_I420_to_ARGB32")->Unit(benchmark::kMillisecond);
BENCHMARK(BM_Ffmpeg_Convert<PixelFormat::I420>)
    ->Name("BM_Ffmpeg_I420_to_ARGB32")
    ->UseManualTime()
    ->Iterations(3)
    ->Unit(benchmark::kMillisecond);
BENCHMARK(BM_Ffmpeg_Read_UYVY)->UseManualTime()->Iterations(3)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_Cpu_Compose)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_Ffmpeg_Compose)->UseManualTime()->Iterations(3)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_Cpu_Transition)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_Ffmpeg_Transition)->UseManualTime()->Iterations(3)->Unit(benchmark::kMillisecond);

void printFrameRates(bench::TimingReporter const& reporter)
{
    struct Pair
    {
        char const* label;
        char const* ours;
        char const* ffmpeg;
    };
    Pair const pairs[] = {
        {"UYVY to ARGB32", "BM_Cpu_UYVY_to_ARGB32", "BM_Ffmpeg_UYVY_to_ARGB32"},
        {"NV12 to ARGB32", "BM_Cpu_NV12_to_ARGB32", "BM_Ffmpeg_NV12_to_ARGB32"},
        {"I420 to ARGB32", "BM_Cpu_I420_to_ARGB32", "BM_Ffmpeg_I420_to_ARGB32"},
        {"full-frame layer + half-size PiP", "BM_Cpu_Compose", "BM_Ffmpeg_Compose"},
        {"crossfade between two boxes", "BM_Cpu_Transition", "BM_Ffmpeg_Transition"},
    };
    std::printf("\nFrames per second at %dx%d, one thread each (ratio above 1: the back-end is faster)\n", frameWidth,
                frameHeight);
    std::printf("  %-34s %12s %12s %8s\n", "", "back-end", "ffmpeg", "ratio");
    for (Pair const& pair : pairs) {
        double const ours = reporter.seconds(pair.ours);
        double const ffmpeg = reporter.seconds(pair.ffmpeg);
        if (ours <= 0.0 || ffmpeg <= 0.0) {
            continue;
        }
        std::printf("  %-34s %12.1f %12.1f %8.2f\n", pair.label, 1.0 / ours, 1.0 / ffmpeg, ffmpeg / ours);
    }
    double const reading = reporter.seconds("BM_Ffmpeg_Read_UYVY");
    if (reading > 0.0) {
        std::printf("  (ffmpeg reading a UYVY frame from its pipe and converting nothing: %.1f frames per second)\n",
                    1.0 / reading);
    }
    std::fflush(stdout);
}

} // namespace

int main(int argc, char** argv)
{
    return bench::runBenchmarks(argc, argv, printFrameRates);
}

// The software back-end at 1920 x 1080: converting camera and decoder frames to ARGB32, composing 1 to 8 full-size
// layers, a full layer under 1 to 8 half-size pictures-in-picture, and a crossfade between two boxes, the
// composition on 1, 2 and 4 threads; each next to ffmpeg doing the same work on one thread in the same run, its
// frames made by sources inside its own filter graph, whose cost (timed alone) is taken off, and to the OpenGL
// back-end composing the same pictures. The times per frame and their ratios are printed after the run.
//
// The OpenGL cases need a display with OpenGL (xvfb-run; Mesa's llvmpipe does); without one they are left out
// and the rest runs. With VZ_BENCH_PICTURES set to a folder, each OpenGL case writes its last picture there next
// to the software painter's drawing of the same composition, and prints how far the two differ.
#include "libcore/media/image_sample.h"
#include "libcore/media/raw_frame_sample.h"
#include "libcore/media/texture_sample.h"
#include "libcore/video/gl/bindable.h"
#include "libcore/video/gl/framebuffer.h"
#include "libcore/video/gl/functions.h"
#include "libcore/video/gl/offscreen_context.h"
#include "libcore/video/gl/texture.h"
#include "libcore/video/helpers/band_pool.h"
#include "libcore/video/helpers/painter.h"
#include "libcore/video/interfaces/i_painter.h"
#include "libcore/video/interfaces/render/back_end_objects.h"
#include "libcore/video/interfaces/render/i_context.h"
#include "libcore/video/interfaces/render/i_converter.h"
#include "libcore/video/interfaces/render/i_factory.h"
#include "libcore/video/render/cpu_engine.h"
#include "libcore/video/transition/drawing.h"

#include "bench/ffmpeg_cpu.h"
#include "bench/gl_bench_main.h"
#include "bench/timing_reporter.h"

#include <benchmark/benchmark.h>

#include <sys/resource.h>

#include <QByteArray>
#include <QDir>
#include <QImage>
#include <QPainter>
#include <QString>
#include <QStringList>

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <functional>
#include <map>
#include <memory>
#include <set>
#include <stdexcept>
#include <string>
#include <vector>

using core::media::ImageSample;
using core::media::IVideoSample;
using core::media::PixelFormat;
using core::media::TextureSample;
using core::video::IPainter;
using core::video::render::IContext;
using core::video::render::IConverter;

namespace {

constexpr int frameWidth = 1920;
constexpr int frameHeight = 1080;
// Pictures-in-picture are half size; the first sits near the bottom right corner, the others on a grid of four
// columns and two rows, overlapping each other.
constexpr int pipWidth = frameWidth / 2;
constexpr int pipHeight = frameHeight / 2;
constexpr int layerCounts[] = {1, 2, 4, 8};
constexpr int threadCounts[] = {1, 2, 4};
// ffmpeg's sources run at 25 frames per second; the crossfade spans every frame of the run.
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

QPoint pipPosition(int index)
{
    if (index == 0)
        return {912, 516};
    return {(index % 4) * frameWidth / 6, (index / 4 % 2) * frameHeight / 2};
}

// The frames both sides work on, made once.
struct Frames
{
    std::map<PixelFormat, QByteArray> yuv;
    QImage base = opaqueFrame(11);
    QImage pip = opaqueFrame(12);
    QImage outgoing = opaqueFrame(13);
    QImage incoming = opaqueFrame(14);
    // A frame of its own for each layer, as from as many sources.
    std::vector<QImage> layers;

    Frames()
    {
        std::size_t const pixels = std::size_t(frameWidth) * frameHeight;
        yuv[PixelFormat::UYVY] = randomBytes(pixels * 2, 1);
        yuv[PixelFormat::NV12] = randomBytes(pixels * 3 / 2, 2);
        yuv[PixelFormat::I420] = randomBytes(pixels * 3 / 2, 3);
        for (int i = 0; i < 8; ++i)
            layers.push_back(opaqueFrame(std::uint32_t(20 + i)));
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

// The band pool for a number of threads: the calling thread and threads - 1 workers.
core::video::helpers::BandPool* poolFor(int threads)
{
    static std::map<int, std::unique_ptr<core::video::helpers::BandPool>> pools;
    std::unique_ptr<core::video::helpers::BandPool>& pool = pools[threads];
    if (!pool)
        pool = std::make_unique<core::video::helpers::BandPool>(threads - 1);
    return pool.get();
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
    std::memcpy(frame->pixels(), bytes.constData(), std::size_t(bytes.size()));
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

// Arguments: the number of full-size layers, the threads.
void BM_Cpu_Layers(benchmark::State& state)
{
    int const count = int(state.range(0));
    std::shared_ptr<IVideoSample> const output = outputSample();
    std::vector<std::shared_ptr<IVideoSample>> layers;
    for (int i = 0; i < count; ++i)
        layers.emplace_back(context()->factory()->createSample(frames().layers[std::size_t(i)]));
    QImage& image = static_cast<ImageSample&>(*output).image();
    core::video::helpers::BandPool* const pool = poolFor(int(state.range(1)));
    for (auto _ : state) {
        core::video::helpers::Painter painter(&image, pool);
        for (auto const& layer : layers)
            painter.drawSample(QRectF(0, 0, frameWidth, frameHeight), layer);
    }
    benchmark::DoNotOptimize(image.constBits());
    state.SetItemsProcessed(state.iterations());
}

// Arguments: the number of half-size pictures-in-picture over a full layer, the threads. Each picture comes from
// a full-size frame, scaled down as it is drawn.
void BM_Cpu_Pip(benchmark::State& state)
{
    int const count = int(state.range(0));
    std::shared_ptr<IVideoSample> const output = outputSample();
    std::shared_ptr<IVideoSample> const base(context()->factory()->createSample(frames().base));
    std::vector<std::shared_ptr<IVideoSample>> pips;
    for (int i = 0; i < count; ++i)
        pips.emplace_back(context()->factory()->createSample(frames().layers[std::size_t(i)]));
    QImage& image = static_cast<ImageSample&>(*output).image();
    core::video::helpers::BandPool* const pool = poolFor(int(state.range(1)));
    for (auto _ : state) {
        core::video::helpers::Painter painter(&image, pool);
        painter.drawSample(QRectF(0, 0, frameWidth, frameHeight), base);
        for (int i = 0; i < count; ++i)
            painter.drawSample(QRectF(pipPosition(i), QSizeF(pipWidth, pipHeight)), pips[std::size_t(i)]);
    }
    benchmark::DoNotOptimize(image.constBits());
    state.SetItemsProcessed(state.iterations());
}

// Argument: the threads. The crossfade as the software painter draws it (the same picture as the transitions'
// own drawing, which runs on the back-end's shared pool): the outgoing box, then the incoming one at the progress.
void BM_Cpu_Crossfade(benchmark::State& state)
{
    std::shared_ptr<IVideoSample> const output = outputSample();
    std::shared_ptr<IVideoSample> const outgoing(context()->factory()->createSample(frames().outgoing));
    std::shared_ptr<IVideoSample> const incoming(context()->factory()->createSample(frames().incoming));
    QImage& image = static_cast<ImageSample&>(*output).image();
    core::video::helpers::BandPool* const pool = poolFor(int(state.range(0)));
    QRectF const rect(0, 0, frameWidth, frameHeight);
    int const span = ffmpegFrames();
    int frame = 0;
    for (auto _ : state) {
        float const progress = float(frame % span) / float(span);
        ++frame;
        core::video::helpers::Painter painter(&image, pool);
        painter.drawSample(rect, outgoing);
        painter.setOpacity(progress);
        painter.drawSample(rect, incoming);
    }
    benchmark::DoNotOptimize(image.constBits());
    state.SetItemsProcessed(state.iterations());
}

// The transitions' own crossfade, on the back-end's shared pool.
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

// ----- The OpenGL back-end

// The shared context, current on this thread for the whole run; null when there is no OpenGL, and then no OpenGL
// case is registered.
core::gl::OffscreenContext* glContext = nullptr;

using Samples = std::vector<std::shared_ptr<IVideoSample>>;

// The frames as samples of a back-end. Each is made once, as a running layer keeps its frame (on the OpenGL
// back-end its texture) from one composition to the next. The OpenGL back-end's textures hold RGBA bytes; the
// frames are opaque, so premultiplied and straight are the same.
Samples samplesOf(core::video::render::IFactory const& factory, std::vector<QImage const*> const& images,
                  QImage::Format layout)
{
    Samples samples;
    for (QImage const* image : images)
        samples.emplace_back(factory.createSample(image->convertToFormat(layout)));
    return samples;
}

Samples glSamples(std::vector<QImage const*> const& images)
{
    return samplesOf(*glContext->factory(), images, QImage::Format_RGBA8888_Premultiplied);
}

Samples softwareSamples(std::vector<QImage const*> const& images)
{
    return samplesOf(*context()->factory(), images, QImage::Format_ARGB32_Premultiplied);
}

// The compositions as any back-end's painter draws them, for the OpenGL cases and the software pictures they are
// held against: the same draws as the software cases make.
void composeLayers(IPainter& painter, Samples const& layers)
{
    for (auto const& layer : layers)
        painter.drawSample(QRectF(0, 0, frameWidth, frameHeight), layer);
}

// The first sample is the full layer, the others the pictures-in-picture.
void composePip(IPainter& painter, Samples const& samples)
{
    painter.drawSample(QRectF(0, 0, frameWidth, frameHeight), samples.front());
    for (std::size_t i = 1; i < samples.size(); ++i)
        painter.drawSample(QRectF(pipPosition(int(i) - 1), QSizeF(pipWidth, pipHeight)), samples[i]);
}

// Draws frame after frame, each timed until a fence placed after its last draw has signalled: the GPU works on
// after the calls return. The first frame builds the programs, which a running scene does not pay for.
void timeGl(benchmark::State& state, std::function<void(int)> const& draw)
{
    draw(0);
    bench::finishGpuWork();
    int frame = 0;
    for (auto _ : state) {
        draw(frame++);
        if (!bench::finishGpuWork()) {
            state.SkipWithError("The GPU did not finish a frame");
            break;
        }
    }
    state.SetItemsProcessed(state.iterations());
}

// The target's pixels as the software back-end holds its own: premultiplied ARGB32, row 0 at the top.
QImage readBack(IVideoSample const& sample)
{
    auto* const texture = static_cast<core::gl::Texture*>(static_cast<TextureSample const&>(sample).texture());
    QImage image(frameWidth, frameHeight, QImage::Format_RGBA8888_Premultiplied);
    core::gl::Framebuffer framebuffer;
    {
        core::gl::Bind const bound(&framebuffer);
        texture->bind();
        framebuffer.attachTexture(texture);
        glContext->functions()->glPixelStorei(GL_PACK_ALIGNMENT, 4);
        glContext->functions()->glReadPixels(0, 0, frameWidth, frameHeight, GL_RGBA, GL_UNSIGNED_BYTE, image.bits());
        framebuffer.detachTexture();
        texture->unbind();
    }
    return image.convertToFormat(QImage::Format_ARGB32_Premultiplied);
}

// With VZ_BENCH_PICTURES set, writes the OpenGL target and the software drawing of the same composition (made by
// draw on a software painter) as PNG files named after the case, and prints the largest difference of a channel.
void keepPictures(QString const& name, IVideoSample const& target, std::function<void(IPainter&)> const& draw)
{
    QString const folder = QString::fromLocal8Bit(qgetenv("VZ_BENCH_PICTURES"));
    // The benchmark library runs a case more than once while it settles the iterations; one pair is enough.
    static std::set<QString> kept;
    if (folder.isEmpty() || !kept.insert(name).second)
        return;
    QImage const gl = readBack(target);
    QImage software(frameWidth, frameHeight, QImage::Format_ARGB32_Premultiplied);
    software.fill(Qt::transparent);
    {
        core::video::helpers::Painter painter(&software, nullptr);
        draw(painter);
    }
    int largest = 0;
    for (int y = 0; y < frameHeight; ++y) {
        auto const* const a = gl.constScanLine(y);
        auto const* const b = software.constScanLine(y);
        for (int x = 0; x < frameWidth * 4; ++x)
            largest = std::max(largest, std::abs(int(a[x]) - int(b[x])));
    }
    QDir const dir(folder);
    gl.save(dir.filePath(name + "_gl.png"));
    software.save(dir.filePath(name + "_software.png"));
    std::printf("%s: OpenGL and software pictures in %s, largest difference %d\n", qPrintable(name), qPrintable(folder),
                largest);
}

// A 1920 x 1080 texture of the OpenGL back-end; it gets its storage from the first draw into it.
std::shared_ptr<IVideoSample> glOutput()
{
    return std::shared_ptr<IVideoSample>(glContext->factory()->createSample(frameWidth, frameHeight, nullptr));
}

// An output and the back-end's painter drawing into it.
struct GlTarget
{
    std::shared_ptr<IVideoSample> sample = glOutput();
    std::unique_ptr<IPainter> painter{
        glContext->factory()->createPainter(static_cast<TextureSample&>(*sample).texture())};
};

void timeGlComposition(benchmark::State& state, QString const& name, std::vector<QImage const*> const& images,
                       void (*compose)(IPainter&, Samples const&))
{
    GlTarget const target;
    Samples const samples = glSamples(images);
    // Not cleared: as on the software side, the first, opaque layer covers the target.
    timeGl(state, [&](int) { compose(*target.painter, samples); });
    keepPictures(name, *target.sample, [&](IPainter& painter) { compose(painter, softwareSamples(images)); });
}

// Argument: the number of full-size layers.
void BM_Gl_Layers(benchmark::State& state)
{
    std::vector<QImage const*> images;
    for (int i = 0; i < int(state.range(0)); ++i)
        images.push_back(&frames().layers[std::size_t(i)]);
    timeGlComposition(state, QString("BM_Gl_Layers_%1").arg(state.range(0)), images, composeLayers);
}

// Argument: the number of half-size pictures-in-picture over a full layer, scaled down from full-size frames
// by the textures' linear sampling.
void BM_Gl_Pip(benchmark::State& state)
{
    std::vector<QImage const*> images{&frames().base};
    for (int i = 0; i < int(state.range(0)); ++i)
        images.push_back(&frames().layers[std::size_t(i)]);
    timeGlComposition(state, QString("BM_Gl_Pip_%1").arg(state.range(0)), images, composePip);
}

// The crossfade as the OpenGL back-end draws it: its transition renderer clears the output and blends both boxes in
// one pass.
void BM_Gl_Crossfade(benchmark::State& state)
{
    std::vector<QImage const*> const images{&frames().outgoing, &frames().incoming};
    Samples const samples = glSamples(images);
    std::shared_ptr<IVideoSample> const output = glOutput();
    std::unique_ptr<core::video::render::ITransitionRenderer> const renderer(
        glContext->factory()->createTransitionRenderer());
    int const span = ffmpegFrames();
    auto const progressAt = [span](int frame) { return float(frame % span) / float(span); };
    auto const draw = [&](int frame) {
        renderer->run(core::video::transition::Type::Crossfade, output, QRect(), samples[1], samples[0],
                      progressAt(frame));
    };
    timeGl(state, draw);
    // Halfway, where both boxes show.
    draw(span / 2);
    keepPictures("BM_Gl_Crossfade", *output, [&](IPainter& painter) {
        Samples const software = softwareSamples(images);
        painter.drawSample(QRectF(0, 0, frameWidth, frameHeight), software[0]);
        painter.setOpacity(progressAt(span / 2));
        painter.drawSample(QRectF(0, 0, frameWidth, frameHeight), software[1]);
    });
}

// ----- ffmpeg doing the same

// Runs ffmpeg and returns the processor time it took (see bench/ffmpeg_cpu.h).
double runFfmpeg(QStringList const& arguments)
{
    return bench::ffmpegCpuSeconds(arguments);
}

// One thread, like the back-end's conversions and a single band; frames from the graph's own sources to ffmpeg's
// null output, with nothing read or demuxed.
double runGraph(QString const& graph, int frames)
{
    return runFfmpeg({"-hide_banner", "-loglevel", "error", "-nostdin", "-threads", "1", "-filter_threads", "1",
                      "-filter_complex_threads", "1", "-filter_complex", graph, "-frames:v", QString::number(frames),
                      "-f", "null", "-"});
}

// Seconds per frame of the work graph beyond its sources: each graph timed over two frame counts, so that
// start-up and the first frames do not count, and the time per frame of the sources alone taken off. The
// sources-only graph hands on every frame of each of its sourceCount sources (interleave), so it runs that many
// times the frames. The graphs hold "%SECONDS%", the length of the run: every source ends after exactly the
// run's frames. Sources without an end run ahead of the output, and the frames the filters make beyond those
// written differ from one graph and run to the next, which counted them as work. That the sources-only graph
// writes sourceCount frames for each of the work graph's one does not skew the difference: its colour sources hand
// on one shared frame and the null output writes a reference, so it costs a few hundredths of a millisecond a
// frame (the sources_ms column).
void measureFfmpeg(benchmark::State& state, QString const& graph, QString const& sources, int sourceCount)
{
    int const frames = ffmpegFrames();
    auto timed = [&](QString text, int runFrames, int outputsPerFrame) {
        text.replace("%SECONDS%", QString::number(double(runFrames) / ffmpegInputRate));
        return runGraph(text, runFrames * outputsPerFrame);
    };
    auto perFrame = [&](QString const& text, int outputsPerFrame) {
        double const shortRun = timed(text, ffmpegWarmUpFrames, outputsPerFrame);
        double const longRun = timed(text, ffmpegWarmUpFrames + frames, outputsPerFrame);
        return (longRun - shortRun) / frames;
    };
    for (auto _ : state) {
        try {
            double const work = perFrame(graph, 1);
            double const alone = perFrame(sources, sourceCount);
            state.SetIterationTime(std::max(work - alone, 1e-9));
            state.counters["sources_ms"] = alone * 1e3;
        } catch (std::exception const& error) {
            state.SkipWithError(error.what());
            break;
        }
    }
    state.SetItemsProcessed(state.iterations());
}

// The sources of a graph, labelled, handed on unchanged: what taking them off leaves is the graph's own work.
QString sourcesAlone(QString const& sources, QStringList const& labels)
{
    // Numbered afresh: frames of equal time stamps would be refused by the muxer.
    return sources + '[' + labels.join("][") +
           QString("]interleave=nb_inputs=%1,setpts=N/(%2*TB)").arg(labels.size()).arg(ffmpegInputRate);
}

// A source of the frame's size in that format, labelled; each gets a colour of its own. ffmpeg's colour source
// draws its frame once and hands it on, so the sources cost little, and what they cost is taken off.
QString source(int index, char const* format, QString const& label)
{
    static char const* const colours[] = {"0x3a6ea5", "0xa53a6e", "0x6ea53a", "0x204060",
                                          "0x604020", "0x406020", "0x808080", "0xc0c0c0"};
    return QString("color=c=%1:s=%2x%3:r=%4:d=%SECONDS%,format=%5[%6];")
        .arg(colours[index % 8])
        .arg(frameWidth)
        .arg(frameHeight)
        .arg(ffmpegInputRate)
        .arg(format)
        .arg(label);
}

template <PixelFormat Format> void BM_Ffmpeg_Convert(benchmark::State& state)
{
    char const* const ffmpegFormat = Format == PixelFormat::UYVY   ? "uyvy422"
                                     : Format == PixelFormat::NV12 ? "nv12"
                                                                   : "yuv420p";
    QString const made = source(0, ffmpegFormat, "s");
    // Nearest-neighbour chroma, as libyuv reads it (and as the converter tests compare against).
    measureFfmpeg(state, made + "[s]scale=flags=neighbor,format=bgra", made + "[s]null", 1);
}

// Composition graphs: the layers over a transparent background, each full-size layer or scaled picture laid on
// with overlay. Taking the sources alone off leaves the scaling and blending.
QString background()
{
    return QString("color=c=black@0:s=%1x%2:r=%3:d=%SECONDS%,format=bgra[b0];")
        .arg(frameWidth)
        .arg(frameHeight)
        .arg(ffmpegInputRate);
}

QString overlays(int count, std::vector<QPoint> const& positions)
{
    QString graph;
    for (int i = 0; i < count; ++i) {
        QString const next = i + 1 == count ? QString() : QString("[b%1];").arg(i + 1);
        graph += QString("[b%1][l%1]overlay=%2:%3:format=rgb%4")
                     .arg(i)
                     .arg(positions[std::size_t(i)].x())
                     .arg(positions[std::size_t(i)].y())
                     .arg(next);
    }
    return graph;
}

QStringList compositionLabels(int layers)
{
    QStringList labels{"b0"};
    for (int i = 0; i < layers; ++i) {
        labels << QString("l%1").arg(i);
    }
    return labels;
}

void BM_Ffmpeg_Layers(benchmark::State& state)
{
    int const count = int(state.range(0));
    QString sources = background();
    for (int i = 0; i < count; ++i) {
        sources += source(i, "bgra", QString("l%1").arg(i));
    }
    std::vector<QPoint> const positions(std::size_t(count), QPoint(0, 0));
    measureFfmpeg(state, sources + overlays(count, positions), sourcesAlone(sources, compositionLabels(count)),
                  count + 1);
}

void BM_Ffmpeg_Pip(benchmark::State& state)
{
    int const count = int(state.range(0));
    QString sources = background() + source(0, "bgra", "l0");
    QString scaled = sources;
    std::vector<QPoint> positions{QPoint(0, 0)};
    for (int i = 0; i < count; ++i) {
        QString const layer = source(i + 1, "bgra", QString("l%1").arg(i + 1));
        sources += layer;
        // At exactly half size Qt's bilinear sampling falls halfway between two source pixels each way: the mean
        // of each 2 x 2 block, which is swscale's area filter. Its bilinear filter widens to four taps each way
        // when it shrinks, a softer picture and twice the work.
        scaled += QString(layer).replace(",format=bgra[",
                                         QString(",format=bgra,scale=%1:%2:flags=area[").arg(pipWidth).arg(pipHeight));
        positions.push_back(pipPosition(i));
    }
    measureFfmpeg(state, scaled + overlays(count + 1, positions), sourcesAlone(sources, compositionLabels(count + 1)),
                  count + 2);
}

void BM_Ffmpeg_Crossfade(benchmark::State& state)
{
    // xfade works on planar RGB; made in that layout, ffmpeg converts nothing and only blends.
    QString const made = source(0, "gbrap", "a") + source(1, "gbrap", "b");
    measureFfmpeg(state, made + "[a][b]xfade=transition=fade:duration=%SECONDS%:offset=0",
                  sourcesAlone(made, {"a", "b"}), 2);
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

// The reporter keeps each benchmark by its name, so each case of a composition is registered under a name of
// its own: the function's, then each argument after an underscore.
std::string named(char const* function, std::vector<int> const& arguments)
{
    std::string name = function;
    for (int argument : arguments) {
        name += '_' + std::to_string(argument);
    }
    return name;
}

void registerCompositions(bool gl)
{
    auto ours = [](char const* function, void (*run)(benchmark::State&), std::vector<int> const& arguments) {
        auto* const registered = benchmark::RegisterBenchmark(named(function, arguments).c_str(), run);
        if (!arguments.empty()) {
            registered->Args(std::vector<std::int64_t>(arguments.begin(), arguments.end()));
        }
        registered->UseRealTime()->Unit(benchmark::kMillisecond);
    };
    auto theirs = [](char const* function, void (*run)(benchmark::State&), std::vector<int> const& arguments) {
        auto* const registered = benchmark::RegisterBenchmark(named(function, arguments).c_str(), run);
        if (!arguments.empty()) {
            registered->Args(std::vector<std::int64_t>(arguments.begin(), arguments.end()));
        }
        registered->UseManualTime()->Iterations(3)->Unit(benchmark::kMillisecond);
    };
    for (int layers : layerCounts) {
        for (int threads : threadCounts) {
            ours("BM_Cpu_Layers", BM_Cpu_Layers, {layers, threads});
        }
        theirs("BM_Ffmpeg_Layers", BM_Ffmpeg_Layers, {layers});
        if (gl) {
            ours("BM_Gl_Layers", BM_Gl_Layers, {layers});
        }
    }
    for (int pips : layerCounts) {
        for (int threads : threadCounts) {
            ours("BM_Cpu_Pip", BM_Cpu_Pip, {pips, threads});
        }
        theirs("BM_Ffmpeg_Pip", BM_Ffmpeg_Pip, {pips});
        if (gl) {
            ours("BM_Gl_Pip", BM_Gl_Pip, {pips});
        }
    }
    for (int threads : threadCounts) {
        ours("BM_Cpu_Crossfade", BM_Cpu_Crossfade, {threads});
    }
    benchmark::RegisterBenchmark("BM_Cpu_Transition", BM_Cpu_Transition)->UseRealTime()->Unit(benchmark::kMillisecond);
    theirs("BM_Ffmpeg_Crossfade", BM_Ffmpeg_Crossfade, {});
    if (gl) {
        ours("BM_Gl_Crossfade", BM_Gl_Crossfade, {});
    }
}

void printComparison(bench::TimingReporter const& reporter)
{
    struct Row
    {
        std::string label;
        std::vector<std::string> ours; // by thread count, 1, 2 and 4; empty where not measured
        std::string ffmpeg;
        std::string gl; // empty where not measured
    };
    std::vector<Row> rows;
    for (char const* format : {"UYVY", "NV12", "I420"}) {
        rows.push_back({std::string(format) + " to ARGB32",
                        {std::string("BM_Cpu_") + format + "_to_ARGB32", "", ""},
                        std::string("BM_Ffmpeg_") + format + "_to_ARGB32",
                        ""});
    }
    for (int layers : layerCounts) {
        Row row{std::to_string(layers) + (layers == 1 ? " full layer" : " full layers"),
                {},
                named("BM_Ffmpeg_Layers", {layers}),
                named("BM_Gl_Layers", {layers})};
        for (int threads : threadCounts) {
            row.ours.push_back(named("BM_Cpu_Layers", {layers, threads}));
        }
        rows.push_back(row);
    }
    for (int pips : layerCounts) {
        Row row{"full layer + " + std::to_string(pips) + " half-size PiP",
                {},
                named("BM_Ffmpeg_Pip", {pips}),
                named("BM_Gl_Pip", {pips})};
        for (int threads : threadCounts) {
            row.ours.push_back(named("BM_Cpu_Pip", {pips, threads}));
        }
        rows.push_back(row);
    }
    {
        Row row{"crossfade between two boxes", {}, "BM_Ffmpeg_Crossfade", "BM_Gl_Crossfade"};
        for (int threads : threadCounts) {
            row.ours.push_back(named("BM_Cpu_Crossfade", {threads}));
        }
        rows.push_back(row);
    }
    // 0 for a case that was not measured (or has no name), printed as "-".
    auto secondsOf = [&](std::string const& name) { return name.empty() ? 0.0 : reporter.seconds(name); };
    auto printTime = [](double seconds) {
        if (seconds > 0.0) {
            std::printf(" %8.3f", seconds * 1e3);
        } else {
            std::printf(" %8s", "-");
        }
    };
    auto printRatio = [](double ffmpeg, double ours) {
        if (ours > 0.0 && ffmpeg > 0.0) {
            std::printf(" %8.1f", ffmpeg / ours);
        } else {
            std::printf(" %8s", "-");
        }
    };
    std::printf("\nMilliseconds per frame at %dx%d: the back-end on 1, 2 and 4 threads, ffmpeg on one thread (its "
                "sources' own time taken off), the OpenGL back-end until its fence signalled; ratios: ffmpeg's time "
                "over the back-end's\n",
                frameWidth, frameHeight);
    std::printf("  %-34s %8s %8s %8s %8s %8s %8s %8s %8s %8s\n", "", "1 thr", "2 thr", "4 thr", "ffmpeg", "OpenGL",
                "x 1 thr", "x 2 thr", "x 4 thr", "x GL");
    for (Row const& row : rows) {
        double const ffmpeg = secondsOf(row.ffmpeg);
        double const gl = secondsOf(row.gl);
        std::printf("  %-34s", row.label.c_str());
        for (std::string const& name : row.ours) {
            printTime(secondsOf(name));
        }
        printTime(ffmpeg);
        printTime(gl);
        for (std::string const& name : row.ours) {
            printRatio(ffmpeg, secondsOf(name));
        }
        printRatio(ffmpeg, gl);
        std::printf("\n");
    }
    double const transition = reporter.seconds("BM_Cpu_Transition");
    if (transition > 0.0) {
        std::printf("  (the transitions' own crossfade on the back-end's shared pool of %d threads: %.3f ms)\n",
                    core::video::helpers::BandPool::shared().threads(), transition * 1e3);
    }
    std::fflush(stdout);
}

} // namespace

int main(int argc, char** argv)
{
    bench::GlSession const session(argv);
    glContext = session.context();
    if (!glContext) {
        std::fprintf(stderr, "No OpenGL context (run under a display with OpenGL, e.g. xvfb-run): the OpenGL cases "
                             "are skipped\n");
    }
    registerCompositions(glContext != nullptr);
    int const result = bench::runBenchmarks(argc, argv, printComparison);
    glContext = nullptr;
    return result;
}

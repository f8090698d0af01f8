// A layer's chroma key keying a 1080p green-screen frame in software against ffmpeg's chromakey filter on the same
// frame, in one run:
//  - the frame: the numpy fixture of the keying tests (scikit-image's astronaut inside a feathered silhouette with a
//    hair-like fringe, over a lit, noisy green screen with spill), with the alpha it was composited with;
//  - ours: `Chromakey::apply` as the software back-end calls it on the video thread, default blur radius 4, after
//    the key's own automatic set-up (HSL keying, then the YUV ellipsoid); each frame copied into the work picture
//    untimed; the processor time of the whole process per frame (the HSL key splits its passes over up to four
//    threads of its own, whose time counts too) and the calling thread's wall time; the HSL key also on the
//    calling thread alone, whose processor time is the one compared with ffmpeg's single thread;
//  - the peer: ffmpeg reading the same frame as raw yuva444p (-stream_loop), `-vf chromakey`, -f null, with
//    `-filter_threads 1` (processor time) and `-filter_threads 4` (wall time); its cost is the run with the filter
//    less the same run with `null`; three rounds of ours and of these runs in turn, the better of each;
//  - quality: ours against the known alpha (mean |alpha - known| of full scale, IoU of the alpha > 0.5 masks), and
//    ffmpeg's best over a sweep of similarity and blend with the screen's mean colour as the key colour (the best
//    IoU, and the lowest mean error, each over the whole sweep); the timed ffmpeg runs use the best-IoU settings.
//    The blue-screen fixture is compared the same way, for quality alone.
//
//     vz_chromakey_bench [frames, default 100]
//
// Needs python3 with numpy, scipy and scikit-image, and ffmpeg; runs offscreen without a display. Goals: at most
// 0.25x ffmpeg's single-threaded processor time, at most 0.5x its four-thread wall time, an IoU not lower and a
// mean error not higher than ffmpeg's best.

#include "bench/ffmpeg_cpu.h"
#include "bench/temporary_home.h"
#include "libcore/video/chromakey/algorithm_type.h"
#include "libcore/video/chromakey/chromakey.h"
#include "libcore/video/chromakey/hsl/argb_blurrer.h"
#include "libcore/video/chromakey/hsl/cpu_engine.h"
#include "libcore/video/chromakey/i_algorithm_settings.h"
#include "libcore/video/chromakey/i_setupable.h"
#include "tests/support/green_screen.h"

#include <QByteArray>
#include <QCoreApplication>
#include <QElapsedTimer>
#include <QFile>
#include <QGuiApplication>
#include <QImage>
#include <QProcess>
#include <QTemporaryDir>
#include <QThread>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <ctime>
#include <exception>
#include <memory>
#include <stdexcept>
#include <string>
#include <vector>

namespace {

using core::video::chromakey::AlgorithmType;
using core::video::chromakey::Chromakey;
using core::video::chromakey::ISetupable;
using core::video::chromakey::SetupMode;

int const kWidth = 1920;
int const kHeight = 1080;
int const kRounds = 3;

double threadCpuMs()
{
    return bench::cpuSeconds(RUSAGE_THREAD) * 1e3;
}

// The whole process's: the HSL key's own threads count too.
double processCpuMs()
{
    return bench::cpuSeconds(RUSAGE_SELF) * 1e3;
}

double wallMs()
{
    timespec now{};
    clock_gettime(CLOCK_MONOTONIC, &now);
    return double(now.tv_sec) * 1e3 + double(now.tv_nsec) / 1e6;
}

// Mean |alpha - known| of full scale and the IoU of the alpha > 0.5 masks, as the keying tests measure them.
using Quality = test_support::KeyQuality;

void runOrThrow(QString const& program, QStringList const& arguments)
{
    QProcess process;
    process.setProcessChannelMode(QProcess::ForwardedChannels);
    process.start(program, arguments);
    if (!process.waitForFinished(120000)) {
        process.kill();
        process.waitForFinished(5000);
        throw std::runtime_error("timed out: " + program.toStdString());
    }
    if (process.exitStatus() != QProcess::NormalExit || process.exitCode() != 0)
        throw std::runtime_error("failed: " + program.toStdString() + ' ' + arguments.join(' ').toStdString());
}

ISetupable* setupableOf(Chromakey const& key)
{
    return dynamic_cast<ISetupable*>(key.currentAlgorithmSettings().get());
}

// As a layer sets the key up: enabled in autosetup mode it asks for a set-up, the next frame runs it and the result
// arrives on the application's thread.
void setUp(Chromakey& key, QImage const& frame)
{
    key.setSetupMode(SetupMode::autosetup);
    key.setEnabled(true);
    QImage first = frame.copy();
    key.apply(nullptr, &first);
    QElapsedTimer waited;
    waited.start();
    while (!setupableOf(key)->isValid()) {
        if (waited.elapsed() > 30000)
            throw std::runtime_error("the automatic set-up found no key");
        QCoreApplication::processEvents();
        QThread::msleep(5);
    }
}

struct Timing
{
    double cpuMs = 1e18;
    double wallMs = 1e18;
    void keepBetter(Timing const& other)
    {
        cpuMs = std::min(cpuMs, other.cpuMs);
        wallMs = std::min(wallMs, other.wallMs);
    }
};

// A key of the algorithm set up on the frame and past its first frames (the engine's tables, the blurrer's buffer
// and the scratch picture are built by them), with the quality of its keyed frame.
struct OurKey
{
    std::unique_ptr<Chromakey> key;
    QImage work;
    Quality quality;
};

OurKey makeKey(AlgorithmType algorithm, QImage const& frame, QImage const& alpha)
{
    OurKey made{std::make_unique<Chromakey>(nullptr), QImage(frame.size(), QImage::Format_ARGB32), {}};
    made.key->setAlgorithmType(algorithm);
    setUp(*made.key, frame);
    for (int i = 0; i < 5; ++i) {
        std::memcpy(made.work.bits(), frame.constBits(), std::size_t(frame.sizeInBytes()));
        made.key->apply(nullptr, &made.work);
    }
    made.quality = test_support::keyQuality(made.work, alpha);
    return made;
}

// One round: the frame copied in untimed, then keyed.
Timing timeKey(OurKey& ours, QImage const& frame, int count)
{
    double cpu = 0.0, wall = 0.0;
    for (int i = 0; i < count; ++i) {
        std::memcpy(ours.work.bits(), frame.constBits(), std::size_t(frame.sizeInBytes()));
        double const cpuStart = processCpuMs();
        double const wallStart = wallMs();
        ours.key->apply(nullptr, &ours.work);
        wall += wallMs() - wallStart;
        cpu += processCpuMs() - cpuStart;
    }
    return {cpu / count, wall / count};
}

// The key's blur alone, for where the time goes.
double blurMs(QImage const& frame, int count)
{
    core::video::chromakey::utils::ARGBBlurrer blurrer(4);
    QImage soft(frame.size(), QImage::Format_ARGB32);
    blurrer.blur(soft, frame);
    double const start = threadCpuMs();
    for (int i = 0; i < count; ++i)
        blurrer.blur(soft, frame);
    return (threadCpuMs() - start) / count;
}

// One run, per frame.
Timing timeFfmpeg(QStringList const& arguments, int count)
{
    double const start = wallMs();
    double const cpu = bench::ffmpegCpuSeconds(arguments) * 1e3 / count;
    return {cpu, (wallMs() - start) / count};
}

QString chromakeyFilter(QString const& colour, double similarity, double blend)
{
    return QStringLiteral("chromakey=color=%1:similarity=%2:blend=%3")
        .arg(colour)
        .arg(similarity, 0, 'f', 3)
        .arg(blend, 0, 'f', 3);
}

struct Screen
{
    QString name;
    QImage frame;
    QImage alpha;
    // The frame as ffmpeg reads it (raw yuva444p, made by ffmpeg from the PNG) and the key colour it is given.
    QString raw;
    QString colour;
};

QStringList const& rawInput()
{
    static QStringList const input{"-f",         "rawvideo", "-pix_fmt",
                                   "yuva444p",   "-s",       QStringLiteral("%1x%2").arg(kWidth).arg(kHeight),
                                   "-framerate", "30"};
    return input;
}

Screen makeScreen(QTemporaryDir const& folder, QString const& name)
{
    Screen screen;
    screen.name = name;
    test_support::GreenScreen const made =
        test_support::makeGreenScreen(folder.filePath(name), QSize(kWidth, kHeight), name,
                                      test_support::greenScreenScript(QStringLiteral(VZ_BENCH_SOURCE_DIR)));
    if (!made.error.isEmpty())
        throw std::runtime_error(made.error.toStdString());
    QString const& compositePath = made.compositePath;
    screen.frame = made.composite;
    screen.alpha = made.alpha;

    // The screen's mean colour, where the known alpha is 0.
    double sum[3] = {0, 0, 0};
    long long screenPixels = 0;
    for (int y = 0; y < kHeight; ++y) {
        auto const* line = reinterpret_cast<QRgb const*>(screen.frame.constScanLine(y));
        uchar const* known = screen.alpha.constScanLine(y);
        for (int x = 0; x < kWidth; ++x) {
            if (known[x] != 0)
                continue;
            sum[0] += qRed(line[x]);
            sum[1] += qGreen(line[x]);
            sum[2] += qBlue(line[x]);
            ++screenPixels;
        }
    }
    screen.colour = QStringLiteral("0x%1%2%3")
                        .arg(int(std::lround(sum[0] / screenPixels)), 2, 16, QLatin1Char('0'))
                        .arg(int(std::lround(sum[1] / screenPixels)), 2, 16, QLatin1Char('0'))
                        .arg(int(std::lround(sum[2] / screenPixels)), 2, 16, QLatin1Char('0'));

    screen.raw = folder.filePath(name + QStringLiteral(".yuva444p"));
    runOrThrow(bench::ffmpegProgram(), {"-v", "error", "-nostdin", "-y", "-i", compositePath, "-pix_fmt", "yuva444p",
                                        "-f", "rawvideo", screen.raw});
    return screen;
}

struct Sweep
{
    Quality bestIou{1.0, -1.0};
    double bestIouSimilarity = 0.0, bestIouBlend = 0.0;
    Quality lowestError{2.0, 0.0};
    double lowestErrorSimilarity = 0.0, lowestErrorBlend = 0.0;
};

// ffmpeg's quality over the sweep: one keyed frame each, its alpha plane read back.
Sweep sweepFfmpeg(QTemporaryDir const& folder, Screen const& screen)
{
    QString const keyedRaw = folder.filePath(QStringLiteral("keyed.yuva444p"));
    Sweep sweep;
    for (double const similarity : {0.03, 0.05, 0.08, 0.1, 0.12, 0.15, 0.2, 0.25, 0.3}) {
        for (double const blend : {0.0, 0.02, 0.05, 0.1, 0.2}) {
            runOrThrow(bench::ffmpegProgram(),
                       QStringList{"-v", "error", "-nostdin", "-y"} + rawInput() +
                           QStringList{"-i", screen.raw, "-vf", chromakeyFilter(screen.colour, similarity, blend),
                                       "-frames:v", "1", "-pix_fmt", "yuva444p", "-f", "rawvideo", keyedRaw});
            QFile file(keyedRaw);
            if (!file.open(QIODevice::ReadOnly))
                throw std::runtime_error("no keyed frame from ffmpeg");
            QByteArray const planes = file.readAll();
            qsizetype const plane = qsizetype(kWidth) * kHeight;
            if (planes.size() < 4 * plane)
                throw std::runtime_error("a short keyed frame from ffmpeg");
            auto const* alphaPlane = reinterpret_cast<uchar const*>(planes.constData()) + 3 * plane;
            Quality const quality = test_support::keyQuality(
                screen.alpha, [&](int x, int y) { return int(alphaPlane[qsizetype(y) * kWidth + x]); });
            if (quality.iou > sweep.bestIou.iou) {
                sweep.bestIou = quality;
                sweep.bestIouSimilarity = similarity;
                sweep.bestIouBlend = blend;
            }
            if (quality.meanError < sweep.lowestError.meanError) {
                sweep.lowestError = quality;
                sweep.lowestErrorSimilarity = similarity;
                sweep.lowestErrorBlend = blend;
            }
        }
    }
    return sweep;
}

void printQuality(char const* name, Quality const& ours, Sweep const& sweep)
{
    std::printf("%s: IoU %.4f against ffmpeg's best %.4f (%s), mean error %.4f against its lowest %.4f (%s)\n", name,
                ours.iou, sweep.bestIou.iou, ours.iou >= sweep.bestIou.iou ? "not lower, met" : "LOWER, missed",
                ours.meanError, sweep.lowestError.meanError,
                ours.meanError <= sweep.lowestError.meanError ? "not higher, met" : "HIGHER, missed");
}

int run(int argc, char** argv)
{
    int const count = argc > 1 ? std::atoi(argv[1]) : 100;
    if (count < 10) {
        std::fprintf(stderr, "usage: %s [frames >= 10]\n", argv[0]);
        return 2;
    }
    QTemporaryDir folder;
    if (!folder.isValid())
        throw std::runtime_error("no temporary folder");
    Screen const green = makeScreen(folder, QStringLiteral("green"));
    Screen const blue = makeScreen(folder, QStringLiteral("blue"));
    QImage const& frame = green.frame;
    QImage const& alpha = green.alpha;
    QString const& raw = green.raw;
    QString const& colour = green.colour;
    QStringList const& input = rawInput();
    Sweep const sweep = sweepFfmpeg(folder, green);
    Sweep const blueSweep = sweepFfmpeg(folder, blue);
    double const bestIou = sweep.bestIou.iou, bestIouError = sweep.bestIou.meanError;
    double const bestIouSimilarity = sweep.bestIouSimilarity, bestIouBlend = sweep.bestIouBlend;
    double const lowestError = sweep.lowestError.meanError, lowestErrorIou = sweep.lowestError.iou;
    double const lowestErrorSimilarity = sweep.lowestErrorSimilarity, lowestErrorBlend = sweep.lowestErrorBlend;

    OurKey hslKey = makeKey(AlgorithmType::hsl_keying, frame, alpha);
    OurKey yuvKey = makeKey(AlgorithmType::yuv_ellipsoid, frame, alpha);
    double const blur = blurMs(frame, count);
    // The blue screen for quality alone.
    Quality const hslBlue = makeKey(AlgorithmType::hsl_keying, blue.frame, blue.alpha).quality;
    Quality const yuvBlue = makeKey(AlgorithmType::yuv_ellipsoid, blue.frame, blue.alpha).quality;

    auto const ffmpegRun = [&](QString const& graph, int threads) {
        return timeFfmpeg(
            QStringList{"-v", "error", "-nostdin", "-filter_threads", QString::number(threads), "-stream_loop", "-1"} +
                input + QStringList{"-i", raw, "-vf", graph, "-frames:v", QString::number(count), "-f", "null", "-"},
            count);
    };
    QString const keying = chromakeyFilter(colour, bestIouSimilarity, bestIouBlend);
    // Interleaved rounds, the better of each: a machine that gets busier or quieter meanwhile moves all alike.
    // The HSL key is timed twice: on the calling thread alone for its processor time, and split over its own
    // threads as the program runs it for its wall time.
    Timing hslTime, hslAlone, yuvTime, one, oneNull, four, fourNull;
    for (int round = 0; round < kRounds; ++round) {
        core::video::chromakey::hsl::CPUEngine::setMaxThreads(1);
        hslAlone.keepBetter(timeKey(hslKey, frame, count));
        core::video::chromakey::hsl::CPUEngine::setMaxThreads(0);
        hslTime.keepBetter(timeKey(hslKey, frame, count));
        yuvTime.keepBetter(timeKey(yuvKey, frame, count));
        one.keepBetter(ffmpegRun(keying, 1));
        oneNull.keepBetter(ffmpegRun(QStringLiteral("null"), 1));
        four.keepBetter(ffmpegRun(keying, 4));
        fourNull.keepBetter(ffmpegRun(QStringLiteral("null"), 4));
    }
    struct Ours
    {
        double cpuMs;
        double wallMs;
        Quality quality;
    };
    Ours const hsl{hslAlone.cpuMs, hslTime.wallMs, hslKey.quality};
    Ours const yuv{yuvTime.cpuMs, yuvTime.wallMs, yuvKey.quality};
    double const ffmpegCpu = std::max(1e-6, one.cpuMs - oneNull.cpuMs);
    double const ffmpegWall = std::max(1e-6, four.wallMs - fourNull.wallMs);

    std::printf("chroma key on the 1920x1080 green-screen fixture, %d frames, blur radius 4; ffmpeg key colour %s\n",
                count, colour.toUtf8().constData());
    std::printf("%-52s %9s %9s %9s %9s\n", "per frame", "CPU ms", "wall ms", "IoU", "mean err");
    std::printf("%-52s %9.3f %9.3f %9.4f %9.4f\n", "ours: Chromakey::apply, HSL keying (autosetup)", hslTime.cpuMs,
                hslTime.wallMs, hsl.quality.iou, hsl.quality.meanError);
    std::printf("%-52s %9.3f %9.3f\n", "ours: the same on the calling thread alone", hslAlone.cpuMs, hslAlone.wallMs);
    std::printf("%-52s %9.3f %9.3f %9.4f %9.4f\n", "ours: Chromakey::apply, YUV ellipsoid (autosetup)", yuv.cpuMs,
                yuv.wallMs, yuv.quality.iou, yuv.quality.meanError);
    std::printf("%-52s %9.3f\n", "ours: of which the blur of the key source", blur);
    std::printf("%-52s %9.3f %9.3f\n", "ffmpeg -filter_threads 1: chromakey", one.cpuMs, one.wallMs);
    std::printf("%-52s %9.3f %9.3f\n", "ffmpeg -filter_threads 1: null", oneNull.cpuMs, oneNull.wallMs);
    std::printf("%-52s %9.3f %9.3f\n", "ffmpeg -filter_threads 4: chromakey", four.cpuMs, four.wallMs);
    std::printf("%-52s %9.3f %9.3f\n", "ffmpeg -filter_threads 4: null", fourNull.cpuMs, fourNull.wallMs);
    std::printf("%-52s %9.3f\n", "ffmpeg chromakey alone, 1 thread, CPU", ffmpegCpu);
    std::printf("%-52s %19.3f\n", "ffmpeg chromakey alone, 4 threads, wall", ffmpegWall);
    std::printf("ffmpeg best IoU %.4f (mean error %.4f) at similarity %.3f blend %.3f\n", bestIou, bestIouError,
                bestIouSimilarity, bestIouBlend);
    std::printf("ffmpeg lowest mean error %.4f (IoU %.4f) at similarity %.3f blend %.3f\n", lowestError, lowestErrorIou,
                lowestErrorSimilarity, lowestErrorBlend);
    for (auto const& [name, ours] : {std::pair<char const*, Ours const&>{"HSL", hsl}, {"YUV", yuv}}) {
        std::printf("%s: CPU / ffmpeg 1 thread %.3f (goal <= 0.25, %s); wall / ffmpeg 4 threads %.3f (goal <= 0.5, "
                    "%s); IoU %s, mean error %s\n",
                    name, ours.cpuMs / ffmpegCpu, ours.cpuMs / ffmpegCpu <= 0.25 ? "met" : "MISSED",
                    ours.wallMs / ffmpegWall, ours.wallMs / ffmpegWall <= 0.5 ? "met" : "MISSED",
                    ours.quality.iou >= bestIou ? "not lower (met)" : "LOWER (missed)",
                    ours.quality.meanError <= lowestError ? "not higher (met)" : "HIGHER (missed)");
    }
    std::printf("blue screen (quality only; ffmpeg's key colour %s, best IoU at similarity %.3f blend %.3f, lowest "
                "mean error at similarity %.3f blend %.3f):\n",
                blue.colour.toUtf8().constData(), blueSweep.bestIouSimilarity, blueSweep.bestIouBlend,
                blueSweep.lowestErrorSimilarity, blueSweep.lowestErrorBlend);
    printQuality("  HSL", hslBlue, blueSweep);
    printQuality("  YUV", yuvBlue, blueSweep);
    return 0;
}

} // namespace

int main(int argc, char** argv)
{
    return bench::runWithTemporaryHome<QGuiApplication>(argc, argv, "vz_chromakey_bench", run);
}

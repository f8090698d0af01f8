// The audio core with its microphone mixer summing eight real microphones, timed on a private sound server, next to
// ffmpeg's amix and a numpy sum of the same eight files in the same run:
//  - the pulling thread's processor time per 882-frame block of Core::mixStream() (which mixes the microphones
//    through the Mixer, the live scene, the inputs and the player, and hands the block on), over a paced run of a
//    block every 20 ms;
//  - the whole process's processor time (the sound server client's capture threads included) per 20 ms of that run;
//  - ffmpeg -filter_complex amix=inputs=8 over the same files: its user + system time per 20 ms of output;
//  - numpy: np.sum of the same samples, block by block, processor time per block.
//
//     vz_audio_mix_bench [blocks, default 500]
//
// Each microphone is a capture device of the server (a pw-loopback node whose sink side pw-cat plays a tone file
// into), added to the mixer by the name the capture manager lists. Prints one table.

#include "bench/application_main.h"
#include "bench/audio_bench_support.h"
#include "bench/ffmpeg_cpu.h"
#include "bench/percentile.h"
#include "core/core/sample_sender.h"
#include "libcore/audio/core.h"
#include "libcore/audio/driver/mac/null_driver.h"
#include "libcore/audio/i_custom_audio_render.h"
#include "libcore/audio/i_stream.h"
#include "libcore/audio/live_source.h"
#include "libcore/audio/microphone/i_microphone.h"
#include "libcore/audio/microphone/i_mixer.h"
#include "libcore/settings/audio.h"
#include "libcore/settings/settings.h"
#include "tests/support/process_cpu.h"
#include "tests/support/pulse_stack.h"
#include "tests/support/stored_values.h"

#include <QCoreApplication>
#include <QStringList>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <map>
#include <memory>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

namespace {

using bench::audio::Clock;

constexpr int kMicrophones = 8;
constexpr unsigned int kFrames = 882;
constexpr double kToneAmplitude = 0.1;
// Whole hertz, so that one second of output holds whole cycles of each and a plain correlation measures it.
constexpr int kTones[kMicrophones] = {220, 330, 440, 550, 660, 770, 880, 990};

class Silence : public core::audio::LiveSource
{
public:
    void readAudio(float* live, float* preview, unsigned int frames) override
    {
        std::fill(live, live + 2 * frames, 0.0f);
        std::fill(preview, preview + 2 * frames, 0.0f);
    }
};

// Keeps the left channel of the program mix (what the recorder and the virtual devices get; the block the pull
// returns is the monitor mix, which leaves the microphones out unless the user listens to them). Its room is made
// before the run, so that keeping a block is one copy.
class ProgramTap : public core::audio::ICustomAudioRender
{
public:
    explicit ProgramTap(std::size_t blocks) { left.reserve(blocks * kFrames); }
    void render(float const* samples, unsigned int frames, long long) override
    {
        if (!keep || left.size() + frames > left.capacity())
            return;
        for (unsigned int f = 0; f < frames; ++f)
            left.push_back(samples[2 * f]);
    }
    bool isActive() override { return true; }

    bool keep = false;
    std::vector<float> left;
};

std::string micName(int i)
{
    return "vz-bench-mic-" + std::to_string(i);
}

QString micDescription(int i)
{
    return QStringLiteral("Vezmora Bench Mic %1").arg(i);
}

// The amplitude of a whole-hertz sine in a stretch of one second of one channel.
double amplitudeAt(std::vector<float> const& mono, std::size_t from, int frequency)
{
    double re = 0, im = 0;
    for (std::size_t i = 0; i < 44100; ++i) {
        double const phase = 2.0 * M_PI * frequency * double(i) / 44100.0;
        re += mono[from + i] * std::cos(phase);
        im += mono[from + i] * std::sin(phase);
    }
    return 2.0 * std::sqrt(re * re + im * im) / 44100.0;
}

struct OursFigures
{
    int blocks = 0;
    double threadMedianUs = 0, threadP99Us = 0, threadMeanUs = 0;
    double processPer20msUs = 0;
    double wallSeconds = 0;
    int active = 0;
    double weakestTone = 0, strongestTone = 0;
    bool noiseSuppressor = false;
    // The process's threads by name over the measured run: how many and their processor time per 20 ms.
    std::map<std::string, std::pair<int, double>> threads;
};

OursFigures measureOurs(std::vector<std::string> const& waves, int blocks, std::string const& logs)
{
    OursFigures figures;
    test_support::PulseStack stack;
    std::vector<std::unique_ptr<bench::audio::Process>> loopbacks;
    for (int i = 0; i < kMicrophones; ++i) {
        loopbacks.push_back(std::make_unique<bench::audio::Process>(
            std::vector<std::string>{"pw-loopback",
                                     "--capture-props=media.class=Audio/Sink node.name=" + micName(i) + "-feed",
                                     "--playback-props=media.class=Audio/Source node.name=" + micName(i) +
                                         " node.description=\"" + micDescription(i).toStdString() + "\""},
            logs + "/pw-loopback-" + std::to_string(i) + ".log"));
    }
    for (int i = 0; i < kMicrophones; ++i)
        if (!bench::audio::waitForDevice(micName(i), true, logs + "/pactl.log") ||
            !bench::audio::waitForDevice(micName(i) + "-feed", false, logs + "/pactl.log"))
            throw std::runtime_error("the fake microphone " + micName(i) + " did not appear: " + loopbacks[i]->log());

    // Not a first start: the mixer takes only the microphones added here.
    test_support::StoredValues(QStringLiteral("audio")).setValue(QStringLiteral("first_launched"), false);
    core::settings::Audio& settings = *core::settings::globalSettings()->audio();
    settings.setSoundMuted(false);
    Silence scene;
    core::SampleSender sender;
    core::audio::Core::Environment environment;
    environment.driver.reset(new core::audio::NullDriver);
    environment.playback = false;
    core::audio::Core core(&scene, &settings, &sender, std::move(environment));
    auto const mixer = core.microphoneMixer();

    auto const deadline = Clock::now() + std::chrono::seconds(15);
    auto allListed = [&mixer] {
        QStringList const listed = mixer->enumerateAvailableMicrophones();
        for (int i = 0; i < kMicrophones; ++i)
            if (!listed.contains(micDescription(i)))
                return false;
        return true;
    };
    while (!allListed()) {
        if (Clock::now() > deadline)
            throw std::runtime_error("the capture manager does not list all eight microphones");
        QCoreApplication::processEvents();
        std::this_thread::sleep_for(std::chrono::milliseconds(50));
    }
    for (int i = 0; i < kMicrophones; ++i)
        mixer->add(micDescription(i));
    if (mixer->microphones().size() != kMicrophones)
        throw std::runtime_error("the mixer holds " + std::to_string(mixer->microphones().size()) + " microphones");

    std::vector<std::unique_ptr<bench::audio::Process>> players;
    for (int i = 0; i < kMicrophones; ++i)
        players.push_back(std::make_unique<bench::audio::Process>(
            std::vector<std::string>{"pw-cat", "--playback", "--target", micName(i) + "-feed", waves[std::size_t(i)]},
            logs + "/pw-cat-" + std::to_string(i) + ".log"));

    ProgramTap tap{std::size_t(blocks)};
    core.registerRenderer(&tap);
    core::audio::IStream& stream = core.mixStream();
    std::vector<float> block(2 * kFrames);
    std::vector<double> threadUs;
    threadUs.reserve(std::size_t(blocks));
    auto next = Clock::now();
    auto pull = [&](bool measure) {
        std::this_thread::sleep_until(next);
        next += std::chrono::milliseconds(20);
        std::int64_t const before = bench::audio::threadCpuNs();
        stream.readAudio(block.data(), kFrames);
        std::int64_t const took = bench::audio::threadCpuNs() - before;
        QCoreApplication::processEvents();
        if (!measure)
            return;
        threadUs.push_back(double(took) / 1000.0);
    };
    // Two seconds for the players to start and the captures to fill, as the output would pull meanwhile.
    for (int i = 0; i < 100; ++i)
        pull(false);
    tap.keep = true;
    auto const threadsBefore = test_support::threadTicks(int(::getpid()));
    std::int64_t const processBefore = bench::audio::processCpuNs();
    auto const wallBefore = Clock::now();
    for (int i = 0; i < blocks; ++i)
        pull(true);
    std::int64_t const processCpu = bench::audio::processCpuNs() - processBefore;
    figures.wallSeconds = std::chrono::duration<double>(Clock::now() - wallBefore).count();
    auto const threadsAfter = test_support::threadTicks(int(::getpid()));
    tap.keep = false;
    core.deleteRenderer(&tap);
    double const periods = figures.wallSeconds / 0.02;
    double const usPerTick = 1e6 / double(::sysconf(_SC_CLK_TCK));
    for (auto const& [tid, thread] : threadsAfter) {
        auto const before = threadsBefore.find(tid);
        long long const ticks = thread.second - (before != threadsBefore.end() ? before->second.second : 0);
        auto& entry = figures.threads[thread.first];
        entry.first += 1;
        entry.second += double(ticks) * usPerTick / periods;
    }
    figures.noiseSuppressor = settings.noiseSuppressorEnabled();
    std::vector<float> const& left = tap.left;

    figures.blocks = blocks;
    figures.threadMedianUs = bench::percentile(threadUs, 0.5);
    figures.threadP99Us = bench::percentile(threadUs, 0.99);
    double sum = 0;
    for (double v : threadUs)
        sum += v;
    figures.threadMeanUs = sum / double(threadUs.size());
    figures.processPer20msUs = double(processCpu) / 1000.0 / (figures.wallSeconds / 0.02);
    for (auto const& microphone : mixer->microphones())
        figures.active += microphone->isActive() ? 1 : 0;
    // Every tone, at its level times the microphones' volume, in the last second of the mix.
    if (left.size() >= 44100) {
        std::size_t const from = left.size() - 44100;
        figures.weakestTone = 1e9;
        for (int frequency : kTones) {
            double const a = amplitudeAt(left, from, frequency);
            figures.weakestTone = std::min(figures.weakestTone, a);
            figures.strongestTone = std::max(figures.strongestTone, a);
        }
    }
    for (auto const& player : players)
        if (!player->running())
            std::fprintf(stderr, "a player ended before the run did: %s\n", player->log().c_str());
    players.clear();
    mixer->removeAll();
    return figures;
}

struct NumpyFigures
{
    double medianUs = 0, meanUs = 0;
    int blocks = 0;
    std::string error;
};

NumpyFigures measureNumpy(std::vector<std::string> const& waves, int blocks, std::string const& logs)
{
    // Three rounds over the same blocks; the last is kept, with numpy's code and the samples warm.
    static char const script[] = R"(
import sys, time, wave
import numpy as np
paths, wanted = sys.argv[1:9], int(sys.argv[9])
tracks = []
for path in paths:
    with wave.open(path) as w:
        tracks.append(np.frombuffer(w.readframes(w.getnframes()), dtype='<i2').astype(np.float32) / 32768.0)
length = min(len(t) for t in tracks)
x = np.stack([t[:length] for t in tracks])
size = 882 * 2
count = min(wanted, length // size)
out = np.empty(size, dtype=np.float32)
for _ in range(3):
    times = []
    for b in range(count):
        t0 = time.thread_time_ns()
        np.sum(x[:, b * size:(b + 1) * size], axis=0, out=out)
        times.append(time.thread_time_ns() - t0)
times.sort()
print(times[len(times) // 2] / 1000.0, sum(times) / len(times) / 1000.0, count)
)";
    std::vector<std::string> arguments{"/usr/bin/python3", "-c", script};
    arguments.insert(arguments.end(), waves.begin(), waves.end());
    arguments.push_back(std::to_string(blocks));
    NumpyFigures figures;
    std::string output;
    int const code = bench::audio::run(arguments, logs + "/numpy.log", &output, 120000);
    std::istringstream in(output);
    if (code != 0 || !(in >> figures.medianUs >> figures.meanUs >> figures.blocks))
        figures.error = "python3 with numpy failed (" + std::to_string(code) + "): " + output;
    return figures;
}

int run(int argc, char** argv)
{
    int const blocks = argc > 1 ? std::atoi(argv[1]) : 500;
    if (blocks < 50) {
        std::fprintf(stderr, "usage: %s [blocks >= 50, default 500]\n", argv[0]);
        return 2;
    }
    bench::audio::TemporaryHome home("vz-audio-mix-bench");
    std::string const logs = home.path() + "/logs";
    std::filesystem::create_directories(logs);

    // Long enough for the warm-up, the measured blocks and the players' start, with time to spare; and at least a
    // minute, so that ffmpeg's time over the whole files stands well above its start and the clock's grain.
    double const seconds = std::max(60.0, std::ceil(blocks * 0.02 + 8.0));
    std::vector<std::string> waves;
    for (int i = 0; i < kMicrophones; ++i) {
        std::string const wave = home.path() + "/tone-" + std::to_string(kTones[i]) + ".wav";
        std::string output;
        if (bench::audio::run({"sox", "-n", "-r", "44100", "-c", "2", "-b", "16", wave, "synth",
                               std::to_string(seconds), "sine", std::to_string(kTones[i]), "vol",
                               std::to_string(kToneAmplitude)},
                              logs + "/sox.log", &output) != 0)
            throw std::runtime_error("sox failed: " + output);
        waves.push_back(wave);
    }

    OursFigures const ours = measureOurs(waves, blocks, logs);

    // ffmpeg: the whole files, and two seconds of them, so that its start-up can be taken off as well.
    auto ffmpeg = [&waves](double limit) {
        QStringList arguments{QStringLiteral("-nostdin"), QStringLiteral("-hide_banner"), QStringLiteral("-loglevel"),
                              QStringLiteral("error"),    QStringLiteral("-threads"),     QStringLiteral("1")};
        for (std::string const& wave : waves)
            arguments << QStringLiteral("-i") << QString::fromStdString(wave);
        arguments << QStringLiteral("-filter_complex_threads") << QStringLiteral("1")
                  << QStringLiteral("-filter_complex") << QStringLiteral("amix=inputs=8");
        if (limit > 0)
            arguments << QStringLiteral("-t") << QString::number(limit);
        arguments << QStringLiteral("-f") << QStringLiteral("null") << QStringLiteral("-");
        return bench::ffmpegCpuSeconds(arguments);
    };
    double const shortSeconds = 2.0;
    double ffmpegWhole = 0, ffmpegShort = 0;
    // The least of three runs each: the others were slowed by other work of the machine.
    for (int round = 0; round < 3; ++round) {
        double const whole = ffmpeg(0);
        double const part = ffmpeg(shortSeconds);
        ffmpegWhole = round == 0 ? whole : std::min(ffmpegWhole, whole);
        ffmpegShort = round == 0 ? part : std::min(ffmpegShort, part);
    }
    double const ffmpegPer20ms = ffmpegWhole * 1e6 / (seconds / 0.02);
    double const ffmpegMarginal = std::max(0.0, ffmpegWhole - ffmpegShort) * 1e6 / ((seconds - shortSeconds) / 0.02);

    NumpyFigures const numpy = measureNumpy(waves, blocks, logs);

    std::printf("eight microphones (tones %d..%d Hz, 44100 Hz stereo, amplitude %.2f each) into one 882-frame block\n",
                kTones[0], kTones[kMicrophones - 1], kToneAmplitude);
    std::printf("our run: %d blocks paced at 20 ms over %.2f s wall; microphones active %d of %d; tones in the mix "
                "%.4f..%.4f (expected %.4f: amplitude x volume 0.75)\n\n",
                ours.blocks, ours.wallSeconds, ours.active, kMicrophones, ours.weakestTone, ours.strongestTone,
                kToneAmplitude * 0.75);
    std::printf("%-66s %12s %12s %12s\n", "per 882-frame block (20 ms of sound), us of CPU", "median", "p99", "mean");
    std::printf("%-66s %12.2f %12.2f %12.2f\n", "ours: Core::mixStream() pull, pulling thread (CLOCK_THREAD_CPUTIME)",
                ours.threadMedianUs, ours.threadP99Us, ours.threadMeanUs);
    std::printf("%-66s %12s %12s %12.2f\n", "ours: whole process per 20 ms of wall (capture threads included)", "", "",
                ours.processPer20msUs);
    std::printf("%-66s %12s %12s %12.2f\n", "ffmpeg amix=inputs=8: user+sys / (output / 20 ms)", "", "", ffmpegPer20ms);
    std::printf("%-66s %12s %12s %12.2f\n", "ffmpeg amix=inputs=8: the same without its start (whole - 2 s run)", "",
                "", ffmpegMarginal);
    if (numpy.error.empty())
        std::printf("%-66s %12.2f %12s %12.2f\n", "numpy: np.sum of the 8 blocks (thread time, 3rd round)",
                    numpy.medianUs, "", numpy.meanUs);
    else
        std::printf("numpy: not measured: %s\n", numpy.error.c_str());
    std::printf("\nours, the process's threads by name over the run (noise suppressor %s):\n",
                ours.noiseSuppressor ? "on" : "off");
    for (auto const& [name, thread] : ours.threads)
        if (thread.second > 0)
            std::printf("  %-30s x%-3d %10.1f us per 20 ms\n", name.c_str(), thread.first, thread.second);
    std::printf("\nratio ours (pulling thread, mean) / ffmpeg per 20 ms: %.2f (goal: at most 1); without ffmpeg's "
                "start: %.2f\n",
                ours.threadMeanUs / ffmpegPer20ms, ours.threadMeanUs / ffmpegMarginal);
    std::printf("ratio ours (whole process) / ffmpeg per 20 ms: %.2f\n", ours.processPer20msUs / ffmpegPer20ms);
    std::printf("ffmpeg: %.0f s of output, least of 3 runs: %.3f s CPU (2 s run: %.3f s)\n", seconds, ffmpegWhole,
                ffmpegShort);
    return 0;
}

} // namespace

int main(int argc, char** argv)
{
    // The mixer and the settings store want an application object; its events are run between the pulls.
    return bench::runWithApplication(argc, argv, "vz_audio_mix_bench", run);
}

// What capturing four microphones costs the whole process, on a private PipeWire session with pipewire-pulse, next
// to ffmpeg decoding the same four tone files, mixing them with amix and encoding the mix (16-bit PCM, and AAC), in the
// same run:
//
//     vz_microphone_capture_bench [seconds, default 60]
//
// Each microphone is a null source of PipeWire (support.null-audio-sink as Audio/Source/Virtual) that pw-cat plays
// a tone file into; the capture manager opens it by the name users see, and one reader thread takes an 882-frame
// block of every microphone each 20 ms, as the mixer does. Measured over the run: the process's processor time
// (user and system, every thread) per second of sound, its threads by name, whether every tone came through, and how
// many blocks a read found short of the tone (a delivery that came too late for the reader).

#include "bench/application_main.h"
#include "bench/audio_bench_support.h"
#include "bench/ffmpeg_cpu.h"
#include "libcore/media/microphones/mac/capture_manager.h"
#include "tests/support/process_cpu.h"
#include "tests/support/pulse_stack.h"

#include <QCoreApplication>
#include <QStringList>

#include <atomic>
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
namespace microphones = core::media::microphones;

constexpr int kMicrophones = 4;
constexpr unsigned int kFrames = 882;
constexpr int kTones[kMicrophones] = {330, 440, 550, 660};

std::string micName(int i)
{
    return "vz-bench-capture-" + std::to_string(i);
}

std::string micDescription(int i)
{
    return "Vezmora Capture Bench " + std::to_string(i);
}

std::string feedName(int i)
{
    return "vz-bench-feed-" + std::to_string(i);
}

// The ports "pw-link -o" (outputs) or "pw-link -i" (inputs) lists for a node, in its order.
std::vector<std::string> portsOf(std::string const& node, bool outputs, std::string const& logs)
{
    std::string output;
    bench::audio::run({"pw-link", outputs ? "-o" : "-i"}, logs + "/pw-link.log", &output, 5000);
    std::vector<std::string> ports;
    std::istringstream lines(output);
    std::string line;
    while (std::getline(lines, line))
        if (line.rfind(node + ":", 0) == 0)
            ports.push_back(line);
    return ports;
}

// Links the player's outputs to the null source's inputs (the front left and right of each, in order).
void linkPorts(std::string const& player, std::string const& source, std::string const& logs)
{
    auto const deadline = Clock::now() + std::chrono::seconds(10);
    std::vector<std::string> from, to;
    while ((from = portsOf(player, true, logs)).size() < 2 || (to = portsOf(source, false, logs)).size() < 2) {
        if (Clock::now() > deadline)
            throw std::runtime_error("the ports of " + player + " or " + source + " did not appear");
        std::this_thread::sleep_for(std::chrono::milliseconds(50));
    }
    for (std::size_t p = 0; p < 2; ++p) {
        std::string output;
        if (bench::audio::run({"pw-link", from[p], to[p]}, logs + "/pw-link.log", &output) != 0)
            throw std::runtime_error("pw-link " + from[p] + " " + to[p] + " failed: " + output);
    }
}

// The amplitude of a whole-hertz sine over the last second of one channel of interleaved stereo.
double amplitudeAt(std::vector<float> const& stereo, int frequency)
{
    if (stereo.size() < 2 * 44100)
        return 0;
    std::size_t const from = stereo.size() / 2 - 44100;
    double re = 0, im = 0;
    for (std::size_t i = 0; i < 44100; ++i) {
        double const phase = 2.0 * M_PI * frequency * double(i) / 44100.0;
        re += stereo[2 * (from + i)] * std::cos(phase);
        im += stereo[2 * (from + i)] * std::sin(phase);
    }
    return 2.0 * std::sqrt(re * re + im * im) / 44100.0;
}

struct OursFigures
{
    double seconds = 0;
    double msPerSecond = 0;
    int capturing = 0;
    double weakestTone = 1e9;
    double quietest = 1e9;
    int threads = 0;
    // Blocks a read came back with less than the tone's level in (a shortfall fills them with silence), over the run.
    int shortBlocks = 0;
    int blocks = 0;
    std::map<std::string, std::pair<int, double>> threadsByName; // count, ms of CPU per second
};

OursFigures measureOurs(std::vector<std::string> const& waves, double seconds, std::string const& logs)
{
    OursFigures figures;
    test_support::PulseStack stack;
    for (int i = 0; i < kMicrophones; ++i) {
        std::string output;
        if (bench::audio::run({"pw-cli", "create-node", "adapter",
                               "{ factory.name=support.null-audio-sink node.name=" + micName(i) +
                                   " node.description=\"" + micDescription(i) +
                                   "\" media.class=Audio/Source/Virtual audio.position=[FL FR] object.linger=true }"},
                              logs + "/pw-cli.log", &output) != 0)
            throw std::runtime_error("pw-cli create-node failed: " + output);
    }
    for (int i = 0; i < kMicrophones; ++i)
        if (!bench::audio::waitForDevice(micName(i), true, logs + "/pactl.log"))
            throw std::runtime_error("the null source " + micName(i) + " did not appear");
    std::vector<std::unique_ptr<bench::audio::Process>> players;
    for (int i = 0; i < kMicrophones; ++i)
        players.push_back(std::make_unique<bench::audio::Process>(
            std::vector<std::string>{"pw-cat", "--playback", "--target", micName(i), "-P",
                                     "{ node.name=" + feedName(i) + " node.autoconnect=false }", waves[std::size_t(i)]},
            logs + "/pw-cat-" + std::to_string(i) + ".log"));
    // The session manager links a player to sinks only: each player's ports go to its source's inputs by hand.
    for (int i = 0; i < kMicrophones; ++i)
        linkPorts(feedName(i), micName(i), logs);

    microphones::CaptureManager manager;
    auto const deadline = Clock::now() + std::chrono::seconds(15);
    auto allListed = [&manager] {
        microphones::DeviceList const listed = manager.enumerateDevices();
        int found = 0;
        for (int i = 0; i < kMicrophones; ++i)
            for (auto const& device : listed)
                found += device.first == QString::fromStdString(micDescription(i)) ? 1 : 0;
        return found == kMicrophones;
    };
    while (!allListed()) {
        if (Clock::now() > deadline)
            throw std::runtime_error("the capture manager does not list all four microphones");
        std::this_thread::sleep_for(std::chrono::milliseconds(50));
    }
    std::vector<std::shared_ptr<microphones::Microphone>> captures;
    for (int i = 0; i < kMicrophones; ++i)
        captures.push_back(manager.startCapturing(QString::fromStdString(micDescription(i))));

    // The mixer's part: a block of each microphone every 20 ms, the last two seconds of each kept.
    std::vector<std::vector<float>> kept(kMicrophones, std::vector<float>(2 * 44100 * 2));
    std::vector<std::size_t> keptAt(kMicrophones, 0);
    std::atomic<bool> stop{false};
    std::atomic<bool> measuring{false};
    std::atomic<int> shortBlocks{0}, blocks{0};
    std::thread reader([&] {
        std::vector<float> block(2 * kFrames);
        auto next = Clock::now();
        while (!stop) {
            std::this_thread::sleep_until(next);
            next += std::chrono::milliseconds(20);
            for (int i = 0; i < kMicrophones; ++i) {
                captures[std::size_t(i)]->readAudio(block.data(), kFrames);
                if (measuring) {
                    double energy = 0;
                    for (float const v : block)
                        energy += double(v) * v;
                    blocks += 1;
                    shortBlocks += std::sqrt(energy / double(block.size())) < 0.3 ? 1 : 0;
                }
                std::vector<float>& ring = kept[std::size_t(i)];
                std::size_t& at = keptAt[std::size_t(i)];
                if (at + block.size() > ring.size())
                    at = 0;
                std::copy(block.begin(), block.end(), ring.begin() + std::ptrdiff_t(at));
                at += block.size();
            }
        }
    });
    // Two seconds for the players to start and the captures to fill.
    auto const settle = Clock::now() + std::chrono::seconds(2);
    while (Clock::now() < settle) {
        QCoreApplication::processEvents();
        std::this_thread::sleep_for(std::chrono::milliseconds(20));
    }

    measuring = true;
    auto const threadsBefore = test_support::threadTicks(int(::getpid()));
    std::int64_t const processBefore = bench::audio::processCpuNs();
    auto const wallBefore = Clock::now();
    auto const end = wallBefore + std::chrono::duration_cast<Clock::duration>(std::chrono::duration<double>(seconds));
    while (Clock::now() < end) {
        QCoreApplication::processEvents();
        std::this_thread::sleep_for(std::chrono::milliseconds(100));
    }
    std::int64_t const processCpu = bench::audio::processCpuNs() - processBefore;
    figures.seconds = std::chrono::duration<double>(Clock::now() - wallBefore).count();
    auto const threadsAfter = test_support::threadTicks(int(::getpid()));
    measuring = false;
    stop = true;
    reader.join();
    figures.shortBlocks = shortBlocks;
    figures.blocks = blocks;

    figures.msPerSecond = double(processCpu) / 1e6 / figures.seconds;
    double const msPerTick = 1e3 / double(::sysconf(_SC_CLK_TCK));
    figures.threads = int(threadsAfter.size());
    for (auto const& [tid, thread] : threadsAfter) {
        auto const before = threadsBefore.find(tid);
        long long const ticks = thread.second - (before != threadsBefore.end() ? before->second.second : 0);
        auto& entry = figures.threadsByName[thread.first];
        entry.first += 1;
        entry.second += double(ticks) * msPerTick / figures.seconds;
    }
    for (int i = 0; i < kMicrophones; ++i) {
        figures.capturing += captures[std::size_t(i)]->status() == microphones::Capturing ? 1 : 0;
        // The ring from its oldest block on, so that its last second is the newest.
        std::vector<float> const& ring = kept[std::size_t(i)];
        std::size_t const at = keptAt[std::size_t(i)];
        std::vector<float> ordered(ring.begin() + std::ptrdiff_t(at), ring.end());
        ordered.insert(ordered.end(), ring.begin(), ring.begin() + std::ptrdiff_t(at));
        figures.weakestTone = std::min(figures.weakestTone, amplitudeAt(ordered, kTones[i]));
        double energy = 0;
        for (float const v : ordered)
            energy += double(v) * v;
        figures.quietest = std::min(figures.quietest, std::sqrt(energy / double(ordered.size())));
    }
    for (auto const& player : players)
        if (!player->running())
            std::fprintf(stderr, "a player ended before the run did: %s\n", player->log().c_str());
    captures.clear();
    players.clear();
    return figures;
}

int run(int argc, char** argv)
{
    double const seconds = argc > 1 ? std::atof(argv[1]) : 60.0;
    if (!(seconds >= 2.0)) {
        std::fprintf(stderr, "usage: %s [seconds >= 2, default 60]\n", argv[0]);
        return 2;
    }
    bench::audio::TemporaryHome home("vz-microphone-capture-bench");
    std::string const logs = home.path() + "/logs";
    std::filesystem::create_directories(logs);

    // Long enough for the players' start, the settling and the run.
    double const fileSeconds = std::ceil(seconds + 10.0);
    std::vector<std::string> waves;
    for (int i = 0; i < kMicrophones; ++i) {
        std::string const wave = home.path() + "/tone-" + std::to_string(kTones[i]) + ".wav";
        std::string output;
        if (bench::audio::run({"sox", "-n", "-r", "44100", "-c", "2", "-b", "16", wave, "synth",
                               std::to_string(fileSeconds), "sine", std::to_string(kTones[i]), "vol", "0.5"},
                              logs + "/sox.log", &output) != 0)
            throw std::runtime_error("sox failed: " + output);
        waves.push_back(wave);
    }

    OursFigures const ours = measureOurs(waves, seconds, logs);

    // ffmpeg over the whole files: decode, amix, AAC encode; the least of three runs.
    auto ffmpegMsPerSecond = [&](QString const& codec) {
        QStringList arguments{QStringLiteral("-nostdin"), QStringLiteral("-hide_banner"), QStringLiteral("-loglevel"),
                              QStringLiteral("error"),    QStringLiteral("-threads"),     QStringLiteral("1")};
        for (std::string const& wave : waves)
            arguments << QStringLiteral("-i") << QString::fromStdString(wave);
        arguments << QStringLiteral("-filter_complex_threads") << QStringLiteral("1")
                  << QStringLiteral("-filter_complex") << QStringLiteral("amix=inputs=%1").arg(kMicrophones)
                  << QStringLiteral("-c:a") << codec << QStringLiteral("-f") << QStringLiteral("null")
                  << QStringLiteral("-");
        double ffmpeg = 0;
        for (int round = 0; round < 3; ++round) {
            double const taken = bench::ffmpegCpuSeconds(arguments);
            ffmpeg = round == 0 ? taken : std::min(ffmpeg, taken);
        }
        return ffmpeg * 1e3 / fileSeconds;
    };
    double const ffmpegPcm = ffmpegMsPerSecond(QStringLiteral("pcm_s16le"));
    double const ffmpegAac = ffmpegMsPerSecond(QStringLiteral("aac"));

    std::printf("four microphones (null sources fed by pw-cat, tones %d..%d Hz) captured for %.1f s; capturing %d of "
                "%d; weakest tone in the last second %.3f, quietest level %.3f (played at amplitude 0.5)\n",
                kTones[0], kTones[kMicrophones - 1], ours.seconds, ours.capturing, kMicrophones, ours.weakestTone,
                ours.quietest);
    std::printf("blocks read short of the tone's level during the run: %d of %d\n\n", ours.shortBlocks, ours.blocks);
    std::printf("%-72s %10s\n", "ms of CPU per second of sound", "");
    std::printf("%-72s %10.2f\n", "ours: the whole process (user + system, every thread)", ours.msPerSecond);
    std::printf("%-72s %10.2f\n", "ffmpeg: decode 4 files, amix=inputs=4, encode pcm_s16le (least of 3)", ffmpegPcm);
    std::printf("%-72s %10.2f\n", "ffmpeg: decode 4 files, amix=inputs=4, encode aac (least of 3)", ffmpegAac);
    std::printf("ratio ours / ffmpeg with pcm_s16le: %.2f (goal: at most 3); with aac: %.2f\n\n",
                ours.msPerSecond / ffmpegPcm, ours.msPerSecond / ffmpegAac);
    std::printf("the process's threads at the end: %d; by name, ms of CPU per second:\n", ours.threads);
    for (auto const& [name, thread] : ours.threadsByName)
        std::printf("  %-30s x%-3d %8.2f\n", name.c_str(), thread.first, thread.second);
    return 0;
}

} // namespace

int main(int argc, char** argv)
{
    // The capture manager asks the feature manager, which wants an application object.
    return bench::runWithApplication(argc, argv, "vz_microphone_capture_bench", run);
}

// 1080p30 recording: the movie back end (core::media::recorder::Recorder through a core::SampleSender) against
// ffmpeg encoding the same frames and sound with libx264 and AAC into a QuickTime movie, in one run:
//  - our side: raw 1920x1080 BGRA frames at 30 fps and interleaved float stereo sound at 44100 Hz in 10 ms blocks,
//    pushed at real pace from the main thread; a frame the back end refuses (canReceiveNextVideoFrame() false)
//    counts as dropped and is not sent;
//  - the peer: ffmpeg -f rawvideo -pix_fmt bgra ... -c:v libx264 -preset veryfast -b:v 3000k -g 30 -c:a aac -f mov,
//    reading the same frames and sound from files, as fast as it can; and the same with -pix_fmt yuv420p (ffmpeg
//    otherwise encodes these frames in 4:4:4), and with the writer's x264 options besides;
//  - CPU time (user + system) per frame of each: for our side the whole process and the back end's threads alone
//    (the process less the feeding thread), for ffmpeg its whole process.
//
//     vz_recording_bench [seconds, default 10]
//
// Both movies are read back with ffprobe (frames, duration, bit rate), so that a side that wrote less does not
// look cheaper. Prints one table.

#include "bench/application_main.h"
#include "bench/ffmpeg_cpu.h"
#include "core/core/sample_sender.h"
#include "core/media/recorder/dictionary.h"
#include "core/media/recorder/recorder.h"
#include "core/media/recorder/state.h"
#include "libcore/media/image_sample.h"
#include "tests/support/temp_folder.h"

#include <QImage>
#include <QProcess>
#include <QString>
#include <QStringList>

#include <sys/resource.h>
#include <unistd.h>

#include <chrono>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <memory>
#include <stdexcept>
#include <string>
#include <thread>
#include <vector>

namespace {

using Clock = std::chrono::steady_clock;
using core::media::recorder::Dictionary;
using core::media::recorder::Recorder;
using core::media::recorder::State;

constexpr int kWidth = 1920;
constexpr int kHeight = 1080;
constexpr int kFps = 30;
constexpr int kSampleRate = 44100;
constexpr int kChannels = 2;
// 10 ms of sound a block, as the bench's sound comes.
constexpr int kBlock = kSampleRate / 100;
// One second of distinct frames, repeated: 250 MB in memory and on disk, where ten seconds' worth would be 2.5 GB.
// x264 at this preset looks one frame back, so a repeat a second later gives it nothing to gain.
constexpr int kDistinctFrames = kFps;
constexpr int kBitRate = 3000000;

// A slow pan over a detailed texture (a gradient under coarse noise), a box moving across it, and light noise of
// its own in every frame, as a camera's sensor gives: motion the encoder can follow, and detail it has to spend
// bits on. Opaque, so that the premultiplied frames are plain BGRA bytes.
std::vector<QImage> makeFrames()
{
    std::uint32_t state = 0x9e3779b9u;
    auto next = [&state] {
        state ^= state << 13;
        state ^= state >> 17;
        state ^= state << 5;
        return state;
    };
    int const panX = 12;
    int const panY = 6;
    int const textureWidth = kWidth + panX * kDistinctFrames;
    int const textureHeight = kHeight + panY * kDistinctFrames;
    std::vector<std::uint32_t> texture(std::size_t(textureWidth) * std::size_t(textureHeight));
    for (int y = 0; y < textureHeight; ++y) {
        for (int x = 0; x < textureWidth; ++x) {
            std::uint32_t const noise = next();
            std::uint32_t const r = (std::uint32_t(x * 160 / textureWidth) + (noise & 0x3f)) & 0xff;
            std::uint32_t const g = (std::uint32_t(y * 160 / textureHeight) + ((noise >> 8) & 0x3f)) & 0xff;
            std::uint32_t const b = (std::uint32_t((x + y) & 0x7f) + ((noise >> 16) & 0x3f)) & 0xff;
            texture[std::size_t(y) * std::size_t(textureWidth) + std::size_t(x)] = 0xff000000u | r << 16 | g << 8 | b;
        }
    }
    std::vector<QImage> frames;
    for (int i = 0; i < kDistinctFrames; ++i) {
        QImage image(kWidth, kHeight, QImage::Format_ARGB32_Premultiplied);
        int const boxX = (i * 50) % (kWidth - 300);
        int const boxY = 200 + int(150 * std::sin(i * 0.2));
        for (int y = 0; y < kHeight; ++y) {
            auto* row = reinterpret_cast<std::uint32_t*>(image.scanLine(y));
            std::uint32_t const* source =
                texture.data() + std::size_t(y + panY * i) * std::size_t(textureWidth) + std::size_t(panX * i);
            bool const boxRow = y >= boxY && y < boxY + 300;
            for (int x = 0; x < kWidth; ++x) {
                std::uint32_t pixel = boxRow && x >= boxX && x < boxX + 300 ? 0xffe0c020u : source[x];
                // Up to 7 levels more on each channel, different in each frame.
                std::uint32_t const grain = next() & 0x070707u;
                std::uint32_t const sum = (pixel & 0xf8f8f8u) + grain;
                row[x] = 0xff000000u | sum;
            }
        }
        frames.push_back(image);
    }
    return frames;
}

// A 440 Hz tone sliding up and down with a little noise on it, different on the two channels.
std::vector<float> makeSound(int totalFrames)
{
    std::vector<float> samples(std::size_t(totalFrames) * kChannels);
    std::uint32_t state = 12345;
    double phase = 0;
    for (int n = 0; n < totalFrames; ++n) {
        double const t = double(n) / kSampleRate;
        phase += 2.0 * M_PI * (440.0 + 200.0 * std::sin(t)) / kSampleRate;
        state = state * 1664525u + 1013904223u;
        float const noise = float(int(state >> 16) - 32768) / 32768.0f * 0.02f;
        samples[std::size_t(n) * 2] = 0.4f * float(std::sin(phase)) + noise;
        samples[std::size_t(n) * 2 + 1] = 0.3f * float(std::sin(phase * 1.5)) - noise;
    }
    return samples;
}

void writeFile(std::filesystem::path const& path, void const* data, std::size_t bytes)
{
    std::ofstream out(path, std::ios::binary | std::ios::trunc);
    out.write(static_cast<char const*>(data), std::streamsize(bytes));
    if (!out)
        throw std::runtime_error("cannot write " + path.string());
}

struct MovieFigures
{
    long long frames = 0;
    double duration = 0;
    double bitRate = 0; // kbit/s, of the whole file
};

// What ffprobe reads back from a movie: the video frames counted, the duration and the overall bit rate.
MovieFigures probe(std::filesystem::path const& path)
{
    QProcess ffprobe;
    ffprobe.start(QStringLiteral("ffprobe"), {"-v", "error", "-select_streams", "v:0", "-count_packets",
                                              "-show_entries", "stream=nb_read_packets:format=duration,bit_rate", "-of",
                                              "default=noprint_wrappers=1", QString::fromStdString(path.string())});
    if (!ffprobe.waitForFinished(60000) || ffprobe.exitCode() != 0)
        throw std::runtime_error("ffprobe failed on " + path.string());
    MovieFigures figures;
    for (QByteArray const& line : ffprobe.readAllStandardOutput().split('\n')) {
        QList<QByteArray> const parts = line.trimmed().split('=');
        if (parts.size() != 2)
            continue;
        if (parts[0] == "nb_read_packets")
            figures.frames = parts[1].toLongLong();
        else if (parts[0] == "duration")
            figures.duration = parts[1].toDouble();
        else if (parts[0] == "bit_rate")
            figures.bitRate = parts[1].toDouble() / 1000.0;
    }
    return figures;
}

struct OurFigures
{
    int sent = 0;
    int dropped = 0;
    double processCpu = 0;
    double backEndCpu = 0;
    double wall = 0;
    MovieFigures movie;
};

// The engine's side at real pace: the frames and the sound blocks in time order from this thread, as the video and
// audio threads would send them, through the sample sender into the back end.
OurFigures recordOurs(std::vector<QImage> const& frames, std::vector<float> const& sound, int totalFrames,
                      std::filesystem::path const& file)
{
    Dictionary settings;
    settings.setInputVideoFormat(core::media::PixelFormat::ARGB32_Premultiplied);
    settings.setVideoWidth(kWidth);
    settings.setVideoHeight(kHeight);
    settings.setVideoBitRate(kBitRate);
    settings.setAudioEnabled(true);
    settings.setAudioChannelCount(kChannels);
    settings.setAudioSampleRate(kSampleRate);

    core::SampleSender sender;
    Recorder recorder;
    recorder.setOutputSettings(settings);
    recorder.setOutputFile(QString::fromStdString(file.string()));

    OurFigures figures;
    long long const soundFrames = (long long)(sound.size() / kChannels);
    double const processBefore = bench::cpuSeconds(RUSAGE_SELF);
    double const threadBefore = bench::cpuSeconds(RUSAGE_THREAD);
    auto const start = Clock::now();
    recorder.start();
    sender.registerStealer(&recorder);
    long long frame = 0;
    long long soundAt = 0;
    while (frame < totalFrames || soundAt < soundFrames) {
        auto const frameDue = start + std::chrono::microseconds(frame * 1000000 / kFps);
        auto const soundDue = start + std::chrono::microseconds(soundAt * 1000000 / kSampleRate);
        bool const video = frame < totalFrames && (soundAt >= soundFrames || frameDue <= soundDue);
        std::this_thread::sleep_until(video ? frameDue : soundDue);
        if (video) {
            if (recorder.canReceiveNextVideoFrame()) {
                sender.sendVideoFrame(
                    std::make_shared<core::media::ImageSample>(frames[std::size_t(frame % kDistinctFrames)]));
                ++figures.sent;
            } else {
                ++figures.dropped;
            }
            ++frame;
        } else {
            auto const count = std::uint32_t(std::min<long long>(kBlock, soundFrames - soundAt));
            sender.sendAudioFrame(sound.data() + soundAt * kChannels, count,
                                  std::chrono::milliseconds(soundAt * 1000 / kSampleRate));
            soundAt += count;
        }
    }
    sender.unregisterStealer(&recorder);
    recorder.stop();
    // The writer thread writes what is queued and finishes the file; its threads' time counts up to here.
    auto const deadline = Clock::now() + std::chrono::seconds(120);
    while (recorder.state() != State::Stopped && Clock::now() < deadline)
        std::this_thread::sleep_for(std::chrono::milliseconds(5));
    if (recorder.state() != State::Stopped)
        throw std::runtime_error("the recording did not finish within 120 s");
    figures.wall = std::chrono::duration<double>(Clock::now() - start).count();
    double const thread = bench::cpuSeconds(RUSAGE_THREAD) - threadBefore;
    figures.processCpu = bench::cpuSeconds(RUSAGE_SELF) - processBefore;
    figures.backEndCpu = figures.processCpu - thread;
    if (recorder.lastError() != 0)
        throw std::runtime_error("the recording failed with error " + std::to_string(recorder.lastError()));
    figures.movie = probe(file);
    return figures;
}

int run(int argc, char** argv)
{
    int const secondsToRecord = argc > 1 ? std::atoi(argv[1]) : 10;
    if (secondsToRecord < 1 || secondsToRecord > 600) {
        std::fprintf(stderr, "usage: %s [seconds, 1 to 600, default 10]\n", argv[0]);
        return 2;
    }
    int const totalFrames = secondsToRecord * kFps;

    test_support::TempFolder const temporary;
    std::filesystem::path const& folder = temporary.path();

    std::vector<QImage> const frames = makeFrames();
    std::vector<float> const sound = makeSound(secondsToRecord * kSampleRate);
    {
        std::ofstream out(folder / "frames.bgra", std::ios::binary | std::ios::trunc);
        for (QImage const& image : frames)
            out.write(reinterpret_cast<char const*>(image.constBits()), std::streamsize(image.sizeInBytes()));
        if (!out)
            throw std::runtime_error("cannot write the frames");
    }
    writeFile(folder / "sound.f32", sound.data(), sound.size() * sizeof(float));

    OurFigures const ours = recordOurs(frames, sound, totalFrames, folder / "ours.mov");

    // The same frames (the one-second file read over and over) and the same sound, as the peer's command line has
    // it; then two variants that show where the difference lies. Given bgra frames, ffmpeg picks libx264's nearest
    // format, yuv444p (High 4:4:4, full-size chroma), where the back end's writer encodes yuv420p; and the writer
    // sets no B frames, four threads and a ten-frame look-ahead.
    struct Peer
    {
        char const* label;
        QStringList encoderOptions;
        char const* file;
        double cpu = 0;
        double wall = 0;
        MovieFigures movie;
    };
    std::vector<Peer> peers = {
        {"ffmpeg libx264 veryfast + aac (yuv444p)", {}, "peer.mov", 0, 0, {}},
        {"  the same, -pix_fmt yuv420p", {"-pix_fmt", "yuv420p"}, "peer420.mov", 0, 0, {}},
        {"  yuv420p, the writer's x264 options",
         {"-pix_fmt", "yuv420p", "-bf", "0", "-threads", "4", "-x264-params", "rc-lookahead=10:sync-lookahead=0"},
         "alike.mov",
         0,
         0,
         {}},
    };
    for (Peer& peer : peers) {
        QStringList arguments = {"-nostdin",     "-v",
                                 "error",        "-y",
                                 "-f",           "rawvideo",
                                 "-pix_fmt",     "bgra",
                                 "-s",           QStringLiteral("%1x%2").arg(kWidth).arg(kHeight),
                                 "-r",           QString::number(kFps),
                                 "-stream_loop", QString::number(secondsToRecord - 1),
                                 "-i",           QString::fromStdString((folder / "frames.bgra").string()),
                                 "-f",           "f32le",
                                 "-ar",          QString::number(kSampleRate),
                                 "-ac",          QString::number(kChannels),
                                 "-i",           QString::fromStdString((folder / "sound.f32").string()),
                                 "-c:v",         "libx264",
                                 "-preset",      "veryfast",
                                 "-b:v",         QStringLiteral("%1k").arg(kBitRate / 1000),
                                 "-g",           QString::number(kFps)};
        arguments << peer.encoderOptions << "-c:a"
                  << "aac"
                  << "-f"
                  << "mov" << QString::fromStdString((folder / peer.file).string());
        auto const peerStart = Clock::now();
        peer.cpu = bench::ffmpegCpuSeconds(arguments);
        peer.wall = std::chrono::duration<double>(Clock::now() - peerStart).count();
        peer.movie = probe(folder / peer.file);
    }

    double const perFrameOurs = ours.backEndCpu * 1000.0 / totalFrames;
    double const perFrameProcess = ours.processCpu * 1000.0 / totalFrames;
    auto perFrame = [totalFrames](Peer const& peer) { return peer.cpu * 1000.0 / totalFrames; };
    std::printf("1080p30 recording, %d s (%d frames, sound in %d-frame blocks), 3000 kbit/s H.264 + AAC\n\n",
                secondsToRecord, totalFrames, kBlock);
    std::printf("%-44s %14s %14s %10s %10s %12s\n", "", "CPU ms/frame", "CPU s total", "wall s", "frames", "kbit/s");
    std::printf("%-44s %14.2f %14.2f %10.2f %10lld %12.0f\n", "back end (its threads), real pace", perFrameOurs,
                ours.backEndCpu, ours.wall, ours.movie.frames, ours.movie.bitRate);
    std::printf("%-44s %14.2f %14.2f %10s %10s %12s\n", "  whole process (with the feeding thread)", perFrameProcess,
                ours.processCpu, "", "", "");
    for (Peer const& peer : peers)
        std::printf("%-44s %14.2f %14.2f %10.2f %10lld %12.0f\n", peer.label, perFrame(peer), peer.cpu, peer.wall,
                    peer.movie.frames, peer.movie.bitRate);
    std::printf("\nratio back end / ffmpeg: %.2f (whole process %.2f); against yuv420p: %.2f; against yuv420p with "
                "the writer's options: %.2f\n",
                perFrameOurs / perFrame(peers[0]), perFrameProcess / perFrame(peers[0]),
                perFrameOurs / perFrame(peers[1]), perFrameOurs / perFrame(peers[2]));
    std::printf("frames sent %d, dropped %d (refused by canReceiveNextVideoFrame)\n", ours.sent, ours.dropped);
    std::printf("movie durations: back end %.2f s, ffmpeg %.2f s\n", ours.movie.duration, peers[0].movie.duration);
    return 0;
}

} // namespace

int main(int argc, char** argv)
{
    return bench::runWithApplication(argc, argv, "vz_recording_bench", run);
}

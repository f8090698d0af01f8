// RTMP broadcasting against ffmpeg, in three parts of one run, each publishing to nginx's RTMP module on 127.0.0.1.
//
// Part 1, the send path against ffmpeg's, both publishing the same encoded media:
//  - ffmpeg makes an FLV of N seconds of 1280x720 30 fps H.264 at 3000 kbit/s and AAC;
//  - the bench demuxes it (libavformat, h264_mp4toannexb) into what the encoders hand the broadcaster: Annex B
//    access units with SPS and PPS before each key frame, and raw AAC frames, with their times;
//  - a. our side: one thread publishes those samples at real pace, as the broadcaster thread does: each sample
//    parsed into packets by core::media::rtmp::PacketFactory and each packet written to a
//    core::network::rtmp::Stream; the CPU time of that thread alone (from its first sample to its last);
//  - b. the peer: ffmpeg -re -i <the FLV> -c copy -f flv rtmp://..., its whole process;
//  - ffmpeg's start and probing of the FLV alone, which over a short stream is a good part of its figure;
//  - each side's CPU per second of stream, and nginx's recording of each read back by ffprobe (frames), so that a
//    side that sent less does not look cheaper.
//
// Part 2, one stream to two servers against one: the broadcaster (core::media::rtmp::Broadcaster, with its H.264 and
// AAC encoders) fed 1280x720 30 fps noisy pictures and a tone at real pace through the sample sender, publishing to
// one nginx and then to two; the processor time of this whole process over the same seconds. Beside it, ffmpeg
// encoding the same pictures with the same encoder settings to one nginx (-f flv) and to both (-f tee), its whole
// process. The interface thread turns its event loop meanwhile; its longest gap is reported.
//
// Part 3, opening a stream: on an engine root with a custom server stored, core::facade::Outputs::openBroadcast
// (what the Stream button of a custom server's row calls) until nginx logs the publisher ("publish: name=..."),
// against ffmpeg -re -c copy started until the same line; medians of the rounds, and the event loop's longest gap
// while ours connected.
//
//     vz_rtmp_bench [seconds, default 10] [send|servers|open|all, default all] [rounds of part 3, default 10]
//
// Prints one table per part.

#include "bench/ffmpeg_cpu.h"
#include "bench/percentile.h"
#include "bench/temporary_home.h"
#include "core/core/core.h"
#include "core/core/sample_sender.h"
#include "core/facade/outputs.h"
#include "core/facade/rtmp_servers.h"
#include "core/facade/settings.h"
#include "core/media/rtmp/broadcaster.h"
#include "core/media/rtmp/packet.h"
#include "core/media/rtmp/packet_factory.h"
#include "core/media/rtmp/packet_pool.h"
#include "core/media/rtmp/sample_stealer.h"
#include "core/media/rtmp/stream.h"
#include "libcore/media/image_sample.h"
#include "libcore/media/sample.h"
#include "libcore/settings/encoder.h"
#include "libcore/settings/rtmp_server_info.h"
#include "platform/av/ffmpeg_support.h"
#include "tests/support/nginx_rtmp.h"
#include "tests/support/temp_folder.h"
#include "tests/ui/facaded_root.h"

extern "C" {
#include <libavcodec/avcodec.h>
#include <libavcodec/bsf.h>
#include <libavformat/avformat.h>
}

#include <librtmp/log.h>

#include <QElapsedTimer>
#include <QEventLoop>
#include <QGuiApplication>
#include <QImage>
#include <QProcess>
#include <QString>
#include <QStringList>
#include <QTimer>

#include <csignal>
#include <ctime>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <functional>
#include <memory>
#include <stdexcept>
#include <string>
#include <thread>
#include <vector>

namespace {

using Clock = std::chrono::steady_clock;
using core::media::Sample;
using core::media::SampleType;
using core::media::rtmp::PacketFactory;
using core::media::rtmp::PacketPool;
using core::media::rtmp::ServerInfo;
using core::network::rtmp::Stream;

constexpr int kWidth = 1280;
constexpr int kHeight = 720;
constexpr int kFps = 30;
constexpr int kVideoKbit = 3000;
constexpr int kAudioKbit = 128;

double threadCpuSeconds()
{
    timespec now{};
    clock_gettime(CLOCK_THREAD_CPUTIME_ID, &now);
    return double(now.tv_sec) + double(now.tv_nsec) * 1e-9;
}

// The sound of every stream the bench has ffmpeg make: AAC, stereo, at the broadcast's bit rate.
QStringList aacStereo()
{
    return {"-c:a", "aac", "-b:a", QStringLiteral("%1k").arg(kAudioKbit), "-ac", "2"};
}

// A test picture with moving noise on it, so that the encoder spends its bit rate, and a tone.
void makeFlv(std::filesystem::path const& file, int seconds)
{
    QStringList arguments = {
        "-nostdin",
        "-v",
        "error",
        "-y",
        "-f",
        "lavfi",
        "-i",
        QStringLiteral("testsrc2=size=%1x%2:rate=%3,noise=alls=12:allf=t").arg(kWidth).arg(kHeight).arg(kFps),
        "-f",
        "lavfi",
        "-i",
        "sine=frequency=440:sample_rate=44100",
        "-t",
        QString::number(seconds),
        "-c:v",
        "libx264",
        "-preset",
        "veryfast",
        "-b:v",
        QStringLiteral("%1k").arg(kVideoKbit),
        "-maxrate",
        QStringLiteral("%1k").arg(kVideoKbit),
        "-bufsize",
        QStringLiteral("%1k").arg(2 * kVideoKbit),
        "-g",
        QString::number(2 * kFps),
        "-bf",
        "0",
        "-pix_fmt",
        "yuv420p"};
    arguments << aacStereo() << "-f"
              << "flv" << QString::fromStdString(file.string());
    bench::ffmpegCpuSeconds(arguments);
}

std::shared_ptr<Sample> sampleOf(SampleType type, std::uint8_t const* data, int size, std::int64_t timestampMs)
{
    auto sample = std::make_shared<Sample>(std::uint64_t(size));
    std::memcpy(sample->data(), data, std::size_t(size));
    sample->type = type;
    sample->timestamp = std::chrono::milliseconds(timestampMs);
    return sample;
}

struct Media
{
    // Video and sound in the order they are sent: by time, sound first at equal times.
    std::vector<std::shared_ptr<Sample>> samples;
    int videoFrames = 0;
    int audioFrames = 0;
    std::int64_t lastMs = 0;
};

// The FLV's packets as the encoders hand them over: H.264 turned into Annex B by the bitstream filter (which puts
// the SPS and PPS before each key frame), AAC as it is in FLV (raw frames, no ADTS header), times in ms.
Media demux(std::filesystem::path const& file)
{
    AVFormatContext* format = nullptr;
    int result = avformat_open_input(&format, file.c_str(), nullptr, nullptr);
    if (result < 0)
        throw std::runtime_error("cannot open " + file.string() + ": " + platform::av::ffmpeg::errorText(result));
    std::unique_ptr<AVFormatContext, void (*)(AVFormatContext*)> formatGuard(
        format, [](AVFormatContext* f) { avformat_close_input(&f); });
    if ((result = avformat_find_stream_info(format, nullptr)) < 0)
        throw std::runtime_error("cannot read the streams: " + platform::av::ffmpeg::errorText(result));
    int const videoIndex = av_find_best_stream(format, AVMEDIA_TYPE_VIDEO, -1, -1, nullptr, 0);
    int const audioIndex = av_find_best_stream(format, AVMEDIA_TYPE_AUDIO, -1, -1, nullptr, 0);
    if (videoIndex < 0 || audioIndex < 0)
        throw std::runtime_error("the FLV lacks video or sound");

    AVBitStreamFilter const* filter = av_bsf_get_by_name("h264_mp4toannexb");
    AVBSFContext* bsf = nullptr;
    if (!filter || av_bsf_alloc(filter, &bsf) < 0)
        throw std::runtime_error("no h264_mp4toannexb filter");
    std::unique_ptr<AVBSFContext, void (*)(AVBSFContext*)> bsfGuard(bsf, [](AVBSFContext* b) { av_bsf_free(&b); });
    avcodec_parameters_copy(bsf->par_in, format->streams[videoIndex]->codecpar);
    bsf->time_base_in = format->streams[videoIndex]->time_base;
    if ((result = av_bsf_init(bsf)) < 0)
        throw std::runtime_error("cannot start h264_mp4toannexb: " + platform::av::ffmpeg::errorText(result));

    AVRational const ms{1, 1000};
    Media media;
    std::vector<std::shared_ptr<Sample>> video;
    std::vector<std::shared_ptr<Sample>> audio;
    AVPacket* packet = av_packet_alloc();
    std::unique_ptr<AVPacket, void (*)(AVPacket*)> packetGuard(packet, [](AVPacket* p) { av_packet_free(&p); });
    auto drainFilter = [&] {
        while (av_bsf_receive_packet(bsf, packet) == 0) {
            std::int64_t const t =
                av_rescale_q(packet->pts != AV_NOPTS_VALUE ? packet->pts : packet->dts, bsf->time_base_out, ms);
            video.push_back(sampleOf(SampleType::EncodedVideo, packet->data, packet->size, t));
            av_packet_unref(packet);
        }
    };
    while (av_read_frame(format, packet) >= 0) {
        if (packet->stream_index == videoIndex) {
            if ((result = av_bsf_send_packet(bsf, packet)) < 0)
                throw std::runtime_error("h264_mp4toannexb refused a packet: " +
                                         platform::av::ffmpeg::errorText(result));
            drainFilter();
        } else if (packet->stream_index == audioIndex) {
            std::int64_t const t = av_rescale_q(packet->pts, format->streams[audioIndex]->time_base, ms);
            audio.push_back(sampleOf(SampleType::EncodedAudio, packet->data, packet->size, t));
            av_packet_unref(packet);
        } else {
            av_packet_unref(packet);
        }
    }
    av_bsf_send_packet(bsf, nullptr);
    drainFilter();

    // The broadcaster's factory makes its AVC sequence header from the SPS and PPS in the stream, so every key
    // frame must carry them, as the encoder's do.
    for (auto const& sample : video) {
        bool idr = false, sps = false, pps = false;
        for (auto const& unit : PacketFactory::splitUnits(sample->data(), sample->length())) {
            idr = idr || unit->type == 5;
            sps = sps || unit->type == 7;
            pps = pps || unit->type == 8;
        }
        if (idr && !(sps && pps))
            throw std::runtime_error("a key frame without SPS and PPS at " + std::to_string(sample->timestamp.count()) +
                                     " ms");
    }

    media.videoFrames = int(video.size());
    media.audioFrames = int(audio.size());
    std::size_t v = 0;
    std::size_t a = 0;
    while (v < video.size() || a < audio.size()) {
        bool const audioNext = a < audio.size() && (v >= video.size() || audio[a]->timestamp <= video[v]->timestamp);
        media.samples.push_back(audioNext ? audio[a++] : video[v++]);
    }
    if (!media.samples.empty())
        media.lastMs = media.samples.back()->timestamp.count();
    return media;
}

// Frames of nginx's recording of one stream, as ffprobe counts them.
long long recordedFrames(std::filesystem::path const& file)
{
    QProcess ffprobe;
    ffprobe.start(QStringLiteral("ffprobe"),
                  {"-v", "error", "-select_streams", "v:0", "-count_packets", "-show_entries", "stream=nb_read_packets",
                   "-of", "csv=p=0", QString::fromStdString(file.string())});
    if (!ffprobe.waitForFinished(60000) || ffprobe.exitCode() != 0)
        return -1;
    return ffprobe.readAllStandardOutput().trimmed().toLongLong();
}

struct OurFigures
{
    double threadCpu = 0;
    double wall = 0;
    long long packets = 0;
    bool failed = false;
};

// The broadcaster thread's work for one server, at real pace: each sample at its time parsed into packets, the AAC
// sequence header before the first sound, every packet written, the packets given back to the pool.
OurFigures publishOurs(Media const& media, Stream& stream, QSharedPointer<PacketPool> const& pool)
{
    OurFigures figures;
    std::thread publisher([&] {
        try {
            PacketFactory factory(pool);
            bool audioHeaderSent = false;
            double const cpuBefore = threadCpuSeconds();
            auto const start = Clock::now();
            for (auto const& sample : media.samples) {
                std::this_thread::sleep_until(start + sample->timestamp);
                auto const packets = factory.parse(sample.get());
                bool const audio = sample->type == SampleType::EncodedAudio;
                for (auto const& packet : packets) {
                    if (audio && !audioHeaderSent) {
                        if (auto header = factory.audioKeyFrame()) {
                            stream.write(header);
                            audioHeaderSent = true;
                        }
                    }
                    stream.write(packet);
                    ++figures.packets;
                }
                for (auto const& packet : packets)
                    pool->release(packet);
            }
            figures.threadCpu = threadCpuSeconds() - cpuBefore;
            figures.wall = std::chrono::duration<double>(Clock::now() - start).count();
        } catch (std::exception const& error) {
            std::fprintf(stderr, "publishing failed: %s\n", error.what());
            figures.failed = true;
        }
    });
    publisher.join();
    return figures;
}

// Part 1: the send path for one server against ffmpeg -re -c copy of the same FLV.
void runSendPath(int seconds, std::filesystem::path const& folder)
{

    std::filesystem::path const flv = folder / "media.flv";
    makeFlv(flv, seconds);
    Media const media = demux(flv);
    if (media.samples.empty())
        throw std::runtime_error("the FLV holds no samples");
    double const streamSeconds = double(media.lastMs) / 1000.0;
    auto const flvBytes = std::filesystem::file_size(flv);

    test_support::NginxRtmpServer nginx;
    std::string const tag = std::to_string(::getpid());
    std::string const oursKey = "bench-ours-" + tag;
    std::string const peerKey = "bench-ffmpeg-" + tag;

    QSharedPointer<PacketPool> const pool = QSharedPointer<PacketPool>::create();
    Stream::StreamOptions options;
    options.videoBitrate = kVideoKbit;
    options.frameRate = kFps;
    options.audioBitrate = kAudioKbit;
    options.width = kWidth;
    options.height = kHeight;
    options.audioBitrateType = 0;
    OurFigures ours;
    {
        ServerInfo const server(QStringLiteral("bench"), QStringLiteral("Bench server"),
                                QString::fromStdString(nginx.url("live")), QString::fromStdString(oursKey), false,
                                QString(), QString());
        Stream stream(server, options, pool);
        int ready = 0;
        int errors = 0;
        QObject::connect(&stream, &Stream::ready, [&ready](ServerInfo const&) { ++ready; });
        QObject::connect(&stream, &Stream::error, [&errors](ServerInfo const&) { ++errors; });
        stream.connectToHost();
        if (ready != 1)
            throw std::runtime_error("the stream did not connect to nginx: " + nginx.errorLog());
        ours = publishOurs(media, stream, pool);
        if (ours.failed || errors > 0)
            throw std::runtime_error("publishing through the stream failed (" + std::to_string(errors) +
                                     " errors reported)");
    }
    if (!nginx.waitForPublisherGone(oursKey))
        std::fputs("nginx did not see our publisher go\n", stderr);

    auto const peerStart = Clock::now();
    double const peerCpu =
        bench::ffmpegCpuSeconds({"-nostdin", "-v", "error", "-re", "-i", QString::fromStdString(flv.string()), "-c",
                                 "copy", "-f", "flv", QString::fromStdString(nginx.url("live") + "/" + peerKey)});
    double const peerWall = std::chrono::duration<double>(Clock::now() - peerStart).count();
    if (!nginx.waitForPublisherGone(peerKey))
        std::fputs("nginx did not see ffmpeg's publisher go\n", stderr);

    // What ffmpeg spends before it sends anything (its start, opening and probing the FLV), taken alone: one frame
    // copied into a file. Over a stream of ten seconds it is a good part of the peer's figure.
    double const peerStartCpu = bench::ffmpegCpuSeconds(
        {"-nostdin", "-v", "error", "-y", "-i", QString::fromStdString(flv.string()), "-frames:v", "1", "-c", "copy",
         "-f", "flv", QString::fromStdString((folder / "one.flv").string())});

    long long const oursRecorded = recordedFrames(nginx.recording(oursKey));
    long long const peerRecorded = recordedFrames(nginx.recording(peerKey));

    double const oursPerSecond = ours.threadCpu * 1000.0 / streamSeconds;
    double const peerPerSecond = peerCpu * 1000.0 / streamSeconds;
    std::printf("RTMP send path to nginx on 127.0.0.1: %.2f s of %dx%d %d fps H.264 (%d frames) + AAC (%d frames), "
                "FLV of %.0f kbit/s\n\n",
                streamSeconds, kWidth, kHeight, kFps, media.videoFrames, media.audioFrames,
                double(flvBytes) * 8.0 / 1000.0 / streamSeconds);
    std::printf("%-58s %16s %12s %10s %16s\n", "", "CPU ms/s stream", "CPU s total", "wall s", "frames recorded");
    std::printf("%-58s %16.2f %12.3f %10.2f %16lld\n", "a. PacketFactory + Stream, the publishing thread",
                oursPerSecond, ours.threadCpu, ours.wall, oursRecorded);
    std::printf("%-58s %16.2f %12.3f %10.2f %16lld\n", "b. ffmpeg -re -c copy -f flv, whole process", peerPerSecond,
                peerCpu, peerWall, peerRecorded);
    double const peerSteady = (peerCpu - peerStartCpu) * 1000.0 / streamSeconds;
    std::printf("%-58s %16.2f %12.3f\n", "   ffmpeg's start and probing alone (one frame, no -re)",
                peerStartCpu * 1000.0 / streamSeconds, peerStartCpu);
    std::printf("%-58s %16.2f\n", "   b less its start", peerSteady);
    std::printf("\nratio ours / ffmpeg: %.2f; against ffmpeg less its start: %.2f; %lld packets written by ours\n",
                oursPerSecond / peerPerSecond, oursPerSecond / peerSteady, ours.packets);
}

// The interface thread's event loop, timed: the longest gap between two turns of a 1 ms timer while the watch runs,
// counted from start(), so that a call made on the thread before a wait (one that opens a stream, say) is in it.
class LoopWatch
{
public:
    LoopWatch()
    {
        m_timer.setTimerType(Qt::PreciseTimer);
        m_timer.setInterval(1);
        QObject::connect(&m_timer, &QTimer::timeout, [this] { tick(); });
    }

    void start()
    {
        m_longest = 0;
        m_since.start();
        m_timer.start();
    }
    void stop() { m_timer.stop(); }
    qint64 longestMs() const { return m_longest; }

    // Turns the loop until `done` holds; false when `ms` passed first. The watch must run.
    bool runUntil(std::function<bool()> const& done, int ms)
    {
        if (done())
            return true;
        m_until = done;
        m_limitMs = ms;
        m_met = false;
        m_deadline.start();
        m_loop.exec();
        m_until = nullptr;
        return m_met;
    }

private:
    void tick()
    {
        m_longest = std::max(m_longest, m_since.restart());
        if (!m_until)
            return;
        if (m_until()) {
            m_met = true;
            m_loop.quit();
        } else if (m_deadline.elapsed() > m_limitMs) {
            m_loop.quit();
        }
    }

    QTimer m_timer;
    QEventLoop m_loop;
    QElapsedTimer m_since;
    QElapsedTimer m_deadline;
    std::function<bool()> m_until;
    int m_limitMs = 0;
    bool m_met = false;
    qint64 m_longest = 0;
};

// Part 2's pictures: a loop of a second of 1280x720 noise, each picture its own, so that the encoder spends its bit
// rate on every one; and 10 ms of a 1 kHz tone, which repeats without a seam (441 samples are ten periods).
constexpr int kLoopPictures = kFps;
constexpr int kBlockFrames = 441;

struct Pictures
{
    std::vector<QImage> images;
    std::vector<float> block;
};

Pictures makePictures()
{
    Pictures pictures;
    std::uint32_t seed = 1;
    for (int i = 0; i < kLoopPictures; ++i) {
        QImage image(kWidth, kHeight, QImage::Format_ARGB32);
        for (int y = 0; y < kHeight; ++y) {
            auto* row = reinterpret_cast<std::uint32_t*>(image.scanLine(y));
            for (int x = 0; x < kWidth; ++x) {
                seed = seed * 1664525u + 1013904223u;
                // A gradient that moves with the picture's number, under noise of a quarter of the range.
                std::uint32_t const base = std::uint32_t((x + 8 * i) * 160 / kWidth);
                std::uint32_t const r = base + ((seed >> 26) & 63u);
                std::uint32_t const g = base + ((seed >> 20) & 63u);
                std::uint32_t const b = base + ((seed >> 14) & 63u);
                row[x] = 0xff000000u | (r << 16) | (g << 8) | b;
            }
        }
        pictures.images.push_back(image);
    }
    pictures.block.resize(2 * kBlockFrames);
    for (int i = 0; i < kBlockFrames; ++i)
        pictures.block[2 * i] = pictures.block[2 * i + 1] =
            0.4f * static_cast<float>(std::sin(2.0 * M_PI * 1000.0 * i / 44100.0));
    return pictures;
}

// The same pictures for ffmpeg: raw BGRA, as Format_ARGB32 lies in memory.
void writeRawPictures(Pictures const& pictures, std::filesystem::path const& file)
{
    std::ofstream out(file, std::ios::binary);
    for (QImage const& image : pictures.images)
        out.write(reinterpret_cast<char const*>(image.constBits()), image.sizeInBytes());
    if (!out)
        throw std::runtime_error("cannot write " + file.string());
}

std::int64_t steadyMs()
{
    return std::chrono::duration_cast<std::chrono::milliseconds>(Clock::now().time_since_epoch()).count();
}

// The video and audio threads' part, at real pace for `seconds`: pictures at 30 a second, sound in 10 ms blocks,
// stamped by the monotonic clock as the engine stamps them.
void feed(core::SampleSender& sender, Pictures const& pictures, int seconds)
{
    std::int64_t const start = steadyMs();
    std::int64_t const end = start + seconds * 1000;
    std::int64_t frames = 0;
    std::int64_t blocks = 0;
    for (;;) {
        std::int64_t const nextVideo = start + frames * 1000 / kFps;
        std::int64_t const nextAudio = start + blocks * 10;
        std::int64_t const next = std::min(nextVideo, nextAudio);
        if (next >= end)
            return;
        std::this_thread::sleep_until(Clock::time_point(std::chrono::milliseconds(next)));
        if (nextAudio <= nextVideo) {
            sender.sendAudioFrame(pictures.block.data(), kBlockFrames, std::chrono::milliseconds(nextAudio));
            ++blocks;
        } else {
            auto frame =
                std::make_shared<core::media::ImageSample>(pictures.images[std::size_t(frames % kLoopPictures)]);
            frame->m_startTime = std::chrono::milliseconds(nextVideo);
            frame->m_endTime = std::chrono::milliseconds(nextVideo + 1000 / kFps);
            sender.sendVideoFrame(frame);
            ++frames;
        }
    }
}

struct BroadcastFigures
{
    double cpu = 0;
    double wall = 0;
    qint64 longestStallMs = 0;
};

// One broadcaster, as the engine has, to every server given: connected (from the interface thread, whose loop
// turns meanwhile), fed for `seconds`, and the servers removed again. The CPU is this process's over the feeding.
BroadcastFigures broadcastTo(std::vector<ServerInfo> const& servers, Pictures const& pictures, int seconds)
{
    using core::media::rtmp::Broadcaster;
    Broadcaster broadcaster;
    core::media::encoder::AACEncoderOptions audio;
    audio.bitrateType = core::media::encoder::AACBitrateType::Constant;
    audio.bitRate = kAudioKbit;
    broadcaster.setOptions(kVideoKbit, QSize(kWidth, kHeight), kFps, audio);
    std::atomic<int> begins{0};
    std::atomic<int> ends{0};
    std::atomic<int> failures{0};
    QObject::connect(&broadcaster, &Broadcaster::broadcastingBegins, [&begins](ServerInfo const&) { ++begins; });
    QObject::connect(&broadcaster, &Broadcaster::broadcastingEnds, [&ends](ServerInfo const&) { ++ends; });
    QObject::connect(&broadcaster, &Broadcaster::errorBeginningBroadcasting,
                     [&failures](ServerInfo const&) { ++failures; });
    core::SampleSender sender;
    sender.registerStealer(broadcaster.getSampleStealer());

    LoopWatch watch;
    watch.start();
    for (ServerInfo const& server : servers)
        broadcaster.addServer(server);
    int const count = int(servers.size());
    if (!watch.runUntil([&] { return begins == count && broadcaster.isGrabbing(); }, 15000))
        throw std::runtime_error("the broadcaster did not connect to every server");

    BroadcastFigures figures;
    double const cpuBefore = bench::cpuSeconds(RUSAGE_SELF);
    auto const started = Clock::now();
    std::atomic<bool> fed{false};
    std::thread feeder([&] {
        feed(sender, pictures, seconds);
        fed = true;
    });
    watch.runUntil([&] { return fed.load(); }, (seconds + 60) * 1000);
    feeder.join();
    figures.cpu = bench::cpuSeconds(RUSAGE_SELF) - cpuBefore;
    figures.wall = std::chrono::duration<double>(Clock::now() - started).count();

    for (ServerInfo const& server : servers)
        broadcaster.removeServer(server);
    if (!watch.runUntil([&] { return ends == count; }, 15000))
        std::fputs("the broadcaster did not report the end of every broadcast\n", stderr);
    watch.stop();
    figures.longestStallMs = watch.longestMs();
    sender.unregisterStealer(broadcaster.getSampleStealer());
    if (failures != 0)
        throw std::runtime_error(std::to_string(failures.load()) + " broadcasts failed");
    return figures;
}

// ffmpeg encoding the same pictures (looped) and the same tone with the broadcaster's encoder settings: libx264
// veryfast, high profile, no B frames, a key frame every 2 s and no scene cuts, a look-ahead of 10, 4 threads,
// 3000 kbit/s; AAC at 128 kbit/s.
QStringList ffmpegEncoding(std::filesystem::path const& raw, int seconds)
{
    QStringList arguments = {"-nostdin",
                             "-v",
                             "error",
                             "-re",
                             "-f",
                             "rawvideo",
                             "-video_size",
                             QStringLiteral("%1x%2").arg(kWidth).arg(kHeight),
                             "-framerate",
                             QString::number(kFps),
                             "-pix_fmt",
                             "bgra",
                             "-stream_loop",
                             "-1",
                             "-i",
                             QString::fromStdString(raw.string()),
                             "-re",
                             "-f",
                             "lavfi",
                             "-i",
                             "sine=frequency=1000:sample_rate=44100",
                             "-map",
                             "0:v",
                             "-map",
                             "1:a",
                             "-c:v",
                             "libx264",
                             "-preset",
                             "veryfast",
                             "-profile:v",
                             "high",
                             "-bf",
                             "0",
                             "-g",
                             QString::number(2 * kFps),
                             "-keyint_min",
                             QString::number(2 * kFps),
                             "-sc_threshold",
                             "0",
                             "-rc-lookahead",
                             "10",
                             "-x264-params",
                             "sync-lookahead=0",
                             "-threads",
                             "4",
                             "-b:v",
                             QStringLiteral("%1k").arg(kVideoKbit),
                             "-pix_fmt",
                             "yuv420p",
                             "-ar",
                             "44100"};
    arguments << aacStereo() << "-t" << QString::number(seconds);
    return arguments;
}

struct PeerFigures
{
    double cpu = 0;
    double wall = 0;
};

PeerFigures runFfmpeg(QStringList const& arguments)
{
    auto const started = Clock::now();
    PeerFigures figures;
    figures.cpu = bench::ffmpegCpuSeconds(arguments);
    figures.wall = std::chrono::duration<double>(Clock::now() - started).count();
    return figures;
}

ServerInfo serverOn(test_support::NginxRtmpServer const& nginx, std::string const& key)
{
    return ServerInfo(QString::fromStdString(key), QString::fromStdString(key),
                      QString::fromStdString(nginx.url("live")), QString::fromStdString(key), false, QString(),
                      QString());
}

void waitForGone(test_support::NginxRtmpServer const& nginx, std::string const& key)
{
    if (!nginx.waitForPublisherGone(key, 20000))
        std::fprintf(stderr, "nginx did not see the publisher of %s go\n", key.c_str());
}

// Part 2's rounds: each side's one-server and two-server runs alternate, so that a change in the machine's load
// meanwhile falls on both alike.
constexpr int kServerRounds = 3;

// Totals over the rounds of one kind of run.
struct RunTotals
{
    double cpu = 0;
    double wall = 0;
    qint64 longestStallMs = 0;
    long long framesFirst = 0;
    long long framesSecond = 0;
};

// Part 2: one stream to one nginx and to two, ours and ffmpeg's, alternating.
void runTwoServers(int seconds, std::filesystem::path const& folder)
{
    Pictures const pictures = makePictures();
    std::filesystem::path const raw = folder / "pictures.bgra";
    writeRawPictures(pictures, raw);

    test_support::NginxRtmpServer first;
    test_support::NginxRtmpServer second;
    RunTotals oursOne, oursTwo, peerOne, peerTwo;
    auto const add = [](RunTotals& totals, double cpu, double wall, qint64 stall) {
        totals.cpu += cpu;
        totals.wall += wall;
        totals.longestStallMs = std::max(totals.longestStallMs, stall);
    };
    for (int round = 0; round < kServerRounds; ++round) {
        std::string const tag = std::to_string(::getpid()) + "-" + std::to_string(round);
        std::string const oneKey = "servers-one-" + tag;
        std::string const twoKeyA = "servers-two-a-" + tag;
        std::string const twoKeyB = "servers-two-b-" + tag;
        std::string const peerOneKey = "servers-ffmpeg-one-" + tag;
        std::string const peerTwoKeyA = "servers-ffmpeg-tee-a-" + tag;
        std::string const peerTwoKeyB = "servers-ffmpeg-tee-b-" + tag;

        BroadcastFigures const one = broadcastTo({serverOn(first, oneKey)}, pictures, seconds);
        add(oursOne, one.cpu, one.wall, one.longestStallMs);
        waitForGone(first, oneKey);
        oursOne.framesFirst += recordedFrames(first.recording(oneKey));

        BroadcastFigures const two =
            broadcastTo({serverOn(first, twoKeyA), serverOn(second, twoKeyB)}, pictures, seconds);
        add(oursTwo, two.cpu, two.wall, two.longestStallMs);
        waitForGone(first, twoKeyA);
        waitForGone(second, twoKeyB);
        oursTwo.framesFirst += recordedFrames(first.recording(twoKeyA));
        oursTwo.framesSecond += recordedFrames(second.recording(twoKeyB));

        QStringList toOne = ffmpegEncoding(raw, seconds);
        toOne << "-f"
              << "flv" << QString::fromStdString(first.url("live") + "/" + peerOneKey);
        PeerFigures const peerToOne = runFfmpeg(toOne);
        add(peerOne, peerToOne.cpu, peerToOne.wall, 0);
        waitForGone(first, peerOneKey);
        peerOne.framesFirst += recordedFrames(first.recording(peerOneKey));

        QStringList tee = ffmpegEncoding(raw, seconds);
        // The tee muxer hands each FLV output the parameter sets from the encoders' global headers.
        tee << "-flags"
            << "+global_header"
            << "-f"
            << "tee"
            << QString::fromStdString("[f=flv]" + first.url("live") + "/" + peerTwoKeyA + "|[f=flv]" +
                                      second.url("live") + "/" + peerTwoKeyB);
        PeerFigures const peerToTwo = runFfmpeg(tee);
        add(peerTwo, peerToTwo.cpu, peerToTwo.wall, 0);
        waitForGone(first, peerTwoKeyA);
        waitForGone(second, peerTwoKeyB);
        peerTwo.framesFirst += recordedFrames(first.recording(peerTwoKeyA));
        peerTwo.framesSecond += recordedFrames(second.recording(peerTwoKeyB));
    }

    double const streamSeconds = double(seconds) * kServerRounds;
    auto const perSecond = [streamSeconds](RunTotals const& totals) { return totals.cpu * 1000.0 / streamSeconds; };
    std::printf("\nOne stream to two nginx servers on 127.0.0.1 against one: %d rounds of %d s of %dx%d %d fps noisy "
                "pictures encoded at %d kbit/s + AAC %d kbit/s, the runs alternating\n\n",
                kServerRounds, seconds, kWidth, kHeight, kFps, kVideoKbit, kAudioKbit);
    std::printf("%-58s %16s %12s %10s %16s %10s\n", "", "CPU ms/s stream", "CPU s total", "wall s", "frames recorded",
                "UI stall");
    std::printf("%-58s %16.2f %12.3f %10.2f %16lld %7lld ms\n", "a1. broadcaster, whole process, one server",
                perSecond(oursOne), oursOne.cpu, oursOne.wall, oursOne.framesFirst,
                static_cast<long long>(oursOne.longestStallMs));
    std::printf("%-58s %16.2f %12.3f %10.2f %7lld + %6lld %7lld ms\n", "a2. broadcaster, whole process, two servers",
                perSecond(oursTwo), oursTwo.cpu, oursTwo.wall, oursTwo.framesFirst, oursTwo.framesSecond,
                static_cast<long long>(oursTwo.longestStallMs));
    std::printf("%-58s %16.2f %12.3f %10.2f %16lld\n", "b1. ffmpeg -re libx264 -f flv, whole process, one server",
                perSecond(peerOne), peerOne.cpu, peerOne.wall, peerOne.framesFirst);
    std::printf("%-58s %16.2f %12.3f %10.2f %7lld + %6lld\n",
                "b2. ffmpeg -re libx264 -f tee, whole process, two servers", perSecond(peerTwo), peerTwo.cpu,
                peerTwo.wall, peerTwo.framesFirst, peerTwo.framesSecond);
    std::printf("\nratio two servers / one: ours %.3f (goal at most 1.15), ffmpeg -f tee %.3f; the second server "
                "costs ours %.2f ms/s; ours / ffmpeg: one server %.2f, two servers %.2f\n",
                oursTwo.cpu / oursOne.cpu, peerTwo.cpu / peerOne.cpu, perSecond(oursTwo) - perSecond(oursOne),
                oursOne.cpu / peerOne.cpu, oursTwo.cpu / peerTwo.cpu);
}

// Polls nginx's log every millisecond, on a thread of its own, for a line that holds `text`, and notes when it
// came.
class LogWatch
{
public:
    LogWatch(test_support::NginxRtmpServer const& nginx, std::string text)
        : m_thread([this, &nginx, text = std::move(text)] {
              auto const deadline = Clock::now() + std::chrono::seconds(20);
              while (!m_stop && Clock::now() < deadline) {
                  if (nginx.errorLog().find(text) != std::string::npos) {
                      m_at = Clock::now();
                      m_found = true;
                      return;
                  }
                  std::this_thread::sleep_for(std::chrono::milliseconds(1));
              }
          })
    {}
    ~LogWatch()
    {
        m_stop = true;
        m_thread.join();
    }
    LogWatch(LogWatch const&) = delete;
    LogWatch& operator=(LogWatch const&) = delete;

    bool found() const { return m_found; }
    // When the line was seen; only once found().
    Clock::time_point at() const { return m_at; }

private:
    std::atomic<bool> m_stop{false};
    std::atomic<bool> m_found{false};
    Clock::time_point m_at{};
    std::thread m_thread;
};

std::string publishLine(std::string const& key)
{
    return " publish: name='" + key + "'";
}

// Part 3: opening a stream to nginx's publish line, ours through the engine root's facade and ffmpeg -re.
void runOpening(int rounds, std::filesystem::path const& folder)
{
    std::filesystem::path const flv = folder / "open.flv";
    if (!std::filesystem::exists(flv))
        makeFlv(flv, 3);
    test_support::NginxRtmpServer nginx;
    test_support::FacadedRoot root;
    core::facade::Outputs& outputs = root.facades.outputs();
    core::facade::RtmpServers& store = root.facades.settings().rtmpServers();
    std::string const tag = std::to_string(::getpid());
    QString const uid = QStringLiteral("bench-open");

    std::vector<double> ours;
    std::vector<double> peer;
    qint64 longestStall = 0;
    LoopWatch watch;
    for (int round = 0; round < rounds; ++round) {
        std::string const key = "open-ours-" + tag + "-" + std::to_string(round);
        if (!store.setServers(
                {core::facade::RtmpServer{uid, QStringLiteral("Bench"), QString::fromStdString(nginx.url("live")),
                                          QString::fromStdString(key), false, QString(), QString()}}))
            throw std::runtime_error("the custom server was not stored");
        watch.start();
        LogWatch line(nginx, publishLine(key));
        auto const started = Clock::now();
        if (!outputs.openBroadcast(uid))
            throw std::runtime_error("the stored server has no stream to open");
        if (!watch.runUntil([&] { return line.found(); }, 20000))
            throw std::runtime_error("nginx did not log our publisher: " + nginx.errorLog());
        longestStall = std::max(longestStall, watch.longestMs());
        ours.push_back(std::chrono::duration<double, std::milli>(line.at() - started).count());
        outputs.closeBroadcast(uid);
        if (!watch.runUntil([&] { return outputs.broadcastState() == core::facade::BroadcastState::Closed; }, 20000))
            throw std::runtime_error("the stream did not close");
        watch.stop();
        waitForGone(nginx, key);
    }
    for (int round = 0; round < rounds; ++round) {
        std::string const key = "open-ffmpeg-" + tag + "-" + std::to_string(round);
        LogWatch line(nginx, publishLine(key));
        QProcess ffmpeg;
        ffmpeg.setProcessChannelMode(QProcess::ForwardedErrorChannel);
        auto const started = Clock::now();
        ffmpeg.start(bench::ffmpegProgram(),
                     {"-nostdin", "-v", "error", "-re", "-i", QString::fromStdString(flv.string()), "-c", "copy", "-f",
                      "flv", QString::fromStdString(nginx.url("live") + "/" + key)});
        auto const deadline = started + std::chrono::seconds(20);
        while (!line.found() && Clock::now() < deadline)
            std::this_thread::sleep_for(std::chrono::milliseconds(1));
        if (!line.found())
            throw std::runtime_error("nginx did not log ffmpeg's publisher: " + nginx.errorLog());
        peer.push_back(std::chrono::duration<double, std::milli>(line.at() - started).count());
        ffmpeg.kill();
        ffmpeg.waitForFinished(10000);
        waitForGone(nginx, key);
    }

    std::printf("\nOpening a stream to nginx on 127.0.0.1 until its publish line, %d rounds each\n\n", rounds);
    std::printf("%-58s %10s %10s %10s %12s\n", "", "median ms", "min ms", "max ms", "UI stall");
    std::printf("%-58s %10.2f %10.2f %10.2f %9lld ms\n", "a. Outputs::openBroadcast of a stored custom server",
                bench::percentile(ours, 0.5), *std::min_element(ours.begin(), ours.end()),
                *std::max_element(ours.begin(), ours.end()), static_cast<long long>(longestStall));
    std::printf("%-58s %10.2f %10.2f %10.2f\n", "b. ffmpeg -re -i <FLV> -c copy -f flv, from its start",
                bench::percentile(peer, 0.5), *std::min_element(peer.begin(), peer.end()),
                *std::max_element(peer.begin(), peer.end()));
    std::printf("\nratio ours / ffmpeg (medians): %.2f (goal at most 1.5)\n",
                bench::percentile(ours, 0.5) / bench::percentile(peer, 0.5));
}

int run(int argc, char** argv)
{
    int const seconds = argc > 1 ? std::atoi(argv[1]) : 10;
    std::string const part = argc > 2 ? argv[2] : "all";
    int const rounds = argc > 3 ? std::atoi(argv[3]) : 10;
    if (seconds < 2 || seconds > 600 || rounds < 1 || rounds > 1000 ||
        (part != "send" && part != "servers" && part != "open" && part != "all")) {
        std::fprintf(stderr,
                     "usage: %s [seconds, 2 to 600, default 10] [send|servers|open|all, default all] "
                     "[rounds of open, 1 to 1000, default 10]\n",
                     argv[0]);
        return 2;
    }
    // As the program does: a write to a server that went away fails instead of ending the process.
    std::signal(SIGPIPE, SIG_IGN);

    test_support::TempFolder const temporary;
    std::filesystem::path const& folder = temporary.path();
    if (part == "send" || part == "all") {
        // librtmp stays quiet; at its debug level it would write the play path into its lines. (The broadcaster
        // of the other parts sets its own level.)
        RTMP_LogSetLevel(RTMP_LOGERROR);
        runSendPath(seconds, folder);
    }
    if (part == "servers" || part == "all")
        runTwoServers(seconds, folder);
    if (part == "open" || part == "all")
        runOpening(rounds, folder);
    return 0;
}
} // namespace

int main(int argc, char** argv)
{
    // The engine root of part 3 keeps its settings in a temporary home and wants a GUI application (offscreen
    // without a display); the interface thread's event loop runs in parts 2 and 3.
    return bench::runWithTemporaryHome<QGuiApplication>(argc, argv, "vz_rtmp_bench", run);
}

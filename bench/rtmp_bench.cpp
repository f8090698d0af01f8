// The RTMP send path against ffmpeg's, both publishing the same encoded media to nginx's RTMP module on 127.0.0.1,
// in one run:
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
//     vz_rtmp_bench [seconds, default 10]
//
// Prints one table.

#include "bench/application_main.h"
#include "bench/ffmpeg_cpu.h"
#include "core/media/rtmp/packet.h"
#include "core/media/rtmp/packet_factory.h"
#include "core/media/rtmp/packet_pool.h"
#include "core/media/rtmp/stream.h"
#include "libcore/media/sample.h"
#include "libcore/settings/rtmp_server_info.h"
#include "platform/av/ffmpeg_support.h"
#include "tests/support/nginx_rtmp.h"
#include "tests/support/temp_folder.h"

extern "C" {
#include <libavcodec/avcodec.h>
#include <libavcodec/bsf.h>
#include <libavformat/avformat.h>
}

#include <librtmp/log.h>

#include <QProcess>
#include <QString>
#include <QStringList>

#include <csignal>
#include <ctime>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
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

// A test picture with moving noise on it, so that the encoder spends its bit rate, and a tone.
void makeFlv(std::filesystem::path const& file, int seconds)
{
    QStringList const arguments = {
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
        "yuv420p",
        "-c:a",
        "aac",
        "-b:a",
        QStringLiteral("%1k").arg(kAudioKbit),
        "-ac",
        "2",
        "-f",
        "flv",
        QString::fromStdString(file.string())};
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

int run(int argc, char** argv)
{
    int const seconds = argc > 1 ? std::atoi(argv[1]) : 10;
    if (seconds < 2 || seconds > 600) {
        std::fprintf(stderr, "usage: %s [seconds, 2 to 600, default 10]\n", argv[0]);
        return 2;
    }
    // As the program does: a write to a server that went away fails instead of ending the process.
    std::signal(SIGPIPE, SIG_IGN);
    // librtmp stays quiet; at its debug level it would write the play path into its lines.
    RTMP_LogSetLevel(RTMP_LOGERROR);

    test_support::TempFolder const temporary;
    std::filesystem::path const& folder = temporary.path();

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
    return 0;
}

} // namespace

int main(int argc, char** argv)
{
    // The stream's signals and logging want an application object; no event loop runs.
    return bench::runWithApplication(argc, argv, "vz_rtmp_bench", run);
}

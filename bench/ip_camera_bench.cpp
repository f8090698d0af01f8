// Receiving and decoding an RTSP camera's 1080p30 H.264: the processor time per picture of the RTSP stream with
// the program's H.264 decoder on its thread, against ffmpeg receiving and decoding the same stream with the same
// thread count, in one run:
//  - the camera: GStreamer's RTSP server (tests/support/rtsp_camera_server.py) serving a 1080p30 H.264 file as it
//    is, at its own pace; every client gets the file from its start;
//  - ours: `core::media::ip_camera::RtspStream` over TCP handing each access unit to the H.264 decoder on the
//    stream's thread (one decoding thread, BGRA pictures out); the whole process's CPU time per decoded picture;
//  - the peer: ffmpeg -threads 1 -rtsp_transport tcp -i rtsp://... -f null - (decoding only), and the same with
//    -pix_fmt bgra (decoding and the conversion ours does).
//
//     vz_ip_camera_bench [seconds of movie, default 10]
//
// The glass-to-layer latency needs the hub and a composed frame; it is measured where the hub is.

#include "bench/ffmpeg_cpu.h"
#include "libcore/media/decoder/callback.h"
#include "libcore/media/decoder/decoder_factory.h"
#include "libcore/media/ip_camera/rtsp_stream.h"
#include "tests/support/rtsp_camera.h"

#include <QByteArray>
#include <QProcess>
#include <QRegularExpression>
#include <QTemporaryDir>

#include <sys/resource.h>

#include <atomic>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <memory>
#include <stdexcept>
#include <thread>

namespace {

using core::media::Codec;
using namespace std::chrono_literals;

constexpr int kFps = 30;

struct Run
{
    double cpuSeconds = 0;
    long pictures = 0;
};

// The stream's callback: every H.264 unit straight into the decoder, on the stream's thread.
class DecodingReceiver : public core::media::ip_camera::Callback, public core::media::decoder::Callback
{
public:
    DecodingReceiver() : m_decoder(core::media::decoder::createVideoDecoder(Codec::H264, this, false)) {}

    void failed(core::media::ip_camera::Error error) override { m_failure = int(error); }
    void initialized(Codec, Codec) override {}
    void frameReceived(Codec codec, unsigned char const* data, std::uint32_t size, std::uint64_t timestamp) override
    {
        if (codec == Codec::H264) {
            m_decoder->decompress(data, size, static_cast<unsigned long>(timestamp));
        }
    }
    void videoDecoded(std::shared_ptr<core::media::IVideoSample> const&) override
    {
        m_pictures.fetch_add(1);
        m_last.store(std::chrono::steady_clock::now().time_since_epoch().count());
    }

    long pictures() const { return m_pictures.load(); }
    std::chrono::steady_clock::time_point lastPicture() const
    {
        return std::chrono::steady_clock::time_point(std::chrono::steady_clock::duration(m_last.load()));
    }
    int failure() const { return m_failure.load(); }

private:
    std::unique_ptr<core::media::decoder::IDecoder> m_decoder;
    std::atomic<long> m_pictures{0};
    std::atomic<std::chrono::steady_clock::rep> m_last{0};
    std::atomic<int> m_failure{0};
};

Run runOurs(test_support::RtspCamera const& camera, long expected)
{
    DecodingReceiver receiver;
    double const before = bench::cpuSeconds(RUSAGE_SELF);
    auto stream = std::make_unique<core::media::ip_camera::RtspStream>(camera.url(), &receiver, "", "", true);
    auto const start = std::chrono::steady_clock::now();
    // To the end of the file: all its pictures, or 2 s without one after the first.
    for (;;) {
        std::this_thread::sleep_for(20ms);
        auto const now = std::chrono::steady_clock::now();
        if (receiver.pictures() >= expected || receiver.failure() != 0) {
            break;
        }
        if (receiver.pictures() > 0 && now - receiver.lastPicture() > 2s) {
            break;
        }
        if (receiver.pictures() == 0 && now - start > 15s) {
            throw std::runtime_error("no picture from the camera");
        }
    }
    stream.reset();
    Run run;
    run.cpuSeconds = bench::cpuSeconds(RUSAGE_SELF) - before;
    run.pictures = receiver.pictures();
    return run;
}

Run runFfmpeg(test_support::RtspCamera const& camera, bool bgra)
{
    QStringList arguments{"-hide_banner",    "-nostdin", "-threads", "1",
                          "-rtsp_transport", "tcp",      "-i",       QString::fromStdString(camera.url()),
                          "-threads",        "1"};
    if (bgra) {
        arguments << "-pix_fmt"
                  << "bgra";
    }
    arguments << "-f"
              << "null"
              << "-";
    QProcess process;
    double const before = bench::cpuSeconds(RUSAGE_CHILDREN);
    process.start(bench::ffmpegProgram(), arguments);
    if (!process.waitForFinished(120000) || process.exitCode() != 0) {
        throw std::runtime_error("ffmpeg failed: " + process.readAllStandardError().toStdString());
    }
    Run run;
    run.cpuSeconds = bench::cpuSeconds(RUSAGE_CHILDREN) - before;
    QString const output = QString::fromLocal8Bit(process.readAllStandardError());
    auto matches = QRegularExpression("frame=\\s*(\\d+)").globalMatch(output);
    while (matches.hasNext()) {
        run.pictures = matches.next().captured(1).toLong();
    }
    return run;
}

void print(char const* name, Run const& run)
{
    std::printf("%-44s %6ld pictures  %8.3f s CPU  %7.2f ms a picture\n", name, run.pictures, run.cpuSeconds,
                run.pictures > 0 ? run.cpuSeconds * 1000.0 / double(run.pictures) : 0.0);
}

} // namespace

int main(int argc, char** argv)
{
    int const seconds = argc > 1 ? std::max(2, std::atoi(argv[1])) : 10;
    if (!std::getenv("VZ_SOURCE_DIR")) {
        setenv("VZ_SOURCE_DIR", VZ_BENCH_SOURCE_DIR, 0);
    }
    try {
        QTemporaryDir folder;
        QString const movie = folder.filePath("camera.mp4");
        // A camera's kind of stream: no B-pictures, a key picture a second.
        QProcess encoder;
        encoder.start(bench::ffmpegProgram(),
                      {"-hide_banner",
                       "-v",
                       "error",
                       "-f",
                       "lavfi",
                       "-i",
                       QString("testsrc2=size=1920x1080:rate=%1:duration=%2").arg(kFps).arg(seconds),
                       "-c:v",
                       "libx264",
                       "-preset",
                       "veryfast",
                       "-bf",
                       "0",
                       "-g",
                       QString::number(kFps),
                       "-pix_fmt",
                       "yuv420p",
                       "-b:v",
                       "6M",
                       movie});
        if (!encoder.waitForFinished(300000) || encoder.exitCode() != 0) {
            throw std::runtime_error("ffmpeg could not make the movie: " +
                                     encoder.readAllStandardError().toStdString());
        }
        test_support::RtspCameraOptions options;
        options.video = "file";
        options.file = movie.toStdString();
        options.audio = "none";
        test_support::RtspCamera camera(options);

        long const expected = long(seconds) * kFps;
        Run const ours = runOurs(camera, expected);
        Run const peer = runFfmpeg(camera, false);
        Run const peerBgra = runFfmpeg(camera, true);
        std::printf("RTSP camera, 1080p30 H.264 over TCP, %d s, one decoding thread\n", seconds);
        print("RtspStream + H.264 decoder (BGRA out)", ours);
        print("ffmpeg -f null (decoding only)", peer);
        print("ffmpeg -pix_fmt bgra -f null", peerBgra);
        if (ours.pictures > 0 && peer.pictures > 0) {
            double const perOurs = ours.cpuSeconds / double(ours.pictures);
            std::printf("ours / ffmpeg: %.2f (decoding only), %.2f (with BGRA); goal at most 1.5\n",
                        perOurs / (peer.cpuSeconds / double(peer.pictures)),
                        peerBgra.pictures > 0 ? perOurs / (peerBgra.cpuSeconds / double(peerBgra.pictures)) : 0.0);
        }
    } catch (std::exception const& e) {
        std::fprintf(stderr, "vz_ip_camera_bench: %s\n", e.what());
        return 1;
    }
    return 0;
}

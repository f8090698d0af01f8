// Glass-to-layer latency of an RTSP camera at buffer time 0, against ffmpeg's arrival of the same camera's
// pictures, in one run:
//  - the camera: GStreamer's RTSP server (tests/support/rtsp_camera_server.py) encoding numbered counter pictures
//    to H.264 (x264, zerolatency) at 30 a second; its log holds the CLOCK_MONOTONIC time at which each picture was
//    handed to the encoder (the "glass"). steady_clock is CLOCK_MONOTONIC here, so the bench's times compare
//    directly;
//  - ours: a client of the camera's hub (`core::media::ip_camera::connectToCamera`, TCP, buffer time 0, a software
//    engine), its `currentVideoSample()` polled every 0.5 ms on the bench's thread; a picture counts when a new
//    sample is first returned (the time is taken before its number is read from it);
//  - the peer: ffmpeg -fflags nobuffer -flags low_delay -rtsp_transport tcp -i rtsp://... -f rawvideo -pix_fmt gray -
//    read from its pipe as it comes, whole pictures (a picture counts when its last byte has been read); and the
//    same with -fps_mode passthrough, which leaves out the hold-back of ffmpeg's constant-rate output;
//  - our stages without the hub: the RTSP stream's units straight into the H.264 decoder on the stream's thread,
//    the time each unit is handed over and each picture decoded, to show where our latency lies.
// The sides run one after the other, in rounds, each on an RTSP session of its own; the first second of pictures
// of each (the wait for a key picture, ffmpeg's probing) is left out. 640 x 360 by default: at 1280 x 720 the
// camera's encoder cuts each picture into many slices, and ffmpeg's pictures (also of a stream it only copied)
// come out with whole bands missing, most numbers unreadable; the hub reads every number there.
//
//     vz_ip_camera_latency_bench [seconds per round, default 15] [rounds, default 2] [width] [height]

#include "bench/application_main.h"
#include "bench/ffmpeg_cpu.h"
#include "bench/percentile.h"
#include "bench/temporary_home.h"
#include "libcore/media/decoder/callback.h"
#include "libcore/media/decoder/decoder_factory.h"
#include "libcore/media/i_video_sample.h"
#include "libcore/media/image_sample.h"
#include "libcore/media/ip_camera/connector.h"
#include "libcore/media/ip_camera/hub_client.h"
#include "libcore/media/ip_camera/rtsp_stream.h"
#include "libcore/settings/settings.h"
#include "tests/platform/av/movie_fixtures.h"
#include "tests/support/neutral_core.h"
#include "tests/support/rtsp_camera.h"

#include <QCoreApplication>
#include <QImage>
#include <QTemporaryDir>

#include <fcntl.h>
#include <signal.h>
#include <sys/prctl.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <map>
#include <memory>
#include <mutex>
#include <set>
#include <stdexcept>
#include <string>
#include <thread>
#include <vector>

namespace {

using Clock = std::chrono::steady_clock;
using namespace std::chrono_literals;

constexpr int kFps = 30;
constexpr auto kWarmUp = 1s;

// A picture as a receiver first had it.
struct Arrival
{
    int number;
    Clock::time_point time;
};

// The figures of one side, over all its rounds.
struct Side
{
    std::vector<double> latenciesMs;
    long received = 0;
    // Numbers between a round's first and last counted picture that never arrived (skipped or dropped).
    long missing = 0;
    long unreadable = 0;
    // Pictures with a number that had come before (ffmpeg, passing through a picture its parser split in two).
    long repeated = 0;
};

// The engine the hub asks for its render type and frame rate: software, 30 a second.
class BenchCore : public test_support::NeutralCore
{
public:
    std::uint32_t fps() const override { return kFps; }
};

// Matches arrivals with the camera's log and adds them to the side. Numbers are unique in a log (they wrap only
// after 65,536 pictures, 36 minutes).
void account(Side& side, std::vector<Arrival> const& arrivals, test_support::RtspCamera const& camera)
{
    std::map<int, Clock::time_point> sent;
    for (auto const& frame : camera.frames())
        sent[frame.number] = frame.sent;
    if (arrivals.empty())
        return;
    Clock::time_point const from = arrivals.front().time + kWarmUp;
    int first = -1;
    int last = -1;
    long counted = 0;
    std::set<int> seen;
    for (Arrival const& arrival : arrivals) {
        if (arrival.time < from)
            continue;
        auto const it = sent.find(arrival.number);
        if (it == sent.end()) {
            ++side.unreadable;
            continue;
        }
        if (!seen.insert(arrival.number).second) {
            ++side.repeated;
            continue;
        }
        side.latenciesMs.push_back(std::chrono::duration<double, std::milli>(arrival.time - it->second).count());
        if (first < 0)
            first = arrival.number;
        last = arrival.number;
        ++counted;
    }
    side.received += counted;
    if (first >= 0 && last >= first)
        side.missing += (last - first + 1) - counted;
}

int numberOf(core::media::IVideoSample const* sample)
{
    auto const* image = dynamic_cast<core::media::ImageSample const*>(sample);
    return image ? test_support::movie_files::frameNumber(image->image()) : -1;
}

std::vector<Arrival> receiveThroughHub(test_support::RtspCamera const& camera, std::chrono::seconds duration)
{
    BenchCore engine;
    core::media::ip_camera::Description description;
    description.name = QStringLiteral("Latency camera");
    description.url = QString::fromStdString(camera.url());
    description.bufferTimeMs = 0;
    description.useTcp = true;
    std::vector<Arrival> arrivals;
    arrivals.reserve(std::size_t(duration.count() + 10) * kFps);
    {
        auto client = core::media::ip_camera::connectToCamera(description, &engine);
        std::shared_ptr<core::media::IVideoSample> last;
        auto const start = Clock::now();
        auto until = Clock::time_point::max();
        auto nextEvents = start;
        for (;;) {
            std::shared_ptr<core::media::IVideoSample> sample = client->currentVideoSample();
            auto const now = Clock::now();
            if (sample && sample != last) {
                // The time is taken before the number is read, so the reading does not stretch it.
                arrivals.push_back({numberOf(sample.get()), now});
                last = std::move(sample);
                if (until == Clock::time_point::max())
                    until = now + duration + kWarmUp;
            }
            if (now >= until)
                break;
            if (until == Clock::time_point::max() && now - start > 20s)
                throw std::runtime_error("no picture through the hub within 20 s");
            if (client->state() == core::media::StreamState::Failed)
                throw std::runtime_error("the hub failed, error " + std::to_string(int(client->error())));
            if (now >= nextEvents) {
                // The hub's watchdog timer runs on this thread.
                QCoreApplication::processEvents();
                nextEvents = now + 50ms;
            }
            std::this_thread::sleep_for(500us);
        }
    }
    return arrivals;
}

// The stages of our way without the hub: the RTSP stream's units straight into the H.264 decoder on the stream's
// thread, as the benchmark of decoding cost runs them. Per picture: when its unit was handed over and when it was
// decoded.
class StageReceiver : public core::media::ip_camera::Callback, public core::media::decoder::Callback
{
public:
    struct Picture
    {
        int number;
        Clock::time_point unit;
        Clock::time_point decoded;
    };

    StageReceiver() : m_decoder(core::media::decoder::createVideoDecoder(core::media::Codec::H264, this, false)) {}

    void failed(core::media::ip_camera::Error error) override
    {
        std::lock_guard<std::mutex> lock(m_mutex);
        m_failure = int(error);
    }
    void initialized(core::media::Codec, core::media::Codec) override {}
    void frameReceived(core::media::Codec codec, unsigned char const* data, std::uint32_t size,
                       std::uint64_t timestamp) override
    {
        if (codec != core::media::Codec::H264)
            return;
        m_unit = Clock::now();
        m_decoder->decompress(data, size, static_cast<unsigned long>(timestamp));
    }
    void videoDecoded(std::shared_ptr<core::media::IVideoSample> const& sample) override
    {
        auto const now = Clock::now();
        int const number = numberOf(sample.get());
        std::lock_guard<std::mutex> lock(m_mutex);
        m_pictures.push_back({number, m_unit, now});
    }

    std::vector<Picture> pictures() const
    {
        std::lock_guard<std::mutex> lock(m_mutex);
        return m_pictures;
    }
    int failure() const
    {
        std::lock_guard<std::mutex> lock(m_mutex);
        return m_failure;
    }

private:
    // Written and read on the stream's thread only.
    Clock::time_point m_unit;
    mutable std::mutex m_mutex;
    std::vector<Picture> m_pictures;
    int m_failure = 0;
    // Last, so that it goes first: nothing it hands out on its way finds the rest gone.
    std::unique_ptr<core::media::decoder::IDecoder> m_decoder;
};

// The per-stage figures: unit handed over and picture decoded against the glass of the picture, and the unit
// against the glass of the picture after it (which the stream waits for to close a unit).
struct Stages
{
    std::vector<double> unitMs;
    std::vector<double> unitAfterNextMs;
    std::vector<double> decodedMs;
};

void receiveStages(Stages& stages, test_support::RtspCamera const& camera, std::chrono::seconds duration)
{
    StageReceiver receiver;
    {
        core::media::ip_camera::RtspStream stream(camera.url(), &receiver, "", "", true);
        auto const start = Clock::now();
        for (;;) {
            std::this_thread::sleep_for(20ms);
            auto const pictures = receiver.pictures();
            if (receiver.failure() != 0)
                throw std::runtime_error("the RTSP stream failed, error " + std::to_string(receiver.failure()));
            if (!pictures.empty() && Clock::now() - pictures.front().decoded > duration + kWarmUp)
                break;
            if (pictures.empty() && Clock::now() - start > 20s)
                throw std::runtime_error("no picture from the RTSP stream within 20 s");
        }
    }
    std::map<int, Clock::time_point> sent;
    for (auto const& frame : camera.frames())
        sent[frame.number] = frame.sent;
    auto const pictures = receiver.pictures();
    Clock::time_point const from = pictures.front().decoded + kWarmUp;
    auto const ms = [](Clock::duration d) { return std::chrono::duration<double, std::milli>(d).count(); };
    for (auto const& picture : pictures) {
        auto const it = sent.find(picture.number);
        if (picture.decoded < from || it == sent.end())
            continue;
        stages.unitMs.push_back(ms(picture.unit - it->second));
        stages.decodedMs.push_back(ms(picture.decoded - it->second));
        auto const next = sent.find((picture.number + 1) % 65536);
        if (next != sent.end())
            stages.unitAfterNextMs.push_back(ms(picture.unit - next->second));
    }
}

// ffmpeg as a child whose standard output is a pipe to us; killed with us.
class FfmpegReader
{
public:
    FfmpegReader(std::vector<std::string> const& arguments, std::string const& errorPath)
    {
        int pipes[2];
        if (pipe2(pipes, O_CLOEXEC) != 0)
            throw std::runtime_error("pipe failed");
        std::string const program = bench::ffmpegProgram().toStdString();
        std::vector<char*> argv;
        argv.push_back(const_cast<char*>(program.c_str()));
        for (auto const& argument : arguments)
            argv.push_back(const_cast<char*>(argument.c_str()));
        argv.push_back(nullptr);
        pid_t const parent = getpid();
        m_pid = fork();
        if (m_pid < 0)
            throw std::runtime_error("fork failed");
        if (m_pid == 0) {
            prctl(PR_SET_PDEATHSIG, SIGKILL);
            if (getppid() != parent)
                _exit(127);
            dup2(pipes[1], STDOUT_FILENO);
            int const null = open("/dev/null", O_RDWR);
            dup2(null, STDIN_FILENO);
            int const errors = open(errorPath.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
            dup2(errors, STDERR_FILENO);
            execvp(argv[0], argv.data());
            _exit(127);
        }
        close(pipes[1]);
        m_out = pipes[0];
    }
    ~FfmpegReader()
    {
        ::kill(m_pid, SIGTERM);
        close(m_out);
        int status = 0;
        for (int i = 0; i < 200 && waitpid(m_pid, &status, WNOHANG) == 0; ++i)
            std::this_thread::sleep_for(10ms);
        if (waitpid(m_pid, &status, WNOHANG) == 0) {
            ::kill(m_pid, SIGKILL);
            waitpid(m_pid, &status, 0);
        }
    }
    FfmpegReader(FfmpegReader const&) = delete;
    FfmpegReader& operator=(FfmpegReader const&) = delete;

    // Fills the buffer; false at the end of the output.
    bool readWhole(unsigned char* data, std::size_t size)
    {
        std::size_t done = 0;
        while (done < size) {
            ssize_t const n = ::read(m_out, data + done, size - done);
            if (n < 0 && errno == EINTR)
                continue;
            if (n <= 0)
                return false;
            done += std::size_t(n);
        }
        return true;
    }

private:
    pid_t m_pid = -1;
    int m_out = -1;
};

std::vector<Arrival> receiveThroughFfmpeg(test_support::RtspCamera const& camera, std::chrono::seconds duration,
                                          int width, int height, bool passthrough)
{
    QTemporaryDir folder;
    std::string const errorPath = folder.filePath(QStringLiteral("ffmpeg.log")).toStdString();
    std::vector<std::string> arguments{"-hide_banner",    "-loglevel", "error",  "-nostdin",
                                       "-fflags",         "nobuffer",  "-flags", "low_delay",
                                       "-rtsp_transport", "tcp",       "-i",     camera.url()};
    if (passthrough) {
        // Every decoded picture out as it comes: without it ffmpeg's constant frame rate output (rawvideo has no
        // time stamps) holds a picture back until the next one tells it how long the first one lasts.
        arguments.insert(arguments.end(), {"-fps_mode", "passthrough"});
    }
    arguments.insert(arguments.end(), {"-f", "rawvideo", "-pix_fmt", "gray", "-"});
    FfmpegReader ffmpeg(arguments, errorPath);
    std::vector<unsigned char> picture(std::size_t(width) * std::size_t(height));
    std::vector<Arrival> arrivals;
    arrivals.reserve(std::size_t(duration.count() + 10) * kFps);
    auto until = Clock::time_point::max();
    while (ffmpeg.readWhole(picture.data(), picture.size())) {
        auto const now = Clock::now();
        QImage const image(picture.data(), width, height, width, QImage::Format_Grayscale8);
        arrivals.push_back({test_support::movie_files::frameNumber(image), now});
        if (until == Clock::time_point::max())
            until = now + duration + kWarmUp;
        if (now >= until)
            break;
    }
    if (arrivals.empty()) {
        std::FILE* const file = std::fopen(errorPath.c_str(), "r");
        std::string text;
        char line[512];
        while (file && std::fgets(line, sizeof line, file))
            text += line;
        if (file)
            std::fclose(file);
        throw std::runtime_error("no picture from ffmpeg: " + text);
    }
    return arrivals;
}

void print(char const* name, Side const& side)
{
    std::printf("%-34s p50 %7.2f  p99 %7.2f  least %7.2f  most %7.2f ms  (%ld pictures; %ld missing, %ld "
                "unreadable, %ld repeated)\n",
                name, bench::percentile(side.latenciesMs, 0.5), bench::percentile(side.latenciesMs, 0.99),
                bench::percentile(side.latenciesMs, 0.0), bench::percentile(side.latenciesMs, 1.0), side.received,
                side.missing, side.unreadable, side.repeated);
}

int run(int argc, char** argv)
{
    int const seconds = argc > 1 ? std::max(2, std::atoi(argv[1])) : 15;
    int const rounds = argc > 2 ? std::max(1, std::atoi(argv[2])) : 2;
    int const width = argc > 3 ? std::max(64, std::atoi(argv[3])) & ~1 : 640;
    int const height = argc > 4 ? std::max(16, std::atoi(argv[4])) & ~1 : 360;

    core::settings::globalSettings();
    core::media::ip_camera::initializeConnector();
    test_support::RtspCameraOptions options;
    options.video = "h264";
    options.audio = "none";
    options.width = width;
    options.height = height;
    options.fps = kFps;
    test_support::RtspCamera camera(options);

    Side hub;
    Side peer;
    Side passed;
    Stages stages;
    for (int round = 0; round < rounds; ++round) {
        auto const duration = std::chrono::seconds(seconds);
        account(hub, receiveThroughHub(camera, duration), camera);
        account(peer, receiveThroughFfmpeg(camera, duration, width, height, false), camera);
        account(passed, receiveThroughFfmpeg(camera, duration, width, height, true), camera);
        receiveStages(stages, camera, duration);
    }
    core::media::ip_camera::deinitializeConnector();

    std::printf("RTSP camera, %dx%d H.264 at %d fps over TCP, buffer time 0; %d round(s) of %d s a side\n", width,
                height, kFps, rounds, seconds);
    std::printf("glass (picture handed to the camera's encoder) to arrival, ms:\n");
    print("hub client currentVideoSample()", hub);
    print("ffmpeg -f rawvideo -pix_fmt gray", peer);
    print("the same, -fps_mode passthrough", passed);
    std::printf("our stages without the hub (RtspStream, H.264 decoder on its thread), ms:\n");
    auto const stage = [](char const* name, std::vector<double> const& values) {
        std::printf("%-34s p50 %7.2f  p99 %7.2f  least %7.2f  most %7.2f ms  (%zu pictures)\n", name,
                    bench::percentile(values, 0.5), bench::percentile(values, 0.99), bench::percentile(values, 0.0),
                    bench::percentile(values, 1.0), values.size());
    };
    stage("unit handed to the callback", stages.unitMs);
    stage("the same, from the next glass", stages.unitAfterNextMs);
    stage("picture decoded", stages.decodedMs);
    for (auto const& [name, side] :
         {std::pair<char const*, Side const*>{"ffmpeg", &peer}, {"ffmpeg passthrough", &passed}}) {
        if (hub.latenciesMs.empty() || side->latenciesMs.empty()) {
            std::printf("hub - %-18s no figure: a side read no numbers\n", name);
            continue;
        }
        double const p50 = bench::percentile(hub.latenciesMs, 0.5) - bench::percentile(side->latenciesMs, 0.5);
        double const p99 = bench::percentile(hub.latenciesMs, 0.99) - bench::percentile(side->latenciesMs, 0.99);
        std::printf("hub - %-18s p50 %+7.2f ms (goal at most %.1f), p99 %+7.2f ms (goal at most 50)\n", name, p50,
                    1000.0 / kFps, p99);
    }
    return 0;
}

} // namespace

int main(int argc, char** argv)
{
    if (!std::getenv("VZ_SOURCE_DIR"))
        setenv("VZ_SOURCE_DIR", VZ_BENCH_SOURCE_DIR, 0);
    QTemporaryDir home;
    if (!bench::useTemporaryHome(home))
        return 1;
    return bench::runWithApplication(argc, argv, "vz_ip_camera_latency_bench", run);
}

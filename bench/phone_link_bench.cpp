// A phone streaming into the program, against a plain webrtcbin receiver of the same stream, in one run:
//  - the phone: the tests' webrtcbin peer in Python (tests/support/webrtc_rendezvous_peer.py --mirror) joined to
//    the rendezvous stand-in's channel, sending 1280 x 720 pictures at 30 a second whose top row of blocks spells a
//    counter, and a 1 kHz tone; its encoded pictures and sound also go, through a tee, to a second webrtcbin of its
//    own that offers them to the receiver below, so that both ends get one stream;
//  - ours: a real engine root (software back-end, 1280 x 720 at 30 frames a second) whose live scene's layer shows
//    the phone (the phone link's factory, hub, client and channel over the transport plug-in), out of the virtual
//    camera: the camera-extension program on a PipeWire session of the run's own, read by pipewiresrc
//    (bench/p2p_peer.py --camera, an application as any other);
//  - the receiver: bench/p2p_peer.py --receive, a webrtcbin that answers, decodes (BGRA) and reads each counter.
// The phone notes the CLOCK_MONOTONIC time each picture goes into its pipeline, the camera reader and the receiver
// the time each new counter first reaches them; the difference is that picture's latency. The cost per picture is
// the processor time (user and system) of this process, which is the engine root with everything of the phone link
// in it, over the measuring window, divided by the pictures the phone sent in it; the camera-extension process is
// shown beside it; the receiver's is read from /proc/<pid>/stat.
// libnice gathers no candidate on loopback, so the program starts itself again in a private network and puts a
// veth pair with one address on each end there.
//
//     vz_phone_link_bench [seconds, default 20]

#include "bench/camera_extension_program.h"
#include "bench/p2p_pair.h"
#include "bench/percentile.h"
#include "bench/temporary_home.h"
#include "libcore/video/source/pocket_stage_source.h"
#include "tests/libcore/media/p2p/phone/phone_on_camera.h"
#include "tests/support/netns.h"

#include <QCoreApplication>
#include <QEventLoop>
#include <QGuiApplication>
#include <QTemporaryDir>
#include <QTimer>

#include <sys/resource.h>
#include <time.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <map>
#include <sstream>
#include <string>
#include <vector>

namespace {

using p2p_media_test::Peer;
using namespace std::chrono_literals;

constexpr char const* kPeerScript = "../../bench/p2p_peer.py";

using bench::p2p::loadAverage;
using bench::p2p::monotonicNs;
using bench::p2p::ownCpuMs;
using bench::p2p::processCpuMs;

// When each counter first reached a reader.
using Arrivals = std::map<unsigned, int64_t>;

struct Lines
{
    std::map<unsigned, int64_t> sent;
    Arrivals camera;
    Arrivals receiver;
};

// Passes the mirror's signalling between the phone and the receiver, and notes the times that the three tell.
void readLines(Peer& phone, Peer& receiver, Peer* camera, Lines& lines)
{
    for (QJsonObject message = phone.next(0ms); !message.isEmpty(); message = phone.next(0ms)) {
        if (message.contains("sent")) {
            QJsonObject const sent = message["sent"].toObject();
            lines.sent.emplace(unsigned(sent["counter"].toInt()), int64_t(sent["at"].toDouble()));
        } else if (message.contains("mirror")) {
            receiver.send(message["mirror"].toObject());
        }
    }
    for (QJsonObject message = receiver.next(0ms); !message.isEmpty(); message = receiver.next(0ms)) {
        if (message.contains("sdp") || message.contains("candidate"))
            phone.send({{"mirror", message}});
        else if (message.contains("video")) {
            QJsonObject const video = message["video"].toObject();
            lines.receiver.emplace(unsigned(video["counter"].toInt()), int64_t(video["at"].toDouble()));
        }
    }
    if (!camera)
        return;
    for (QJsonObject message = camera->next(0ms); !message.isEmpty(); message = camera->next(0ms)) {
        if (message.contains("video")) {
            QJsonObject const video = message["video"].toObject();
            lines.camera.emplace(unsigned(video["counter"].toInt()), int64_t(video["at"].toDouble()));
        }
    }
}

// Runs the Qt event loop, reading the peers' lines every 10 ms, until the condition holds; false after the time.
template <typename Condition>
bool runUntil(Peer& phone, Peer& receiver, Peer* camera, Lines& lines, std::chrono::milliseconds timeout,
              Condition condition)
{
    return bench::p2p::runEventLoop(timeout, [&] {
        readLines(phone, receiver, camera, lines);
        return condition();
    });
}

struct Figures
{
    std::size_t seen = 0;
    double p50 = 0;
    double p99 = 0;
    double max = 0;
};

// The latencies of the pictures sent in the window that reached the reader.
Figures latencies(Lines const& lines, Arrivals const& arrivals, int64_t from, int64_t to)
{
    std::vector<double> ms;
    for (auto const& [counter, at] : lines.sent) {
        if (at < from || at > to)
            continue;
        auto const arrival = arrivals.find(counter);
        if (arrival != arrivals.end())
            ms.push_back(double(arrival->second - at) / 1e6);
    }
    Figures figures;
    figures.seen = ms.size();
    figures.p50 = bench::percentile(ms, 0.5);
    figures.p99 = bench::percentile(ms, 0.99);
    figures.max = bench::percentile(ms, 1.0);
    return figures;
}

int run(double seconds)
{
    QString const extension = QStringLiteral(VZ_BENCH_EXTENSION_PROGRAM);
    if (!p2p_media_test::makeVethPair()) {
        std::fprintf(stderr, "no veth pair in the private network\n");
        return 1;
    }
    std::printf("load average at the start: %s\n", loadAverage().c_str());
    phone_camera::PhoneOnCamera stage(extension);
    Peer receiver(kPeerScript, {"--receive"});
    if (receiver.next(20s).isEmpty()) {
        std::fprintf(stderr, "the receiver did not start\n");
        return 1;
    }
    auto const phone = stage.startPhone({"--mirror"});
    if (!phone) {
        std::fprintf(stderr, "the phone did not start\n");
        return 1;
    }
    Lines lines;
    if (!runUntil(*phone, receiver, nullptr, lines, 20s, [&] { return stage.nodePublished(); })) {
        std::fprintf(stderr, "the camera's node never appeared\n");
        return 1;
    }
    Peer camera(kPeerScript, {"--camera", stage.nodeName});
    // Both ends steady: a second of pictures at each.
    if (!runUntil(*phone, receiver, &camera, lines, 60s,
                  [&] { return lines.camera.size() >= 30 && lines.receiver.size() >= 30; })) {
        auto const* const source =
            qobject_cast<core::video::source::PocketStage*>(stage.layer->player()->currentSource().data());
        std::fprintf(stderr,
                     "no steady stream: %zu pictures at the camera, %zu at the receiver; the layer tells \"%s\"\n",
                     lines.camera.size(), lines.receiver.size(),
                     source ? qPrintable(source->userMessage()) : "(no phone source)");
        return 1;
    }
    runUntil(*phone, receiver, &camera, lines, 1s, [] { return false; });

    pid_t const extensionProcess = bench::processRunning(extension.toStdString());
    double const ownBefore = ownCpuMs();
    double const receiverBefore = processCpuMs(receiver.pid());
    double const extensionBefore = extensionProcess ? processCpuMs(extensionProcess) : -1;
    int64_t const from = monotonicNs();
    runUntil(*phone, receiver, &camera, lines, std::chrono::milliseconds(int64_t(seconds * 1000)),
             [] { return false; });
    int64_t const to = monotonicNs();
    double const own = ownCpuMs() - ownBefore;
    double const receiverCpu = processCpuMs(receiver.pid()) - receiverBefore;
    double const extensionCpu = extensionProcess ? processCpuMs(extensionProcess) - extensionBefore : -1;
    runUntil(*phone, receiver, &camera, lines, bench::p2p::Drain, [] { return false; });

    std::size_t const sent = std::size_t(std::count_if(lines.sent.begin(), lines.sent.end(), [&](auto const& entry) {
        return entry.second >= from && entry.second <= to;
    }));
    Figures const ours = latencies(lines, lines.camera, from, to);
    Figures const theirs = latencies(lines, lines.receiver, from, to);
    double const perPicture = sent ? own / double(sent) : 0;
    double const receiverPerPicture = sent ? receiverCpu / double(sent) : 0;
    double const extensionPerPicture = sent && extensionCpu >= 0 ? extensionCpu / double(sent) : 0;

    std::printf("the phone sent %zu pictures in %.1f s (1280x720, H.264, and a 1 kHz tone in Opus)\n\n", sent, seconds);
    std::printf("| Receiver | Pictures seen | CPU ms per picture | p50 ms | p99 ms | max ms |\n");
    std::printf("|---|---|---|---|---|---|\n");
    std::printf("| ours: layer, composition, virtual camera, read by pipewiresrc | %zu | %.2f | %.1f | %.1f | %.1f |\n",
                ours.seen, perPicture, ours.p50, ours.p99, ours.max);
    std::printf("| Python webrtcbin receiver (decoded, BGRA) | %zu | %.2f | %.1f | %.1f | %.1f |\n", theirs.seen,
                receiverPerPicture, theirs.p50, theirs.p99, theirs.max);
    std::printf("\nthe camera-extension process besides: %.2f ms per picture\n", extensionPerPicture);
    double const ratio = receiverPerPicture > 0 ? perPicture / receiverPerPicture : 0;
    std::printf("CPU: %.2f times the receiver's (target at most 1.5: %s)\n", ratio, ratio <= 1.5 ? "met" : "missed");
    std::printf("latency p99: %+.1f ms against the receiver's (target at most +50: %s)\n", ours.p99 - theirs.p99,
                ours.p99 - theirs.p99 <= 50 ? "met" : "missed");
    std::printf("load average at the end: %s\n", loadAverage().c_str());
    return 0;
}

} // namespace

int main(int argc, char** argv)
{
    return bench::p2p::runPeerProgram<QGuiApplication>(argc, argv, "vz_phone_link_bench", run);
}

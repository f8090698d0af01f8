#pragma once

// What the peer-to-peer timing programs share: bench/p2p_peer.py as a child process, the processor time of a
// process, the figures of one sending side, and the Python pair (a webrtcbin sender and receiver, the bench
// passing the signalling between them) that the program's own sending is measured against, and the start of such a
// program. Needs VZ_BENCH_SOURCE_DIR defined.

#include "bench/percentile.h"
#include "bench/temporary_home.h"
#include "tests/libcore/media/p2p/transport/webrtc_peer_process.h"
#include "tests/support/netns.h"

#include <QEventLoop>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QTemporaryDir>
#include <QTimer>

#include <fcntl.h>
#include <signal.h>
#include <sys/prctl.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <time.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <condition_variable>
#include <cstdio>
#include <cstdlib>
#include <deque>
#include <fstream>
#include <map>
#include <mutex>
#include <sstream>
#include <stdexcept>
#include <string>
#include <thread>
#include <vector>

namespace bench::p2p {

using namespace std::chrono_literals;

constexpr int Width = 1280;
constexpr int Height = 720;
constexpr int Fps = 30;
constexpr int Rate = 44100;
constexpr unsigned AudioBlock = 882;
constexpr auto Patience = 30s;
// Pictures after the last one sent that may still be on their way.
constexpr auto Drain = 2s;

inline int64_t monotonicNs()
{
    timespec now{};
    ::clock_gettime(CLOCK_MONOTONIC, &now);
    return int64_t(now.tv_sec) * 1000000000 + now.tv_nsec;
}

// User and system time of a process from /proc/<pid>/stat, in milliseconds; -1 when it cannot be read.
inline double processCpuMs(pid_t pid)
{
    std::ifstream file("/proc/" + std::to_string(pid) + "/stat");
    std::string text((std::istreambuf_iterator<char>(file)), std::istreambuf_iterator<char>());
    std::size_t const end = text.rfind(')');
    if (end == std::string::npos)
        return -1;
    std::istringstream fields(text.substr(end + 2));
    std::string field;
    // Fields 3 to 13 (state to cmajflt), then utime and stime.
    for (int i = 3; i <= 13 && fields >> field; ++i) {
    }
    unsigned long long user = 0;
    unsigned long long system = 0;
    if (!(fields >> user >> system))
        return -1;
    return double(user + system) * 1000.0 / double(::sysconf(_SC_CLK_TCK));
}

inline double ownCpuMs()
{
    rusage usage{};
    ::getrusage(RUSAGE_SELF, &usage);
    auto const ms = [](timeval const& t) { return double(t.tv_sec) * 1000.0 + double(t.tv_usec) / 1000.0; };
    return ms(usage.ru_utime) + ms(usage.ru_stime);
}

inline std::string loadAverage()
{
    std::ifstream file("/proc/loadavg");
    std::string one, five, fifteen;
    file >> one >> five >> fifteen;
    return one + " " + five + " " + fifteen;
}
// bench/p2p_peer.py as a child process, one JSON object a line each way: the tests' peer process, waited for until
// it tells that it runs.
class Peer : public p2p_media_test::Peer
{
public:
    explicit Peer(std::vector<std::string> const& arguments)
        : p2p_media_test::Peer("../../bench/p2p_peer.py", arguments)
    {
        if (next(20s).isEmpty())
            throw std::runtime_error("the peer " + arguments.front() + " did not start");
    }
};

// Runs the Qt event loop, calling tick every 10 ms, until tick returns true or the time is up; tick's last answer.
// The loop sleeps between ticks: what a program spends on reading its peers is counted as its own, so it polls no
// faster.
template <typename Tick> bool runEventLoop(std::chrono::milliseconds timeout, Tick tick)
{
    auto const deadline = std::chrono::steady_clock::now() + timeout;
    bool held = false;
    QEventLoop loop;
    QTimer timer;
    timer.setInterval(10);
    QObject::connect(&timer, &QTimer::timeout, &loop, [&] {
        held = tick();
        if (held || std::chrono::steady_clock::now() >= deadline)
            loop.quit();
    });
    timer.start();
    loop.exec();
    return held;
}

// The start of a timing program with peers: VZ_SOURCE_DIR for their scripts, the system's python3 (with the
// GStreamer bindings and websockets) before a version manager's on PATH, as the tests' wrapper does, then the
// program again in a private network of its own. False in the first process once the run inside has ended (its
// exit code was reported) or when the network could not be made.
inline bool enterPeerNetwork(int argc, char** argv)
{
    if (!std::getenv("VZ_SOURCE_DIR"))
        ::setenv("VZ_SOURCE_DIR", VZ_BENCH_SOURCE_DIR, 0);
    char const* const path = std::getenv("PATH");
    ::setenv("PATH", (std::string("/usr/bin:/bin:/usr/sbin:/sbin:") + (path ? path : "")).c_str(), 1);
    return test_support::enterPrivateNetwork(argc, argv);
}

// The whole start of a timing program with peers whose only argument is its measuring time in seconds (default 20,
// at least 2): enterPeerNetwork, a temporary home (which is also HOME, for the PipeWire session's runtime folder and
// the programs' own files), the application object (Application), then `run(seconds)`; an exception becomes one line
// on standard error ("<name>: <what>") and exit code 1. What the run left for deletion goes before the application.
template <typename Application, typename Run> int runPeerProgram(int argc, char** argv, char const* name, Run run)
{
    if (!enterPeerNetwork(argc, argv))
        return 1;
    double const seconds = argc > 1 ? std::max(2.0, std::atof(argv[1])) : 20.0;
    QTemporaryDir home;
    if (!bench::useTemporaryHome(home))
        return 1;
    qputenv("HOME", home.path().toLocal8Bit());
    int result = 1;
    {
        Application application(argc, argv);
        try {
            result = run(seconds);
        } catch (std::exception const& error) {
            std::fprintf(stderr, "%s: %s\n", name, error.what());
        }
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    }
    return result;
}

// The figures of one side.
struct Side
{
    std::string codec;
    long sent = 0;
    double cpuMs = 0;
    // Send and arrival times by counter.
    std::map<unsigned, int64_t> sentAt;
    std::map<unsigned, int64_t> arrivedAt;

    std::vector<double> latenciesMs() const
    {
        std::vector<double> latencies;
        for (auto const& [counter, at] : arrivedAt) {
            auto const sending = sentAt.find(counter);
            if (counter >= unsigned(Fps) && sending != sentAt.end() && at >= sending->second)
                latencies.push_back(double(at - sending->second) / 1e6);
        }
        return latencies;
    }
    double cpuPerPictureMs() const { return sent > 0 ? cpuMs / double(sent) : 0; }
};

// Notes a receiver's message about what arrived: the video codec, a picture's arrival.
inline void noteArrival(QJsonObject const& message, Side& side)
{
    if (message.contains("video")) {
        QJsonObject const video = message["video"].toObject();
        side.arrivedAt.emplace(unsigned(video["counter"].toInt()), int64_t(video["at"].toDouble()));
    } else if (message.contains("incoming") && message["incoming"].toObject()["media"] == "video") {
        side.codec = message["incoming"].toObject()["codec"].toString().toStdString();
    }
}

inline bool iceConnected(QJsonObject const& message)
{
    QString const state = message["ice"].toString();
    return state == "connected" || state == "completed";
}
// The pair: the Python sender offers, the Python receiver answers; the bench passes the signalling between them.
inline Side runPair(double seconds, bool variableRate)
{
    Side side;
    Peer sender(variableRate ? std::vector<std::string>{"--send", "--variable-rate"}
                             : std::vector<std::string>{"--send"});
    Peer receiver({"--receive"});
    bool senderConnected = false;
    bool receiverConnected = false;
    auto const relay = [&](QJsonObject const& message, Peer& to, bool& connected) {
        if (message.contains("sdp") || message.contains("candidate"))
            to.send(message);
        else if (message.contains("ice"))
            connected = connected || iceConnected(message);
    };
    auto const deadline = std::chrono::steady_clock::now() + Patience;
    while (!(senderConnected && receiverConnected)) {
        if (std::chrono::steady_clock::now() > deadline)
            throw std::runtime_error("the Python pair did not connect");
        relay(sender.next(20ms), receiver, senderConnected);
        QJsonObject const message = receiver.next(20ms);
        relay(message, sender, receiverConnected);
        noteArrival(message, side);
    }

    double const cpuBefore = processCpuMs(sender.pid());
    sender.send({{"start", seconds}});
    QJsonObject done;
    auto const sendingDeadline = std::chrono::steady_clock::now() + std::chrono::duration<double>(seconds) + Patience;
    while (done.isEmpty()) {
        if (std::chrono::steady_clock::now() > sendingDeadline)
            throw std::runtime_error("the Python sender did not finish");
        QJsonObject const message = sender.next(20ms);
        if (message.contains("done")) {
            side.cpuMs = processCpuMs(sender.pid()) - cpuBefore;
            done = message["done"].toObject();
        }
        QJsonObject arrival;
        while (!(arrival = receiver.next(0ms)).isEmpty())
            noteArrival(arrival, side);
    }
    for (QJsonValue const& entry : done["sent"].toArray())
        side.sentAt[unsigned(entry.toArray()[0].toInt())] = int64_t(entry.toArray()[1].toDouble());
    side.sent = long(side.sentAt.size());
    auto const drained = std::chrono::steady_clock::now() + Drain;
    while (std::chrono::steady_clock::now() < drained)
        noteArrival(receiver.next(100ms), side);
    return side;
}
} // namespace bench::p2p

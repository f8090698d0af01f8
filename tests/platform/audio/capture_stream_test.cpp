#include "platform/audio/capture.h"

#include "tests/libcore/media/microphones/sound_fixtures.h"
#include "tests/support/pulse_stack.h"

#include <gtest/gtest.h>

#include <arpa/inet.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cmath>
#include <condition_variable>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <functional>
#include <mutex>
#include <thread>
#include <vector>

using namespace capture_test;
using platform::audio::CaptureFormat;
using platform::audio::CaptureStream;
using platform::audio::SampleFormat;

namespace {

// What one stream reported, collected from its thread.
class Events
{
public:
    platform::audio::CaptureListener listener()
    {
        platform::audio::CaptureListener listener;
        listener.started = [this] {
            std::lock_guard<std::mutex> lock(m_mutex);
            m_started = true;
            m_changed.notify_all();
        };
        listener.data = [this](char const* data, std::size_t size) {
            std::lock_guard<std::mutex> lock(m_mutex);
            if (m_failed) {
                m_dataAfterFailure = true;
            }
            m_bytes.insert(m_bytes.end(), data, data + size);
            m_sizes.push_back(size);
            m_arrivals.push_back(std::chrono::steady_clock::now());
            m_changed.notify_all();
        };
        listener.failed = [this](int error) {
            std::lock_guard<std::mutex> lock(m_mutex);
            m_errors.push_back(error);
            m_failed = true;
            m_changed.notify_all();
        };
        return listener;
    }

    bool waitForBytes(std::size_t bytes, int timeoutMs = 10000)
    {
        std::unique_lock<std::mutex> lock(m_mutex);
        return m_changed.wait_for(lock, std::chrono::milliseconds(timeoutMs), [&] {
            return m_bytes.size() >= bytes || m_failed;
        }) && m_bytes.size() >= bytes;
    }

    // The first error, or 0 when none came within the time.
    int waitForError(int timeoutMs = 10000)
    {
        std::unique_lock<std::mutex> lock(m_mutex);
        m_changed.wait_for(lock, std::chrono::milliseconds(timeoutMs), [&] { return m_failed; });
        return m_errors.empty() ? 0 : m_errors.front();
    }

    bool started()
    {
        std::lock_guard<std::mutex> lock(m_mutex);
        return m_started;
    }
    std::vector<char> bytes()
    {
        std::lock_guard<std::mutex> lock(m_mutex);
        return m_bytes;
    }
    // The longest time between two deliveries after `from`.
    std::chrono::milliseconds longestGapSince(std::chrono::steady_clock::time_point from)
    {
        std::lock_guard<std::mutex> lock(m_mutex);
        std::chrono::steady_clock::duration longest{};
        for (std::size_t i = 1; i < m_arrivals.size(); ++i) {
            if (m_arrivals[i - 1] >= from) {
                longest = std::max(longest, m_arrivals[i] - m_arrivals[i - 1]);
            }
        }
        return std::chrono::duration_cast<std::chrono::milliseconds>(longest);
    }
    std::vector<std::size_t> sizes()
    {
        std::lock_guard<std::mutex> lock(m_mutex);
        return m_sizes;
    }
    std::size_t byteCount()
    {
        std::lock_guard<std::mutex> lock(m_mutex);
        return m_bytes.size();
    }
    std::vector<int> errors()
    {
        std::lock_guard<std::mutex> lock(m_mutex);
        return m_errors;
    }
    bool dataAfterFailure()
    {
        std::lock_guard<std::mutex> lock(m_mutex);
        return m_dataAfterFailure;
    }

private:
    std::mutex m_mutex;
    std::condition_variable m_changed;
    bool m_started = false;
    bool m_failed = false;
    bool m_dataAfterFailure = false;
    std::vector<char> m_bytes;
    std::vector<std::size_t> m_sizes;
    std::vector<std::chrono::steady_clock::time_point> m_arrivals;
    std::vector<int> m_errors;
};

std::vector<float> toFloats(std::vector<char> const& bytes, SampleFormat format)
{
    std::vector<float> samples;
    if (format == SampleFormat::Float32LE) {
        samples.resize(bytes.size() / 4);
        std::memcpy(samples.data(), bytes.data(), samples.size() * 4);
    } else {
        std::vector<std::int16_t> shorts(bytes.size() / 2);
        std::memcpy(shorts.data(), bytes.data(), shorts.size() * 2);
        for (std::int16_t const s : shorts) {
            samples.push_back(float(s) / 32767.0f);
        }
    }
    return samples;
}

// The last `frames` frames of what arrived: the start of a capture may hold the silence before the tone.
std::vector<float> tail(std::vector<float> const& samples, unsigned int channels, std::size_t frames)
{
    std::size_t const count = std::min(samples.size(), frames * channels);
    return {samples.end() - std::ptrdiff_t(count), samples.end()};
}

std::size_t frameBytes(CaptureFormat const& format)
{
    return format.channels * (format.sampleFormat == SampleFormat::S16LE ? 2 : 4);
}

class CaptureStreamTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        m_server = std::make_unique<test_support::PulseStack>();
        m_tone = scratchFolder() + "/tone-1000.wav";
        writeToneWav(m_tone, 1000, 20);
    }

    std::unique_ptr<test_support::PulseStack> m_server;
    std::string m_tone;
};

} // namespace

// The test microphone of the PipeWire cases is a loopback node, which a plain PulseAudio does not have.

// The server converts to whatever the stream asks for: the tone arrives at its frequency in each format, in whole
// frames.
TEST_F(CaptureStreamTest, CapturesAToneInEachRequestedFormat)
{
    FakeMicrophone microphone("Test Microphone");
    microphone.play(m_tone);
    struct Case
    {
        CaptureFormat format;
    };
    for (Case const& c : {Case{{SampleFormat::Float32LE, 2, 44100}}, Case{{SampleFormat::S16LE, 1, 48000}},
                          Case{{SampleFormat::S16LE, 2, 16000}}, Case{{SampleFormat::Float32LE, 1, 8000}}}) {
        SCOPED_TRACE(testing::Message() << "channels " << c.format.channels << ", rate " << c.format.rate);
        Events events;
        {
            CaptureStream stream(microphone.nodeName(), c.format, events.listener());
            // A second of sound after the first half second, which may hold the tone's start.
            ASSERT_TRUE(events.waitForBytes(c.format.rate * 3 / 2 * frameBytes(c.format)));
        }
        EXPECT_TRUE(events.started());
        EXPECT_TRUE(events.errors().empty());
        for (std::size_t const size : events.sizes()) {
            EXPECT_EQ(size % frameBytes(c.format), 0u);
        }
        std::vector<float> const samples =
            tail(toFloats(events.bytes(), c.format.sampleFormat), c.format.channels, c.format.rate);
        for (unsigned int channel = 0; channel < c.format.channels; ++channel) {
            EXPECT_NEAR(dominantFrequency(samples, c.format.channels, channel, c.format.rate), 1000.0,
                        toneTolerance(1000.0));
        }
        // Stereo comes through at the tone's level; how a server folds stereo into mono is its own affair.
        if (c.format.channels == 2) {
            EXPECT_NEAR(rms(samples), 0.5 / std::sqrt(2.0), 0.05);
        } else {
            EXPECT_GT(rms(samples), 0.25);
        }
    }
}

// Once the destructor has returned, the listener is never called again, though the source keeps playing.
TEST_F(CaptureStreamTest, DeliversNothingOnceDestroyed)
{
    FakeMicrophone microphone("Test Microphone");
    microphone.play(m_tone);
    Events events;
    auto stream = std::make_unique<CaptureStream>(microphone.nodeName(), CaptureFormat{}, events.listener());
    ASSERT_TRUE(events.waitForBytes(44100));
    stream.reset();
    std::size_t const bytes = events.byteCount();
    std::this_thread::sleep_for(std::chrono::milliseconds(300));
    EXPECT_EQ(events.byteCount(), bytes);
    EXPECT_TRUE(events.errors().empty());
}

TEST_F(CaptureStreamTest, ReportsAnUnknownSource)
{
    Events events;
    CaptureStream stream("vz-no-such-source", CaptureFormat{}, events.listener());
    EXPECT_EQ(events.waitForError(), platform::audio::NoSuchSource);
    EXPECT_FALSE(events.started());
    std::this_thread::sleep_for(std::chrono::milliseconds(200));
    EXPECT_EQ(events.errors().size(), 1u);
}

// An unplugged device is not replaced by another one behind the user's back: the stream fails.
TEST_F(CaptureStreamTest, FailsWhenTheSourceIsUnplugged)
{
    FakeMicrophone microphone("Test Microphone");
    microphone.play(m_tone);
    Events events;
    CaptureStream stream(microphone.nodeName(), CaptureFormat{}, events.listener());
    ASSERT_TRUE(events.waitForBytes(8820));
    microphone.unplug();
    EXPECT_EQ(events.waitForError(), platform::audio::StreamFailed);
    std::this_thread::sleep_for(std::chrono::milliseconds(200));
    EXPECT_EQ(events.errors().size(), 1u);
    EXPECT_FALSE(events.dataAfterFailure());
}

// The clients of the server that are capture streams of ours, as the server lists them.
int captureClients()
{
    std::string output;
    if (run({"pactl", "list", "clients"}, &output) != 0) {
        return -1;
    }
    int count = 0;
    for (std::size_t at = output.find("application.name = \"Vezmora capture\""); at != std::string::npos;
         at = output.find("application.name = \"Vezmora capture\"", at + 1)) {
        ++count;
    }
    return count;
}

// The streams of the process come over one server connection, and a stream that fails on it, is refused or finds no
// source ends alone: the others keep capturing.
TEST_F(CaptureStreamTest, StreamsShareOneConnectionAndFailAlone)
{
    FakeMicrophone first("Test Microphone", "vz-test-mic");
    FakeMicrophone second("Second Microphone", "vz-test-mic-2");
    first.play(m_tone);
    second.play(m_tone);
    Events firstEvents, secondEvents, missingEvents, refusedEvents;
    CaptureStream firstStream(first.nodeName(), CaptureFormat{}, firstEvents.listener());
    CaptureStream secondStream(second.nodeName(), CaptureFormat{}, secondEvents.listener());
    ASSERT_TRUE(firstEvents.waitForBytes(8820));
    ASSERT_TRUE(secondEvents.waitForBytes(8820));
    EXPECT_EQ(captureClients(), 1);

    struct Case
    {
        char const* what;
        std::function<void()> act;
        Events* failing;
        int error;
    };
    std::unique_ptr<CaptureStream> missing, refused;
    for (Case const& c : {
             Case{"a missing source",
                  [&] {
                      missing = std::make_unique<CaptureStream>("vz-no-such-source", CaptureFormat{},
                                                                missingEvents.listener());
                  },
                  &missingEvents, platform::audio::NoSuchSource},
             Case{"a refused stream",
                  [&] {
                      refused = CaptureStream::refused(platform::audio::CaptureSource::named(second.nodeName()), 42,
                                                       refusedEvents.listener());
                  },
                  &refusedEvents, 42},
             Case{"an unplugged source", [&] { first.unplug(); }, &firstEvents, platform::audio::StreamFailed},
         }) {
        SCOPED_TRACE(c.what);
        c.act();
        EXPECT_EQ(c.failing->waitForError(), c.error);
        // A fifth of a second more of the second microphone, after the failure.
        EXPECT_TRUE(secondEvents.waitForBytes(secondEvents.byteCount() + 44100 * 8 / 5));
        EXPECT_TRUE(secondEvents.errors().empty());
    }
    EXPECT_EQ(captureClients(), 1);
}

// How often the capture thread has gone to sleep so far (a wait that blocked), from /proc; -1 when it is not there.
long captureThreadSleeps()
{
    for (auto const& task : std::filesystem::directory_iterator("/proc/self/task")) {
        std::ifstream comm(task.path() / "comm");
        std::string name;
        std::getline(comm, name);
        if (name != "vz-capture") {
            continue;
        }
        std::ifstream status(task.path() / "status");
        for (std::string line; std::getline(status, line);) {
            if (line.rfind("voluntary_ctxt_switches:", 0) == 0) {
                return std::stol(line.substr(line.find(':') + 1));
            }
        }
    }
    return -1;
}

// Four sources on clocks of their own (null sources, each driving itself), which send their 20 ms fragments at
// unrelated moments, each recorded by a stream.
void startClockedStreams(std::vector<std::unique_ptr<Events>>& events,
                         std::vector<std::unique_ptr<CaptureStream>>& streams)
{
    constexpr int kStreams = 4;
    for (int i = 0; i < kStreams; ++i) {
        std::string const name = "vz-clocked-source-" + std::to_string(i);
        std::string output;
        ASSERT_EQ(run({"pw-cli", "create-node", "adapter",
                       "{ factory.name=support.null-audio-sink node.name=" + name +
                           " media.class=Audio/Source/Virtual audio.position=[FL FR] object.linger=true }"},
                      &output),
                  0)
            << output;
        ASSERT_TRUE(waitForDevice(name, true)) << name;
    }
    // 20 ms fragments: 50 a second for each stream.
    CaptureFormat format;
    format.fragmentFrames = 882;
    for (int i = 0; i < kStreams; ++i) {
        events.push_back(std::make_unique<Events>());
        streams.push_back(std::make_unique<CaptureStream>("vz-clocked-source-" + std::to_string(i), format,
                                                          events.back()->listener()));
    }
    for (auto const& e : events) {
        ASSERT_TRUE(e->waitForBytes(44100 * 8 / 5)) << e->errors().size();
    }
}

// How often a second the capture thread went to sleep while the first stream brought `bytes` more.
double sleepsPerSecondOver(Events& events, std::size_t bytes)
{
    long const before = captureThreadSleeps();
    std::size_t const bytesBefore = events.byteCount();
    auto const start = std::chrono::steady_clock::now();
    if (!events.waitForBytes(bytesBefore + bytes)) {
        return -1;
    }
    double const seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
    return double(captureThreadSleeps() - before) / seconds;
}

// The capture thread wakes for the fragments of all streams together, not once per stream and fragment.
TEST_F(CaptureStreamTest, WakesForTheFragmentsOfAllStreamsTogether)
{
    std::vector<std::unique_ptr<Events>> events;
    std::vector<std::unique_ptr<CaptureStream>> streams;
    ASSERT_NO_FATAL_FAILURE(startClockedStreams(events, streams));
    double const sleepsPerSecond = sleepsPerSecondOver(*events.front(), 44100 * 8);
    // Gathering for half a fragment, the thread sleeps two or three times a fragment, about 140 times a second;
    // once per stream and fragment would be 200.
    EXPECT_GT(sleepsPerSecond, 0.0);
    EXPECT_LT(sleepsPerSecond, 165.0);
    for (auto const& e : events) {
        EXPECT_TRUE(e->errors().empty());
    }
}

// A consumer that reads once per fragment, as the engine's mixer does, has the capture thread wake about once per
// read rather than for the fragments as they come; every stream still delivers each period, also once the reads
// stop.
TEST_F(CaptureStreamTest, WakesOncePerReadOfAConsumer)
{
    std::vector<std::unique_ptr<Events>> events;
    std::vector<std::unique_ptr<CaptureStream>> streams;
    ASSERT_NO_FATAL_FAILURE(startClockedStreams(events, streams));

    struct Consumer
    {
        std::atomic<bool> reading{true};
        std::thread thread{[this] {
            auto next = std::chrono::steady_clock::now();
            while (reading) {
                next += std::chrono::milliseconds(20);
                std::this_thread::sleep_until(next);
                platform::audio::noteCaptureRead();
            }
        }};
        ~Consumer() { stop(); }
        void stop()
        {
            reading = false;
            if (thread.joinable()) {
                thread.join();
            }
        }
    };
    auto consumer = std::make_unique<Consumer>();
    // A fifth of a second to fall in with the reads, then a second measured.
    ASSERT_TRUE(events.front()->waitForBytes(events.front()->byteCount() + 44100 * 8 / 5));
    auto const measured = std::chrono::steady_clock::now();
    double const sleepsPerSecond = sleepsPerSecondOver(*events.front(), 44100 * 8);
    // About 50 (once per read); taking the fragments as they come, about 140.
    EXPECT_GT(sleepsPerSecond, 0.0);
    EXPECT_LT(sleepsPerSecond, 90.0);
    // A fragment waits for the read after it at most: two periods between deliveries, with room for a busy machine.
    for (auto const& e : events) {
        EXPECT_LE(e->longestGapSince(measured).count(), 70);
    }

    consumer->stop();
    auto const stopped = std::chrono::steady_clock::now();
    for (auto const& e : events) {
        ASSERT_TRUE(e->waitForBytes(e->byteCount() + 44100 * 8 / 2));
        EXPECT_LE(e->longestGapSince(stopped).count(), 70) << "deliveries after the reads stopped";
        EXPECT_TRUE(e->errors().empty());
    }
}

TEST_F(CaptureStreamTest, FailsWhenTheServerGoesAway)
{
    FakeMicrophone microphone("Test Microphone");
    microphone.play(m_tone);
    Events events;
    CaptureStream stream(microphone.nodeName(), CaptureFormat{}, events.listener());
    ASSERT_TRUE(events.waitForBytes(8820));
    m_server->stopServer();
    EXPECT_EQ(events.waitForError(), platform::audio::StreamFailed);
    EXPECT_EQ(events.errors().size(), 1u);
}

using Server = test_support::PulseStack::Server;

// The same on both servers, with a capture device remapped from the speakers' monitor and a tone on the speakers.
class CaptureStreamServers : public ::testing::TestWithParam<Server>
{
protected:
    void SetUp() override
    {
        m_stack = std::make_unique<test_support::PulseStack>(GetParam());
        m_tone = scratchFolder() + "/tone-1000.wav";
        writeToneWav(m_tone, 1000, 30, 44100);
    }

    std::unique_ptr<test_support::PulseStack> m_stack;
    std::string m_tone;
};

TEST_P(CaptureStreamServers, CapturesASourceAndFailsWhenItIsRemoved)
{
    int const module = m_stack->addSource("vz-remapped-mic", "Remapped Microphone");
    Player player(m_tone, test_support::PulseStack::kSpeakers);
    Events events;
    CaptureStream stream("vz-remapped-mic", CaptureFormat{}, events.listener());
    ASSERT_TRUE(events.waitForBytes(44100 * 8 * 3 / 2));
    EXPECT_TRUE(events.started());
    std::vector<float> const samples = tail(toFloats(events.bytes(), SampleFormat::Float32LE), 2, 44100);
    EXPECT_NEAR(dominantFrequency(samples, 2, 0, 44100), 1000.0, toneTolerance(1000.0));
    EXPECT_NEAR(dominantFrequency(samples, 2, 1, 44100), 1000.0, toneTolerance(1000.0));

    m_stack->removeModule(module);
    EXPECT_EQ(events.waitForError(), platform::audio::StreamFailed);
    std::this_thread::sleep_for(std::chrono::milliseconds(200));
    EXPECT_EQ(events.errors().size(), 1u);
    EXPECT_FALSE(events.dataAfterFailure());
}

TEST_P(CaptureStreamServers, ReportsAnUnknownSourceAndALostServer)
{
    Events unknown;
    CaptureStream missing("vz-no-such-source", CaptureFormat{}, unknown.listener());
    EXPECT_EQ(unknown.waitForError(), platform::audio::NoSuchSource);
    EXPECT_FALSE(unknown.started());

    Events events;
    CaptureStream stream(std::string(test_support::PulseStack::kSpeakers) + ".monitor", CaptureFormat{},
                         events.listener());
    ASSERT_TRUE(events.waitForBytes(8820));
    m_stack->stopServer();
    EXPECT_EQ(events.waitForError(), platform::audio::StreamFailed);
    EXPECT_EQ(events.errors().size(), 1u);
}

// A stream made once the shared connection is lost connects anew, also while a stream still holds the lost one.
TEST_P(CaptureStreamServers, ConnectsAnewAfterALostServer)
{
    std::string const monitor = std::string(test_support::PulseStack::kSpeakers) + ".monitor";
    Events lost;
    CaptureStream stream(monitor, CaptureFormat{}, lost.listener());
    ASSERT_TRUE(lost.waitForBytes(8820));
    m_stack->stopServer();
    ASSERT_EQ(lost.waitForError(), platform::audio::StreamFailed);
    m_stack->startServer();
    Events events;
    CaptureStream again(monitor, CaptureFormat{}, events.listener());
    EXPECT_TRUE(events.waitForBytes(8820));
    EXPECT_TRUE(events.errors().empty());
}

INSTANTIATE_TEST_SUITE_P(Servers, CaptureStreamServers, ::testing::Values(Server::PipeWire, Server::PulseAudio),
                         [](::testing::TestParamInfo<Server> const& info) {
                             return std::string(info.param == Server::PipeWire ? "PipeWire" : "PulseAudio");
                         });

TEST(CaptureStreamWithoutServer, FailsWithoutAServer)
{
    // The test's runtime folder holds no server socket.
    Events events;
    CaptureStream stream("anything", CaptureFormat{}, events.listener());
    EXPECT_EQ(events.waitForError(), platform::audio::StreamFailed);
    EXPECT_FALSE(events.started());
}

// A port on 127.0.0.1 that nothing listens on at the moment.
int freeLoopbackPort()
{
    int const probe = ::socket(AF_INET, SOCK_STREAM, 0);
    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    ::bind(probe, reinterpret_cast<sockaddr*>(&address), sizeof address);
    socklen_t length = sizeof address;
    ::getsockname(probe, reinterpret_cast<sockaddr*>(&address), &length);
    ::close(probe);
    return ntohs(address.sin_port);
}

// A PulseAudio daemon that takes only clients with its cookie refuses one with another cookie. (Over its local
// socket it lets in any process of its own user, so the clients come over TCP.)
TEST(CaptureStreamRefused, ReportsARefusedConnection)
{
    std::string const folder = scratchFolder() + "/refusing";
    std::filesystem::create_directories(folder);
    std::string const cookie = folder + "/server-cookie";
    std::string const wrongCookie = folder + "/client-cookie";
    for (auto const& [path, fill] : {std::pair<std::string, char>{cookie, 'a'}, {wrongCookie, 'b'}}) {
        std::ofstream(path, std::ios::binary) << std::string(256, fill);
    }
    int const port = freeLoopbackPort();
    test_support::BackgroundProcess daemon;
    daemon.start({"pulseaudio", "-n", "--daemonize=no", "--exit-idle-time=-1", "--disallow-exit", "--use-pid-file=no",
                  "--system=no",
                  "--load=module-native-protocol-tcp listen=127.0.0.1 port=" + std::to_string(port) +
                      " auth-anonymous=0 auth-cookie-enabled=1 cookie=" + cookie,
                  "--load=module-null-sink sink_name=vz-null"},
                 folder + "/pulseaudio.log");
    std::string const server = "tcp:127.0.0.1:" + std::to_string(port);
    ::setenv("PULSE_COOKIE", cookie.c_str(), 1);
    auto const deadline = std::chrono::steady_clock::now() + std::chrono::seconds(10);
    while (run({"pactl", "--server=" + server, "info"}, nullptr, 3000) != 0) {
        ASSERT_TRUE(daemon.running()) << daemon.log();
        ASSERT_LT(std::chrono::steady_clock::now(), deadline) << daemon.log();
        std::this_thread::sleep_for(std::chrono::milliseconds(50));
    }
    ::setenv("PULSE_SERVER", server.c_str(), 1);
    ::setenv("PULSE_COOKIE", wrongCookie.c_str(), 1);
    Events events;
    {
        CaptureStream stream("vz-null.monitor", CaptureFormat{}, events.listener());
        EXPECT_EQ(events.waitForError(), platform::audio::AccessRefused) << daemon.log();
    }
    // The right cookie is let in: the refusal was the cookie's.
    ::setenv("PULSE_COOKIE", cookie.c_str(), 1);
    Events admitted;
    {
        CaptureStream stream("vz-null.monitor", CaptureFormat{}, admitted.listener());
        EXPECT_TRUE(admitted.waitForBytes(4410)) << daemon.log();
    }
    ::unsetenv("PULSE_SERVER");
    ::unsetenv("PULSE_COOKIE");
    EXPECT_FALSE(events.started());
    EXPECT_TRUE(admitted.errors().empty());
}

TEST(CaptureStreamArguments, RejectsWhatTheLayerCannotRecord)
{
    struct Case
    {
        char const* what;
        std::string source;
        CaptureFormat format;
    };
    for (Case const& c : {Case{"no source", "", {}}, Case{"no channels", "mic", {SampleFormat::Float32LE, 0, 44100}},
                          Case{"six channels", "mic", {SampleFormat::Float32LE, 6, 44100}},
                          Case{"6000 Hz", "mic", {SampleFormat::S16LE, 2, 6000}},
                          Case{"bad sample type", "mic", {SampleFormat(7), 2, 44100}}}) {
        SCOPED_TRACE(c.what);
        Events events;
        EXPECT_THROW(CaptureStream(c.source, c.format, events.listener()), std::invalid_argument);
    }
    EXPECT_TRUE(platform::audio::isSupportedCaptureFormat({SampleFormat::S16LE, 1, 8000}));
}

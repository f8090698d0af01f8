#include "platform/audio/virtual_microphone.h"

#include "libcore/audio/driver/mac/driver.h"
#include "tests/support/eventually.h"
#include "tests/support/pipewire_stack.h"
#include "tests/support/process_cpu.h"
#include "tests/support/pulse_stack.h"
#include "tests/support/pw_dump.h"
#include "tests/support/test_main.h"
#include "tests/support/wave_file.h"

#include <QByteArray>
#include <QJsonObject>
#include <QProcess>
#include <QStringList>

#include <gtest/gtest.h>

#include <arpa/inet.h>
#include <csignal>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/un.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cmath>
#include <cstdint>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <optional>
#include <string>
#include <thread>
#include <vector>

VZ_USE_TEST_MAIN(core_application);

namespace {

using platform::audio::VirtualMicrophone;
using Clock = std::chrono::steady_clock;

constexpr char kNodeName[] = "vezmora-virtual-microphone";
constexpr char kDescription[] = "Vezmora Virtual Microphone";

VirtualMicrophone::Options microphoneOptions()
{
    VirtualMicrophone::Options options;
    options.description = kDescription;
    return options;
}

QJsonObject listedNode(std::string const& name)
{
    return test_support::listedNodeProperties(name);
}

// The audio output's part: 882-frame blocks of a 1 kHz sine (amplitude 0.5, 44100 Hz) at the pace of the clock.
class TonePusher
{
public:
    explicit TonePusher(core::audio::Driver& driver)
        : m_thread([this, &driver] {
              std::vector<float> block(2 * 882);
              std::uint64_t frame = 0;
              auto next = Clock::now();
              while (!m_stop) {
                  for (std::size_t i = 0; i < 882; ++i, ++frame) {
                      float const value = 0.5f * static_cast<float>(std::sin(2.0 * M_PI * 1000.0 * frame / 44100.0));
                      block[2 * i] = value;
                      block[2 * i + 1] = value;
                  }
                  driver.push(block.data(), 882);
                  next += std::chrono::milliseconds(20);
                  std::this_thread::sleep_until(next);
              }
          })
    {}
    ~TonePusher()
    {
        m_stop = true;
        m_thread.join();
    }

private:
    std::atomic<bool> m_stop{false};
    std::thread m_thread;
};

// The left channel of raw 16-bit little-endian stereo.
std::vector<double> readRawLeft(std::string const& path)
{
    std::ifstream in(path, std::ios::binary);
    std::string const bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    std::vector<double> left;
    for (std::size_t i = 0; i + 4 <= bytes.size(); i += 4) {
        std::int16_t sample = 0;
        std::memcpy(&sample, bytes.data() + i, 2);
        left.push_back(sample / 32767.0);
    }
    return left;
}

// The magnitude of the Hann-windowed signal at one frequency.
double magnitudeAt(std::vector<double> const& signal, double frequency, double rate)
{
    double re = 0;
    double im = 0;
    std::size_t const n = signal.size();
    for (std::size_t i = 0; i < n; ++i) {
        double const window = 0.5 - 0.5 * std::cos(2 * M_PI * i / (n - 1));
        double const phase = 2 * M_PI * frequency * i / rate;
        re += signal[i] * window * std::cos(phase);
        im -= signal[i] * window * std::sin(phase);
    }
    return std::hypot(re, im);
}

// The strongest frequency between 100 Hz and 5 kHz: a 10 Hz scan, then 0.1 Hz steps around its best.
double dominantFrequency(std::vector<double> const& signal, double rate)
{
    double best = 0;
    double bestMagnitude = -1;
    for (double f = 100; f <= 5000; f += 10) {
        double const m = magnitudeAt(signal, f, rate);
        if (m > bestMagnitude) {
            bestMagnitude = m;
            best = f;
        }
    }
    double const coarse = best;
    for (double f = coarse - 10; f <= coarse + 10; f += 0.1) {
        double const m = magnitudeAt(signal, f, rate);
        if (m > bestMagnitude) {
            bestMagnitude = m;
            best = f;
        }
    }
    return best;
}

// The last second of a 48 kHz recording (its start may hold the silence before the jitter buffer filled) is the
// pushed tone: 1 kHz at amplitude 0.5.
void expectTone(std::vector<double> const& samples)
{
    ASSERT_GT(samples.size(), 48000u);
    std::vector<double> const tail(samples.end() - 48000, samples.end());
    double energy = 0;
    for (double s : tail)
        energy += s * s;
    EXPECT_NEAR(std::sqrt(energy / tail.size()), 0.5 / std::sqrt(2.0), 0.05);
    EXPECT_NEAR(dominantFrequency(tail, 48000), 1000.0, 2.0);
}

// Ends a recorder started under "timeout" the way a user does (Ctrl-C, passed on by timeout), so that it finishes
// its file.
bool interrupt(QProcess& recorder)
{
    ::kill(static_cast<pid_t>(recorder.processId()), SIGINT);
    return recorder.waitForFinished(5000);
}

// What other applications see: an audio source with our name and the description the engine gives, and the
// device record next to it, the user's alone; both gone after stop().
TEST(VirtualMicrophoneNode, IsListedAsAnAudioSourceWithItsPrivateRecord)
{
    test_support::PipeWireStack stack;
    VirtualMicrophone microphone(microphoneOptions());
    microphone.start();

    QJsonObject const props = listedNode(kNodeName);
    ASSERT_FALSE(props.isEmpty()) << "no node " << kNodeName;
    EXPECT_EQ(props.value("media.class").toString(), "Audio/Source");
    EXPECT_EQ(props.value("node.description").toString(), kDescription);

    std::string const path = stack.runtimeDir() + "/VezmoraAudioDeviceUID1.properties";
    struct stat info = {};
    ASSERT_EQ(::stat(path.c_str(), &info), 0);
    EXPECT_EQ(info.st_mode & 0777, 0600u);
    EXPECT_EQ(info.st_uid, ::getuid());
    platform::audio::DeviceRecord const record = platform::audio::readDeviceRecord("VezmoraAudioDeviceUID1");
    EXPECT_EQ(record.port, microphone.port());
    EXPECT_EQ(record.password.size(), 32u);
    EXPECT_EQ(platform::audio::loopbackListenerUid(record.port), static_cast<long>(::getuid()));

    microphone.stop();
    EXPECT_NE(::stat(path.c_str(), &info), 0);
    EXPECT_TRUE(listedNode(kNodeName).isEmpty());
}

// A runtime folder others may write into could have the record swapped under us: no device then.
TEST(VirtualMicrophoneNode, RefusesARuntimeFolderOthersCanWrite)
{
    test_support::PipeWireStack stack;
    ASSERT_EQ(::chmod(stack.runtimeDir().c_str(), 0777), 0);
    VirtualMicrophone microphone(microphoneOptions());
    EXPECT_THROW(microphone.start(), std::runtime_error);
    ::chmod(stack.runtimeDir().c_str(), 0700);
    EXPECT_FALSE(microphone.isRunning());
    EXPECT_TRUE(listedNode(kNodeName).isEmpty());
}

// The whole chain: the engine's driver pushes a 1 kHz tone in 882-frame blocks; a real recorder reads the node.
// The device asks for sound when the recorder starts and stops asking when it ends.
TEST(VirtualMicrophoneNode, CarriesTheMixFromTheDriverToARecorder)
{
    test_support::PipeWireStack stack;
    VirtualMicrophone microphone(microphoneOptions());
    microphone.start();
    core::audio::Driver driver(1);
    ASSERT_TRUE(test_support::eventually([&] { return driver.state() == core::audio::Driver::Authorised; }, 5000))
        << "state " << driver.state();
    TonePusher pusher(driver);
    std::this_thread::sleep_for(std::chrono::milliseconds(200));
    EXPECT_EQ(driver.state(), core::audio::Driver::Authorised) << "streaming with nobody recording";
    EXPECT_EQ(microphone.framesReceived(), 0u);

    std::string const file = stack.runtimeDir() + "/recorded.wav";
    QProcess recorder;
    recorder.start("timeout", {"20", "pw-record", "--target", kNodeName, "--rate", "48000", "--channels", "2",
                               "--format", "s16", QString::fromStdString(file)});
    ASSERT_TRUE(recorder.waitForStarted(5000));
    EXPECT_TRUE(test_support::eventually([&] { return driver.state() == core::audio::Driver::Streaming; }, 5000))
        << "no StartStream when the recorder started";
    std::this_thread::sleep_for(std::chrono::milliseconds(2500));
    ASSERT_TRUE(interrupt(recorder));
    EXPECT_TRUE(test_support::eventually([&] { return driver.state() == core::audio::Driver::Authorised; }, 5000))
        << "no StopStream when the recorder ended";
    EXPECT_GT(microphone.framesReceived(), 44100u);
    std::vector<double> const samples = test_support::readWave(file).channel(0);
    ASSERT_GT(samples.size(), 48000u) << recorder.readAllStandardError().toStdString();
    expectTone(samples);
}

// A recorder that starts before the engine is there hears silence, not a stalled device; an engine that connects
// while someone records is asked for sound at once.
TEST(VirtualMicrophoneNode, PlaysSilenceUntilTheEngineComes)
{
    test_support::PipeWireStack stack;
    VirtualMicrophone microphone(microphoneOptions());
    microphone.start();
    std::string const file = stack.runtimeDir() + "/recorded.wav";
    QProcess recorder;
    recorder.start("timeout", {"20", "pw-record", "--target", kNodeName, "--rate", "48000", "--channels", "2",
                               "--format", "s16", QString::fromStdString(file)});
    ASSERT_TRUE(recorder.waitForStarted(5000));
    ASSERT_TRUE(test_support::eventually([&] { return microphone.isStreaming(); }, 5000));
    std::this_thread::sleep_for(std::chrono::milliseconds(700));
    EXPECT_GT(microphone.underrunFrames(), 9600u);

    core::audio::Driver driver(1);
    EXPECT_TRUE(test_support::eventually([&] { return driver.state() == core::audio::Driver::Streaming; }, 5000))
        << "state " << driver.state();
    ASSERT_TRUE(interrupt(recorder));
    std::vector<double> const samples = test_support::readWave(file).channel(0);
    ASSERT_GT(samples.size(), 24000u) << recorder.readAllStandardError().toStdString();
    EXPECT_TRUE(std::all_of(samples.begin(), samples.begin() + 24000, [](double s) { return s == 0.0; }));
}

// The node as a client sees it again after the daemon restarted: the same name, class and description.
void expectListedAsBefore(QJsonObject const& props)
{
    ASSERT_FALSE(props.isEmpty()) << "no node " << kNodeName;
    EXPECT_EQ(props.value("media.class").toString(), "Audio/Source");
    EXPECT_EQ(props.value("node.description").toString(), kDescription);
}

// Waits for the node to be listed again, and checks it is listed as it was.
void expectNodeBackAsBefore()
{
    QJsonObject props;
    EXPECT_TRUE(test_support::eventually(
        [&] {
            props = listedNode(kNodeName);
            return !props.isEmpty();
        },
        10000))
        << "the node did not come back";
    expectListedAsBefore(props);
}

// Records the node with pw-record until the file holds two seconds of sound, checking on the way that the engine
// is asked for sound once the recorder reads and no more once it ended; the left channel.
std::vector<double> recordTone(test_support::PipeWireStack const& stack, core::audio::Driver& driver,
                               std::string const& name)
{
    std::string const file = stack.runtimeDir() + "/" + name;
    QProcess recorder;
    recorder.start("timeout", {"20", "pw-record", "--target", kNodeName, "--rate", "48000", "--channels", "2",
                               "--format", "s16", QString::fromStdString(file)});
    if (!recorder.waitForStarted(5000)) {
        ADD_FAILURE() << "pw-record did not start";
        return {};
    }
    EXPECT_TRUE(test_support::eventually([&] { return driver.state() == core::audio::Driver::Streaming; }, 5000))
        << "no StartStream when the recorder started";
    // 44-byte header, then 48000 frames of 4 bytes a second.
    std::uint64_t const enough = 44 + 2 * 48000 * 4;
    bool const recorded = test_support::eventually(
        [&] {
            struct stat info = {};
            return ::stat(file.c_str(), &info) == 0 && static_cast<std::uint64_t>(info.st_size) >= enough;
        },
        10000);
    EXPECT_TRUE(recorded) << "the recording did not grow to two seconds";
    EXPECT_TRUE(interrupt(recorder));
    EXPECT_TRUE(test_support::eventually([&] { return driver.state() == core::audio::Driver::Authorised; }, 5000))
        << "no StopStream when the recorder ended";
    if (!recorded)
        return {};
    return test_support::readWave(file).channel(0);
}

// The daemon restarting under the running device (an update, a crash, the user restarting the sound server): the
// node is published again with the same name and properties, the engine's link stays, and a new recorder hears the
// tone.
TEST(VirtualMicrophoneRestart, TheNodeAndItsSoundComeBackAfterPipeWireRestarts)
{
    test_support::PipeWireStack stack;
    std::atomic<int> streamingOn{0};
    std::atomic<int> streamingOff{0};
    VirtualMicrophone::Callbacks callbacks;
    callbacks.streamingChanged = [&](bool streaming) { ++(streaming ? streamingOn : streamingOff); };
    VirtualMicrophone microphone(microphoneOptions(), callbacks);
    microphone.start();
    std::uint16_t const port = microphone.port();
    core::audio::Driver driver(1);
    ASSERT_TRUE(test_support::eventually([&] { return driver.state() == core::audio::Driver::Authorised; }, 5000));
    TonePusher pusher(driver);
    expectTone(recordTone(stack, driver, "before.wav"));

    {
        QProcess recorder;
        recorder.start("timeout", {"20", "pw-record", "--target", kNodeName, "/dev/null"});
        ASSERT_TRUE(recorder.waitForStarted(5000));
        ASSERT_TRUE(test_support::eventually([&] { return driver.state() == core::audio::Driver::Streaming; }, 5000));
        stack.stopPipeWire();
        EXPECT_TRUE(test_support::eventually([&] { return !microphone.isStreaming(); }, 5000));
        EXPECT_TRUE(test_support::eventually([&] { return driver.state() == core::audio::Driver::Authorised; }, 5000))
            << "the engine still sends for a reader that went with the daemon";
        recorder.kill();
        recorder.waitForFinished(5000);
    }

    stack.startPipeWire();
    expectNodeBackAsBefore();
    EXPECT_TRUE(microphone.isRunning());
    EXPECT_EQ(microphone.port(), port);
    EXPECT_EQ(platform::audio::readDeviceRecord("VezmoraAudioDeviceUID1").port, port);

    std::uint64_t const framesBefore = microphone.framesReceived();
    std::vector<double> const samples = recordTone(stack, driver, "after.wav");
    expectTone(samples);
    EXPECT_GT(microphone.framesReceived(), framesBefore + 44100);
    EXPECT_EQ(streamingOn.load(), 3);
    EXPECT_GE(streamingOff.load(), 2);

    microphone.stop();
    EXPECT_TRUE(listedNode(kNodeName).isEmpty());
}

// The device stopped while the daemon is away, at several points of its waiting for the daemon: stop() (or the
// destructor) returns at once, no callback runs after it, the record is gone, no thread of it is left, and nothing
// is published when the daemon comes back.
struct AwayStop
{
    char const* name;
    bool destroy;       // the destructor instead of stop()
    int attempts;       // the stop comes once the device has tried this many times to reach the daemon again
    bool daemonReturns; // the daemon is started again just before the stop, while the device may be reconnecting
};

class VirtualMicrophoneAwayStop : public ::testing::TestWithParam<AwayStop>
{
};

TEST_P(VirtualMicrophoneAwayStop, EndsAtOnceAndLeavesNothing)
{
    AwayStop const row = GetParam();
    test_support::PipeWireStack stack;
    int const threadsBefore = test_support::threadCount();
    std::atomic<bool> stopped{false};
    std::atomic<int> late{0};
    VirtualMicrophone::Callbacks callbacks;
    callbacks.streamingChanged = [&](bool) { late += stopped ? 1 : 0; };
    callbacks.clientChanged = [&](bool) { late += stopped ? 1 : 0; };
    auto microphone = std::make_unique<VirtualMicrophone>(microphoneOptions(), callbacks);
    microphone->start();
    std::string const path = stack.runtimeDir() + "/VezmoraAudioDeviceUID1.properties";

    stack.stopPipeWire();
    EXPECT_TRUE(test_support::eventually(
        [&] { return microphone->reconnectAttempts() >= static_cast<std::uint64_t>(row.attempts); }, 5000))
        << microphone->reconnectAttempts() << " attempts";
    if (row.daemonReturns)
        stack.startPipeWire();

    auto const started = Clock::now();
    if (row.destroy)
        microphone.reset();
    else
        microphone->stop();
    stopped = true;
    EXPECT_LT(Clock::now() - started, std::chrono::seconds(2));
    struct stat info = {};
    EXPECT_NE(::stat(path.c_str(), &info), 0) << "the record outlived the device";
    if (!row.destroy)
        EXPECT_FALSE(microphone->isRunning());
    EXPECT_TRUE(test_support::eventually([&] { return test_support::threadCount() <= threadsBefore; }, 2000))
        << test_support::threadCount() << " threads, " << threadsBefore << " before";

    if (!row.daemonReturns)
        stack.startPipeWire();
    EXPECT_TRUE(listedNode(kNodeName).isEmpty()) << "a stopped device published its node";
    EXPECT_EQ(late.load(), 0) << "callbacks after the stop";
    microphone.reset();
}

INSTANTIATE_TEST_SUITE_P(Stops, VirtualMicrophoneAwayStop,
                         ::testing::Values(AwayStop{"StopRightAfterTheLoss", false, 0, false},
                                           AwayStop{"StopWhileBackingOff", false, 3, false},
                                           AwayStop{"DestroyWhileBackingOff", true, 3, false},
                                           AwayStop{"StopAsTheDaemonReturns", false, 1, true},
                                           AwayStop{"DestroyAsTheDaemonReturns", true, 1, true}),
                         [](::testing::TestParamInfo<AwayStop> const& info) { return std::string(info.param.name); });

// A listener in the daemon's place that takes every connection and closes it at once: a daemon that is there but
// turns every client away. The number of connections it took.
class HangingUpDaemon
{
public:
    explicit HangingUpDaemon(std::string const& path) : m_path(path)
    {
        ::unlink(path.c_str());
        m_fd = ::socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC | SOCK_NONBLOCK, 0);
        sockaddr_un address{};
        address.sun_family = AF_UNIX;
        std::strncpy(address.sun_path, path.c_str(), sizeof address.sun_path - 1);
        if (m_fd < 0 || ::bind(m_fd, reinterpret_cast<sockaddr*>(&address), sizeof address) != 0 ||
            ::listen(m_fd, 64) != 0)
            throw std::runtime_error("cannot listen on " + path + ": " + std::strerror(errno));
    }
    ~HangingUpDaemon()
    {
        ::close(m_fd);
        ::unlink(m_path.c_str());
    }
    // Takes and closes what is waiting.
    int hangUp()
    {
        for (int fd; (fd = ::accept4(m_fd, nullptr, nullptr, SOCK_CLOEXEC)) >= 0; ++m_taken)
            ::close(fd);
        return m_taken;
    }

private:
    std::string m_path;
    int m_fd = -1;
    int m_taken = 0;
};

// While the daemon is away, or there but hanging up on every client, the device tries again with growing pauses,
// not in a tight loop: its fourth attempt comes no sooner than 0.1 + 0.2 + 0.4 s after its first. Once the real
// daemon is back the node is published again.
struct Absence
{
    char const* name;
    bool hangsUp; // a listener takes the daemon's socket and hangs up on every connection
};

class VirtualMicrophoneBackOff : public ::testing::TestWithParam<Absence>
{
};

TEST_P(VirtualMicrophoneBackOff, TriesAgainWithGrowingPauses)
{
    test_support::PipeWireStack stack;
    VirtualMicrophone microphone(microphoneOptions());
    microphone.start();
    stack.stopPipeWire();
    std::optional<HangingUpDaemon> daemon;
    if (GetParam().hangsUp)
        daemon.emplace(stack.runtimeDir() + "/pipewire-0");

    ASSERT_TRUE(test_support::eventually(
        [&] {
            if (daemon)
                daemon->hangUp();
            return microphone.reconnectAttempts() >= 1;
        },
        5000));
    auto const first = Clock::now();
    ASSERT_TRUE(test_support::eventually(
        [&] {
            if (daemon)
                daemon->hangUp();
            return microphone.reconnectAttempts() >= 4;
        },
        5000))
        << microphone.reconnectAttempts() << " attempts";
    EXPECT_GE(Clock::now() - first, std::chrono::milliseconds(650)) << microphone.reconnectAttempts() << " attempts";
    if (daemon)
        EXPECT_GE(daemon->hangUp(), 3) << "the device did not reach the listener";
    EXPECT_TRUE(microphone.isRunning());
    EXPECT_FALSE(microphone.isStreaming());

    daemon.reset();
    stack.startPipeWire();
    expectNodeBackAsBefore();
}

INSTANTIATE_TEST_SUITE_P(Absences, VirtualMicrophoneBackOff,
                         ::testing::Values(Absence{"NoDaemon", false}, Absence{"DaemonHangsUp", true}),
                         [](::testing::TestParamInfo<Absence> const& info) { return std::string(info.param.name); });

// Applications that speak the pulse protocol (through pipewire-pulse) find the microphone by its name too.
TEST(VirtualMicrophonePulse, RecordsTheMixThroughParecord)
{
    test_support::PulseStack stack;
    VirtualMicrophone microphone(microphoneOptions());
    microphone.start();
    core::audio::Driver driver(1);
    ASSERT_TRUE(test_support::eventually([&] { return driver.state() == core::audio::Driver::Authorised; }, 5000));
    TonePusher pusher(driver);

    std::string const file = stack.runtimeDir() + "/recorded.raw";
    QProcess recorder;
    recorder.start("timeout", {"20", "parecord", "--raw", "-d", kNodeName, "--rate=48000", "--channels=2",
                               "--format=s16le", "--latency-msec=20", QString::fromStdString(file)});
    ASSERT_TRUE(recorder.waitForStarted(5000));
    EXPECT_TRUE(test_support::eventually([&] { return driver.state() == core::audio::Driver::Streaming; }, 5000));
    std::this_thread::sleep_for(std::chrono::milliseconds(2500));
    ASSERT_TRUE(interrupt(recorder));
    EXPECT_TRUE(test_support::eventually([&] { return driver.state() == core::audio::Driver::Authorised; }, 5000));
    std::vector<double> const samples = readRawLeft(file);
    ASSERT_GT(samples.size(), 48000u) << recorder.readAllStandardError().toStdString();
    expectTone(samples);
}

// The port speaks to whoever knows the password and to nobody else.
struct Knock
{
    char const* name;
    std::vector<std::uint8_t> (*message)(std::string const& password);
    int result; // the AuthResponse's result, -1 for no answer
    bool staysOpen;
};

std::vector<std::uint8_t> authRequest(std::string const& password)
{
    std::vector<std::uint8_t> message(36, 0);
    platform::audio::link::writeHeader(message.data(), 1, 36);
    std::memcpy(message.data() + 4, password.data(), std::min<std::size_t>(password.size(), 32));
    return message;
}

int connectTo(std::uint16_t port)
{
    int const fd = ::socket(AF_INET, SOCK_STREAM, 0);
    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    address.sin_port = htons(port);
    if (fd >= 0 && ::connect(fd, reinterpret_cast<sockaddr*>(&address), sizeof address) != 0) {
        ::close(fd);
        return -1;
    }
    return fd;
}

// Everything the device says within the time, and whether it closed the connection.
struct Heard
{
    std::vector<std::uint8_t> bytes;
    bool closed = false;
};

Heard hear(int fd, int timeoutMs)
{
    Heard heard;
    auto const deadline = Clock::now() + std::chrono::milliseconds(timeoutMs);
    while (!heard.closed && Clock::now() < deadline) {
        pollfd poller{fd, POLLIN, 0};
        if (::poll(&poller, 1, 50) <= 0)
            continue;
        std::uint8_t chunk[256];
        ssize_t const n = ::recv(fd, chunk, sizeof chunk, 0);
        if (n <= 0)
            heard.closed = true;
        else
            heard.bytes.insert(heard.bytes.end(), chunk, chunk + n);
    }
    return heard;
}

class VirtualMicrophoneKnock : public ::testing::TestWithParam<Knock>
{
};

TEST_P(VirtualMicrophoneKnock, AnswersOnlyTheRightPassword)
{
    Knock const knock = GetParam();
    test_support::PipeWireStack stack;
    VirtualMicrophone microphone(microphoneOptions());
    microphone.start();
    std::string const password = platform::audio::readDeviceRecord("VezmoraAudioDeviceUID1").password;

    int const fd = connectTo(microphone.port());
    ASSERT_GE(fd, 0);
    std::vector<std::uint8_t> const message = knock.message(password);
    ASSERT_EQ(::send(fd, message.data(), message.size(), MSG_NOSIGNAL), static_cast<ssize_t>(message.size()));
    Heard const heard = hear(fd, 1000);
    std::vector<std::uint8_t> const& answer = heard.bytes;
    bool const closed = heard.closed;
    ::close(fd);

    if (knock.result < 0) {
        EXPECT_TRUE(answer.empty());
    } else {
        ASSERT_GE(answer.size(), 8u);
        EXPECT_EQ(platform::audio::link::readU16(answer.data()), 2);
        EXPECT_EQ(platform::audio::link::readU16(answer.data() + 2), 8);
        EXPECT_EQ(static_cast<int>(platform::audio::link::readU32(answer.data() + 4)), knock.result);
    }
    EXPECT_EQ(!closed, knock.staysOpen);
}

INSTANTIATE_TEST_SUITE_P(
    Knocks, VirtualMicrophoneKnock,
    ::testing::Values(Knock{"RightPassword", [](std::string const& p) { return authRequest(p); }, 0, true},
                      Knock{"WrongPassword",
                            [](std::string const& p) {
                                std::string wrong = p;
                                wrong[31] = wrong[31] == 'a' ? 'b' : 'a';
                                return authRequest(wrong);
                            },
                            1, false},
                      Knock{"PasswordPrefix", [](std::string const& p) { return authRequest(p.substr(0, 8)); }, 1,
                            false},
                      Knock{"AudioFirst",
                            [](std::string const&) {
                                std::vector<std::uint8_t> message(4 + 4 * 4, 0);
                                platform::audio::link::writeHeader(message.data(), 8,
                                                                   static_cast<std::uint16_t>(message.size()));
                                return message;
                            },
                            -1, false},
                      Knock{"LengthZero",
                            [](std::string const&) {
                                std::vector<std::uint8_t> message(4, 0);
                                platform::audio::link::writeHeader(message.data(), 1, 0);
                                return message;
                            },
                            -1, false}),
    [](::testing::TestParamInfo<Knock> const& info) { return std::string(info.param.name); });

// An engine that comes back while its old connection still looks alive (it never saw the end) takes over: the
// device serves one engine, so two never feed the microphone at once.
TEST(VirtualMicrophoneNode, ANewEngineReplacesTheOldOne)
{
    test_support::PipeWireStack stack;
    VirtualMicrophone microphone(microphoneOptions());
    microphone.start();
    std::vector<std::uint8_t> const request =
        authRequest(platform::audio::readDeviceRecord("VezmoraAudioDeviceUID1").password);

    int const first = connectTo(microphone.port());
    ASSERT_GE(first, 0);
    ASSERT_EQ(::send(first, request.data(), request.size(), MSG_NOSIGNAL), 36);
    Heard const welcome = hear(first, 300);
    ASSERT_EQ(welcome.bytes.size(), 8u);
    EXPECT_FALSE(welcome.closed);

    int const second = connectTo(microphone.port());
    ASSERT_GE(second, 0);
    ASSERT_EQ(::send(second, request.data(), request.size(), MSG_NOSIGNAL), 36);
    Heard const replaced = hear(first, 1000);
    Heard const taken = hear(second, 300);
    EXPECT_TRUE(replaced.closed);
    ASSERT_EQ(taken.bytes.size(), 8u);
    EXPECT_EQ(platform::audio::link::readU32(taken.bytes.data() + 4), 0u);
    EXPECT_FALSE(taken.closed);
    ::close(first);
    ::close(second);
}

} // namespace

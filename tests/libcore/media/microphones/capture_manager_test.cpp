#include "libcore/media/microphones/mac/capture_manager.h"
#include "libcore/media/microphones/mac/device.h"
#include "platform/audio/devices.h"

#include "tests/libcore/media/microphones/sound_fixtures.h"
#include "tests/support/pulse_stack.h"
#include "tests/support/test_main.h"

#include <gtest/gtest.h>

#include <QCoreApplication>

#include <chrono>
#include <cmath>
#include <cstring>
#include <mutex>
#include <set>
#include <thread>
#include <vector>

VZ_USE_TEST_MAIN(core_application);

using namespace capture_test;
namespace microphones = core::media::microphones;

namespace {

using Clock = std::chrono::steady_clock;

// Waits for the microphone's status; the device thread sets it.
bool waitForStatus(microphones::IMicrophone const& microphone, microphones::Status status, int timeoutMs = 10000)
{
    auto const deadline = Clock::now() + std::chrono::milliseconds(timeoutMs);
    while (microphone.status() != status) {
        if (Clock::now() > deadline) {
            return false;
        }
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }
    return true;
}

// Reads the microphone as the mixer does, one 882-frame block every 21 ms (slightly slower than it fills, so that
// no block comes up short), until `seconds` of sound have come out in a row; the run of sound, or what there was.
std::vector<float> readSound(microphones::IMicrophone& microphone, double seconds, int timeoutMs = 15000)
{
    std::vector<float> run;
    std::vector<float> block(882 * 2);
    auto const deadline = Clock::now() + std::chrono::milliseconds(timeoutMs);
    while (run.size() < std::size_t(seconds * 44100) * 2 && Clock::now() < deadline) {
        microphone.readAudio(block.data(), 882);
        bool const silent = rms(block) < 1e-4;
        if (silent) {
            run.clear();
        } else {
            run.insert(run.end(), block.begin(), block.end());
        }
        std::this_thread::sleep_for(std::chrono::milliseconds(21));
    }
    return run;
}

bool listed(microphones::DeviceList const& devices, QString const& name)
{
    for (auto const& device : devices) {
        if (device.first == name) {
            EXPECT_EQ(device.second, name);
            return true;
        }
    }
    return false;
}

// The device list follows the server through one connection of the process, which takes a moment to find a new
// server or a new device; the user picks from that list, so the tests wait for it as well.
bool waitUntilListed(microphones::CaptureManager const& manager, QString const& name)
{
    auto const deadline = Clock::now() + std::chrono::seconds(10);
    while (!listed(manager.enumerateDevices(), name)) {
        if (Clock::now() > deadline) {
            return false;
        }
        std::this_thread::sleep_for(std::chrono::milliseconds(20));
    }
    return true;
}

// The PipeWire cases, with the test microphone as a loopback node fed by pw-cat.
class CaptureManagerTest : public ::testing::Test
{
protected:
    bool waitUntilListed(QString const& name) { return ::waitUntilListed(m_manager, name); }

    void SetUp() override
    {
        m_server = std::make_unique<test_support::PulseStack>();
        m_tone = scratchFolder() + "/tone-1000.wav";
        writeToneWav(m_tone, 1000, 30);
    }

    std::unique_ptr<test_support::PulseStack> m_server;
    std::string m_tone;
    microphones::CaptureManager m_manager;
};

} // namespace

// The tone played into a microphone comes out of the capture microphone at its frequency, in the engine's format,
// once the microphone has announced that it captures.
TEST_F(CaptureManagerTest, ATonePlayedIntoTheMicrophoneReachesTheMixer)
{
    FakeMicrophone device("Test Microphone");
    device.play(m_tone);
    ASSERT_TRUE(waitUntilListed("Test Microphone"));
    std::shared_ptr<microphones::Microphone> microphone = m_manager.startCapturing("Test Microphone");
    EXPECT_EQ(microphone->deviceName(), "Test Microphone");
    ASSERT_TRUE(waitForStatus(*microphone, microphones::Capturing)) << int(microphone->status());
    std::vector<float> const sound = readSound(*microphone, 1.0);
    ASSERT_GE(sound.size(), 44100u * 2);
    std::vector<float> const last(sound.end() - 22050 * 2, sound.end());
    EXPECT_NEAR(dominantFrequency(last, 2, 0, 44100), 1000.0, toneTolerance(1000.0));
    EXPECT_NEAR(dominantFrequency(last, 2, 1, 44100), 1000.0, toneTolerance(1000.0));
    EXPECT_NEAR(rms(last), 0.5 / std::sqrt(2.0), 0.05);
}

// Monitors of outputs and the program's own virtual microphone (matched without regard to case) are not inputs
// the user can add; the default input is none while it is the virtual microphone.
TEST_F(CaptureManagerTest, ListsInputsWithoutMonitorsAndTheVirtualMicrophone)
{
    FakeMicrophone virtualMicrophone("vezmora virtual MICROPHONE 2", "vz-virtual-mic");
    FakeMicrophone device("Test Microphone");

    ASSERT_TRUE(waitUntilListed("Test Microphone"));
    microphones::DeviceList const devices = m_manager.enumerateDevices();
    EXPECT_TRUE(listed(devices, "Test Microphone"));
    for (auto const& entry : devices) {
        EXPECT_FALSE(entry.first.contains("virtual", Qt::CaseInsensitive)) << entry.first.toStdString();
        EXPECT_FALSE(entry.first.startsWith("Monitor of", Qt::CaseInsensitive)) << entry.first.toStdString();
    }

    ASSERT_EQ(run({"pactl", "set-default-source", "vz-virtual-mic"}), 0);
    auto const deadline = Clock::now() + std::chrono::seconds(5);
    while (!m_manager.defaultMicrophone().first.isEmpty() && Clock::now() < deadline) {
        std::this_thread::sleep_for(std::chrono::milliseconds(20));
    }
    EXPECT_TRUE(m_manager.defaultMicrophone().first.isEmpty());

    ASSERT_EQ(run({"pactl", "set-default-source", device.nodeName()}), 0);
    QPair<QString, QString> const expected{"Test Microphone", "Test Microphone"};
    while (m_manager.defaultMicrophone() != expected && Clock::now() < deadline + std::chrono::seconds(5)) {
        std::this_thread::sleep_for(std::chrono::milliseconds(20));
    }
    EXPECT_EQ(m_manager.defaultMicrophone(), expected);
}

TEST_F(CaptureManagerTest, AnUnknownDeviceReadsAsMissingAndSilent)
{
    std::shared_ptr<microphones::Microphone> microphone = m_manager.startCapturing("No Such Microphone");
    EXPECT_TRUE(waitForStatus(*microphone, microphones::DeviceMissing)) << int(microphone->status());
    std::vector<float> block(882 * 2, 1.0f);
    microphone->readAudio(block.data(), 882);
    EXPECT_EQ(rms(block), 0.0);
}

TEST_F(CaptureManagerTest, AnUnpluggedMicrophoneReadsAsStoppedByAnError)
{
    FakeMicrophone device("Test Microphone");
    device.play(m_tone);
    ASSERT_TRUE(waitUntilListed("Test Microphone"));
    std::shared_ptr<microphones::Microphone> microphone = m_manager.startCapturing("Test Microphone");
    ASSERT_TRUE(waitForStatus(*microphone, microphones::Capturing)) << int(microphone->status());
    ASSERT_FALSE(readSound(*microphone, 0.2).empty());
    device.unplug();
    EXPECT_TRUE(waitForStatus(*microphone, microphones::StoppedByError)) << int(microphone->status());
    // What was buffered plays out, then silence.
    EXPECT_TRUE(readSound(*microphone, 0.1, 1500).empty());
}

TEST_F(CaptureManagerTest, ALostServerReadsAsStoppedByAnError)
{
    FakeMicrophone device("Test Microphone");
    device.play(m_tone);
    ASSERT_TRUE(waitUntilListed("Test Microphone"));
    std::shared_ptr<microphones::Microphone> microphone = m_manager.startCapturing("Test Microphone");
    ASSERT_TRUE(waitForStatus(*microphone, microphones::Capturing)) << int(microphone->status());
    m_server->stopServer();
    EXPECT_TRUE(waitForStatus(*microphone, microphones::StoppedByError)) << int(microphone->status());
}

// The last reference stops the capture: the device thread and the stream's thread end with it.
TEST_F(CaptureManagerTest, TheLastReferenceStopsTheCapture)
{
    FakeMicrophone device("Test Microphone");
    device.play(m_tone);
    ASSERT_TRUE(waitUntilListed("Test Microphone"));
    for (int i = 0; i < 5; ++i) {
        std::shared_ptr<microphones::Microphone> microphone = m_manager.startCapturing("Test Microphone");
        if (i % 2 == 0) {
            ASSERT_TRUE(waitForStatus(*microphone, microphones::Capturing));
        }
    }
    std::string output;
    auto const deadline = Clock::now() + std::chrono::seconds(5);
    do {
        ASSERT_EQ(run({"pactl", "list", "short", "source-outputs"}, &output), 0);
        if (output.empty()) {
            break;
        }
        std::this_thread::sleep_for(std::chrono::milliseconds(50));
    } while (Clock::now() < deadline);
    EXPECT_EQ(output, "") << "record streams left open";
}

namespace {

// What a device told its owner, from the device thread.
class RecordingCallback : public core::media::microphone::Callback
{
public:
    void errorOccurred(int error) override
    {
        std::lock_guard<std::mutex> lock(m_mutex);
        m_errors.push_back(error);
        m_threads.insert(std::this_thread::get_id());
    }
    void captureStarted() override
    {
        std::lock_guard<std::mutex> lock(m_mutex);
        ++m_starts;
        m_threads.insert(std::this_thread::get_id());
    }
    void dataCaptured(char const* data, qint64 size) override
    {
        std::lock_guard<std::mutex> lock(m_mutex);
        m_bytes.insert(m_bytes.end(), data, data + size);
        m_threads.insert(std::this_thread::get_id());
    }

    std::vector<int> errors()
    {
        std::lock_guard<std::mutex> lock(m_mutex);
        return m_errors;
    }
    int starts()
    {
        std::lock_guard<std::mutex> lock(m_mutex);
        return m_starts;
    }
    std::size_t byteCount()
    {
        std::lock_guard<std::mutex> lock(m_mutex);
        return m_bytes.size();
    }
    std::vector<char> bytes()
    {
        std::lock_guard<std::mutex> lock(m_mutex);
        return m_bytes;
    }
    std::size_t threadCount()
    {
        std::lock_guard<std::mutex> lock(m_mutex);
        return m_threads.size();
    }

private:
    std::mutex m_mutex;
    std::vector<int> m_errors;
    int m_starts = 0;
    std::vector<char> m_bytes;
    std::set<std::thread::id> m_threads;
};

QAudioFormat audioFormat(int rate, int channels, int bits, QAudioFormat::SampleType type)
{
    QAudioFormat format;
    format.setSampleRate(rate);
    format.setChannelCount(channels);
    format.setSampleSize(bits);
    format.setSampleType(type);
    format.setByteOrder(QAudioFormat::LittleEndian);
    format.setCodec(QStringLiteral("audio/pcm"));
    return format;
}

bool waitForState(core::media::microphone::Device const& device, int state, int timeoutMs = 10000)
{
    auto const deadline = Clock::now() + std::chrono::milliseconds(timeoutMs);
    while (device.state() != state) {
        if (Clock::now() > deadline) {
            return false;
        }
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }
    return true;
}

} // namespace

// A device asked for another format than the engine's delivers that format (the server converts), all on one
// thread; unplugged it fails with 25 and stays failed.
TEST_F(CaptureManagerTest, ADeviceDeliversTheRequestedFormatOnItsThread)
{
    using core::media::microphone::Device;
    FakeMicrophone microphone("Test Microphone");
    microphone.play(m_tone);
    ASSERT_TRUE(waitUntilListed("Test Microphone"));
    RecordingCallback callback;
    Device device("Test Microphone", audioFormat(48000, 1, 16, QAudioFormat::SignedInt), &callback);
    ASSERT_TRUE(waitForState(device, Device::Capturing)) << device.state() << " " << device.error();
    auto const deadline = Clock::now() + std::chrono::seconds(10);
    while (callback.byteCount() < 48000 * 2 * 3 / 2 && Clock::now() < deadline) {
        std::this_thread::sleep_for(std::chrono::milliseconds(20));
    }
    std::vector<char> const bytes = callback.bytes();
    ASSERT_GE(bytes.size(), 48000u * 2);
    std::vector<float> samples;
    for (std::size_t i = bytes.size() - 48000 * 2; i + 1 < bytes.size(); i += 2) {
        std::int16_t value;
        std::memcpy(&value, bytes.data() + i, 2);
        samples.push_back(float(value) / 32767.0f);
    }
    EXPECT_NEAR(dominantFrequency(samples, 1, 0, 48000), 1000.0, toneTolerance(1000.0));
    EXPECT_EQ(callback.starts(), 1);

    microphone.unplug();
    EXPECT_TRUE(waitForState(device, Device::Failed));
    EXPECT_EQ(device.error(), 25);
    EXPECT_EQ(callback.errors(), std::vector<int>{25});
    EXPECT_EQ(callback.threadCount(), 1u) << "the callback ran on more than one thread";
}

// A missing name is code 7; a format the receiver cannot convert is code 6, for a device that is there.
TEST_F(CaptureManagerTest, ADeviceReportsAMissingDeviceAndAnUnusableFormat)
{
    using core::media::microphone::Device;
    FakeMicrophone microphone("Test Microphone");
    ASSERT_TRUE(waitUntilListed("Test Microphone"));
    struct Case
    {
        char const* what;
        QString name;
        QAudioFormat format;
        int error;
    };
    for (Case const& c :
         {Case{"unknown name", "No Such Microphone", audioFormat(44100, 2, 32, QAudioFormat::Float), 7},
          Case{"a name that differs in case", "test microphone", audioFormat(44100, 2, 32, QAudioFormat::Float), 7},
          Case{"six channels", "Test Microphone", audioFormat(44100, 6, 32, QAudioFormat::Float), 6},
          Case{"24-bit", "Test Microphone", audioFormat(44100, 2, 24, QAudioFormat::SignedInt), 6}}) {
        SCOPED_TRACE(c.what);
        RecordingCallback callback;
        Device device(c.name, c.format, &callback);
        EXPECT_TRUE(waitForState(device, Device::Failed));
        EXPECT_EQ(device.error(), c.error);
        EXPECT_EQ(callback.errors(), std::vector<int>{c.error});
        EXPECT_EQ(callback.starts(), 0);
        EXPECT_EQ(device.deviceName(), c.name);
    }
}

using Server = test_support::PulseStack::Server;

// The same on both servers, with capture devices remapped from the speakers' monitor and tones on the speakers.
class CaptureManagerServers : public ::testing::TestWithParam<Server>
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
    microphones::CaptureManager m_manager;
};

TEST_P(CaptureManagerServers, ListsCapturesAndLosesARemovedInput)
{
    int const module = m_stack->addSource("vz-remapped-mic", "Remapped Microphone");
    m_stack->addSource("vz-virtual-mic", "Vezmora Virtual Microphone");
    ASSERT_TRUE(waitUntilListed(m_manager, "Remapped Microphone"));
    microphones::DeviceList const devices = m_manager.enumerateDevices();
    EXPECT_FALSE(listed(devices, "Vezmora Virtual Microphone"));
    EXPECT_FALSE(listed(devices, QString("Monitor of ") + test_support::PulseStack::kSpeakersDescription));

    Player player(m_tone, test_support::PulseStack::kSpeakers);
    std::shared_ptr<microphones::Microphone> microphone = m_manager.startCapturing("Remapped Microphone");
    ASSERT_TRUE(waitForStatus(*microphone, microphones::Capturing)) << int(microphone->status());
    std::vector<float> const sound = readSound(*microphone, 1.0);
    ASSERT_GE(sound.size(), 44100u * 2);
    EXPECT_NEAR(dominantFrequency(sound, 2, 0, 44100), 1000.0, toneTolerance(1000.0));

    m_stack->removeModule(module);
    EXPECT_TRUE(waitForStatus(*microphone, microphones::StoppedByError)) << int(microphone->status());
}

// "System sound" is what the default output plays: a tone played on the default sink comes back.
TEST_P(CaptureManagerServers, SystemSoundRecordsWhatTheDefaultOutputPlays)
{
    m_stack->addSink("vz-other-speakers", "Other Speakers");
    m_stack->setDefaultSink("vz-other-speakers");
    auto const deadline = Clock::now() + std::chrono::seconds(10);
    while (platform::audio::defaultSinkMonitor() != "vz-other-speakers.monitor" && Clock::now() < deadline) {
        std::this_thread::sleep_for(std::chrono::milliseconds(20));
    }
    std::string const tone = scratchFolder() + "/tone-440.wav";
    writeToneWav(tone, 440, 30, 44100);
    Player player(tone);
    // Something else on the speakers that are no longer the default, which must not come through.
    Player other(m_tone, test_support::PulseStack::kSpeakers);

    std::shared_ptr<microphones::Microphone> microphone = m_manager.startCapturingSystemSound();
    EXPECT_TRUE(microphone->isSystemSound());
    EXPECT_TRUE(microphone->deviceName().isEmpty());
    ASSERT_TRUE(waitForStatus(*microphone, microphones::Capturing)) << int(microphone->status());
    std::vector<float> const sound = readSound(*microphone, 1.0);
    ASSERT_GE(sound.size(), 44100u * 2);
    EXPECT_NEAR(dominantFrequency(sound, 2, 0, 44100), 440.0, toneTolerance(440.0));
    EXPECT_NEAR(rms(sound), 0.5 / std::sqrt(2.0), 0.05) << "the other speakers' tone came through";
}

// A machine whose only input is the program's own virtual microphone has no microphone to offer, not even as the
// default.
TEST_P(CaptureManagerServers, OnlyTheVirtualMicrophoneMeansNoInputs)
{
    m_stack->addSource("vz-virtual-mic", "Vezmora Virtual Microphone");
    ASSERT_EQ(m_stack->pactl({"set-default-source", "vz-virtual-mic"}), 0);
    // Until the process's connection has seen the new source and default, the answers below would prove nothing.
    auto const deadline = Clock::now() + std::chrono::seconds(10);
    while (platform::audio::defaultDevice(platform::audio::Direction::Capture) != "vz-virtual-mic" &&
           Clock::now() < deadline) {
        std::this_thread::sleep_for(std::chrono::milliseconds(20));
    }
    ASSERT_EQ(platform::audio::defaultDevice(platform::audio::Direction::Capture), "vz-virtual-mic");
    EXPECT_TRUE(m_manager.enumerateDevices().isEmpty());
    EXPECT_EQ(m_manager.defaultMicrophone(), (QPair<QString, QString>()));
}

INSTANTIATE_TEST_SUITE_P(Servers, CaptureManagerServers, ::testing::Values(Server::PipeWire, Server::PulseAudio),
                         [](::testing::TestParamInfo<Server> const& info) {
                             return std::string(info.param == Server::PipeWire ? "PipeWire" : "PulseAudio");
                         });

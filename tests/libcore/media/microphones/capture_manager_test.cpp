#include "libcore/media/microphones/mac/capture_manager.h"
#include "libcore/media/microphones/mac/device.h"
#include "platform/audio/devices.h"

#include "tests/libcore/media/microphones/sound_fixtures.h"
#include "tests/support/test_main.h"

#include <gtest/gtest.h>

#include <QCoreApplication>

#include <chrono>
#include <cmath>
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

class CaptureManagerTest : public ::testing::Test
{
protected:
    // The device list follows the server through one connection of the process, which takes a moment to find a
    // new server or a new device; the user picks from that list, so the tests wait for it as well.
    bool waitUntilListed(QString const& name)
    {
        auto const deadline = Clock::now() + std::chrono::seconds(10);
        while (!listed(m_manager.enumerateDevices(), name)) {
            if (Clock::now() > deadline) {
                return false;
            }
            std::this_thread::sleep_for(std::chrono::milliseconds(20));
        }
        return true;
    }

    void SetUp() override
    {
        m_server = std::make_unique<PulseOnPipeWire>();
        m_tone = scratchFolder() + "/tone-1000.wav";
        writeToneWav(m_tone, 1000, 30);
    }

    std::unique_ptr<PulseOnPipeWire> m_server;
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
    EXPECT_NEAR(dominantFrequency(last, 2, 0, 44100), 1000.0, 2.0);
    EXPECT_NEAR(dominantFrequency(last, 2, 1, 44100), 1000.0, 2.0);
    EXPECT_NEAR(rms(last), 0.5 / std::sqrt(2.0), 0.05);
}

// Monitors of outputs and the program's own virtual microphone (matched without regard to case) are not inputs
// the user can add; the default input is none while it is the virtual microphone.
TEST_F(CaptureManagerTest, ListsInputsWithoutMonitorsAndTheVirtualMicrophone)
{
    ASSERT_EQ(run({"pactl", "load-module", "module-null-sink", "sink_name=vz-speakers"}), 0);
    ASSERT_TRUE(waitForDevice("vz-speakers", false));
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
    m_server->stopPulse();
    EXPECT_TRUE(waitForStatus(*microphone, microphones::StoppedByError)) << int(microphone->status());
}

// "System sound" is what the default output plays: a tone played on the default sink comes back.
TEST_F(CaptureManagerTest, SystemSoundRecordsWhatTheDefaultOutputPlays)
{
    ASSERT_EQ(run({"pactl", "load-module", "module-null-sink", "sink_name=vz-speakers"}), 0);
    ASSERT_TRUE(waitForDevice("vz-speakers", false));
    ASSERT_EQ(run({"pactl", "set-default-sink", "vz-speakers"}), 0);
    std::string const tone = scratchFolder() + "/tone-440.wav";
    writeToneWav(tone, 440, 30);
    Player player(tone);
    auto const deadline = Clock::now() + std::chrono::seconds(10);
    while (platform::audio::defaultSinkMonitor() != "vz-speakers.monitor" && Clock::now() < deadline) {
        std::this_thread::sleep_for(std::chrono::milliseconds(20));
    }

    std::shared_ptr<microphones::Microphone> microphone = m_manager.startCapturingSystemSound();
    EXPECT_TRUE(microphone->isSystemSound());
    EXPECT_TRUE(microphone->deviceName().isEmpty());
    ASSERT_TRUE(waitForStatus(*microphone, microphones::Capturing)) << int(microphone->status());
    std::vector<float> const sound = readSound(*microphone, 0.5);
    ASSERT_GE(sound.size(), 22050u * 2);
    EXPECT_NEAR(dominantFrequency(sound, 2, 0, 44100), 440.0, 2.0);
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

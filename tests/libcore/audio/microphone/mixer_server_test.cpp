#include "libcore/audio/microphone/mixer.h"

#include "tests/libcore/audio/effects/signal_tools.h"
#include "tests/support/pulse_stack.h"
#include "tests/support/stored_values.h"
#include "tests/support/temp_folder.h"
#include "tests/support/test_main.h"

#include <QCoreApplication>
#include <QProcess>
#include <QSignalSpy>

#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstdint>
#include <fstream>
#include <functional>
#include <memory>
#include <string>
#include <thread>
#include <vector>

namespace mixer_server_test {

using core::audio::microphone::IMixer;
using core::audio::microphone::Mixer;

char const kMicrophone[] = "vz-test-mic";
QString const kMicrophoneDescription = QStringLiteral("Vezmora Test Microphone");

// 16-bit stereo PCM at 44100 Hz with the plain 44-byte header.
void writeStereoWave(std::string const& path, std::vector<float> const& stereo)
{
    std::ofstream out(path, std::ios::binary);
    auto put = [&out](std::uint32_t v, int bytes) {
        for (int i = 0; i < bytes; ++i)
            out.put(char((v >> (8 * i)) & 0xff));
    };
    auto const dataBytes = std::uint32_t(stereo.size() * 2);
    out.write("RIFF", 4);
    put(36 + dataBytes, 4);
    out.write("WAVEfmt ", 8);
    put(16, 4);
    put(1, 2);
    put(2, 2);
    put(44100, 4);
    put(44100 * 4, 4);
    put(4, 2);
    put(16, 2);
    out.write("data", 4);
    put(dataBytes, 4);
    for (float v : stereo)
        put(std::uint16_t(std::int16_t(std::lround(v * 32767.0f))), 2);
}

// The mixer read as the audio core reads it: a block of 882 frames every 20 ms, with the UI thread's events in
// between, for the given time.
// Waits for a player to end by itself and expects it to have played its file through.
void expectPlayed(QProcess& player)
{
    if (player.state() != QProcess::NotRunning) {
        EXPECT_TRUE(player.waitForFinished(10000));
    }
    EXPECT_EQ(player.exitStatus(), QProcess::NormalExit);
    EXPECT_EQ(player.exitCode(), 0) << player.readAllStandardError().toStdString();
}

std::vector<float> readMixer(Mixer& mixer, std::chrono::milliseconds duration)
{
    std::vector<float> out;
    std::vector<float> block(2 * 882);
    auto next = std::chrono::steady_clock::now();
    for (auto end = next + duration; next < end; next += std::chrono::milliseconds(20)) {
        std::this_thread::sleep_until(next);
        mixer.readAudio(block.data(), 882);
        out.insert(out.end(), block.begin(), block.end());
        QCoreApplication::processEvents();
    }
    return out;
}

// The half second of a signal (on a 100 ms grid) that scores highest, and its score in `score`.
constexpr std::size_t kStretch = 22050;
std::vector<float> bestStretch(std::vector<float> const& signal,
                               std::function<double(std::vector<float> const&)> const& scoreOf, double* score = nullptr)
{
    std::size_t best = 0;
    double bestScore = -1.0;
    for (std::size_t at = 0; at + kStretch <= signal.size(); at += 4410) {
        double const value =
            scoreOf(std::vector<float>(signal.begin() + long(at), signal.begin() + long(at + kStretch)));
        if (value > bestScore) {
            bestScore = value;
            best = at;
        }
    }
    if (score)
        *score = bestScore;
    return std::vector<float>(signal.begin() + long(best), signal.begin() + long(best + kStretch));
}

// A capture device on a real sound server: listed by the name users see, added, and heard in the mix.
TEST(MixerOnServer, AListedDeviceIsAddedAndHeardInTheMix)
{
    test_support::PulseStack stack(test_support::PulseStack::Server::PulseAudio);
    stack.addSource(kMicrophone, kMicrophoneDescription.toStdString());
    // Not a first start, so that the mixer adds only what the test asks for.
    ASSERT_TRUE(test_support::StoredValues(QStringLiteral("audio")).setValue(QStringLiteral("first_launched"), false));

    Mixer mixer;
    EXPECT_TRUE(mixer.microphones().isEmpty());
    EXPECT_TRUE(mixer.enumerateAvailableMicrophones().contains(kMicrophoneDescription));
    QSignalSpy added(&mixer, &IMixer::microphoneAdded);
    mixer.add(kMicrophoneDescription);
    ASSERT_EQ(added.count(), 1);
    ASSERT_TRUE(mixer.exists(kMicrophoneDescription));
    auto const microphone = mixer.microphoneInterface(kMicrophoneDescription);
    microphone->setVolume(1.0f);

    test_support::TempFolder folder;
    std::string const wave = (folder.path() / "tone.wav").string();
    writeStereoWave(wave, signal_tools::stereoTone(1000.0, 3 * 44100, 0.5));
    QProcess player;
    player.start(
        QStringLiteral("paplay"),
        {QStringLiteral("-d"), QString::fromLatin1(test_support::PulseStack::kSpeakers), QString::fromStdString(wave)});
    ASSERT_TRUE(player.waitForStarted());
    std::vector<float> const mix = readMixer(mixer, std::chrono::milliseconds(4000));
    expectPlayed(player);
    EXPECT_TRUE(microphone->isActive());

    // The loudest half second of what the mixer gave.
    std::vector<float> const left = signal_tools::channel(mix, 0);
    ASSERT_GT(left.size(), kStretch);
    double bestLevel = -1.0;
    std::vector<float> const heard = bestStretch(
        left, [](std::vector<float> const& part) { return signal_tools::rms(part); }, &bestLevel);
    EXPECT_NEAR(signal_tools::dominantFrequency(heard, 900.0, 1100.0, 1.0), 1000.0, 2.0);
    EXPECT_GT(bestLevel, 0.5 / std::sqrt(2.0) / 2.0);

    QSignalSpy removed(&mixer, &IMixer::microphoneRemoved);
    mixer.remove(kMicrophoneDescription);
    EXPECT_EQ(removed.count(), 1);
}

// Two capture devices, each hearing its own sink: the mix is their sum, beyond full scale where they meet, unclipped.
TEST(MixerOnServer, TwoDevicesAddUpWithoutClipping)
{
    test_support::PulseStack stack(test_support::PulseStack::Server::PulseAudio);
    stack.addSource(kMicrophone, kMicrophoneDescription.toStdString());
    stack.addSink("vz-test-second", "Vezmora Second Speakers");
    ASSERT_EQ(stack.pactl({"load-module", "module-remap-source", "master=vz-test-second.monitor",
                           "source_name=vz-test-mic-2", "source_properties=device.description=Vezmora-Second-Mic"}),
              0);
    QString const second = QStringLiteral("Vezmora-Second-Mic");
    ASSERT_TRUE(test_support::StoredValues(QStringLiteral("audio")).setValue(QStringLiteral("first_launched"), false));
    Mixer mixer;
    for (int i = 0; i < 100 && !mixer.enumerateAvailableMicrophones().contains(second); ++i)
        std::this_thread::sleep_for(std::chrono::milliseconds(50));
    mixer.add(kMicrophoneDescription);
    mixer.add(second);
    ASSERT_EQ(mixer.microphones().size(), 2);
    for (auto const& microphone : mixer.microphones())
        microphone->setVolume(1.0f);

    test_support::TempFolder folder;
    struct Tone
    {
        char const* sink;
        double frequency;
    };
    // Ended by their destructors should the test stop early.
    std::vector<std::unique_ptr<QProcess>> players;
    for (Tone const tone : {Tone{test_support::PulseStack::kSpeakers, 1000.0}, Tone{"vz-test-second", 300.0}}) {
        std::string const wave = (folder.path() / (std::string(tone.sink) + ".wav")).string();
        writeStereoWave(wave, signal_tools::stereoTone(tone.frequency, 3 * 44100, 0.8));
        auto player = std::make_unique<QProcess>();
        player->start(QStringLiteral("paplay"),
                      {QStringLiteral("-d"), QString::fromLatin1(tone.sink), QString::fromStdString(wave)});
        ASSERT_TRUE(player->waitForStarted());
        players.push_back(std::move(player));
    }
    std::vector<float> const mix = readMixer(mixer, std::chrono::milliseconds(4000));
    for (auto const& player : players)
        expectPlayed(*player);

    // Where both tones sound: the stretch with the most of the weaker one.
    std::vector<float> const left = signal_tools::channel(mix, 0);
    ASSERT_GT(left.size(), kStretch);
    std::vector<float> const heard = bestStretch(left, [](std::vector<float> const& part) {
        return std::min(signal_tools::magnitudeAt(part, 1000.0), signal_tools::magnitudeAt(part, 300.0));
    });
    EXPECT_GT(signal_tools::magnitudeAt(heard, 1000.0), 0.6);
    EXPECT_GT(signal_tools::magnitudeAt(heard, 300.0), 0.6);
    float peak = 0.0f;
    for (float v : heard)
        peak = std::max(peak, std::abs(v));
    EXPECT_GT(peak, 1.3f);
}

// The very first start (a suite of its own, so a store of its own) takes the server's default capture device.
TEST(MixerFirstStartOnServer, AddsTheDefaultDevice)
{
    test_support::PulseStack stack(test_support::PulseStack::Server::PulseAudio);
    stack.addSource(kMicrophone, kMicrophoneDescription.toStdString());
    ASSERT_EQ(stack.pactl({"set-default-source", kMicrophone}), 0);
    {
        Mixer mixer;
        ASSERT_EQ(mixer.microphones().size(), 1);
        EXPECT_EQ(mixer.microphones().front()->name(), kMicrophoneDescription);
    }
    // And stores it, so that the next start takes it again as a stored microphone.
    Mixer again;
    ASSERT_EQ(again.microphones().size(), 1);
    EXPECT_EQ(again.microphones().front()->name(), kMicrophoneDescription);
}

} // namespace mixer_server_test

VZ_USE_TEST_MAIN(core_application);

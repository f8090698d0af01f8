#pragma once

// Sound for the capture tests, on the servers of tests/support/pulse_stack.h: a fake microphone made of a
// PipeWire loopback node, a player, tone files and a frequency measure. Every process started here is ended by
// the destructor of what started it, also when the test fails.

#include "tests/support/background_process.h"

#include <memory>
#include <string>
#include <vector>

namespace capture_test {

// Runs a command to its end (killed after timeoutMs) and returns its exit code, its output in `output`; -1 when it
// had to be killed.
int run(std::vector<std::string> const& arguments, std::string* output = nullptr, int timeoutMs = 10000);

// A folder under $HOME for the files of one test.
std::string scratchFolder();

// A capture device made of a loopback: what plays on the sink "vz-mic-feed" comes out of the source "vz-test-mic"
// described as `description`. Ready once the source is listed by the server.
class FakeMicrophone
{
public:
    explicit FakeMicrophone(std::string const& description, std::string const& nodeName = "vz-test-mic");
    ~FakeMicrophone();

    std::string const& nodeName() const { return m_nodeName; }
    std::string const& feedName() const { return m_feedName; }
    // Plays a WAV file into the microphone, in the background; the player ends with the microphone.
    void play(std::string const& wavPath);
    // The device goes away, as when it is unplugged.
    void unplug();

private:
    std::string m_nodeName;
    std::string m_feedName;
    std::unique_ptr<test_support::BackgroundProcess> m_loopback;
    std::unique_ptr<test_support::BackgroundProcess> m_player;
};

// Plays a WAV file with paplay on a sink (or the default sink when empty) until destroyed; on either server.
class Player
{
public:
    Player(std::string const& wavPath, std::string const& target = {});
    ~Player();

private:
    std::unique_ptr<test_support::BackgroundProcess> m_player;
};

// Waits until the server lists a source (sources = true) or a sink by its name; false after timeoutMs.
bool waitForDevice(std::string const& name, bool sources, int timeoutMs = 10000);

// A 16-bit PCM WAV file of a sine tone at amplitude 0.5 on every channel.
void writeToneWav(std::string const& path, double frequency, double seconds, unsigned int rate = 48000,
                  unsigned int channels = 2);

// The frequency of the strongest sine in one channel of interleaved frames: in each 100 ms segment a coarse DFT
// scan between 50 Hz and 5 kHz refined to 0.05 Hz, and the median of the segments; 0 for silence.
double dominantFrequency(std::vector<float> const& frames, unsigned int channels, unsigned int channel,
                         unsigned int rate);
// How far a measured tone may stray from the one played. A sound server trims a stream's rate to keep up with a
// feeder that a loaded machine holds back, by up to 1.3 % seen on a busy test machine; a wrong rate or channel
// layout is off by 8 % or more (44.1 against 48 kHz), and the closest tones the tests tell apart (660 and 700 Hz)
// by 6 %, so two and a half percent still tells them all apart.
inline double toneTolerance(double frequency)
{
    return frequency * 0.025;
}
// The root mean square of all samples.
double rms(std::vector<float> const& samples);
// The median of the root mean squares of 100 ms segments of interleaved frames: the level of a steady sound, which a
// dropout of a loaded machine's sound server spoils in one segment only.
double typicalRms(std::vector<float> const& frames, unsigned int channels, unsigned int rate);

} // namespace capture_test

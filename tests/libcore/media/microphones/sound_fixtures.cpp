/*
 * Builds virtual sound devices and players from command-line audio tools, and writes and measures
 * the tones that go through them. Commands that must finish go through run, while the loopback and
 * players stay alive as background processes held by their owning objects; both kinds log to the
 * scratch folder under numbered names. A FakeMicrophone has to be constructed before anything can
 * be played into it, since its constructor waits until both ends of the loopback are listed. The
 * measuring functions touch no device: they cut interleaved samples into 100 ms segments and take
 * a median.
 */
#include "tests/libcore/media/microphones/sound_fixtures.h"

#include <fcntl.h>
#include <signal.h>
#include <sys/prctl.h>
#include <sys/wait.h>
#include <unistd.h>

#include <QByteArray>
#include <QFile>

#include <algorithm>
#include <atomic>
#include <cerrno>
#include <chrono>
#include <cmath>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <stdexcept>
#include <thread>

namespace capture_test {

namespace {

using Clock = std::chrono::steady_clock;

// Shared by all log names of this process, and atomic so that two threads never draw the same
// number.
std::atomic<int> logCounter{0};

std::string nextLog(std::string const& name)
{
    // Only the last path component is kept, so "/usr/bin/pactl" as the first command gives
    // "pactl-0.log" and no stray subfolder.
    return scratchFolder() + "/" + std::filesystem::path(name).filename().string() + "-" +
           std::to_string(logCounter.fetch_add(1)) + ".log";
}

std::unique_ptr<test_support::BackgroundProcess> startProcess(std::vector<std::string> const& arguments,
                                                              std::string const& logPath)
{
    auto process = std::make_unique<test_support::BackgroundProcess>();
    process->start(arguments, logPath);
    return process;
}

} // namespace

int run(std::vector<std::string> const& arguments, std::string* output, int timeoutMs)
{
    // The first argument names the log, so the list must not be empty.
    return test_support::runCommand(arguments, nextLog(arguments.front()), timeoutMs, output);
}

std::string scratchFolder()
{
    char const* home = std::getenv("HOME");
    std::string const folder = std::string(home ? home : "/tmp") + "/capture-test";
    std::filesystem::create_directories(folder);
    return folder;
}

bool waitForDevice(std::string const& name, bool sources, int timeoutMs)
{
    auto const deadline = Clock::now() + std::chrono::milliseconds(timeoutMs);
    // The list is asked for at least once, even with a timeout of zero. A listing may itself take
    // up to 3 s, so the wait can outlast timeoutMs.
    do {
        std::string output;
        if (run({"pactl", "list", "short", sources ? "sources" : "sinks"}, &output, 3000) == 0) {
            std::istringstream lines(output);
            std::string line;
            while (std::getline(lines, line)) {
                std::istringstream fields(line);
                std::string index;
                std::string listed;
                fields >> index >> listed;
                // The second column must match in full: "vz-test-mic" must not be satisfied by
                // "vz-test-mic-feed".
                if (listed == name) {
                    return true;
                }
            }
        }
        std::this_thread::sleep_for(std::chrono::milliseconds(50));
    } while (Clock::now() < deadline);
    return false;
}

FakeMicrophone::FakeMicrophone(std::string const& description, std::string const& nodeName)
    : m_nodeName(nodeName), m_feedName(nodeName + "-feed")
{
    m_loopback = startProcess(
        std::vector<std::string>{"pw-loopback", "--capture-props=media.class=Audio/Sink node.name=" + m_feedName,
                                 "--playback-props=media.class=Audio/Source node.name=" + m_nodeName +
                                     " node.description=\"" + description + "\""},
        nextLog("pw-loopback"));
    if (!waitForDevice(m_nodeName, true) || !waitForDevice(m_feedName, false)) {
        // The log is read before the reset, which destroys the object that provides it.
        std::string const log = m_loopback->log();
        m_loopback.reset();
        throw std::runtime_error("The fake microphone did not appear: " + log);
    }
}

FakeMicrophone::~FakeMicrophone()
{
    // The player targets the loopback's sink, so it ends before that sink goes away.
    m_player.reset();
    m_loopback.reset();
}

void FakeMicrophone::play(std::string const& wavPath)
{
    // The new player starts before the assignment destroys the previous one, so a second call can
    // overlap the first sound briefly.
    m_player = startProcess(std::vector<std::string>{"pw-cat", "--playback", "--target", m_feedName, wavPath},
                            nextLog("pw-cat"));
}

void FakeMicrophone::unplug()
{
    // m_loopback stays non-null and m_player is left alone, so the destructor still handles both.
    m_loopback->kill(SIGKILL);
    m_loopback->stop(1000);
}

Player::Player(std::string const& wavPath, std::string const& target)
{
    std::vector<std::string> arguments{"paplay"};
    if (!target.empty()) {
        arguments.push_back("--device=" + target);
    }
    arguments.push_back(wavPath);
    m_player = startProcess(arguments, nextLog("paplay"));
}

Player::~Player() = default;

void writeToneWav(std::string const& path, double frequency, double seconds, unsigned int rate, unsigned int channels)
{
    // A fraction of a frame is cut off. Half a second at 48000 Hz is 24000 frames, or 96000 bytes
    // in stereo.
    auto const frames = unsigned(seconds * rate);
    QByteArray data;
    data.resize(int(frames * channels * 2));
    auto* samples = reinterpret_cast<std::int16_t*>(data.data());
    for (unsigned int i = 0; i < frames; ++i) {
        auto const value = std::int16_t(std::lround(0.5 * 32767.0 * std::sin(2.0 * M_PI * frequency * i / rate)));
        for (unsigned int c = 0; c < channels; ++c) {
            samples[i * channels + c] = value;
        }
    }
    // WAV header numbers are little-endian whatever the host: 48000 (0xBB80) is written as 80 BB
    // 00 00.
    auto const put32 = [](QByteArray& out, std::uint32_t v) {
        for (int i = 0; i < 4; ++i) {
            out.append(char((v >> (8 * i)) & 0xff));
        }
    };
    auto const put16 = [](QByteArray& out, std::uint16_t v) {
        out.append(char(v & 0xff));
        out.append(char(v >> 8));
    };
    QByteArray file("RIFF");
    // The RIFF size leaves out its own first 8 bytes: 4 for "WAVE", 24 for the format chunk and 8
    // for the data chunk's header make 36.
    put32(file, std::uint32_t(36 + data.size()));
    file.append("WAVEfmt ");
    put32(file, 16);
    put16(file, 1);
    put16(file, std::uint16_t(channels));
    put32(file, rate);
    // Bytes per second, then bytes per frame: 192000 and 4 for 48000 Hz stereo. Both must agree
    // with the rate and channel count above.
    put32(file, rate * channels * 2);
    put16(file, std::uint16_t(channels * 2));
    put16(file, 16);
    file.append("data");
    put32(file, std::uint32_t(data.size()));
    file.append(data);
    QFile out(QString::fromStdString(path));
    if (!out.open(QIODevice::WriteOnly) || out.write(file) != file.size()) {
        throw std::runtime_error("Cannot write " + path);
    }
}

namespace {

// The squared magnitude of the signal's Fourier sum at one frequency, by Goertzel's recurrence: a multiply and two
// adds a sample instead of a sine and a cosine, for the thousand frequencies a segment's search tries.
double power(std::vector<double> const& signal, unsigned int rate, double frequency)
{
    double const coefficient = 2.0 * std::cos(2.0 * M_PI * frequency / rate);
    double s1 = 0;
    double s2 = 0;
    for (double const value : signal) {
        double const s0 = value + coefficient * s1 - s2;
        s2 = s1;
        s1 = s0;
    }
    // Only the last two states are needed. For 1, 0, -1, 0 at a quarter of the rate the
    // coefficient is 0, the states end as 0 and -2, and the power is 4, the square of the sum 2.
    return s1 * s1 + s2 * s2 - coefficient * s1 * s2;
}

} // namespace

namespace {

double segmentFrequency(std::vector<double> signal, unsigned int rate)
{
    double energy = 0;
    std::size_t const count = signal.size();
    for (std::size_t i = 0; i < count; ++i) {
        // A Hann window keeps the leakage of the segment's edges from hiding the peak.
        signal[i] *= 0.5 - 0.5 * std::cos(2.0 * M_PI * double(i) / double(count));
        energy += signal[i] * signal[i];
    }
    // In near silence no peak means anything, and the search would still return some frequency.
    if (energy < 1e-9) {
        return 0;
    }
    auto const search = [&](double from, double to, double step) {
        double best = from;
        // Below any real power, so the first candidate is always taken; on a tie the lower
        // frequency stays.
        double bestPower = -1;
        for (double f = from; f <= to; f += step) {
            double const p = power(signal, rate, f);
            if (p > bestPower) {
                bestPower = p;
                best = f;
            }
        }
        return best;
    };
    // The window's main peak is about 40 Hz wide for 100 ms, so 5 Hz steps cannot jump over it. A
    // tone of 1002.3 Hz is found as 1000, then 1002.25, then 1002.3.
    double const coarse = search(50, 5000, 5);
    double const fine = search(coarse - 5, coarse + 5, 0.25);
    return search(fine - 0.25, fine + 0.25, 0.05);
}

} // namespace

double dominantFrequency(std::vector<float> const& frames, unsigned int channels, unsigned int channel,
                         unsigned int rate)
{
    // The median of 100 ms segments: a dropout of a loaded machine's sound server spoils one segment, not the
    // measure.
    std::size_t const count = frames.size() / channels;
    // At least one frame, or the loop below would never advance at rates under 10.
    std::size_t const segment = std::max<std::size_t>(rate / 10, 1);
    std::vector<double> estimates;
    // An incomplete last segment is dropped, so a recording shorter than one segment yields 0.
    for (std::size_t start = 0; start + segment <= count; start += segment) {
        std::vector<double> signal(segment);
        for (std::size_t i = 0; i < segment; ++i) {
            signal[i] = frames[(start + i) * channels + channel];
        }
        estimates.push_back(segmentFrequency(std::move(signal), rate));
    }
    if (estimates.empty()) {
        return 0;
    }
    std::sort(estimates.begin(), estimates.end());
    // With an even count this is the upper of the two middle values: 0, 440, 440, 440 gives 440.
    return estimates[estimates.size() / 2];
}

double typicalRms(std::vector<float> const& frames, unsigned int channels, unsigned int rate)
{
    // Counted in samples and a multiple of the channel count, so each segment starts on a whole
    // frame: 8820 for 44100 Hz stereo.
    std::size_t const segment = std::max<std::size_t>(std::size_t(rate / 10) * channels, channels);
    std::vector<double> levels;
    for (std::size_t start = 0; start + segment <= frames.size(); start += segment) {
        levels.push_back(rms(std::vector<float>(frames.begin() + std::ptrdiff_t(start),
                                                frames.begin() + std::ptrdiff_t(start + segment))));
    }
    if (levels.empty()) {
        // Too short for one segment, so the whole recording is measured at once.
        return rms(frames);
    }
    std::sort(levels.begin(), levels.end());
    return levels[levels.size() / 2];
}

double rms(std::vector<float> const& samples)
{
    // Avoids dividing zero by zero, which would give NaN.
    if (samples.empty()) {
        return 0;
    }
    double sum = 0;
    for (float const s : samples) {
        sum += double(s) * s;
    }
    return std::sqrt(sum / double(samples.size()));
}

} // namespace capture_test

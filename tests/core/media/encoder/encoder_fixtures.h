#pragma once

// What the encoder tests share: a callback that keeps what it gets, frames to encode, and the outside tools
// (ffmpeg's own parser and decoder) that read the encoded streams back.

#include "core/media/encoder/i_encoder.h"
#include "tests/support/log_reader.h"

#include <QByteArray>
#include <QString>
#include <QStringList>

#include <condition_variable>
#include <cstdint>
#include <functional>
#include <memory>
#include <mutex>
#include <vector>

namespace core::media {
class ImageSample;
class Sample;
} // namespace core::media

namespace encoder_tests {

// Keeps every sample it is given, in order, and counts the errors. Safe from any thread; waits until enough came.
class RecordingCallback : public core::media::encoder::Callback
{
public:
    ~RecordingCallback() override;

    void onSample(core::media::Sample* sample) override;
    void onError() override;

    // Called on the encoder's thread before each sample is kept, outside the callback's own lock.
    std::function<void()> beforeSample;

    bool waitForSamples(std::size_t count, int timeoutMs = 20000);
    std::size_t sampleCount() const;
    int errorCount() const;
    std::vector<std::shared_ptr<core::media::Sample>> samples() const;

private:
    mutable std::mutex m_lock;
    std::condition_variable m_arrived;
    std::vector<std::shared_ptr<core::media::Sample>> m_samples;
    int m_errors = 0;
};

// A 32-bit frame (bytes B, G, R, A) whose pattern moves with index, so that each frame differs from the last.
std::shared_ptr<core::media::ImageSample> movingFrame(int width, int height, int index);
// A video sample of the frame stamped timestampMs.
std::unique_ptr<core::media::Sample> videoSample(int width, int height, int index, std::int64_t timestampMs);

// Interleaved float stereo, both channels a sine of frequency Hz starting at frame `first` of the tone.
std::vector<float> tone(double frequency, std::size_t first, std::size_t frames, float amplitude = 0.5f);
std::unique_ptr<core::media::Sample> audioSample(std::vector<float> const& interleaved, std::int64_t timestampMs);

// The NAL unit types of an Annex B buffer that uses four-byte start codes only; false when a unit starts
// otherwise (a three-byte start code, or bytes before the first start code).
bool nalTypesOfAnnexB(std::uint8_t const* data, std::size_t size, std::vector<int>& types);
bool isKeyFrame(core::media::Sample const& sample);

// One raw AAC-LC packet of 44100 Hz stereo behind an ADTS header, as a file of them is read.
QByteArray adtsPacket(std::uint8_t const* data, std::size_t size);

// Runs a tool to its end (at most 30 s) and gives its standard output and error together; throws
// std::runtime_error when it cannot start, times out or fails.
QByteArray runTool(QString const& program, QStringList const& arguments);

// What ffmpeg's own H.264 parser (the trace_headers filter) finds in each access unit of a raw stream.
struct TracedAccessUnit
{
    std::vector<int> nalTypes;
    std::vector<int> sliceTypes;
    bool key = false;
};
struct TracedStream
{
    std::vector<TracedAccessUnit> units;
    std::vector<int> profiles;
    std::vector<int> entropyModes;
};
TracedStream traceH264(QString const& path);

// The records whose text contains text.
std::size_t countContaining(std::vector<test_support::LogRecord> const& records, std::string const& text);

// The frequency of the strongest tone of one channel, from its rising zero crossings.
double zeroCrossingFrequency(std::vector<float> const& interleaved, unsigned int channel, unsigned int rate);

} // namespace encoder_tests

#pragma once

// What the encoder tests share: a recorder of what the H.264 encoder gives out, pictures and sound to encode, and
// the outside tools (ffmpeg's own parser and decoder) that read the encoded streams back.

#include "platform/codec/aac_encoder.h"
#include "platform/codec/h264_encoder.h"

#include <QByteArray>
#include <QString>
#include <QStringList>

#include <condition_variable>
#include <cstdint>
#include <functional>
#include <memory>
#include <mutex>
#include <vector>

namespace encoder_tests {

// Keeps every access unit the H.264 encoder gives out, in order, and counts its failures. Safe from any thread;
// waits until enough came.
class RecordedUnits
{
public:
    platform::codec::H264Encoder::OutputHandler output();
    platform::codec::H264Encoder::FailureHandler failure();

    // Called on the encoder's thread before each unit is kept, outside the recorder's own lock.
    std::function<void()> beforeUnit;

    bool waitForUnits(std::size_t count, int timeoutMs = 20000);
    std::size_t unitCount() const;
    int failureCount() const;
    std::vector<platform::codec::H264AccessUnit> units() const;

private:
    mutable std::mutex m_lock;
    std::condition_variable m_arrived;
    std::vector<platform::codec::H264AccessUnit> m_units;
    int m_failures = 0;
};

// An H.264 encoder of libx264 opened for width x height at the bit rate and frame rate, handing its output to the
// recorder; the test fails when it does not open.
std::unique_ptr<platform::codec::H264Encoder> openH264(RecordedUnits& recorder, int width, int height,
                                                       unsigned int bitRate, unsigned int frameRate);

// A picture (bytes B, G, R, A) whose pattern moves with index, so that each picture differs from the last; it owns
// its pixels.
platform::codec::H264Picture movingPicture(int width, int height, int index, std::int64_t timestampMs);

// Interleaved float stereo, both channels a sine of frequency Hz starting at frame `first` of the tone.
std::vector<float> tone(double frequency, std::size_t first, std::size_t frames, float amplitude = 0.5f);

// One AAC packet as the encoder handed it out.
struct AacPacket
{
    std::vector<std::uint8_t> data;
    std::int64_t timestampMs = 0;
};
// A handler that keeps every packet in packets.
platform::codec::AacEncoder::PacketHandler keepPackets(std::vector<AacPacket>& packets);
// Encodes the interleaved sound (all of its whole frames) stamped timestampMs; the codec's status.
int encodeSound(platform::codec::AacEncoder& encoder, std::vector<float> const& interleaved, std::int64_t timestampMs,
                std::vector<AacPacket>& packets);

// The NAL unit types of an Annex B buffer that uses four-byte start codes only; false when a unit starts
// otherwise (a three-byte start code, or bytes before the first start code).
bool nalTypesOfAnnexB(std::uint8_t const* data, std::size_t size, std::vector<int>& types);
bool hasIdr(platform::codec::H264AccessUnit const& unit);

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

// The frequency of the strongest tone of one channel, from its rising zero crossings.
double zeroCrossingFrequency(std::vector<float> const& interleaved, unsigned int channel, unsigned int rate);

} // namespace encoder_tests

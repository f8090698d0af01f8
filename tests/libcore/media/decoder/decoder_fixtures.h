#pragma once

// What the decoder tests share: ffmpeg runs that make fixtures and reference decodes, H.264 streams taken apart
// into units, and a callback that records what a decoder reports, from any thread.

#include "libcore/media/decoder/callback.h"
#include "platform/media/sample_buffer.h"

#include <QByteArray>
#include <QStringList>

#include <chrono>
#include <condition_variable>
#include <cstdint>
#include <functional>
#include <memory>
#include <mutex>
#include <thread>
#include <vector>

namespace core::media {
class IVideoSample;
}

namespace decoder_test {

// Runs ffmpeg with the arguments (after "-v error -nostdin"), writing input to its standard input, and returns
// what it wrote to its standard output. Throws std::runtime_error with ffmpeg's messages when it fails.
QByteArray runFfmpeg(QStringList const& arguments, QByteArray const& input = {});

// One NAL unit of an Annex B stream: its bytes from the header byte on, without the start code.
struct Unit
{
    QByteArray bytes;
    int type() const { return bytes.isEmpty() ? -1 : std::uint8_t(bytes[0]) & 0x1f; }
};

// The units of an ffmpeg-made stream, whose start codes are three or four bytes long.
std::vector<Unit> splitAnnexB(QByteArray const& stream);
// The units grouped by access unit: a new one starts at an access-unit delimiter, a parameter set or SEI after a
// slice, or a slice whose first macroblock is 0 after a slice.
std::vector<std::vector<Unit>> accessUnits(std::vector<Unit> const& units);
// The units behind four-byte start codes, the framing the decoders take.
QByteArray withStartCodes(std::vector<Unit> const& units);

// An H.264 stream (4:2:0 unless encoderOptions say otherwise) of ffmpeg's test pattern in Annex B form;
// x264Options are x264 options ("keyint=5:slices=2").
QByteArray h264Fixture(int width, int height, int frames, QString const& x264Options = {},
                       QStringList const& encoderOptions = {});

struct DecodedFrame
{
    std::shared_ptr<core::media::IVideoSample> sample;
    std::thread::id thread;
};

// Records what a decoder reports. hold() makes the next videoDecoded or audioDecoded wait until letGo(), to stall
// a decoder's thread.
class Receiver : public core::media::decoder::Callback
{
public:
    // The samples of each frame of the sound it is handed: two, as the decoders deliver it to the engine, unless a
    // decoder made for another channel count is tested.
    explicit Receiver(unsigned int channels = 2) : m_channels(channels) {}

    void formatChanged(platform::media::VideoFormatDescription const& format) override;
    void onError(int code) override;
    void audioDecoded(float const* samples, unsigned int frames, unsigned long timestamp) override;
    void videoDecoded(std::shared_ptr<core::media::IVideoSample> const& sample) override;

    // The condition runs under the receiver's lock: it reads the members, not the accessors below.
    bool waitUntil(std::function<bool()> const& condition,
                   std::chrono::milliseconds timeout = std::chrono::seconds(20));
    bool waitForFrames(std::size_t count)
    {
        return waitUntil([&] { return m_frames.size() >= count; });
    }
    bool waitForErrors(std::size_t count)
    {
        return waitUntil([&] { return m_errors.size() >= count; });
    }
    bool waitForAudio(std::size_t count)
    {
        return waitUntil([&] { return m_audio.size() >= count; });
    }

    void hold();
    bool waitEntered();
    void letGo();

    std::vector<DecodedFrame> frames();
    std::vector<int> errors();
    std::vector<platform::media::VideoFormatDescription> formats();
    // Every audio block, its frames' samples one after the other, and the timestamps.
    std::vector<std::vector<float>> audio();
    std::vector<unsigned long> audioTimestamps();

private:
    void blockWhileHeld(std::unique_lock<std::mutex>& lock);

    unsigned int const m_channels;
    std::mutex m_mutex;
    std::condition_variable m_changed;
    bool m_holding = false;
    bool m_entered = false;
    std::vector<DecodedFrame> m_frames;
    std::vector<int> m_errors;
    std::vector<platform::media::VideoFormatDescription> m_formats;
    std::vector<std::vector<float>> m_audio;
    std::vector<unsigned long> m_audioTimestamps;
};

} // namespace decoder_test

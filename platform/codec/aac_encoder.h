#pragma once

#include <cstddef>
#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <vector>

namespace platform::codec {

// How the bit rate of the AAC stream is kept. The codec library's own AAC encoder keeps an average rate for the
// first three (it has no strict constant mode) and a constant quality for Variable.
enum class AacRateControl
{
    Constant,
    LongTermAverage,
    VariableConstrained,
    Variable,
};

struct AacSettings
{
    AacRateControl rateControl = AacRateControl::Constant;
    // Bits per second, for every mode but Variable.
    unsigned int bitRate = 0;
    // 0 (smallest) to maximalVbrQuality (best), for Variable.
    unsigned int vbrQuality = 0;
    // The sound's rate and interleaved channels (1 to 8).
    unsigned int sampleRate = 44100;
    unsigned int channels = 2;
    // Starts the encoder with a packet of silence, so that each packet comes out in the call that fills it. A movie
    // file leaves it out, so that its sound starts with the codec's own priming alone, and has the last packets
    // from flush().
    bool primeWithSilence = true;
};

// One packet, for a container: its bytes (valid during the call), the time in milliseconds of the sound it decodes
// to, where it lies in the coded stream (the first packet at 0, in sample frames) and how many frames it lasts.
struct AacPacket
{
    std::uint8_t const* data = nullptr;
    std::size_t size = 0;
    std::int64_t timestampMs = 0;
    std::int64_t position = 0;
    std::int64_t frames = 0;
};

// What opening did, step by step; each status is 0 or the codec library's error code.
struct AacOpenResult
{
    // Looking up the AAC encoder of this build.
    int formatStatus = 0;
    // Opening it for 44100 Hz stereo.
    int createStatus = 0;
    // The bit rate or quality was refused (0, or beyond what AAC can carry); the encoder runs at its default.
    int rateStatus = 0;

    bool opened() const { return formatStatus == 0 && createStatus == 0; }
};

// An AAC-LC encoder, by default of 44100 Hz stereo: interleaved float sound in, raw AAC packets (no ADTS header) of
// framesPerPacket frames each out. Sound is gathered until it fills a packet, and each packet comes out at once:
// the encoder looks one packet ahead, so it is started with a packet of silence (unless the settings say
// otherwise), and decoded sound lags the frames of the packet that carries it by two packets, about 46 ms, the
// usual priming of AAC. Used by one thread at a time.
class AacEncoder
{
public:
    // The default rate and channels.
    static constexpr unsigned int sampleRate = 44100;
    static constexpr unsigned int channels = 2;
    static constexpr unsigned int framesPerPacket = 1024;
    static constexpr unsigned int maximalVbrQuality = 127;
    // How far decoded sound lags the frames of the packet that carries it: the codec's priming and the packet of
    // silence it is started with.
    static constexpr unsigned int decoderDelayFrames = 2 * framesPerPacket;
    // The most frames that wait for a packet: one second (of the settings' rate). Of a longer burst only its newest
    // second is kept.
    static constexpr unsigned int bufferFrames = sampleRate;

    // One packet's bytes (valid during the call) and the time, in milliseconds, of the sound it decodes to.
    using PacketHandler = std::function<void(std::uint8_t const* data, std::size_t size, std::int64_t timestampMs)>;
    using ContainerPacketHandler = std::function<void(AacPacket const& packet)>;

    AacEncoder();
    ~AacEncoder();

    AacEncoder(AacEncoder const&) = delete;
    AacEncoder& operator=(AacEncoder const&) = delete;

    // Opens once; a second call reports a create failure and changes nothing.
    AacOpenResult open(AacSettings const& settings);
    bool isOpen() const;

    // Adds frames of interleaved sound whose first frame lies at timestampMs to those waiting, and encodes every
    // framesPerPacket of them into one packet, handed to packet before the call returns. A packet is stamped with
    // the time of the sound it decodes to: counted back from timestampMs by the frames that waited from earlier
    // calls and by the codec's delay, so that an encoder's first two packets lie before its first sound, and each
    // packet of a call lies a packet after the one before. No frames are no failure. 0 on success, else the codec
    // library's error code: the encoder not open, frames without their bytes, or a failure to encode, after which
    // that packet's frames are lost and the rest wait.
    int encode(float const* interleaved, std::size_t frames, std::int64_t timestampMs, PacketHandler const& packet);
    // The same, with each packet's place and length in the stream besides.
    int encodeForContainer(float const* interleaved, std::size_t frames, std::int64_t timestampMs,
                           ContainerPacketHandler const& packet);
    // Encodes the frames still waiting as a shorter last packet and hands out every packet the encoder still holds.
    // 0 on success, else the codec library's error code; nothing can be encoded afterwards.
    int flush(ContainerPacketHandler const& packet);
    // Frames waiting for a packet.
    std::size_t waitingFrames() const;

    // The largest packet the encoder can give, in bytes.
    unsigned int maximumPacketSize() const;
    // The AudioSpecificConfig a container's header carries; empty until open.
    std::vector<std::uint8_t> audioSpecificConfig() const;
    // The codec's priming: frames of the decoded stream ahead of the first frame of sound, the packet of silence
    // not counted.
    unsigned int primingFrames() const;
    AacRateControl rateControl() const;
    // What the encoder runs with: the bit rate (0 under Variable) and the quality (-1 unless Variable).
    unsigned int bitRate() const;
    int vbrQuality() const;

    // The codec library's text for one of its error codes.
    static std::string errorText(int status);

private:
    struct Impl;
    std::unique_ptr<Impl> d;
};

} // namespace platform::codec

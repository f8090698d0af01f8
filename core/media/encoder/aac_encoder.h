#pragma once

#include "core/media/encoder/i_encoder.h"
#include "libcore/settings/encoder.h"

#include <cstdint>
#include <memory>

namespace core::media::encoder {

struct AACEncoderOptions
{
    AACBitrateType bitrateType = AACBitrateType::Constant;
    // Bits per second, for every type but Variable.
    std::uint32_t bitRate = 0;
    // 0 to 127, for Variable only.
    std::uint32_t vbrQuality = 0;
};

// Encodes the mixed program sound (interleaved float stereo at 44100 Hz) into AAC-LC for broadcasting: the sound is
// gathered in a ring of one second and every 1024 frames make one raw AAC packet (no ADTS header), a sample of type
// EncodedAudio with duration 0, handed to onSample from inside compress(). A packet's timestamp is the time of the
// sound it decodes to, counted back from the timestamp of the sample that completed it: the codec's delay of two
// packets before its own first frame, so the first two packets of an encoder lie before its first sound. Sound
// that never fills a packet waits in the ring for more.
//
// Threads: everything on the owner's thread (the broadcaster's encoder lock held); the encode lock is held for a
// whole compress() and in the destructor, and the callback is called under it.
class AACEncoder : public IEncoder
{
public:
    AACEncoder(Callback* callback, AACEncoderOptions options);
    ~AACEncoder() override;

    AACEncoder(AACEncoder const&) = delete;
    AACEncoder& operator=(AACEncoder const&) = delete;

    core::media::Codec codec() const override;
    // The sample's bytes are interleaved float stereo; its timestamp, in milliseconds, is the time of its first
    // frame. True when the call ended on a packet made (the ring then holds less than a packet), false when it
    // ended for want of sound, on an error, or did nothing (a null sample, no encoder).
    bool compress(core::media::Sample* sample) override;

    // What the encoder was opened with: its bit rate (0 under Variable) and its quality (-1 unless Variable).
    bool isOpen() const;
    std::uint32_t bitRate() const;
    int vbrQuality() const;

    static constexpr unsigned int sampleRate = 44100;
    static constexpr unsigned int channels = 2;
    static constexpr unsigned int framesPerPacket = 1024;
    // The ring holds one second; a longer burst keeps only its newest second.
    static constexpr unsigned int bufferFrames = 44100;

private:
    struct Impl;
    std::unique_ptr<Impl> d;
};

} // namespace core::media::encoder

#pragma once

#include "libcore/media/decoder/i_decoder.h"

#include <cstdint>
#include <memory>
#include <vector>

namespace core::media::decoder {

class Callback;

// The 16-bit linear value of one G.711 µ-law byte (ITU-T G.711): 0xFF and 0x7F are 0, 0x00 is -32124.
std::int16_t ulawToLinear(std::uint8_t byte);

// Decodes G.711 µ-law sound (codec "PCMU", 8000 Hz mono) of IP cameras to interleaved floats at the output rate
// and channel count, handed to audioDecoded on the caller's thread from inside decompress. A-law is not decoded.
//
// Thread rules: one caller at a time; no lock.
class G711Decoder : public IDecoder
{
public:
    G711Decoder(Callback* callback, unsigned int sampleRate, unsigned int channels);

    Codec codec() const override { return Codec::PCMU; }
    // size bytes are size samples at 8000 Hz; size x sampleRate / 8000 frames come out (160 bytes give 882 frames
    // at 44100 Hz) with the timestamp unchanged.
    void decompress(unsigned char const* data, unsigned int size, unsigned long timestamp) override;

private:
    Callback* m_callback;
    unsigned int m_sampleRate;
    unsigned int m_channels;
    std::vector<float> m_mono;
    std::vector<float> m_output;
};

} // namespace core::media::decoder

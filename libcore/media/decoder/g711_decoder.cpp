#include "libcore/media/decoder/g711_decoder.h"

#include "libcore/audio/helpers.h"
#include "libcore/media/decoder/callback.h"

namespace core::media::decoder {

namespace {

constexpr unsigned int kInputRate = 8000;

} // namespace

std::int16_t ulawToLinear(std::uint8_t byte)
{
    // The byte is sent inverted; then a sign, a three-bit segment and a four-bit step within the segment, with
    // the bias of 0x84 that makes the segments meet.
    unsigned const value = std::uint8_t(~byte);
    int const magnitude = ((int(value & 0x0f) << 3) + 0x84) << ((value & 0x70) >> 4);
    return std::int16_t((value & 0x80) ? 0x84 - magnitude : magnitude - 0x84);
}

G711Decoder::G711Decoder(Callback* callback, unsigned int sampleRate, unsigned int channels)
    : m_callback(callback), m_sampleRate(sampleRate), m_channels(channels)
{}

void G711Decoder::decompress(unsigned char const* data, unsigned int size, unsigned long timestamp)
{
    if (!m_callback || !data || size == 0 || m_channels == 0) {
        return;
    }
    m_mono.resize(size);
    for (unsigned int i = 0; i < size; ++i) {
        m_mono[i] = float(ulawToLinear(data[i])) / 32767.0f;
    }
    unsigned long long const frames = static_cast<unsigned long long>(size) * m_sampleRate / kInputRate;
    if (frames == 0 || frames * m_channels > 0xffffffffULL) {
        return;
    }
    m_output.resize(std::size_t(frames * m_channels));
    audio::helpers::convert(m_output.data(), unsigned(frames), m_channels, m_mono.data(), size, 1);
    m_callback->audioDecoded(m_output.data(), unsigned(frames), timestamp);
}

} // namespace core::media::decoder

#include "libcore/audio/helpers/wave_reader.h"

#include <QFile>

#include <algorithm>
#include <cstdint>
#include <cstring>
#include <stdexcept>

namespace core::audio::helpers {
namespace {

constexpr int headerSize = 44;

std::uint32_t le32(unsigned char const* p)
{
    return std::uint32_t(p[0]) | std::uint32_t(p[1]) << 8 | std::uint32_t(p[2]) << 16 | std::uint32_t(p[3]) << 24;
}

std::uint16_t le16(unsigned char const* p)
{
    return std::uint16_t(p[0] | p[1] << 8);
}

} // namespace

std::vector<float> readMonoWaveAsStereoFloatData(QString const& path)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly)) {
        throw std::runtime_error("Can not open file");
    }
    unsigned char header[headerSize];
    // Only the canonical layout is accepted: the sounds we ship are written that way, and a chunk between "fmt "
    // and "data" (LIST, fact) shows up as a wrong marker at offset 36.
    if (file.read(reinterpret_cast<char*>(header), headerSize) != headerSize || std::memcmp(header, "RIFF", 4) != 0 ||
        std::memcmp(header + 8, "WAVE", 4) != 0 || std::memcmp(header + 12, "fmt ", 4) != 0 ||
        std::memcmp(header + 36, "data", 4) != 0) {
        throw std::runtime_error("It is not wave file");
    }
    if (le16(header + 34) != 16 || le16(header + 22) != 1 || le32(header + 24) != 44100) {
        throw std::runtime_error("Unsupported wave format");
    }
    // The header's size is believed only as far as the file goes: a header that claims 4 GiB in a file of a few
    // bytes would otherwise cost 17 GB of silence.
    qint64 const present = std::max<qint64>(0, file.size() - headerSize);
    std::size_t const dataBytes = std::min<std::size_t>(le32(header + 40), static_cast<std::size_t>(present));
    std::size_t const frames = dataBytes / 2;
    std::vector<float> result(frames * 2, 0.0f);

    // A file that ends before its size said (one still being written) leaves the missing frames silent.
    unsigned char chunk[8192];
    std::size_t frame = 0;
    while (frame < frames) {
        std::size_t const wanted = std::min<std::size_t>(sizeof(chunk), (frames - frame) * 2);
        qint64 const got = file.read(reinterpret_cast<char*>(chunk), static_cast<qint64>(wanted));
        if (got <= 0) {
            break;
        }
        for (qint64 i = 0; i + 1 < got; i += 2) {
            auto const s = static_cast<std::int16_t>(le16(chunk + i));
            float const v = static_cast<float>(s / 32767.0);
            result[2 * frame] = v;
            result[2 * frame + 1] = v;
            ++frame;
        }
        if (got % 2 != 0) {
            break;
        }
    }
    return result;
}

} // namespace core::audio::helpers

#pragma once

#include <cstdint>

// The byte order of everything the camera link and the video daemon write: little-endian, whatever the machine's.
namespace platform::cmio::little_endian {

inline std::uint16_t load16(std::uint8_t const* p)
{
    return std::uint16_t(p[0] | p[1] << 8);
}

inline std::uint32_t load32(std::uint8_t const* p)
{
    return std::uint32_t(p[0]) | std::uint32_t(p[1]) << 8 | std::uint32_t(p[2]) << 16 | std::uint32_t(p[3]) << 24;
}

inline void store32(std::uint8_t* p, std::uint32_t value)
{
    for (int i = 0; i < 4; ++i)
        p[i] = std::uint8_t(value >> (8 * i));
}

} // namespace platform::cmio::little_endian

#pragma once

// The Blowfish key of the simple ciphers, 48 hexadecimal digits (24 bytes), as the build configuration sets it
// (VZ_BLOWFISH_KEY in libcore/misc/CMakeLists.txt). Data enciphered under one key can only be read with the same key.
//
// Only the cipher's own source and its tests include this header.

#include "libcore/misc/build_values.h"

#include <array>
#include <cstddef>

namespace core::misc::blowfish::build {

inline constexpr char KeyHex[] = VZ_BLOWFISH_KEY;

inline constexpr std::size_t KeyLength = 24;

constexpr int hexDigit(char c)
{
    return c >= '0' && c <= '9'   ? c - '0'
           : c >= 'a' && c <= 'f' ? c - 'a' + 10
           : c >= 'A' && c <= 'F' ? c - 'A' + 10
                                  : -1;
}

constexpr bool isValidKeyHex()
{
    if (sizeof(KeyHex) != 2 * KeyLength + 1) {
        return false;
    }
    for (std::size_t i = 0; i < 2 * KeyLength; ++i) {
        if (hexDigit(KeyHex[i]) < 0) {
            return false;
        }
    }
    return true;
}

static_assert(isValidKeyHex(), "VZ_BLOWFISH_KEY must be exactly 48 hexadecimal digits");

constexpr std::array<unsigned char, KeyLength> keyBytes()
{
    std::array<unsigned char, KeyLength> bytes{};
    for (std::size_t i = 0; i < KeyLength; ++i) {
        bytes[i] = static_cast<unsigned char>(hexDigit(KeyHex[2 * i]) * 16 + hexDigit(KeyHex[2 * i + 1]));
    }
    return bytes;
}

} // namespace core::misc::blowfish::build

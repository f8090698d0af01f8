#pragma once

#include <QByteArray>

#include <cstdint>
#include <vector>

// SHA-256 digests: the raw 32 bytes, not hexadecimal text.
namespace core::misc {

// Throws std::invalid_argument for a null pointer with a non-zero size.
std::vector<unsigned char> hash(unsigned char const* data, std::uint64_t size);
// Throws std::invalid_argument for a negative size, or a null pointer with a non-zero size.
QByteArray hash(char const* data, std::int32_t size);

} // namespace core::misc

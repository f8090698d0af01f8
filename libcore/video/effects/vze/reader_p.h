#pragma once

#include <QString>

#include <cstdint>

namespace core::video::effects::vze {

// Little-endian UTF-16 text of at most size bytes, ending at the first zero character or at the end of the bytes;
// terminated (when given) tells which.
QString utf16Text(char const* bytes, int size, bool* terminated = nullptr);

// The debug record of a seek that the device refused.
void logInvalidOffset(std::uint64_t offset);

} // namespace core::video::effects::vze

#pragma once

#include <QString>

#include <cstdint>

class QFile;

namespace core::video::effects::vze {

// Little-endian UTF-16 text of at most size bytes, ending at the first zero character or at the end of the bytes;
// terminated (when given) tells which.
QString utf16Text(char const* bytes, int size, bool* terminated = nullptr);

// Opens a regular file for reading, or throws std::runtime_error "Did not open vze effect to read.".
void openRegularFile(QFile& file, QString const& path);

// The debug record of a seek that the device refused.
void logInvalidOffset(std::uint64_t offset);

} // namespace core::video::effects::vze

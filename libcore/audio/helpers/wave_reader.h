#pragma once

#include <QString>

#include <vector>

namespace core::audio::helpers {

// Reads a canonical RIFF/WAVE file (44-byte header, 16-bit PCM, one channel, 44100 Hz) from a file or a Qt resource
// and returns it as interleaved stereo floats, the one channel in both: the samples of the header's data size, or
// those the file holds when it is shorter. Throws std::runtime_error when the file cannot be opened, is not such a
// wave file or has another format.
std::vector<float> readMonoWaveAsStereoFloatData(QString const& path);

} // namespace core::audio::helpers

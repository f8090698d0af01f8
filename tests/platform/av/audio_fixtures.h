#pragma once

// Sound files made by ffmpeg for the tests of the file readers, and the measurements taken of what they decode.

#include <QString>
#include <QStringList>

#include <vector>

namespace test_support::audio_files {

// Runs ffmpeg with `arguments` (its inputs and filters) writing `output`; throws std::runtime_error with ffmpeg's
// messages when it fails or takes longer than 30 s.
void make(QString const& output, QStringList const& arguments);
// A sine tone of `frequency` Hz and `seconds` at `rate`, in `channels` channels that all carry it.
void makeTone(QString const& output, double frequency, double seconds, int rate, int channels,
              QStringList const& codecArguments = {});
// `first` Hz for `seconds`, then `second` Hz for `seconds`, stereo.
void makeTwoTones(QString const& output, double first, double second, double seconds, int rate,
                  QStringList const& codecArguments = {});
// The container's duration as ffprobe tells it, in seconds.
double probeDuration(QString const& path);
// The first `size` bytes of `source`, or random bytes.
void writeHead(QString const& source, QString const& output, qint64 size);
void writeRandom(QString const& output, int size);
// Replaces the bytes of `path` from `from` to its end with random ones, keeping its length.
void overwriteWithNoise(QString const& path, qint64 from);

// The frequency of the strongest tone in one channel of interleaved samples, to a fraction of a hertz.
double dominantFrequency(float const* samples, std::size_t frames, unsigned int channels, unsigned int channel,
                         unsigned int rate);
double dominantFrequency(std::vector<float> const& samples, unsigned int channels, unsigned int channel,
                         unsigned int rate);
// Root mean square of one channel.
double rms(float const* samples, std::size_t frames, unsigned int channels, unsigned int channel);

} // namespace test_support::audio_files

/*
 * Makes sound files by running ffmpeg as a child process, spoils copies of them byte by byte, and
 * measures pitch and level in decoded samples. The tone makers build filter strings that go
 * through one launcher, which turns a failed start, a timeout or a bad exit into an exception. The
 * measuring half works on interleaved floats in memory and needs no tool. Nothing is shared
 * between calls, and the noise comes from fixed seeds, so repeated runs write the same bytes.
 */
#include "tests/platform/av/audio_fixtures.h"

#include <QFile>
#include <QProcess>
#include <QRandomGenerator>

#include <cmath>
#include <complex>
#include <stdexcept>

namespace test_support::audio_files {

namespace {

// Bounds the wait for a tool to finish; the wait for its start uses Qt's default.
constexpr int toolTimeoutMs = 30000;

QByteArray runTool(QString const& program, QStringList const& arguments)
{
    QProcess process;
    process.start(program, arguments);
    if (!process.waitForStarted()) {
        throw std::runtime_error("Cannot start " + program.toStdString());
    }
    if (!process.waitForFinished(toolTimeoutMs)) {
        process.kill();
        // Lets the killed process end before the QProcess is destroyed, which Qt warns about while
        // it still runs.
        process.waitForFinished();
        throw std::runtime_error(program.toStdString() + " did not finish: " + arguments.join(' ').toStdString());
    }
    // The exit code means something only after a normal exit, so a crash is tested first.
    if (process.exitStatus() != QProcess::NormalExit || process.exitCode() != 0) {
        throw std::runtime_error(program.toStdString() + " failed: " + arguments.join(' ').toStdString() + "\n" +
                                 process.readAllStandardError().toStdString());
    }
    return process.readAllStandardOutput();
}

QString ffmpeg()
{
    // Unset and empty count alike. probeDuration does not consult this variable.
    QString const configured = qEnvironmentVariable("VZ_FFMPEG");
    return configured.isEmpty() ? QStringLiteral("ffmpeg") : configured;
}

// Every channel carries the first one: ffmpeg's own up-mixing would put a mono tone into the centre alone.
QString allChannels(int channels)
{
    if (channels == 1) {
        return QStringLiteral("pan=mono|c0=c0");
    }
    QString layout = channels == 2 ? QStringLiteral("stereo") : channels == 6 ? QStringLiteral("5.1") : QString();
    if (layout.isEmpty()) {
        throw std::invalid_argument("Unsupported channel count for a test tone");
    }
    QString filter = "pan=" + layout;
    // For two channels this gives "pan=stereo|c0=c0|c1=c0".
    for (int c = 0; c < channels; ++c) {
        filter += QStringLiteral("|c%1=c0").arg(c);
    }
    return filter;
}

// In-place radix-2 transform; the size must be a power of two. The first loop puts the values in
// bit-reversed order, which lets the second merge neighbouring transforms of length 1, 2, 4 and so
// on without a second buffer.
void fft(std::vector<std::complex<double>>& values)
{
    std::size_t const n = values.size();
    // j counts with its bits mirrored: for n = 8, i = 1, 2, 3 gives j = 4, 2, 6.
    for (std::size_t i = 1, j = 0; i < n; ++i) {
        std::size_t bit = n >> 1;
        for (; j & bit; bit >>= 1) {
            j ^= bit;
        }
        j ^= bit;
        // Swaps a pair once; without the test, i = 4 would undo the swap made at i = 1.
        if (i < j) {
            std::swap(values[i], values[j]);
        }
    }
    for (std::size_t length = 2; length <= n; length <<= 1) {
        double const angle = -2 * M_PI / double(length);
        std::complex<double> const step(std::cos(angle), std::sin(angle));
        for (std::size_t i = 0; i < n; i += length) {
            std::complex<double> w(1);
            for (std::size_t k = 0; k < length / 2; ++k) {
                std::complex<double> const u = values[i + k];
                std::complex<double> const v = values[i + k + length / 2] * w;
                values[i + k] = u + v;
                values[i + k + length / 2] = u - v;
                w *= step;
            }
        }
    }
}

} // namespace

void make(QString const& output, QStringList const& arguments)
{
    // ffmpeg applies options to the file named after them, so the output has to come last.
    runTool(ffmpeg(), QStringList{"-v", "error", "-y", "-nostdin"} + arguments + QStringList{output});
}

void makeTone(QString const& output, double frequency, double seconds, int rate, int channels,
              QStringList const& codecArguments)
{
    make(output,
         QStringList{"-f", "lavfi", "-i", QStringLiteral("sine=f=%1:d=%2:r=%3").arg(frequency).arg(seconds).arg(rate),
                     "-af", allChannels(channels)} +
             codecArguments);
}

void makeTwoTones(QString const& output, double first, double second, double seconds, int rate,
                  QStringList const& codecArguments)
{
    // The backslashes keep the filter parser from taking the commas as separators between filters.
    // With 500, 1500 and 2 the frequency term is 500 while t < 2 and 1500 from then on.
    QString const expression =
        QStringLiteral("0.5*sin(2*PI*if(lt(t\\,%3)\\,%1\\,%2)*t)").arg(first).arg(second).arg(seconds);
    // The expression appears twice, once per stereo channel, and the length covers both tones.
    make(output, QStringList{"-f", "lavfi", "-i",
                             QStringLiteral("aevalsrc=%1|%1:s=%2:d=%3").arg(expression).arg(rate).arg(2 * seconds)} +
                     codecArguments);
}

double probeDuration(QString const& path)
{
    QByteArray const out = runTool(QStringLiteral("ffprobe"), {"-v", "error", "-show_entries", "format=duration", "-of",
                                                               "default=noprint_wrappers=1:nokey=1", path});
    bool ok = false;
    double const seconds = out.trimmed().toDouble(&ok);
    // ffprobe is asked for the bare number, so text such as "N/A" fails the conversion and throws.
    if (!ok) {
        throw std::runtime_error("ffprobe gave no duration for " + path.toStdString());
    }
    return seconds;
}

void writeHead(QString const& source, QString const& output, qint64 size)
{
    QFile in(source);
    QFile out(output);
    // The source is opened first: if that fails, an existing output is not truncated.
    if (!in.open(QIODevice::ReadOnly) || !out.open(QIODevice::WriteOnly)) {
        throw std::runtime_error("Cannot copy " + source.toStdString());
    }
    // A source shorter than `size` is copied whole.
    out.write(in.read(size));
}

void writeRandom(QString const& output, int size)
{
    QByteArray bytes(size, Qt::Uninitialized);
    QRandomGenerator generator(20261219);
    for (char& byte : bytes) {
        byte = static_cast<char>(generator.bounded(256));
    }
    QFile out(output);
    if (!out.open(QIODevice::WriteOnly)) {
        throw std::runtime_error("Cannot write " + output.toStdString());
    }
    out.write(bytes);
}

void overwriteWithNoise(QString const& path, qint64 from)
{
    QFile file(path);
    // ReadWrite keeps the existing content, where WriteOnly alone would truncate the file and lose
    // the part before `from`.
    if (!file.open(QIODevice::ReadWrite) || !file.seek(from)) {
        throw std::runtime_error("Cannot overwrite " + path.toStdString());
    }
    QByteArray noise(int(file.size() - from), Qt::Uninitialized);
    QRandomGenerator generator(5);
    for (char& byte : noise) {
        byte = static_cast<char>(generator.bounded(256));
    }
    file.write(noise);
}

double dominantFrequency(float const* samples, std::size_t frames, unsigned int channels, unsigned int channel,
                         unsigned int rate)
{
    // Takes the largest power of two that fits, as fft needs, and ignores later frames: 8820
    // frames give n = 8192, or bins about 5.4 Hz apart at 44100 Hz.
    std::size_t n = 1;
    while (n * 2 <= frames) {
        n *= 2;
    }
    if (n < 1024) {
        throw std::invalid_argument("Too few frames to measure a frequency");
    }
    // A Hann window keeps the leakage of the cut ends away from the peak; the peak's place between bins comes
    // from a parabola through the log magnitudes of it and its neighbours.
    std::vector<std::complex<double>> values(n);
    for (std::size_t i = 0; i < n; ++i) {
        double const window = 0.5 - 0.5 * std::cos(2 * M_PI * double(i) / double(n - 1));
        values[i] = samples[i * channels + channel] * window;
    }
    fft(values);
    // Starting at 1 skips the constant part and keeps peak - 1 valid; the bins above n / 2 only
    // mirror the lower ones for real input.
    std::size_t peak = 1;
    for (std::size_t i = 1; i < n / 2; ++i) {
        if (std::abs(values[i]) > std::abs(values[peak])) {
            peak = i;
        }
    }
    // The small term keeps the logarithm finite for a bin of magnitude zero.
    double const a = std::log(std::abs(values[peak - 1]) + 1e-12);
    double const b = std::log(std::abs(values[peak]) + 1e-12);
    double const c = std::log(std::abs(values[peak + 1]) + 1e-12);
    // Equal neighbours give 0; otherwise the place moves towards the stronger one: a = 1, b = 3, c
    // = 2 gives about +0.17 bin.
    double const offset = 0.5 * (a - c) / (a - 2 * b + c);
    return (double(peak) + offset) * rate / double(n);
}

double dominantFrequency(std::vector<float> const& samples, unsigned int channels, unsigned int channel,
                         unsigned int rate)
{
    return dominantFrequency(samples.data(), samples.size() / channels, channels, channel, rate);
}

double rms(float const* samples, std::size_t frames, unsigned int channels, unsigned int channel)
{
    double sum = 0;
    for (std::size_t i = 0; i < frames; ++i) {
        double const v = samples[i * channels + channel];
        sum += v * v;
    }
    // No frames give 0 instead of a division by zero. A sine of amplitude 0.125 over whole periods
    // gives about 0.088.
    return frames ? std::sqrt(sum / double(frames)) : 0;
}

} // namespace test_support::audio_files

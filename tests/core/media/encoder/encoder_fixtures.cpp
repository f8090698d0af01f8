/*
 * Makes the input for the encoder tests and takes their output apart. Synthetic pictures and tones
 * are wrapped in samples for an encoder, and RecordingCallback keeps what comes back, under a lock
 * so that it may arrive on another thread. The results are then examined in two ways: directly, by
 * walking the bytes of an H.264 stream or counting zero crossings in decoded sound, or by running
 * an outside program and reading what it prints. A tool that fails throws, while malformed stream
 * data is reported through the return value.
 */
#include "tests/core/media/encoder/encoder_fixtures.h"

#include "libcore/media/image_sample.h"
#include "libcore/media/sample.h"
#include "tests/support/ffmpeg_frames.h"

#include <QImage>
#include <QProcess>
#include <QRegularExpression>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstring>
#include <stdexcept>

namespace encoder_tests {

RecordingCallback::~RecordingCallback() = default;

// Takes ownership of the sample first, so it is freed even if beforeSample throws. The hook runs
// outside the lock and may therefore block or call sampleCount() without a deadlock; the sample it
// precedes is not counted yet.
void RecordingCallback::onSample(core::media::Sample* sample)
{
    std::shared_ptr<core::media::Sample> kept(sample);
    if (beforeSample) {
        beforeSample();
    }
    {
        std::lock_guard<std::mutex> guard(m_lock);
        m_samples.push_back(std::move(kept));
    }
    m_arrived.notify_all();
}

void RecordingCallback::onError()
{
    std::lock_guard<std::mutex> guard(m_lock);
    ++m_errors;
}

// Returns at once if enough samples are already there, and false if the time runs out first. An
// error does not end the wait.
bool RecordingCallback::waitForSamples(std::size_t count, int timeoutMs)
{
    std::unique_lock<std::mutex> guard(m_lock);
    return m_arrived.wait_for(guard, std::chrono::milliseconds(timeoutMs), [&] { return m_samples.size() >= count; });
}

std::size_t RecordingCallback::sampleCount() const
{
    std::lock_guard<std::mutex> guard(m_lock);
    return m_samples.size();
}

int RecordingCallback::errorCount() const
{
    std::lock_guard<std::mutex> guard(m_lock);
    return m_errors;
}

// The vector is a copy and stays as it is while more samples arrive; the samples themselves are
// shared with the recorder.
std::vector<std::shared_ptr<core::media::Sample>> RecordingCallback::samples() const
{
    std::lock_guard<std::mutex> guard(m_lock);
    return m_samples;
}

// The pattern moves 3 pixels sideways and 2 upwards per index, so neighbouring frames differ, and
// it repeats after 256 frames. For x = 10, y = 0, index = 1: u = 13, v = 2, blue = 13 ^ 2 = 15,
// pixel 0xff0d020f. Alpha is full, so premultiplying changes nothing.
std::shared_ptr<core::media::ImageSample> movingFrame(int width, int height, int index)
{
    QImage image(width, height, QImage::Format_ARGB32_Premultiplied);
    for (int y = 0; y < height; ++y) {
        auto* row = reinterpret_cast<std::uint32_t*>(image.scanLine(y));
        for (int x = 0; x < width; ++x) {
            int const u = (x + 3 * index) & 0xff;
            int const v = (y + 2 * index) & 0xff;
            row[x] = 0xff000000u | std::uint32_t(u) << 16 | std::uint32_t(v) << 8 | std::uint32_t((u ^ v) & 0xff);
        }
    }
    return std::make_shared<core::media::ImageSample>(image);
}

std::unique_ptr<core::media::Sample> videoSample(int width, int height, int index, std::int64_t timestampMs)
{
    auto sample = std::make_unique<core::media::Sample>(movingFrame(width, height, index));
    sample->timestamp = std::chrono::milliseconds(timestampMs);
    return sample;
}

// first sets the phase: tone(f, 441, n) goes on exactly where tone(f, 0, 441) ended. Both channels
// carry the same value.
std::vector<float> tone(double frequency, std::size_t first, std::size_t frames, float amplitude)
{
    std::vector<float> samples(frames * 2);
    for (std::size_t i = 0; i < frames; ++i) {
        auto const value = float(amplitude * std::sin(2.0 * M_PI * frequency * double(first + i) / 44100.0));
        samples[2 * i] = value;
        samples[2 * i + 1] = value;
    }
    return samples;
}

std::unique_ptr<core::media::Sample> audioSample(std::vector<float> const& interleaved, std::int64_t timestampMs)
{
    auto sample = std::make_unique<core::media::Sample>(std::uint64_t(interleaved.size() * sizeof(float)));
    // data() of an empty vector may be null, which memcpy must not be given even for zero bytes.
    if (!interleaved.empty()) {
        std::memcpy(sample->data(), interleaved.data(), interleaved.size() * sizeof(float));
    }
    sample->type = core::media::SampleType::Audio;
    sample->timestamp = std::chrono::milliseconds(timestampMs);
    return sample;
}

// Accepts a stream whose units all begin with 00 00 00 01. For 00 00 00 01 67 aa 00 00 00 01 65
// the types are 7 and 5. On false, types may hold the units read before the fault.
bool nalTypesOfAnnexB(std::uint8_t const* data, std::size_t size, std::vector<int>& types)
{
    types.clear();
    auto isStart = [&](std::size_t i) {
        return i + 4 <= size && data[i] == 0 && data[i + 1] == 0 && data[i + 2] == 0 && data[i + 3] == 1;
    };
    if (!isStart(0)) {
        return false;
    }
    std::size_t i = 0;
    while (i < size) {
        // A start code with no byte after it has no unit type to read, so the stream is refused.
        if (!isStart(i) || i + 4 >= size) {
            return false;
        }
        types.push_back(data[i + 4] & 0x1f);
        // Inside a unit no 00 00 0x (x < 4) occurs, so the next 00 00 01 ends it; it must be a four-byte code.
        std::size_t j = i + 4;
        while (j + 3 <= size && !(data[j] == 0 && data[j + 1] == 0 && data[j + 2] == 1)) {
            ++j;
        }
        if (j + 3 > size) {
            return true;
        }
        if (j == 0 || data[j - 1] != 0) {
            return false;
        }
        // j is at the second zero of the four-byte code; one step back is where isStart expects
        // it.
        i = j - 1;
    }
    return true;
}

// Type 5 is a slice of an IDR picture. Data that can't be parsed counts as no key frame.
bool isKeyFrame(core::media::Sample const& sample)
{
    std::vector<int> types;
    if (!nalTypesOfAnnexB(sample.data(), std::size_t(sample.length()), types)) {
        return false;
    }
    for (int type : types) {
        if (type == 5) {
            return true;
        }
    }
    return false;
}

// The length includes the 7 header bytes and has 13 bits, split 2, 8 and 3, so size may be at most
// 8184. For size = 300 it is 307, and bytes 3 to 5 become 80 26 7f.
QByteArray adtsPacket(std::uint8_t const* data, std::size_t size)
{
    std::size_t const length = size + 7;
    // Profile LC (1 in the header's two bits), sampling index 4 (44100), two channels, no CRC.
    unsigned char header[7] = {0xff, 0xf1, 0, 0, 0, 0, 0xfc};
    header[2] = (1 << 6) | (4 << 2) | (2 >> 2);
    header[3] = ((2 & 3) << 6) | ((length >> 11) & 0x03);
    header[4] = (length >> 3) & 0xff;
    header[5] = ((length & 7) << 5) | 0x1f;
    QByteArray out(reinterpret_cast<char const*>(header), 7);
    out.append(reinterpret_cast<char const*>(data), int(size));
    return out;
}

// Error output is merged because traceH264 reads ffmpeg's log, which goes there.
QByteArray runTool(QString const& program, QStringList const& arguments)
{
    QProcess process;
    process.setProcessChannelMode(QProcess::MergedChannels);
    process.start(program, arguments);
    if (!process.waitForStarted()) {
        throw std::runtime_error("Cannot start " + program.toStdString());
    }
    if (!process.waitForFinished(30000)) {
        // kill() only asks for the end; the second wait lets the process be gone before QProcess
        // is destroyed.
        process.kill();
        process.waitForFinished();
        throw std::runtime_error(program.toStdString() + " did not finish: " + arguments.join(' ').toStdString());
    }
    QByteArray const output = process.readAll();
    if (process.exitStatus() != QProcess::NormalExit || process.exitCode() != 0) {
        throw std::runtime_error(program.toStdString() + " failed: " + arguments.join(' ').toStdString() + "\n" +
                                 output.right(4000).toStdString());
    }
    return output;
}

TracedStream traceH264(QString const& path)
{
    QByteArray const output =
        runTool(test_support::ffmpegProgram(), {"-hide_banner", "-nostdin", "-nostats", "-f", "h264", "-i", path, "-c",
                                                "copy", "-bsf:v", "trace_headers", "-f", "null", "-"});
    TracedStream stream;
    // Matches a traced field with its bits and value: "nal_unit_type 00101 = 5" gives the name and
    // 5.
    QRegularExpression const value(R"((\w+)\s+[01]+ = (\d+)\s*$)");
    for (QString const& line : QString::fromUtf8(output).split('\n')) {
        // A packet line opens a unit, and the fields that follow belong to it. Unit and slice
        // types seen before the first packet are skipped, while profiles and entropy modes are
        // collected from anywhere.
        if (line.contains("] Packet: ")) {
            stream.units.emplace_back();
            stream.units.back().key = line.contains("key frame");
            continue;
        }
        QRegularExpressionMatch const match = value.match(line);
        if (!match.hasMatch()) {
            continue;
        }
        QString const name = match.captured(1);
        int const number = match.captured(2).toInt();
        if (name == "profile_idc") {
            stream.profiles.push_back(number);
        } else if (name == "entropy_coding_mode_flag") {
            stream.entropyModes.push_back(number);
        } else if (!stream.units.empty() && name == "nal_unit_type") {
            stream.units.back().nalTypes.push_back(number);
        } else if (!stream.units.empty() && name == "slice_type") {
            stream.units.back().sliceTypes.push_back(number);
        }
    }
    return stream;
}

// Counts records, so a text found twice in one record counts once.
std::size_t countContaining(std::vector<test_support::LogRecord> const& records, std::string const& text)
{
    return std::size_t(std::count_if(records.begin(), records.end(), [&](test_support::LogRecord const& record) {
        return record.text.find(text) != std::string::npos;
    }));
}

// Counts upward crossings of one channel, 0 or 1. n crossings enclose n - 1 periods: 11 of them
// over 441 frames at 44100 give 10 * 44100 / 441 = 1000 Hz. With fewer than two there is no period
// to measure, and the result is 0.
double zeroCrossingFrequency(std::vector<float> const& interleaved, unsigned int channel, unsigned int rate)
{
    std::size_t const frames = interleaved.size() / 2;
    std::size_t first = 0;
    std::size_t last = 0;
    std::size_t crossings = 0;
    for (std::size_t i = 1; i < frames; ++i) {
        if (interleaved[2 * (i - 1) + channel] < 0.0f && interleaved[2 * i + channel] >= 0.0f) {
            if (crossings == 0) {
                first = i;
            }
            last = i;
            ++crossings;
        }
    }
    if (crossings < 2) {
        return 0.0;
    }
    return double(crossings - 1) * rate / double(last - first);
}

} // namespace encoder_tests

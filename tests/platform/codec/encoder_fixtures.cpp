/*
 * Records what the H.264 and AAC encoders hand out, makes moving pictures and sine tones to feed
 * them, and reads encoded streams back. The recorder's handlers append under one mutex on the
 * encoder's side, while the test waits on a condition variable or takes copies under the same
 * mutex. Encoded H.264 is examined in two ways: by a scan for start codes in memory, and by
 * running ffmpeg on a file and parsing the text it prints. The handlers hold a bare pointer or
 * reference to the recorder or packet list, which must therefore outlive whatever holds the
 * handler.
 */
#include "tests/platform/codec/encoder_fixtures.h"

#include "tests/support/ffmpeg_frames.h"

#include <QProcess>
#include <QRegularExpression>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstring>
#include <stdexcept>

#include <gtest/gtest.h>

namespace encoder_tests {

platform::codec::H264Encoder::OutputHandler RecordedUnits::output()
{
    return [this](platform::codec::H264AccessUnit&& unit) {
        // Runs before m_lock is taken, so the hook may block or call unitCount() without a
        // deadlock. It is also read without the lock, so set it before the encoder gives out
        // units.
        if (beforeUnit) {
            beforeUnit();
        }
        {
            std::lock_guard<std::mutex> guard(m_lock);
            m_units.push_back(std::move(unit));
        }
        m_arrived.notify_all();
    };
}

platform::codec::H264Encoder::FailureHandler RecordedUnits::failure()
{
    // Does not notify m_arrived: waitForUnits looks at the number of units alone, so a failure
    // does not end a wait early.
    return [this](platform::codec::H264Failure) {
        std::lock_guard<std::mutex> guard(m_lock);
        ++m_failures;
    };
}

bool RecordedUnits::waitForUnits(std::size_t count, int timeoutMs)
{
    std::unique_lock<std::mutex> guard(m_lock);
    // The predicate is tested before the first sleep and after each wake-up, so units that came
    // before the call count and a spurious wake-up does no harm. On timeout its last value is
    // returned: false with 2 units when 3 were asked for.
    return m_arrived.wait_for(guard, std::chrono::milliseconds(timeoutMs), [&] { return m_units.size() >= count; });
}

std::size_t RecordedUnits::unitCount() const
{
    std::lock_guard<std::mutex> guard(m_lock);
    return m_units.size();
}

int RecordedUnits::failureCount() const
{
    std::lock_guard<std::mutex> guard(m_lock);
    return m_failures;
}

std::vector<platform::codec::H264AccessUnit> RecordedUnits::units() const
{
    std::lock_guard<std::mutex> guard(m_lock);
    // Copied under the lock, so the caller can walk the list while the encoder goes on appending.
    return m_units;
}

std::unique_ptr<platform::codec::H264Encoder> openH264(RecordedUnits& recorder, int width, int height,
                                                       unsigned int bitRate, unsigned int frameRate)
{
    auto encoder = std::make_unique<platform::codec::H264Encoder>(recorder.output(), recorder.failure());
    platform::codec::H264Settings settings;
    settings.width = width;
    settings.height = height;
    settings.bitRate = bitRate;
    settings.frameRate = frameRate;
    platform::codec::H264OpenResult const result = encoder->open("libx264", settings);
    // EXPECT rather than ASSERT, since gtest's ASSERT macros need a function that returns void.
    // The caller gets a non-null encoder even when opening failed.
    EXPECT_EQ(result.outcome, platform::codec::H264OpenResult::Opened);
    EXPECT_TRUE(result.refused.empty());
    return encoder;
}

platform::codec::H264Picture movingPicture(int width, int height, int index, std::int64_t timestampMs)
{
    auto pixels = std::make_shared<std::vector<std::uint32_t>>(std::size_t(width) * std::size_t(height));
    for (int y = 0; y < height; ++y) {
        std::uint32_t* row = pixels->data() + std::size_t(y) * std::size_t(width);
        for (int x = 0; x < width; ++x) {
            // The pattern moves 3 columns and 2 rows per index and wraps at 256, so picture 256
            // equals picture 0. At x = 10, y = 20, index = 1: u = 13, v = 22, u ^ v = 27, and the
            // pixel is 0xff0d161b. Stored little-endian, that is the byte order B, G, R, A.
            int const u = (x + 3 * index) & 0xff;
            int const v = (y + 2 * index) & 0xff;
            row[x] = 0xff000000u | std::uint32_t(u) << 16 | std::uint32_t(v) << 8 | std::uint32_t((u ^ v) & 0xff);
        }
    }
    platform::codec::H264Picture picture;
    // Must be read before pixels is moved into owner below, which leaves pixels null. The move
    // does not relocate the vector, so the address stays valid.
    picture.bgra = reinterpret_cast<std::uint8_t const*>(pixels->data());
    picture.stride = width * 4;
    picture.width = width;
    picture.height = height;
    picture.owner = std::move(pixels);
    picture.timestampMs = timestampMs;
    return picture;
}

std::vector<float> tone(double frequency, std::size_t first, std::size_t frames, float amplitude)
{
    std::vector<float> samples(frames * 2);
    for (std::size_t i = 0; i < frames; ++i) {
        // The phase follows the absolute frame number, so a tone made in pieces joins without a
        // jump: first = 0 with 1024 frames, then first = 1024. At 441 Hz one period is 100 frames.
        auto const value = float(amplitude * std::sin(2.0 * M_PI * frequency * double(first + i) / 44100.0));
        samples[2 * i] = value;
        samples[2 * i + 1] = value;
    }
    return samples;
}

platform::codec::AacEncoder::PacketHandler keepPackets(std::vector<AacPacket>& packets)
{
    return [&packets](std::uint8_t const* data, std::size_t size, std::int64_t timestampMs) {
        packets.push_back(AacPacket{std::vector<std::uint8_t>(data, data + size), timestampMs});
    };
}

int encodeSound(platform::codec::AacEncoder& encoder, std::vector<float> const& interleaved, std::int64_t timestampMs,
                std::vector<AacPacket>& packets)
{
    return encoder.encode(interleaved.data(), interleaved.size() / 2, timestampMs, keepPackets(packets));
}

bool nalTypesOfAnnexB(std::uint8_t const* data, std::size_t size, std::vector<int>& types)
{
    types.clear();
    auto isStart = [&](std::size_t i) {
        // The bound is tested first, so no byte past the end is read. A buffer under four bytes,
        // the empty one included, has no start code and makes the whole function return false.
        return i + 4 <= size && data[i] == 0 && data[i + 1] == 0 && data[i + 2] == 0 && data[i + 3] == 1;
    };
    if (!isStart(0)) {
        return false;
    }
    std::size_t i = 0;
    while (i < size) {
        // The second test demands a byte after the start code, because the type is read from it. A
        // buffer that ends in a bare start code gives false, with the types found so far left in
        // the list.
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
        // j is at the first 00 of 00 00 01; one more zero before it makes the code four bytes
        // long, beginning at j - 1. For a code at 10 to 13 the scan stops at j = 11, and i becomes
        // 10.
        if (j == 0 || data[j - 1] != 0) {
            return false;
        }
        i = j - 1;
    }
    return true;
}

bool hasIdr(platform::codec::H264AccessUnit const& unit)
{
    std::vector<int> types;
    if (!nalTypesOfAnnexB(unit.annexB.data(), unit.annexB.size(), types)) {
        return false;
    }
    return std::find(types.begin(), types.end(), 5) != types.end();
}

QByteArray adtsPacket(std::uint8_t const* data, std::size_t size)
{
    // The length counts the 7 header bytes too and is spread over 2 + 8 + 3 bits, so size can be
    // at most 8184. For size = 300 it is 307: header[4] becomes 38 and header[5] becomes 0x7f.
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

QByteArray runTool(QString const& program, QStringList const& arguments)
{
    QProcess process;
    process.setProcessChannelMode(QProcess::MergedChannels);
    process.start(program, arguments);
    if (!process.waitForStarted()) {
        throw std::runtime_error("Cannot start " + program.toStdString());
    }
    // After a timeout the tool is killed and waited for, so that the QProcess is not destroyed
    // while its program still runs.
    if (!process.waitForFinished(30000)) {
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
    // Takes the name, skips the bits and takes the decimal value at the end of a line:
    // "nal_unit_type 00101 = 5" gives nal_unit_type and 5.
    QRegularExpression const value(R"((\w+)\s+[01]+ = (\d+)\s*$)");
    for (QString const& line : QString::fromUtf8(output).split('\n')) {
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
        // Profiles and entropy modes belong to the stream and are taken even before the first
        // packet line. NAL and slice types seen that early are dropped, as there is no unit to
        // hold them.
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

double zeroCrossingFrequency(std::vector<float> const& interleaved, unsigned int channel, unsigned int rate)
{
    std::size_t const frames = interleaved.size() / 2;
    std::size_t first = 0;
    std::size_t last = 0;
    std::size_t crossings = 0;
    for (std::size_t i = 1; i < frames; ++i) {
        // Below zero to zero or above: the samples -0.1, 0, 0.1 count as one crossing, not two.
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
    // n crossings enclose n - 1 periods: at 44100 Hz, crossings at frames 100, 200 and 300 give 2
    // * 44100 / 200 = 441 Hz. With fewer than two, first equals last and this would divide by
    // zero.
    return double(crossings - 1) * rate / double(last - first);
}

} // namespace encoder_tests

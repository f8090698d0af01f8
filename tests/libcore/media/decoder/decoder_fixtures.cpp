/*
 * Runs ffmpeg to make H.264 fixtures and reference output, cuts streams into NAL units, frames
 * them again, and records what a decoder reports. The usual path is h264Fixture, splitAnnexB,
 * accessUnits, then withStartCodes, whose bytes a test hands to a decoder that reports into a
 * Receiver. The reporting thread and the test thread share the Receiver's members, so callbacks
 * and accessors lock m_mutex, and m_changed wakes whoever waits. To stall a decoder, call hold()
 * before the delivery, then waitEntered(), and finally letGo(): a held callback waits without a
 * time limit.
 */
#include "tests/libcore/media/decoder/decoder_fixtures.h"

#include "tests/support/ffmpeg_frames.h"

#include <QProcess>

#include <stdexcept>

namespace decoder_test {

QByteArray runFfmpeg(QStringList const& arguments, QByteArray const& input)
{
    QProcess ffmpeg;
    ffmpeg.start(test_support::ffmpegProgram(), QStringList{"-v", "error", "-nostdin"} + arguments);
    if (!ffmpeg.waitForStarted(10000)) {
        throw std::runtime_error("ffmpeg does not start");
    }
    if (!input.isEmpty()) {
        ffmpeg.write(input);
    }
    // Without the closed channel, an ffmpeg that reads "-" would never see the end of its input
    // and would run into the timeout below.
    ffmpeg.closeWriteChannel();
    if (!ffmpeg.waitForFinished(30000) || ffmpeg.exitStatus() != QProcess::NormalExit || ffmpeg.exitCode() != 0) {
        // After a timeout the process is still running; it is killed and waited for, so that its
        // messages can be read and the QProcess is not destroyed while it runs.
        ffmpeg.kill();
        ffmpeg.waitForFinished(5000);
        throw std::runtime_error("ffmpeg failed: " + ffmpeg.readAllStandardError().toStdString());
    }
    return ffmpeg.readAllStandardOutput();
}

std::vector<Unit> splitAnnexB(QByteArray const& stream)
{
    // starts holds where each unit's bytes begin, codeStarts where its start code begins. A zero
    // before 00 00 01 counts as part of the code. For 00 00 00 01 67 00 00 01 68 they are {4, 8}
    // and {0, 5}, which gives the units 67 and 68.
    std::vector<int> starts;
    std::vector<int> codeStarts;
    for (int i = 0; i + 2 < stream.size(); ++i) {
        if (stream[i] == 0 && stream[i + 1] == 0 && stream[i + 2] == 1) {
            starts.push_back(i + 3);
            codeStarts.push_back(i > 0 && stream[i - 1] == 0 ? i - 1 : i);
            i += 2;
        }
    }
    std::vector<Unit> units;
    for (std::size_t k = 0; k < starts.size(); ++k) {
        // A unit ends where the next start code begins, and the last one at the end of the stream.
        // Bytes before the first start code are dropped.
        int const end = k + 1 < starts.size() ? codeStarts[k + 1] : stream.size();
        units.push_back({stream.mid(starts[k], end - starts[k])});
    }
    return units;
}

std::vector<std::vector<Unit>> accessUnits(std::vector<Unit> const& units)
{
    std::vector<std::vector<Unit>> groups;
    bool sliceSeen = false;
    for (Unit const& unit : units) {
        int const type = unit.type();
        bool const slice = type == 1 || type == 5;
        // The first bit of a slice header is set when first_mb_in_slice is 0 (the exp-Golomb code "1").
        bool const firstSlice = slice && unit.bytes.size() > 1 && (std::uint8_t(unit.bytes[1]) & 0x80) != 0;
        // For SPS, PPS, SEI, a first slice, a second slice and a first slice again, the first five
        // units form one group and the last opens another. Units without a slice between them stay
        // together, because sliceSeen is false until a slice comes.
        bool const starts = groups.empty() || (sliceSeen && (!slice || firstSlice));
        if (starts) {
            groups.emplace_back();
            sliceSeen = false;
        }
        groups.back().push_back(unit);
        sliceSeen = sliceSeen || slice;
    }
    return groups;
}

QByteArray withStartCodes(std::vector<Unit> const& units)
{
    QByteArray bytes;
    for (Unit const& unit : units) {
        // The length is given because the literal begins with a zero byte, where a plain C string
        // would end.
        bytes += QByteArray("\0\0\0\1", 4) + unit.bytes;
    }
    return bytes;
}

QByteArray h264Fixture(int width, int height, int frames, QString const& x264Options, QStringList const& encoderOptions)
{
    QStringList arguments{"-f",        "lavfi",
                          "-i",        QStringLiteral("testsrc=size=%1x%2:rate=25").arg(width).arg(height),
                          "-frames:v", QString::number(frames),
                          "-c:v",      "libx264",
                          "-pix_fmt",  "yuv420p"};
    // Later options win: a case may ask for another chroma layout.
    arguments += encoderOptions;
    if (!x264Options.isEmpty()) {
        arguments += QStringList{"-x264-params", x264Options};
    }
    arguments += QStringList{"-bsf:v", "h264_mp4toannexb", "-f", "h264", "-"};
    return runFfmpeg(arguments);
}

void Receiver::formatChanged(platform::media::VideoFormatDescription const& format)
{
    std::lock_guard<std::mutex> lock(m_mutex);
    m_formats.push_back(format);
    m_changed.notify_all();
}

void Receiver::onError(int code)
{
    std::lock_guard<std::mutex> lock(m_mutex);
    m_errors.push_back(code);
    m_changed.notify_all();
}

void Receiver::audioDecoded(float const* samples, unsigned int frames, unsigned long timestamp)
{
    std::unique_lock<std::mutex> lock(m_mutex);
    // Copies frames times m_channels floats, 1764 for 882 stereo frames, so m_channels must equal
    // the channel count the decoder was made for. The block is stored before the wait, so a test
    // can see it while the callback is held.
    m_audio.emplace_back(samples, samples + std::size_t(frames) * m_channels);
    m_audioTimestamps.push_back(timestamp);
    blockWhileHeld(lock);
}

void Receiver::videoDecoded(std::shared_ptr<core::media::IVideoSample> const& sample)
{
    std::unique_lock<std::mutex> lock(m_mutex);
    m_frames.push_back({sample, std::this_thread::get_id()});
    blockWhileHeld(lock);
}

void Receiver::blockWhileHeld(std::unique_lock<std::mutex>& lock)
{
    // Set on each delivery, held or not. The wait releases the mutex, which lets the test use the
    // accessors and letGo() meanwhile.
    m_entered = true;
    m_changed.notify_all();
    m_changed.wait(lock, [this] { return !m_holding; });
}

bool Receiver::waitUntil(std::function<bool()> const& condition, std::chrono::milliseconds timeout)
{
    std::unique_lock<std::mutex> lock(m_mutex);
    // Gives the condition's own result when the time runs out, so false means it still does not
    // hold.
    return m_changed.wait_for(lock, timeout, condition);
}

void Receiver::hold()
{
    std::lock_guard<std::mutex> lock(m_mutex);
    m_holding = true;
    // Cleared so that waitEntered() answers to a delivery after this call and not to an earlier
    // one.
    m_entered = false;
}

bool Receiver::waitEntered()
{
    return waitUntil([&] { return m_entered; });
}

void Receiver::letGo()
{
    std::lock_guard<std::mutex> lock(m_mutex);
    m_holding = false;
    m_changed.notify_all();
}

std::vector<DecodedFrame> Receiver::frames()
{
    std::lock_guard<std::mutex> lock(m_mutex);
    // A copy made under the lock; the samples themselves are shared with the recorded frames.
    return m_frames;
}

std::vector<int> Receiver::errors()
{
    std::lock_guard<std::mutex> lock(m_mutex);
    return m_errors;
}

std::vector<platform::media::VideoFormatDescription> Receiver::formats()
{
    std::lock_guard<std::mutex> lock(m_mutex);
    return m_formats;
}

std::vector<std::vector<float>> Receiver::audio()
{
    std::lock_guard<std::mutex> lock(m_mutex);
    return m_audio;
}

std::vector<unsigned long> Receiver::audioTimestamps()
{
    std::lock_guard<std::mutex> lock(m_mutex);
    return m_audioTimestamps;
}

} // namespace decoder_test

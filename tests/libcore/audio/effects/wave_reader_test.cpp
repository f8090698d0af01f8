/*
 * Checks that the wave reader takes mono 16-bit PCM at 44100 Hz, turns each sample into two equal
 * floats, and throws with a fixed text for the formats and layouts tried here. Plain files come
 * from a python3 child process; the other layouts are built byte by byte and put on disk. The
 * reader is given only paths, so a file has to be complete before the reader opens it. Refusals
 * are compared by their message, and the last test compares the number of floats with what the
 * file holds, not with what its header announces.
 */
#include "libcore/audio/helpers/wave_reader.h"
#include "tests/support/temp_folder.h"

#include <QByteArray>
#include <QFile>
#include <QProcess>
#include <QString>
#include <QStringList>

#include <gtest/gtest.h>

#include <cstdint>
#include <stdexcept>
#include <string>
#include <vector>

namespace helpers = core::audio::helpers;

namespace {

// Python's wave module writes the canonical 44-byte header for PCM; the arguments are path, channels, bytes per
// sample, rate and the sample values.
char const* const kWriteWave = R"(
import struct, sys, wave
path, channels, width, rate = sys.argv[1], int(sys.argv[2]), int(sys.argv[3]), int(sys.argv[4])
values = [int(v) for v in sys.argv[5:]]
with wave.open(path, "wb") as w:
    w.setnchannels(channels)
    w.setsampwidth(width)
    w.setframerate(rate)
    fmt = {1: "B", 2: "h"}[width]
    w.writeframes(struct.pack("<%d%s" % (len(values), fmt), *values))
)";

// The values are samples, not frames: {1, 2, 3, 4} with two channels makes two stereo frames. The
// width has to be 1 or 2, the keys of the script's table, and the values must fit it: 0 to 255 for
// one byte, signed 16-bit for two.
void writeWithPython(std::string const& path, int channels, int width, int rate, std::vector<int> const& values)
{
    // With -c Python sets argv[0] to "-c", so the path is argv[1] and the samples begin at
    // argv[5]. QProcess passes the list without a shell, so negative samples need no quoting.
    QStringList arguments = {"-c",
                             kWriteWave,
                             QString::fromStdString(path),
                             QString::number(channels),
                             QString::number(width),
                             QString::number(rate)};
    for (int v : values) {
        arguments << QString::number(v);
    }
    QProcess python;
    python.start("python3", arguments);
    // A failed ASSERT returns from this helper only; the calling test is marked as failed but goes
    // on.
    ASSERT_TRUE(python.waitForFinished(20000)) << "python3 did not end";
    ASSERT_EQ(python.exitCode(), 0) << python.readAllStandardError().toStdString();
}

void put16(QByteArray& bytes, std::uint16_t v)
{
    // Low byte first, as RIFF wants it: 0x8000 is stored as 00 80.
    bytes.append(char(v & 0xff)).append(char(v >> 8));
}

void put32(QByteArray& bytes, std::uint32_t v)
{
    put16(bytes, std::uint16_t(v & 0xffff));
    put16(bytes, std::uint16_t(v >> 16));
}

// A header written by hand, for the layouts the wave module does not write.
QByteArray header(std::uint16_t tag, std::uint16_t channels, std::uint32_t rate, std::uint16_t bits,
                  std::uint32_t dataBytes, QByteArray const& extraChunk = {})
{
    QByteArray bytes("RIFF");
    // The RIFF size leaves out its own first 8 bytes: 4 for "WAVE", 24 for the fmt chunk and 8 for
    // the data chunk's head make 36. An announced 0xFFFFFFFF wraps the 32-bit sum to 35.
    put32(bytes, 36 + extraChunk.size() + dataBytes);
    bytes.append("WAVEfmt ");
    put32(bytes, 16);
    put16(bytes, tag);
    put16(bytes, channels);
    put32(bytes, rate);
    // Bytes per second, then bytes per frame: mono 16-bit at 44100 Hz gives 88200 and 2.
    put32(bytes, rate * channels * bits / 8);
    put16(bytes, std::uint16_t(channels * bits / 8));
    put16(bytes, bits);
    bytes.append(extraChunk);
    bytes.append("data");
    put32(bytes, dataBytes);
    return bytes;
}

std::string writeBytes(test_support::TempFolder const& folder, char const* name, QByteArray const& bytes)
{
    std::string const path = (folder.path() / name).string();
    // WriteOnly empties an existing file, so a name used twice, such as cut.wav, keeps no tail of
    // the earlier bytes. The destructor of the QFile flushes and closes it before the caller opens
    // the path.
    QFile file(QString::fromStdString(path));
    EXPECT_TRUE(file.open(QIODevice::WriteOnly));
    file.write(bytes);
    return path;
}

std::string errorOf(std::string const& path)
{
    try {
        helpers::readMonoWaveAsStereoFloatData(QString::fromStdString(path));
    } catch (std::runtime_error const& e) {
        // Only std::runtime_error becomes text; an exception of another kind leaves this function
        // and fails the test.
        return e.what();
    }
    return "no error";
}

TEST(AudioWaveReader, MonoSamplesBecomeEqualStereoFrames)
{
    test_support::TempFolder folder;
    std::string const path = (folder.path() / "mono.wav").string();
    writeWithPython(path, 1, 2, 44100, {0, 32767, -32768, 1000, -1});
    std::vector<float> const frames = helpers::readMonoWaveAsStereoFloatData(QString::fromStdString(path));
    std::vector<float> const expected = {0.0f, 1.0f, -32768.0f / 32767.0f, 1000.0f / 32767.0f, -1.0f / 32767.0f};
    ASSERT_EQ(frames.size(), 2 * expected.size());
    for (std::size_t i = 0; i < expected.size(); ++i) {
        EXPECT_FLOAT_EQ(frames[2 * i], expected[i]) << i;
        EXPECT_EQ(frames[2 * i], frames[2 * i + 1]) << i;
    }
    // Index 4 is the left value of the third sample, -32768: the divisor is 32767, so it goes
    // slightly past -1 and is not clamped.
    EXPECT_NEAR(frames[4], -1.00003f, 1e-5);
}

TEST(AudioWaveReader, OtherFormatsAndLayoutsAreRefused)
{
    test_support::TempFolder folder;
    std::string const stereo = (folder.path() / "stereo.wav").string();
    std::string const eightBit = (folder.path() / "eight.wav").string();
    std::string const rate48 = (folder.path() / "rate48.wav").string();
    // Each of these three files differs from the accepted format in one property: channels, sample
    // width or rate.
    writeWithPython(stereo, 2, 2, 44100, {1, 2, 3, 4});
    writeWithPython(eightBit, 1, 1, 44100, {128, 200});
    writeWithPython(rate48, 1, 2, 48000, {1, 2});

    // Tag 3 is IEEE float, and 8 data bytes are two 32-bit mono samples. The layout is the
    // canonical one, so the refusal comes from the format.
    QByteArray floatWave = header(3, 1, 44100, 32, 8);
    floatWave.append(QByteArray(8, '\0'));
    // A LIST chunk between "fmt " and "data", as many editors write.
    QByteArray listChunk("LIST");
    put32(listChunk, 4);
    listChunk.append("INFO");
    // The 12 bytes of the LIST chunk push "data" from offset 36 to 48; the format fields
    // themselves are the accepted ones.
    QByteArray withList = header(1, 1, 44100, 16, 4, listChunk);
    withList.append(QByteArray(4, '\1'));
    QByteArray wrongRiff = header(1, 1, 44100, 16, 2);
    // The tags stand at offsets 0, 8 and 12. Each is replaced by four other bytes, so nothing
    // after it moves and one wrong tag is the only difference.
    wrongRiff.replace(0, 4, "RIFX");
    wrongRiff.append(QByteArray(2, '\0'));
    QByteArray wrongWave = header(1, 1, 44100, 16, 0);
    wrongWave.replace(8, 4, "AVI ");
    QByteArray wrongFmt = header(1, 1, 44100, 16, 0);
    wrongFmt.replace(12, 4, "junk");

    struct Case
    {
        std::string path;
        // The message tells the three stages apart: the file did not open (also when the path is a
        // folder), its layout is not the expected one, or its format is not supported. The header
        // cut to 30 bytes ends inside the fmt chunk.
        char const* error;
    } const cases[] = {
        {stereo, "Unsupported wave format"},
        {eightBit, "Unsupported wave format"},
        {rate48, "Unsupported wave format"},
        {writeBytes(folder, "float.wav", floatWave), "Unsupported wave format"},
        {writeBytes(folder, "list.wav", withList), "It is not wave file"},
        {writeBytes(folder, "riff.wav", wrongRiff), "It is not wave file"},
        {writeBytes(folder, "wave.wav", wrongWave), "It is not wave file"},
        {writeBytes(folder, "fmt.wav", wrongFmt), "It is not wave file"},
        {writeBytes(folder, "short.wav", header(1, 1, 44100, 16, 0).left(30)), "It is not wave file"},
        {writeBytes(folder, "empty.wav", QByteArray()), "It is not wave file"},
        {(folder.path() / "missing.wav").string(), "Can not open file"},
        {folder.str(), "Can not open file"},
    };
    for (Case const& c : cases) {
        EXPECT_EQ(errorOf(c.path), c.error) << c.path;
    }
}

// A header that claimed more than its file held was believed: 4 GiB announced in a file of a few bytes made a
// vector of 17 GB. The file's samples are what it gives.
TEST(AudioWaveReader, FileShorterThanItsHeaderSaysGivesTheSamplesItHolds)
{
    test_support::TempFolder folder;
    struct Cut
    {
        char const* name;
        std::uint32_t announced;
    } const cut[] = {{"100 bytes announced", 100}, {"4 GiB announced", 0xFFFFFFFFu}};
    for (Cut const& c : cut) {
        // 3 samples and half of a fourth present.
        QByteArray truncated = header(1, 1, 44100, 16, c.announced);
        put16(truncated, 32767);
        put16(truncated, 16384);
        put16(truncated, std::uint16_t(-32768));
        truncated.append('\x7f');
        std::vector<float> const frames =
            helpers::readMonoWaveAsStereoFloatData(QString::fromStdString(writeBytes(folder, "cut.wav", truncated)));
        // Seven bytes are present, so three whole samples give six floats and the odd byte is
        // dropped. Frames 3 and 5 are the right-hand copies of samples two and three.
        ASSERT_EQ(frames.size(), 6u) << c.name;
        EXPECT_FLOAT_EQ(frames[0], 1.0f) << c.name;
        EXPECT_FLOAT_EQ(frames[3], 16384.0f / 32767.0f) << c.name;
        EXPECT_FLOAT_EQ(frames[5], -32768.0f / 32767.0f) << c.name;
    }

    // An odd data size gives its whole samples only; one byte gives none.
    struct Case
    {
        // Here the header and the file agree. Three bytes hold one sample, so two floats; 20480
        // bytes hold 10240 samples, so 20480 floats.
        std::uint32_t dataBytes;
        std::size_t floats;
    } const sizes[] = {{1, 0}, {0, 0}, {3, 2}, {20480, 20480}};
    for (auto const& c : sizes) {
        QByteArray bytes = header(1, 1, 44100, 16, c.dataBytes);
        bytes.append(QByteArray(int(c.dataBytes), '\0'));
        std::string const path = writeBytes(folder, "sized.wav", bytes);
        EXPECT_EQ(helpers::readMonoWaveAsStereoFloatData(QString::fromStdString(path)).size(), c.floats) << c.dataBytes;
    }
}

} // namespace

#include "platform/av/audio_file_decoder.h"
#include "tests/platform/av/audio_fixtures.h"
#include "tests/support/temp_folder.h"

#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QHostAddress>
#include <QRandomGenerator>
#include <QTcpServer>

extern "C" {
#include <libavutil/error.h>
}

#include <cerrno>
#include <cmath>

namespace {

using platform::av::AudioBlock;
using platform::av::AudioFileDecoder;
namespace audio_error = platform::av::audio_error;
namespace files = test_support::audio_files;

struct Decoded
{
    std::vector<float> samples;
    std::vector<AudioBlock> blocks; // without their samples
    unsigned int channels = 0;
    unsigned int rate = 0;
};

// Everything from the decoder's current place to the end; fails the test when a block does not match the file's
// format or does not start where the previous one ended.
Decoded decodeAll(AudioFileDecoder& decoder, std::int64_t timeToleranceUs)
{
    Decoded out;
    out.channels = decoder.channels();
    out.rate = decoder.sampleRate();
    AudioBlock block;
    while (decoder.read(block)) {
        EXPECT_EQ(block.channels, out.channels);
        EXPECT_EQ(block.sampleRate, out.rate);
        EXPECT_GT(block.frameCount, 0u);
        EXPECT_GE(block.samples.size(), std::size_t(block.frameCount) * block.channels);
        if (!out.blocks.empty()) {
            AudioBlock const& last = out.blocks.back();
            std::int64_t const end = last.timeMicroseconds + std::int64_t(last.frameCount) * 1000000 / out.rate;
            EXPECT_NEAR(double(block.timeMicroseconds), double(end), double(timeToleranceUs))
                << "block " << out.blocks.size();
        }
        for (std::size_t i = 0; i < std::size_t(block.frameCount) * block.channels; ++i) {
            out.samples.push_back(block.samples[i] / 32768.0f);
        }
        AudioBlock copy = block;
        copy.samples.clear();
        out.blocks.push_back(copy);
    }
    return out;
}

std::string pathOf(test_support::TempFolder const& folder, char const* name)
{
    return (folder.path() / name).string();
}

struct FormatCase
{
    char const* file;
    int rate;
    int channels;
    QStringList codec;
    // Lossy codecs pad their first and last packets.
    int extraFrames;
};

class AudioDecoderFormats : public testing::TestWithParam<FormatCase>
{
};

// Each kind of file decodes in its own rate and channel count to the tone it was made with, as long as ffprobe says
// it is, in blocks that follow each other without gaps.
TEST_P(AudioDecoderFormats, DecodesTheToneAtItsOwnFormat)
{
    FormatCase const& c = GetParam();
    test_support::TempFolder folder;
    QString const path = QString::fromStdString(pathOf(folder, c.file));
    files::makeTone(path, 1000, 3.0, c.rate, c.channels, c.codec);

    AudioFileDecoder decoder(path.toStdString());
    ASSERT_EQ(decoder.error(), audio_error::none);
    EXPECT_EQ(decoder.sampleRate(), unsigned(c.rate));
    EXPECT_EQ(decoder.channels(), unsigned(c.channels));
    double const probed = files::probeDuration(path);
    EXPECT_NEAR(decoder.durationMs(), probed * 1000, 1.0);

    Decoded const all = decodeAll(decoder, 1000);
    EXPECT_EQ(decoder.error(), audio_error::none);
    ASSERT_FALSE(all.blocks.empty());
    EXPECT_LE(all.blocks.front().timeMicroseconds, 1000);
    std::size_t const frames = all.samples.size() / c.channels;
    EXPECT_NEAR(double(frames), 3.0 * c.rate, c.extraFrames + 1);
    for (int channel = 0; channel < c.channels; ++channel) {
        if (c.channels == 6 && channel == 3 && c.extraFrames > 0) {
            // A lossy encoder keeps only the bass in the low-frequency channel of 5.1.
            continue;
        }
        EXPECT_NEAR(files::dominantFrequency(all.samples, c.channels, channel, c.rate), 1000, 2) << channel;
        // The tone of ffmpeg's sine source is at an eighth of full scale.
        EXPECT_NEAR(files::rms(all.samples.data() + c.rate / 2 * c.channels, c.rate, c.channels, channel),
                    0.125 / std::sqrt(2.0), 0.02)
            << channel;
    }
}

INSTANTIATE_TEST_SUITE_P(Files, AudioDecoderFormats,
                         testing::Values(FormatCase{"tone.wav", 44100, 2, {}, 0},
                                         FormatCase{"tone.mp3", 44100, 2, {"-b:a", "192k"}, 0},
                                         FormatCase{"tone.m4a", 44100, 2, {"-c:a", "aac", "-b:a", "192k"}, 2048},
                                         FormatCase{"tone.ogg", 44100, 2, {"-c:a", "libvorbis"}, 0},
                                         FormatCase{"tone.flac", 48000, 1, {}, 0},
                                         FormatCase{"tone51.flac", 48000, 6, {}, 0},
                                         FormatCase{"tone51.m4a", 48000, 6, {"-c:a", "aac"}, 2048},
                                         FormatCase{"tone22k.wav", 22050, 2, {}, 0}),
                         [](testing::TestParamInfo<FormatCase> const& info) {
                             std::string name = info.param.file;
                             for (char& ch : name) {
                                 if (!std::isalnum(static_cast<unsigned char>(ch))) {
                                     ch = '_';
                                 }
                             }
                             return name;
                         });

// A file much shorter than a codec packet: a handful of frames, read to the end without losing them.
TEST(AudioDecoderShort, ReadsAFileOfAFewMilliseconds)
{
    test_support::TempFolder folder;
    QString const path = QString::fromStdString(pathOf(folder, "blip.wav"));
    files::makeTone(path, 1000, 0.005, 44100, 2);
    AudioFileDecoder decoder(path.toStdString());
    ASSERT_EQ(decoder.error(), audio_error::none);
    EXPECT_EQ(decoder.durationMs(), 5u);
    Decoded const all = decodeAll(decoder, 1000);
    EXPECT_NEAR(double(all.samples.size() / 2), 220.5, 1);
    EXPECT_EQ(decoder.error(), audio_error::none);
    AudioBlock block;
    EXPECT_FALSE(decoder.read(block)) << "the end stays the end";
}

struct SeekCase
{
    char const* file;
    QStringList codec;
    // How far from the asked place the first block may start: formats without an index land near it.
    std::int64_t toleranceUs;
};

class AudioDecoderSeeking : public testing::TestWithParam<SeekCase>
{
};

// A file of two tones, 500 Hz then 1500 Hz: a seek to the middle gives the second tone from its first block, time
// stamps from there; a seek back gives the first tone again, also after the end was reached.
TEST_P(AudioDecoderSeeking, SeekToTheMiddleGivesTheSecondHalf)
{
    SeekCase const& c = GetParam();
    test_support::TempFolder folder;
    QString const path = QString::fromStdString(pathOf(folder, c.file));
    files::makeTwoTones(path, 500, 1500, 2.0, 44100, c.codec);
    AudioFileDecoder decoder(path.toStdString());
    ASSERT_EQ(decoder.error(), audio_error::none);

    ASSERT_TRUE(decoder.seek(2000));
    Decoded const second = decodeAll(decoder, 1000);
    ASSERT_FALSE(second.blocks.empty());
    EXPECT_NEAR(double(second.blocks.front().timeMicroseconds), 2000000.0, double(c.toleranceUs));
    EXPECT_NEAR(double(second.samples.size() / 2), 2.0 * 44100, 44100.0 * c.toleranceUs / 1e6 + 2048);
    // The first 0.2 s after the seek already hold the second tone alone.
    EXPECT_NEAR(files::dominantFrequency(second.samples.data(), 8820, 2, 0, 44100), 1500, 4);

    ASSERT_TRUE(decoder.seek(0));
    Decoded const first = decodeAll(decoder, 1000);
    ASSERT_FALSE(first.blocks.empty());
    EXPECT_LE(first.blocks.front().timeMicroseconds, 1000);
    EXPECT_NEAR(files::dominantFrequency(first.samples.data(), 44100, 2, 0, 44100), 500, 2);
    EXPECT_EQ(decoder.error(), audio_error::none);
}

INSTANTIATE_TEST_SUITE_P(Files, AudioDecoderSeeking,
                         testing::Values(SeekCase{"two.wav", {}, 1000}, SeekCase{"two.flac", {}, 1000},
                                         SeekCase{"two.ogg", {"-c:a", "libvorbis"}, 1000},
                                         SeekCase{"two.m4a", {"-c:a", "aac"}, 1000}, SeekCase{"two.mp3", {}, 30000}),
                         [](testing::TestParamInfo<SeekCase> const& info) {
                             return std::string(info.param.file).substr(4);
                         });

TEST(AudioDecoderSeekingLimits, SeekBeyondTheEndReadsNothingAndIsNoError)
{
    test_support::TempFolder folder;
    QString const path = QString::fromStdString(pathOf(folder, "tone.flac"));
    files::makeTone(path, 1000, 1.0, 44100, 2);
    AudioFileDecoder decoder(path.toStdString());
    ASSERT_EQ(decoder.error(), audio_error::none);
    EXPECT_TRUE(decoder.seek(60000));
    Decoded const rest = decodeAll(decoder, 1000);
    EXPECT_TRUE(rest.blocks.empty());
    EXPECT_EQ(decoder.error(), audio_error::none);
}

TEST(AudioDecoderTags, TitleTagIsReadAndEmptyWithoutOne)
{
    test_support::TempFolder folder;
    QString const tagged = QString::fromStdString(pathOf(folder, "tagged.mp3"));
    QString const plain = QString::fromStdString(pathOf(folder, "plain.ogg"));
    files::makeTone(tagged, 440, 0.5, 44100, 2, {"-metadata", QString::fromUtf8("title=Grüße – Song")});
    files::makeTone(plain, 440, 0.5, 44100, 2, {"-c:a", "libvorbis"});
    EXPECT_EQ(AudioFileDecoder(tagged.toStdString()).title(), "Grüße – Song");
    EXPECT_EQ(AudioFileDecoder(plain.toStdString()).title(), "");
}

// Paths with characters outside ASCII, spaces and names that look like addresses are files like any other, also
// given relative to the working folder, where nothing but the name says what they are.
TEST(AudioDecoderPaths, OddNamesAreLocalFiles)
{
    test_support::TempFolder folder;
    QDir const base(QString::fromStdString(folder.str()));
    base.mkpath("http:");
    char const* const names[] = {"ein Lied ü.wav", "http:/x.wav", "concat:a.wav", "50% #1?.wav"};
    for (char const* name : names) {
        files::makeTone(base.filePath(QString::fromUtf8(name)), 1000, 0.2, 44100, 2);
    }
    QString const working = QDir::currentPath();
    ASSERT_TRUE(QDir::setCurrent(base.path()));
    for (char const* name : names) {
        for (std::string const& path : {std::string(name), pathOf(folder, name)}) {
            AudioFileDecoder decoder(path);
            EXPECT_EQ(decoder.error(), audio_error::none) << path;
            EXPECT_EQ(decoder.durationMs(), 200u) << path;
        }
    }
    QDir::setCurrent(working);
}

struct HostileCase
{
    char const* name;
    // Makes the file from a good tone file `good` (an m4a) and a good mp3 `mp3`.
    void (*make)(QString const& path, QString const& good, QString const& mp3);
    int error;
};

// The good files the hostile ones are made from, made once for the suite and only read.
class AudioDecoderHostileFiles : public testing::TestWithParam<HostileCase>
{
protected:
    static void SetUpTestSuite()
    {
        sources = new test_support::TempFolder;
        files::makeTone(good(), 1000, 2.0, 44100, 2, {"-c:a", "aac"});
        files::makeTone(mp3(), 1000, 2.0, 44100, 2);
    }
    static void TearDownTestSuite()
    {
        delete sources;
        sources = nullptr;
    }
    static QString good() { return QString::fromStdString(pathOf(*sources, "good.m4a")); }
    static QString mp3() { return QString::fromStdString(pathOf(*sources, "good.mp3")); }

    static test_support::TempFolder* sources;
};

test_support::TempFolder* AudioDecoderHostileFiles::sources = nullptr;

// Files that are not sound, or not any more: each fails with its error at opening or on reading, and reading
// them to their end neither crashes nor hangs.
TEST_P(AudioDecoderHostileFiles, FailWithAnErrorAndNeverHang)
{
    HostileCase const& c = GetParam();
    test_support::TempFolder folder;
    QString const good = AudioDecoderHostileFiles::good();
    QString const mp3 = AudioDecoderHostileFiles::mp3();
    QString const path = QString::fromStdString(pathOf(folder, c.name));
    c.make(path, good, mp3);

    AudioFileDecoder decoder(path.toStdString());
    AudioBlock block;
    int blocks = 0;
    while (decoder.read(block) && blocks < 100000) {
        ++blocks;
    }
    EXPECT_LT(blocks, 100000);
    EXPECT_EQ(decoder.error(), c.error);
    EXPECT_FALSE(decoder.read(block));
    EXPECT_FALSE(decoder.seek(0));
}

INSTANTIATE_TEST_SUITE_P(
    Files, AudioDecoderHostileFiles,
    testing::Values(
        HostileCase{"empty.mp3",
                    [](QString const& p, QString const&, QString const&) { QFile(p).open(QIODevice::WriteOnly); },
                    audio_error::cannotOpen},
        HostileCase{"noise.mp3", [](QString const& p, QString const&, QString const&) { files::writeRandom(p, 65536); },
                    audio_error::cannotOpen},
        HostileCase{"text.wav",
                    [](QString const& p, QString const&, QString const&) {
                        QFile f(p);
                        f.open(QIODevice::WriteOnly);
                        f.write("RIFF is what this file is not\n");
                    },
                    audio_error::cannotOpen},
        // The index of an m4a comes after its samples: the first half has none.
        HostileCase{"half.m4a",
                    [](QString const& p, QString const& good, QString const&) {
                        files::writeHead(good, p, QFile(good).size() / 2);
                    },
                    audio_error::cannotOpen},
        HostileCase{"video.mp4",
                    [](QString const& p, QString const&, QString const&) {
                        files::make(p, {"-f", "lavfi", "-i", "testsrc=d=1:s=64x48"});
                    },
                    audio_error::noAudioTrack},
        HostileCase{"missing.mp3", [](QString const&, QString const&, QString const&) {}, audio_error::cannotOpen},
        HostileCase{"folder.mp3", [](QString const& p, QString const&, QString const&) { QDir().mkpath(p); },
                    audio_error::cannotOpen}),
    [](testing::TestParamInfo<HostileCase> const& info) {
        std::string name = info.param.name;
        return name.substr(0, name.find('.'));
    });

TEST(AudioDecoderHostileFiles, EmptyPathIsNoPath)
{
    AudioFileDecoder decoder("");
    EXPECT_EQ(decoder.error(), audio_error::noPath);
    EXPECT_EQ(decoder.durationMs(), 0u);
    AudioBlock block;
    EXPECT_FALSE(decoder.read(block));
}

// A real mp3 header followed by noise opens as an mp3; then nothing decodes, and reading ends without a crash, a
// hang or more than the real frames of the header.
TEST(AudioDecoderHostileFiles, HeaderFollowedByNoiseEndsReading)
{
    test_support::TempFolder folder;
    QString const good = QString::fromStdString(pathOf(folder, "good.mp3"));
    QString const path = QString::fromStdString(pathOf(folder, "noise.mp3"));
    files::makeTone(good, 1000, 2.0, 44100, 2);
    files::writeHead(good, path, 1024);
    {
        QRandomGenerator generator(7);
        QByteArray noise(200000, Qt::Uninitialized);
        for (char& byte : noise) {
            byte = static_cast<char>(generator.bounded(256));
        }
        QFile f(path);
        ASSERT_TRUE(f.open(QIODevice::Append));
        f.write(noise);
    }
    AudioFileDecoder decoder(path.toStdString());
    if (decoder.error() != audio_error::none) {
        EXPECT_EQ(decoder.error(), audio_error::cannotOpen);
        return;
    }
    AudioBlock block;
    std::uint64_t frames = 0;
    int blocks = 0;
    while (decoder.read(block) && blocks < 100000) {
        frames += block.frameCount;
        ++blocks;
    }
    EXPECT_LT(blocks, 100000);
    EXPECT_TRUE(decoder.error() == audio_error::none || decoder.error() == audio_error::decodeFailed)
        << decoder.error();
    EXPECT_FALSE(decoder.read(block));
    // Noise can look like frames here and there; it never adds up to the length of a real file of that size.
    EXPECT_LT(frames, 44100u * 4);
}

// An mp3 cut in the middle still opens (its header tells the whole length) and plays to where it was cut.
TEST(AudioDecoderHostileFiles, TruncatedMp3PlaysUpToTheCut)
{
    test_support::TempFolder folder;
    QString const good = QString::fromStdString(pathOf(folder, "good.mp3"));
    QString const half = QString::fromStdString(pathOf(folder, "half.mp3"));
    files::makeTone(good, 1000, 4.0, 44100, 2, {"-b:a", "128k"});
    files::writeHead(good, half, QFile(good).size() / 2);
    AudioFileDecoder decoder(half.toStdString());
    ASSERT_EQ(decoder.error(), audio_error::none);
    Decoded const all = decodeAll(decoder, 1000);
    EXPECT_EQ(decoder.error(), audio_error::none);
    EXPECT_NEAR(double(all.samples.size() / 2) / 44100, 2.0, 0.1);
    EXPECT_NEAR(files::dominantFrequency(all.samples, 2, 0, 44100), 1000, 2);
}

// An m4a whose index comes first and whose second half is noise: the first half decodes, then the stream keeps
// failing and reading ends with a decoding error rather than with noise or a hang.
TEST(AudioDecoderHostileFiles, NoiseInTheSecondHalfFailsMidway)
{
    test_support::TempFolder folder;
    QString const path = QString::fromStdString(pathOf(folder, "spoilt.m4a"));
    files::makeTone(path, 1000, 4.0, 44100, 2, {"-c:a", "aac", "-movflags", "+faststart"});
    files::overwriteWithNoise(path, QFile(path).size() / 2);
    AudioFileDecoder decoder(path.toStdString());
    ASSERT_EQ(decoder.error(), audio_error::none);
    Decoded const all = decodeAll(decoder, 1000);
    EXPECT_EQ(decoder.error(), audio_error::decodeFailed);
    EXPECT_EQ(decoder.durationMs(), 4000u) << "what was known of the file stays known";
    EXPECT_EQ(decoder.channels(), 2u);
    EXPECT_NEAR(double(all.samples.size() / 2) / 44100, 2.0, 0.3);
    EXPECT_NEAR(files::dominantFrequency(all.samples, 2, 0, 44100), 1000, 2);
    AudioBlock block;
    EXPECT_FALSE(decoder.read(block));
}

// A playlist file may name addresses; opening it must not reach out to them.
TEST(AudioDecoderHostileFiles, PlaylistInAFileDoesNotOpenTheNetwork)
{
    QTcpServer server;
    ASSERT_TRUE(server.listen(QHostAddress::LocalHost));
    test_support::TempFolder folder;
    QString const path = QString::fromStdString(pathOf(folder, "list.m3u8"));
    QFile f(path);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    f.write(QStringLiteral("#EXTM3U\n#EXT-X-TARGETDURATION:2\n#EXTINF:2.0,\nhttp://127.0.0.1:%1/a.ts\n#EXT-X-ENDLIST\n")
                .arg(server.serverPort())
                .toUtf8());
    f.close();
    AudioFileDecoder decoder(path.toStdString());
    EXPECT_NE(decoder.error(), audio_error::none);
    EXPECT_FALSE(server.waitForNewConnection(200));
}

TEST(AudioDecoderErrors, DecoderCodesMapToMediaErrors)
{
    struct Case
    {
        int code;
        int error;
    } const cases[] = {
        {0, audio_error::none},
        {AVERROR(ENOMEM), audio_error::outOfMemory},
        {AVERROR(ENOENT), audio_error::cannotOpen},
        {AVERROR_DEMUXER_NOT_FOUND, audio_error::cannotOpen},
        {AVERROR_DECODER_NOT_FOUND, audio_error::noAudioTrack},
        {AVERROR_INVALIDDATA, audio_error::decodeFailed},
        {AVERROR(EIO), audio_error::fileFailedToParse},
        {AVERROR(EPERM), audio_error::unknown},
    };
    for (Case const& c : cases) {
        EXPECT_EQ(platform::av::mediaErrorFromDecoderError(c.code), c.error) << c.code;
    }
}

TEST(AudioDecoderDuration, MediaDurationOfFilesWithAndWithoutSound)
{
    test_support::TempFolder folder;
    QString const sound = QString::fromStdString(pathOf(folder, "a.m4a"));
    QString const video = QString::fromStdString(pathOf(folder, "v.mp4"));
    QString const text = QString::fromStdString(pathOf(folder, "t.mp3"));
    files::makeTone(sound, 1000, 3.5, 44100, 2, {"-c:a", "aac"});
    files::make(video, {"-f", "lavfi", "-i", "testsrc=d=2:s=64x48"});
    files::writeRandom(text, 4096);
    EXPECT_NEAR(platform::av::mediaDurationMs(sound.toStdString()), 3500, 24);
    EXPECT_NEAR(platform::av::mediaDurationMs(video.toStdString()), 2000, 40);
    EXPECT_EQ(platform::av::mediaDurationMs(text.toStdString()), 0u);
    EXPECT_EQ(platform::av::mediaDurationMs(pathOf(folder, "none.wav")), 0u);
    EXPECT_EQ(platform::av::mediaDurationMs(""), 0u);
}

} // namespace

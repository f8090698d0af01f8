#include "libcore/media/audio_frame.h"
#include "libcore/media/misc/mac/audio_reader.h"
#include "tests/platform/av/audio_fixtures.h"
#include "tests/support/temp_folder.h"

#include <gtest/gtest.h>

#include <QFile>

#include <cmath>

#include <memory>
#include <vector>

namespace audio_reader_tests {

using core::media::AudioFrame;
using core::media::misc::mac::AudioReader;
namespace files = test_support::audio_files;

QString pathIn(test_support::TempFolder const& folder, char const* name)
{
    return QString::fromStdString((folder.path() / name).string());
}

struct Read
{
    std::vector<float> samples;
    std::vector<std::unique_ptr<AudioFrame>> frames;
};

// Every frame to the end, checking that each is in the asked format and starts where the one before ended (to the
// millisecond the stamps carry, plus the one lost when a block's length is truncated).
Read readAll(AudioReader& reader)
{
    Read out;
    while (AudioFrame* raw = reader.readNextFrame()) {
        std::unique_ptr<AudioFrame> frame(raw);
        EXPECT_EQ(frame->channels(), reader.channels());
        EXPECT_EQ(frame->sampleRate(), reader.sampleRate());
        EXPECT_NEAR(double(reader.position()), double(frame->timeStamp() + frame->duration()), 1.0)
            << "position is the end of the frame";
        if (!out.frames.empty()) {
            AudioFrame const& last = *out.frames.back();
            EXPECT_NEAR(double(frame->timeStamp()), double(last.timeStamp() + last.duration()), 2.0);
        }
        if (frame->sampleCount() > 0) {
            out.samples.insert(out.samples.end(), frame->data(), frame->data(frame->sampleCount()));
        }
        out.frames.push_back(std::move(frame));
    }
    return out;
}

struct FileCase
{
    char const* file;
    int rate;
    int channels;
    QStringList codec;
};

class AudioReaderConversion : public testing::TestWithParam<FileCase>
{
};

// Whatever the file's own rate and channel count, the frames come as stereo at 44100 Hz holding the 1000 Hz tone in
// both channels, as long as the file.
TEST_P(AudioReaderConversion, DeliversStereoAt44100)
{
    FileCase const& c = GetParam();
    test_support::TempFolder folder;
    QString const path = pathIn(folder, c.file);
    files::makeTone(path, 1000, 3.0, c.rate, c.channels, c.codec);

    AudioReader reader(path, 0, 2, 44100);
    ASSERT_EQ(reader.error(), 0);
    EXPECT_EQ(reader.url(), path);
    EXPECT_NEAR(reader.duration(), files::probeDuration(path) * 1000, 1.0);
    EXPECT_EQ(reader.position(), 0u);
    Read const all = readAll(reader);
    EXPECT_EQ(reader.error(), 0);
    ASSERT_FALSE(all.frames.empty());
    EXPECT_LE(all.frames.front()->timeStamp(), 1u);
    // Lossy codecs pad up to a packet; rate conversion block by block loses under a frame per block.
    EXPECT_NEAR(double(all.samples.size() / 2), 3.0 * 44100, 2048 + double(all.frames.size()));
    for (unsigned int channel = 0; channel < 2; ++channel) {
        EXPECT_NEAR(files::dominantFrequency(all.samples, 2, channel, 44100), 1000, 2) << channel;
        EXPECT_NEAR(files::rms(all.samples.data() + 22050 * 2, 44100, 2, channel), 0.125 / std::sqrt(2.0), 0.02);
    }
    EXPECT_EQ(reader.readNextFrame(), nullptr);
    EXPECT_NEAR(double(reader.position()), 3000, 50);
}

INSTANTIATE_TEST_SUITE_P(
    Files, AudioReaderConversion,
    testing::Values(FileCase{"tone.mp3", 44100, 2, {}}, FileCase{"tone.m4a", 44100, 2, {"-c:a", "aac"}},
                    FileCase{"tone.wav", 44100, 2, {}}, FileCase{"tone.ogg", 44100, 2, {"-c:a", "libvorbis"}},
                    FileCase{"mono48.flac", 48000, 1, {}}, FileCase{"mono48.m4a", 48000, 1, {"-c:a", "aac"}},
                    FileCase{"surround.flac", 48000, 6, {}}, FileCase{"surround.wav", 44100, 6, {}}),
    [](testing::TestParamInfo<FileCase> const& info) {
        std::string name = info.param.file;
        name[name.find('.')] = '_';
        return name;
    });

// AAC packets are 1024 frames: at 48000 Hz read as 44100 Hz each becomes 1024 x 44100 / 48000 = 940 frames, its
// time stamp the packet's own.
TEST(AudioReaderBlocks, A1024FramePacketAt48000Becomes940Frames)
{
    test_support::TempFolder folder;
    QString const path = pathIn(folder, "mono48.m4a");
    files::makeTone(path, 1000, 1.0, 48000, 1, {"-c:a", "aac"});
    AudioReader reader(path, 0, 2, 44100);
    ASSERT_EQ(reader.error(), 0);
    Read const all = readAll(reader);
    ASSERT_GT(all.frames.size(), 10u);
    // The first packets carry the encoder's priming and may be cut; from the third on all are whole.
    for (std::size_t i = 2; i + 1 < all.frames.size(); ++i) {
        EXPECT_EQ(all.frames[i]->sampleCount(), 940u) << i;
        EXPECT_NEAR(double(all.frames[i]->timeStamp()), double(all.frames[i - 1]->timeStamp()) + 1024000.0 / 48000, 1.0)
            << i;
    }
}

// A file at the asked rate and channel count is copied sample for sample: each float is the 16-bit value / 32767.
TEST(AudioReaderBlocks, MatchingFormatIsCopiedSampleForSample)
{
    test_support::TempFolder folder;
    QString const path = pathIn(folder, "noise.wav");
    QString const raw = pathIn(folder, "noise.raw");
    files::make(path, {"-f", "lavfi", "-i", "anoisesrc=d=0.5:r=44100:a=0.8:seed=3", "-ac", "2"});
    files::make(raw, {"-i", path, "-f", "s16le"});
    QFile rawFile(raw);
    ASSERT_TRUE(rawFile.open(QIODevice::ReadOnly));
    QByteArray const bytes = rawFile.readAll();
    auto const* expected = reinterpret_cast<std::int16_t const*>(bytes.constData());
    std::size_t const values = std::size_t(bytes.size()) / 2;

    AudioReader reader(path, 0, 2, 44100);
    ASSERT_EQ(reader.error(), 0);
    Read const all = readAll(reader);
    ASSERT_EQ(all.samples.size(), values);
    std::size_t differing = 0;
    for (std::size_t i = 0; i < values; ++i) {
        if (all.samples[i] != float(expected[i]) / 32767.0f) {
            ++differing;
        }
    }
    EXPECT_EQ(differing, 0u);
}

// Opened in the middle of a file whose tone changes there, the first frame starts at that place and holds the
// second tone; the reader's position starts there too.
TEST(AudioReaderStart, OpensAtTheStartPosition)
{
    test_support::TempFolder folder;
    QString const path = pathIn(folder, "two.m4a");
    files::makeTwoTones(path, 500, 1500, 2.0, 44100, {"-c:a", "aac"});
    AudioReader reader(path, 2000, 2, 44100);
    ASSERT_EQ(reader.error(), 0);
    EXPECT_EQ(reader.position(), 2000u);
    Read const all = readAll(reader);
    ASSERT_FALSE(all.frames.empty());
    EXPECT_NEAR(double(all.frames.front()->timeStamp()), 2000, 1);
    EXPECT_NEAR(files::dominantFrequency(all.samples.data(), 8820, 2, 0, 44100), 1500, 4);
    EXPECT_NEAR(double(all.samples.size() / 2), 2.0 * 44100, 2048 + double(all.frames.size()));
}

struct FailureCase
{
    char const* name;
    void (*make)(QString const& path);
    int error;
};

class AudioReaderFailures : public testing::TestWithParam<FailureCase>
{
};

// Files that cannot be read fail at opening, keep no URL and read nothing.
TEST_P(AudioReaderFailures, FailAtOpening)
{
    FailureCase const& c = GetParam();
    test_support::TempFolder folder;
    QString const path = c.name[0] ? pathIn(folder, c.name) : QString();
    c.make(path);
    AudioReader reader(path, 500, 2, 44100);
    EXPECT_EQ(reader.error(), c.error);
    EXPECT_TRUE(reader.url().isEmpty());
    EXPECT_EQ(reader.duration(), 0u);
    EXPECT_EQ(reader.readNextFrame(), nullptr);
    EXPECT_EQ(reader.position(), 500u);
}

INSTANTIATE_TEST_SUITE_P(
    Files, AudioReaderFailures,
    testing::Values(FailureCase{"", [](QString const&) {}, 10}, FailureCase{"missing.mp3", [](QString const&) {}, 12},
                    FailureCase{"empty.mp3", [](QString const& p) { QFile(p).open(QIODevice::WriteOnly); }, 12},
                    FailureCase{"noise.mp3", [](QString const& p) { files::writeRandom(p, 30000); }, 12},
                    FailureCase{"video.mp4",
                                [](QString const& p) {
                                    files::make(p, {"-f", "lavfi", "-i", "testsrc=d=1:s=64x48"});
                                },
                                8}),
    [](testing::TestParamInfo<FailureCase> const& info) {
        std::string name = info.param.name;
        return name.empty() ? std::string("no_path") : name.substr(0, name.find('.'));
    });

} // namespace audio_reader_tests

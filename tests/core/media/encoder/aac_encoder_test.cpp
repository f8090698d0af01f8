// The AAC encoder of broadcasts: packets of 1024 frames and their timestamps, a stream ffprobe reads as AAC-LC
// 44100 Hz stereo that decodes back to the tone it was made of, the bit-rate modes, and bad options and samples.

#include "core/media/encoder/aac_encoder.h"
#include "libcore/media/sample.h"
#include "tests/core/media/encoder/encoder_fixtures.h"
#include "tests/support/ffmpeg_frames.h"
#include "tests/support/qt_messages.h"
#include "tests/support/temp_folder.h"

#include <QFile>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>

#include <gtest/gtest.h>

#include <cstring>
#include <random>

using core::media::Sample;
using core::media::encoder::AACBitrateType;
using core::media::encoder::AACEncoder;
using core::media::encoder::AACEncoderOptions;
using encoder_tests::RecordingCallback;
using namespace std::chrono_literals;

namespace {

// vbrQuality keeps its default here. The modes steered by a bit rate report no quality:
// vbrQuality() is expected to be -1 whatever the options hold.
AACEncoderOptions constantRate(std::uint32_t bitRate)
{
    AACEncoderOptions options;
    options.bitrateType = AACBitrateType::Constant;
    options.bitRate = bitRate;
    return options;
}

// The counterpart of constantRate: bitRate stays at its default, and an encoder made from these
// options is expected to report a bit rate of 0.
AACEncoderOptions variable(std::uint32_t quality)
{
    AACEncoderOptions options;
    options.bitrateType = AACBitrateType::Variable;
    options.vbrQuality = quality;
    return options;
}

// Feeds frames in blocks of blockFrames, each stamped with the time of its first frame since startMs.
void feedTone(AACEncoder& encoder, std::size_t frames, std::size_t blockFrames, std::int64_t startMs = 0,
              double frequency = 1000.0)
{
    // The last block may be short: 132300 frames in blocks of 512 end with one of 204. The phase
    // of the tone follows from first, so the blocks join without a jump that would add zero
    // crossings to the decoded sound. The stamp is cut to whole milliseconds: the second block of
    // 512 frames starts at 11.6 ms and is stamped startMs + 11.
    for (std::size_t first = 0; first < frames; first += blockFrames) {
        std::size_t const count = std::min(blockFrames, frames - first);
        auto const sample = encoder_tests::audioSample(encoder_tests::tone(frequency, first, count),
                                                       startMs + std::int64_t(first * 1000 / 44100));
        encoder.compress(sample.get());
    }
}

std::uint64_t totalBytes(std::vector<std::shared_ptr<Sample>> const& samples)
{
    std::uint64_t bytes = 0;
    for (auto const& sample : samples) {
        bytes += sample->length();
    }
    return bytes;
}

// The encoder's packets are raw and hold no length or sample rate, so a plain concatenation could
// not be split again. The ADTS header put before each packet gives ffprobe and ffmpeg both.
QString writeAdts(std::vector<std::shared_ptr<Sample>> const& samples, test_support::TempFolder const& folder)
{
    QString const path = QString::fromStdString(folder.str()) + "/sound.aac";
    QFile file(path);
    if (!file.open(QIODevice::WriteOnly)) {
        throw std::runtime_error("Cannot write the ADTS file");
    }
    // The QFile closes when the function returns, which flushes its buffer, so the tools started
    // on the returned path find the whole stream.
    for (auto const& sample : samples) {
        file.write(encoder_tests::adtsPacket(sample->data(), std::size_t(sample->length())));
    }
    return path;
}

} // namespace

TEST(AACEncoderTimestamps, ThreeContiguousCallsOf441FramesMakeOnePacketStampedWithTheFirstCall)
{
    RecordingCallback callback;
    AACEncoder encoder(&callback, constantRate(128000));
    ASSERT_TRUE(encoder.isOpen());
    EXPECT_EQ(encoder.codec(), core::media::Codec::AAC);
    auto const first = encoder_tests::audioSample(encoder_tests::tone(1000, 0, 441), 1000);
    auto const second = encoder_tests::audioSample(encoder_tests::tone(1000, 441, 441), 1010);
    auto const third = encoder_tests::audioSample(encoder_tests::tone(1000, 882, 441), 1020);
    // 441 and then 882 frames are fewer than the 1024 of a packet, so the calls return false and
    // the callback gets nothing. The third call brings the count to 1323.
    EXPECT_FALSE(encoder.compress(first.get()));
    EXPECT_FALSE(encoder.compress(second.get()));
    EXPECT_EQ(callback.sampleCount(), 0u);
    // The call ends on the packet made, with 299 frames left for the next one.
    EXPECT_TRUE(encoder.compress(third.get()));
    // The packet is expected as soon as compress() returns, so no wait is needed before the
    // samples are read.
    auto const samples = callback.samples();
    ASSERT_EQ(samples.size(), 1u);
    EXPECT_EQ(samples[0]->type, core::media::SampleType::EncodedAudio);
    // Stamped with the time of the sound it decodes to: two packets (2048 frames, 46.4 ms) before its own frames.
    EXPECT_EQ(samples[0]->timestamp, 954ms);
    EXPECT_EQ(samples[0]->duration, 0ms);
    EXPECT_GT(samples[0]->length(), 0u);
    EXPECT_LE(samples[0]->length(), 1536u);
    // A raw packet: no ADTS sync word in front.
    EXPECT_FALSE(samples[0]->data()[0] == 0xff && (samples[0]->data()[1] & 0xf0) == 0xf0);
}

// The offsets from the call's own time are whole milliseconds cut towards zero. Packet 0 has (0 -
// 2048) * 1000 / 44100 = -46 and so 4954, packet 1 has -23 and so 4977, packet 2 has 0, and packet
// 3 has +23. One call has to deliver the four packets, not one packet per call.
TEST(AACEncoderTimestamps, OneCallOf4096FramesMakesFourPacketsEachStampedWithTheSoundItCarries)
{
    RecordingCallback callback;
    AACEncoder encoder(&callback, constantRate(128000));
    auto const sample = encoder_tests::audioSample(encoder_tests::tone(1000, 0, 4096), 5000);
    EXPECT_TRUE(encoder.compress(sample.get()));
    auto const samples = callback.samples();
    // An assertion rather than an expectation, since the loop below indexes four samples.
    ASSERT_EQ(samples.size(), 4u);
    // 1024 frames are 23.2 ms: the packets start at 0, 23.2, 46.4 and 69.7 ms into the call, and each decodes to the
    // sound of two packets before it.
    std::int64_t const expected[] = {4954, 4977, 5000, 5023};
    for (std::size_t i = 0; i < 4; ++i) {
        EXPECT_EQ(samples[i]->timestamp.count(), expected[i]) << "packet " << i;
    }
}

TEST(AACEncoderTimestamps, ABurstBeyondTheRingKeepsItsNewestSecondStampedFromWhereItIs)
{
    RecordingCallback callback;
    AACEncoder encoder(&callback, constantRate(128000));
    // Two blocks wait before the burst; the burst overwrites them and its own first 5900 frames.
    auto const before = encoder_tests::audioSample(encoder_tests::tone(1000, 0, 600), 0);
    // 600 frames are too few for a packet, so they are still waiting in the ring when the burst
    // comes. Together that makes 50600 frames for a ring of 44100, and the oldest 6500 are lost:
    // these 600 and 5900 of the burst.
    encoder.compress(before.get());
    auto const burst = encoder_tests::audioSample(encoder_tests::tone(1000, 600, 50000), 10000);
    encoder.compress(burst.get());
    auto const samples = callback.samples();
    // 44100 frames are left: 43 packets and 68 frames over.
    ASSERT_EQ(samples.size(), 43u);
    // The first kept frame is frame 5900 of the burst: 133.8 ms after it starts.
    EXPECT_EQ(samples.front()->timestamp.count(), 10000 + (5900 - 2048) * 1000 / 44100);
    // The last of the 43 packets starts 42 * 1024 frames after the first kept one. With the
    // numbers put in, the first stamp is 10000 + 87 = 10087 and the last 10000 + 1062 = 11062. A
    // stamp counted from the start of the burst, without the lost frames, would be 133 ms too
    // early.
    EXPECT_EQ(samples.back()->timestamp.count(), 10000 + (5900 + 42 * 1024 - 2048) * 1000 / 44100);
}

// One way of cutting the same sound into calls. The sizes lie below a packet, at half of one and
// above one, so that packet borders fall inside blocks as well as on their edges.
struct StreamCase
{
    char const* name;
    std::size_t blockFrames;
};

class AACEncoderStream : public ::testing::TestWithParam<StreamCase>
{
};

// The block size must not show in the result: for the three cases the packet count, the stamps
// within 2 ms, the stream's properties and the decoded pitch are the same.
TEST_P(AACEncoderStream, FfprobeReadsLcStereo44100AndTheToneDecodesBackAtOneKilohertz)
{
    std::size_t const frames = 3 * 44100;
    std::int64_t const start = 700;
    RecordingCallback callback;
    {
        // The encoder is destroyed before the samples are counted. 132300 frames make 129 packets
        // and leave 204 frames over, and the exact count below also states that destruction adds
        // no padded packet for them.
        AACEncoder encoder(&callback, constantRate(128000));
        feedTone(encoder, frames, GetParam().blockFrames, start);
    }
    auto const samples = callback.samples();
    ASSERT_EQ(samples.size(), frames / 1024);
    for (std::size_t i = 0; i < samples.size(); ++i) {
        // The blocks' own stamps are truncated to the millisecond, and so is the count back from them.
        std::int64_t const exact = start + (std::int64_t(i * 1024) - 2048) * 1000 / 44100;
        // i * 1024 is made signed before 2048 is taken off, because the first two packets lie
        // before start: packet 0 is due at 700 - 46 = 654 and packet 1 at 700 - 23 = 677. In
        // unsigned arithmetic these differences would wrap round.
        EXPECT_NEAR(double(samples[i]->timestamp.count()), double(exact), 2.0) << "packet " << i;
        if (i > 0) {
            // Packets are about 23 ms apart, so the 2 ms allowed above can't bring two of them to
            // the same time.
            EXPECT_GT(samples[i]->timestamp, samples[i - 1]->timestamp) << "packet " << i;
        }
    }

    test_support::TempFolder folder;
    QString const path = writeAdts(samples, folder);
    // -count_packets makes ffprobe read the stream through and fill in nb_read_packets, which the
    // check against the encoder's own packet count needs. runTool merges the error output into the
    // result, so -v error is what keeps the banner out of the JSON.
    QByteArray const probed =
        encoder_tests::runTool("ffprobe", {"-v", "error", "-count_packets", "-show_streams", "-of", "json", path});
    // A missing key or an empty array gives an empty object here, so unusable output fails the
    // expectations below instead of crashing. In ffprobe's JSON sample_rate and nb_read_packets
    // are strings, while channels is a number.
    QJsonObject const stream = QJsonDocument::fromJson(probed).object()["streams"].toArray().at(0).toObject();
    EXPECT_EQ(stream["codec_name"].toString(), "aac");
    EXPECT_EQ(stream["profile"].toString(), "LC");
    EXPECT_EQ(stream["sample_rate"].toString(), "44100");
    EXPECT_EQ(stream["channels"].toInt(), 2);
    EXPECT_EQ(stream["nb_read_packets"].toString().toULongLong(), samples.size());

    // f32le is bare interleaved floats with no header, so on a little-endian machine the file can
    // be copied straight into a vector of float.
    QString const decoded = QString::fromStdString(folder.str()) + "/sound.f32";
    encoder_tests::runTool(test_support::ffmpegProgram(),
                           {"-v", "error", "-nostdin", "-i", path, "-f", "f32le", "-ac", "2", "-ar", "44100", decoded});
    QFile file(decoded);
    ASSERT_TRUE(file.open(QIODevice::ReadOnly));
    QByteArray const bytes = file.readAll();
    std::vector<float> sound(std::size_t(bytes.size()) / sizeof(float));
    std::memcpy(sound.data(), bytes.constData(), sound.size() * sizeof(float));
    // More than one second of stereo must have come back. This also keeps the iterator 8192 floats
    // (4096 frames) past the beginning, used next, inside the vector.
    ASSERT_GT(sound.size(), std::size_t(2 * 44100));
    // Past the encoder's priming.
    std::vector<float> const settled(sound.begin() + 2 * 4096, sound.end());
    EXPECT_NEAR(encoder_tests::zeroCrossingFrequency(settled, 0, 44100), 1000.0, 2.0);
    EXPECT_NEAR(encoder_tests::zeroCrossingFrequency(settled, 1, 44100), 1000.0, 2.0);
}

INSTANTIATE_TEST_SUITE_P(Blocks, AACEncoderStream,
                         ::testing::Values(StreamCase{"TenMilliseconds", 441}, StreamCase{"HalfPackets", 512},
                                           StreamCase{"PacketAndAHalf", 1536}),
                         [](::testing::TestParamInfo<StreamCase> const& info) { return std::string(info.param.name); });

// A mode and the rate asked of it. The same number is the expected bitRate() and the middle of the
// range allowed for the measured rate.
struct RateCase
{
    char const* name;
    AACBitrateType type;
    std::uint32_t bitRate;
};

class AACEncoderBitRate : public ::testing::TestWithParam<RateCase>
{
};

// Noise is dearer than any of these rates, so the rate control alone decides the size.
std::uint64_t encodedNoiseBytes(AACEncoderOptions const& options, std::size_t frames)
{
    // The generator has a fixed seed, so calls with different options encode the same noise and
    // their sizes can be compared. Left and right are drawn separately and have nothing in common
    // that stereo coding could save on.
    RecordingCallback callback;
    AACEncoder encoder(&callback, options);
    std::mt19937 random(3);
    std::uniform_real_distribution<float> noise(-0.5f, 0.5f);
    // Blocks are always full, so the frames fed are rounded up to a multiple of 1024: 220500 asked
    // for become 216 blocks, or 221184 frames.
    for (std::size_t first = 0; first < frames; first += 1024) {
        std::vector<float> block(2 * 1024);
        for (float& value : block) {
            value = noise(random);
        }
        auto const sample = encoder_tests::audioSample(block, std::int64_t(first * 1000 / 44100));
        encoder.compress(sample.get());
    }
    return totalBytes(callback.samples());
}

TEST_P(AACEncoderBitRate, TheStreamKeepsTheBitRateOfItsMode)
{
    RateCase const& c = GetParam();
    AACEncoderOptions options;
    options.bitrateType = c.type;
    options.bitRate = c.bitRate;
    {
        // This encoder is there for its getters alone and is fed nothing, so it needs no callback.
        AACEncoder encoder(nullptr, options);
        EXPECT_EQ(encoder.bitRate(), c.bitRate);
        EXPECT_EQ(encoder.vbrQuality(), -1);
    }
    std::size_t const frames = 5 * 44100;
    // Bytes to bits per second: 40000 bytes over 220500 frames (5 s) are 40000 * 8 * 44100 /
    // 220500 = 64000. The rounding up to whole blocks adds about 0.3 %, far inside the 30 %
    // allowed either way.
    double const rate = double(encodedNoiseBytes(options, frames)) * 8.0 * 44100.0 / double(frames);
    EXPECT_GT(rate, c.bitRate * 0.7);
    EXPECT_LT(rate, c.bitRate * 1.3);
}

INSTANTIATE_TEST_SUITE_P(Modes, AACEncoderBitRate,
                         ::testing::Values(RateCase{"Constant", AACBitrateType::Constant, 64000},
                                           RateCase{"LongTermAverage", AACBitrateType::LongTermAverage, 128000},
                                           RateCase{"VariableConstrained", AACBitrateType::VariableConstrained, 192000},
                                           // A type beyond the known ones is taken as constant.
                                           RateCase{"UnknownType", static_cast<AACBitrateType>(17), 96000}),
                         [](::testing::TestParamInfo<RateCase> const& info) { return std::string(info.param.name); });

TEST(AACEncoderQuality, VariableSetsTheQualityAndNoBitRateAndHigherQualityCostsMore)
{
    // The recorder has to exist before the encoder, whose message about the quality is looked for
    // below.
    test_support::QtMessages debug(QtDebugMsg);
    {
        AACEncoder encoder(nullptr, variable(90));
        EXPECT_TRUE(encoder.isOpen());
        EXPECT_EQ(encoder.vbrQuality(), 90);
        EXPECT_EQ(encoder.bitRate(), 0u);
    }
    EXPECT_TRUE(debug.lines().contains("sound quality for VBR 90"));
    std::size_t const frames = 3 * 44100;
    std::uint64_t const low = encodedNoiseBytes(variable(10), frames);
    std::uint64_t const high = encodedNoiseBytes(variable(127), frames);
    // The noise is the same in both runs, so the quality alone explains the difference in size.
    // The factor of 1.5 rules out a setting that is accepted but has almost no effect.
    EXPECT_GT(double(high), 1.5 * double(low));
}

// options is what the encoder is given; bitRate and quality are what it must report after the
// refusal, not what was asked for.
struct RefusedCase
{
    char const* name;
    AACEncoderOptions options;
    std::uint32_t bitRate;
    int quality;
};

class AACEncoderRefusedOptions : public ::testing::TestWithParam<RefusedCase>
{
};

// The fallback stays within the mode: a refused rate leaves 128000 and no quality (-1), a refused
// quality leaves 64 and no rate (0). Four packets from 4096 frames show that the encoder still
// works, and the single error line that the refusal is logged once.
TEST_P(AACEncoderRefusedOptions, AreReportedAndTheEncoderRunsAtItsDefault)
{
    RefusedCase const& c = GetParam();
    test_support::QtMessages debug(QtDebugMsg);
    RecordingCallback callback;
    {
        AACEncoder encoder(&callback, c.options);
        EXPECT_TRUE(encoder.isOpen());
        EXPECT_EQ(encoder.bitRate(), c.bitRate);
        EXPECT_EQ(encoder.vbrQuality(), c.quality);
        feedTone(encoder, 4096, 1024);
    }
    EXPECT_EQ(callback.sampleCount(), 4u);
    EXPECT_EQ(debug.lines().filter("AudioConverterSetProperty error: ").size(), 1);
}

INSTANTIATE_TEST_SUITE_P(
    Options, AACEncoderRefusedOptions,
    ::testing::Values(RefusedCase{"NoBitRate", {AACBitrateType::Constant, 0, 0}, 128000, -1},
                      RefusedCase{"BeyondAac", {AACBitrateType::LongTermAverage, 10000000, 0}, 128000, -1},
                      RefusedCase{"QualityBeyondScale", {AACBitrateType::Variable, 0, 200}, 0, 64}),
    [](::testing::TestParamInfo<RefusedCase> const& info) { return std::string(info.param.name); });

TEST(AACEncoderInput, NullEmptyAndRaggedSamplesNeitherFailNorLoseWholeFrames)
{
    RecordingCallback callback;
    AACEncoder encoder(&callback, constantRate(128000));
    EXPECT_FALSE(encoder.compress(nullptr));
    Sample empty;
    EXPECT_FALSE(encoder.compress(&empty));
    // 1023 whole frames and half a frame: the half is no frame.
    std::vector<float> const sound = encoder_tests::tone(1000, 0, 1024);
    // A frame is two floats, 8 bytes, so 1023 * 8 + 4 = 8188 bytes end after the left value of
    // frame 1023.
    Sample ragged(std::uint64_t(1023 * 8 + 4));
    std::memcpy(ragged.data(), sound.data(), std::size_t(ragged.length()));
    EXPECT_FALSE(encoder.compress(&ragged));
    EXPECT_EQ(callback.sampleCount(), 0u);
    // One frame more makes exactly 1024, so a packet now proves that the 1023 frames were kept.
    // Had the loose 4 bytes stayed in the buffer as well, left and right would be swapped from
    // here on.
    auto const one = encoder_tests::audioSample(encoder_tests::tone(1000, 1023, 1), 23);
    EXPECT_TRUE(encoder.compress(one.get()));
    EXPECT_EQ(callback.sampleCount(), 1u);

    // Without a callback the packets are made and let go.
    AACEncoder unheard(nullptr, constantRate(128000));
    auto const block = encoder_tests::audioSample(encoder_tests::tone(1000, 0, 2048), 0);
    // The result tells that packets were made, not that someone received them.
    EXPECT_TRUE(unheard.compress(block.get()));
}

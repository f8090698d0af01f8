// The AAC encoder of broadcasts: packets of 1024 frames and their timestamps, a stream ffprobe reads as AAC-LC
// 44100 Hz stereo that decodes back to the tone it was made of, the bit-rate modes, and bad settings and sound.

#include "platform/codec/aac_encoder.h"
#include "tests/platform/codec/encoder_fixtures.h"
#include "tests/support/ffmpeg_frames.h"
#include "tests/support/temp_folder.h"

#include <QFile>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>

#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <random>

using encoder_tests::AacPacket;
using platform::codec::AacEncoder;
using platform::codec::AacRateControl;
using platform::codec::AacSettings;

namespace {

// The sample rate, channel count and silence priming keep their defaults. The timestamp tests
// count on these being 44100 Hz stereo with two packets of delay.
AacSettings constantRate(unsigned int bitRate)
{
    AacSettings settings;
    settings.rateControl = AacRateControl::Constant;
    settings.bitRate = bitRate;
    return settings;
}

// Leaves the bit rate at its default; in this mode the quality decides the size of the packets.
AacSettings variable(unsigned int quality)
{
    AacSettings settings;
    settings.rateControl = AacRateControl::Variable;
    settings.vbrQuality = quality;
    return settings;
}

// A failed assertion here ends only this helper, and the calling test goes on with an encoder that
// is not open.
void open(AacEncoder& encoder, AacSettings const& settings)
{
    ASSERT_TRUE(encoder.open(settings).opened());
}

// Feeds frames in blocks of blockFrames, each stamped with the time of its first frame since startMs.
void feedTone(AacEncoder& encoder, std::vector<AacPacket>& packets, std::size_t frames, std::size_t blockFrames,
              std::int64_t startMs = 0, double frequency = 1000.0)
{
    // Each stamp is worked out from the total of frames before the block, so truncation never adds
    // up: blocks of 512 frames are stamped 0, 11, 23 and 34 ms after the start, not 0, 11, 22 and
    // 33.
    for (std::size_t first = 0; first < frames; first += blockFrames) {
        // The last block is shorter when blockFrames does not divide frames, so exactly the
        // requested number of frames is fed.
        std::size_t const count = std::min(blockFrames, frames - first);
        ASSERT_EQ(encoder_tests::encodeSound(encoder, encoder_tests::tone(frequency, first, count),
                                             startMs + std::int64_t(first * 1000 / 44100), packets),
                  0);
    }
}

// Counts the raw packets alone; the ADTS headers that writeAdts() adds are not part of it.
std::uint64_t totalBytes(std::vector<AacPacket> const& packets)
{
    std::uint64_t bytes = 0;
    for (auto const& packet : packets) {
        bytes += packet.data.size();
    }
    return bytes;
}

// Raw AAC packets carry neither their length nor their format, so each gets an ADTS header to let
// ffprobe and ffmpeg find the packet bounds. Failure throws because gtest's fatal assertions
// cannot be used in a function that returns a value.
QString writeAdts(std::vector<AacPacket> const& packets, test_support::TempFolder const& folder)
{
    QString const path = QString::fromStdString(folder.str()) + "/sound.aac";
    QFile file(path);
    if (!file.open(QIODevice::WriteOnly)) {
        throw std::runtime_error("Cannot write the ADTS file");
    }
    for (auto const& packet : packets) {
        file.write(encoder_tests::adtsPacket(packet.data.data(), packet.data.size()));
    }
    return path;
}

} // namespace

TEST(AACEncoderTimestamps, ThreeContiguousCallsOf441FramesMakeOnePacketStampedWithTheFirstCall)
{
    AacEncoder encoder;
    open(encoder, constantRate(128000));
    std::vector<AacPacket> packets;
    EXPECT_EQ(encoder_tests::encodeSound(encoder, encoder_tests::tone(1000, 0, 441), 1000, packets), 0);
    EXPECT_EQ(encoder_tests::encodeSound(encoder, encoder_tests::tone(1000, 441, 441), 1010, packets), 0);
    EXPECT_TRUE(packets.empty());
    EXPECT_EQ(encoder.waitingFrames(), 882u);
    // The third makes the packet, with 299 frames left for the next one.
    EXPECT_EQ(encoder_tests::encodeSound(encoder, encoder_tests::tone(1000, 882, 441), 1020, packets), 0);
    // Three calls give 1323 frames, one packet of 1024 and 299 over. The packet begins with the
    // first call's sound at 1000 ms, and 2048 frames of delay take 46 ms off that.
    ASSERT_EQ(packets.size(), 1u);
    EXPECT_EQ(encoder.waitingFrames(), 299u);
    // Stamped with the time of the sound it decodes to: two packets (2048 frames, 46.4 ms) before its own frames.
    EXPECT_EQ(packets[0].timestampMs, 954);
    EXPECT_GT(packets[0].data.size(), 0u);
    EXPECT_LE(packets[0].data.size(), encoder.maximumPacketSize());
    // A raw packet: no ADTS sync word in front.
    EXPECT_FALSE(packets[0].data[0] == 0xff && (packets[0].data[1] & 0xf0) == 0xf0);
}

TEST(AACEncoderTimestamps, OneCallOf4096FramesMakesFourPacketsEachStampedWithTheSoundItCarries)
{
    AacEncoder encoder;
    open(encoder, constantRate(128000));
    std::vector<AacPacket> packets;
    EXPECT_EQ(encoder_tests::encodeSound(encoder, encoder_tests::tone(1000, 0, 4096), 5000, packets), 0);
    ASSERT_EQ(packets.size(), 4u);
    // 4096 is exactly four packets, so a single call must drain everything it was given.
    EXPECT_EQ(encoder.waitingFrames(), 0u);
    // 1024 frames are 23.2 ms: the packets start at 0, 23.2, 46.4 and 69.7 ms into the call, and each decodes to the
    // sound of two packets before it.
    std::int64_t const expected[] = {4954, 4977, 5000, 5023};
    for (std::size_t i = 0; i < 4; ++i) {
        // The third packet starts 2048 frames into the call, which the delay of 2048 frames
        // cancels, hence exactly 5000. The first two lie before the call's own time.
        EXPECT_EQ(packets[i].timestampMs, expected[i]) << "packet " << i;
    }
}

TEST(AACEncoderTimestamps, ABurstBeyondTheRingKeepsItsNewestSecondStampedFromWhereItIs)
{
    AacEncoder encoder;
    open(encoder, constantRate(128000));
    std::vector<AacPacket> packets;
    // Frames wait before the burst; the burst drops them and its own first 5900 frames.
    encoder_tests::encodeSound(encoder, encoder_tests::tone(1000, 0, 600), 0, packets);
    // 600 waiting and 50000 new frames are 6500 more than the 44100 that are kept. The oldest go
    // first: the 600 that waited, then 5900 of the burst.
    encoder_tests::encodeSound(encoder, encoder_tests::tone(1000, 600, 50000), 10000, packets);
    // 44100 frames are left: 43 packets and 68 frames over.
    ASSERT_EQ(packets.size(), 43u);
    // 43 packets take 44032 frames, which leaves 68.
    EXPECT_EQ(encoder.waitingFrames(), 68u);
    // The first kept frame is frame 5900 of the burst: 133.8 ms after it starts.
    EXPECT_EQ(packets.front().timestampMs, 10000 + (5900 - 2048) * 1000 / 44100);
    // The last packet starts 42 packets after the first kept frame. With the integer division the
    // first stamp is 10087 and the last 11062.
    EXPECT_EQ(packets.back().timestampMs, 10000 + (5900 + 42 * 1024 - 2048) * 1000 / 44100);
}

TEST(AACEncoderTimestamps, ABurstWithinTheSecondKeepsTheFramesThatWaitedBeforeIt)
{
    AacEncoder encoder;
    open(encoder, constantRate(128000));
    std::vector<AacPacket> packets;
    encoder_tests::encodeSound(encoder, encoder_tests::tone(1000, 0, 600), 0, packets);
    // 600 waiting and 43500 new make 44100, the whole second: nothing is lost.
    encoder_tests::encodeSound(encoder, encoder_tests::tone(1000, 600, 43500), 10000, packets);
    // The earlier 600 frames were stamped 0, yet the expected time is counted back from the newest
    // call: 2648 frames before 10000 ms gives 9940. A gap between calls therefore moves the
    // waiting frames up against the new sound.
    ASSERT_EQ(packets.size(), 43u);
    EXPECT_EQ(encoder.waitingFrames(), 68u);
    // The first packet starts with the 600 frames that waited, 13.6 ms before the burst.
    EXPECT_EQ(packets.front().timestampMs, 10000 + (-600 - 2048) * 1000 / 44100);
}

struct StreamCase
{
    // Becomes part of the test's name, so it must be unique in its suite and hold only characters
    // gtest allows there.
    char const* name;
    // Sizes below, equal to and above a packet make the encoder join blocks, pass them through and
    // split them. With 1536 frames the calls yield one packet and two packets in turn.
    std::size_t blockFrames;
};

class AACEncoderStream : public ::testing::TestWithParam<StreamCase>
{
};

TEST_P(AACEncoderStream, FfprobeReadsLcStereo44100AndTheToneDecodesBackAtOneKilohertz)
{
    std::size_t const frames = 3 * 44100;
    std::int64_t const start = 700;
    std::vector<AacPacket> samples;
    {
        // The encoder is destroyed before the packets are examined, so they must hold their own
        // bytes and not point into its buffers.
        AacEncoder encoder;
        open(encoder, constantRate(128000));
        feedTone(encoder, samples, frames, GetParam().blockFrames, start);
    }
    // 132300 frames make 129 packets. The 204 frames left over are never encoded, because this
    // path does not flush.
    ASSERT_EQ(samples.size(), frames / 1024);
    for (std::size_t i = 0; i < samples.size(); ++i) {
        // The blocks' own stamps are truncated to the millisecond, and so is the count back from them.
        std::int64_t const exact = start + (std::int64_t(i * 1024) - 2048) * 1000 / 44100;
        // For a start of 700 ms the first two packets are expected at 654 and 677. The tolerance
        // covers two truncations, one in the block's stamp and one in counting back from it.
        EXPECT_NEAR(double(samples[i].timestampMs), double(exact), 2.0) << "packet " << i;
        if (i > 0) {
            // The tolerance alone would let neighbouring stamps drift, so their order is checked
            // separately; packets are about 23 ms apart and must never share a stamp.
            EXPECT_GT(samples[i].timestampMs, samples[i - 1].timestampMs) << "packet " << i;
        }
    }

    test_support::TempFolder folder;
    QString const path = writeAdts(samples, folder);
    // ffprobe reports nb_read_packets only when -count_packets is given.
    QByteArray const probed =
        encoder_tests::runTool("ffprobe", {"-v", "error", "-count_packets", "-show_streams", "-of", "json", path});
    // If ffprobe printed no stream, this becomes an empty object and the expectations below fail
    // on empty values instead of crashing.
    QJsonObject const stream = QJsonDocument::fromJson(probed).object()["streams"].toArray().at(0).toObject();
    EXPECT_EQ(stream["codec_name"].toString(), "aac");
    EXPECT_EQ(stream["profile"].toString(), "LC");
    // ffprobe writes the sample rate and the packet count as JSON strings but the channel count as
    // a number. Reading one as the other kind would give Qt's empty default.
    EXPECT_EQ(stream["sample_rate"].toString(), "44100");
    EXPECT_EQ(stream["channels"].toInt(), 2);
    EXPECT_EQ(stream["nb_read_packets"].toString().toULongLong(), samples.size());

    QString const decoded = QString::fromStdString(folder.str()) + "/sound.f32";
    // Raw interleaved 32-bit floats have no header, so the file can be copied straight into a
    // vector. The -nostdin option keeps ffmpeg from reading the test's input.
    encoder_tests::runTool(test_support::ffmpegProgram(),
                           {"-v", "error", "-nostdin", "-i", path, "-f", "f32le", "-ac", "2", "-ar", "44100", decoded});
    QFile file(decoded);
    ASSERT_TRUE(file.open(QIODevice::ReadOnly));
    QByteArray const bytes = file.readAll();
    std::vector<float> sound(std::size_t(bytes.size()) / sizeof(float));
    std::memcpy(sound.data(), bytes.constData(), sound.size() * sizeof(float));
    // Demands more than one second of stereo. It also keeps the skip of 8192 floats below inside
    // the vector.
    ASSERT_GT(sound.size(), std::size_t(2 * 44100));
    // Past the encoder's priming.
    std::vector<float> const settled(sound.begin() + 2 * 4096, sound.end());
    // The skipped part is 4096 whole frames, an even number of floats, so index 0 is still the
    // left channel and index 1 the right. Checking both catches a lost or swapped-in silent
    // channel.
    EXPECT_NEAR(encoder_tests::zeroCrossingFrequency(settled, 0, 44100), 1000.0, 2.0);
    EXPECT_NEAR(encoder_tests::zeroCrossingFrequency(settled, 1, 44100), 1000.0, 2.0);
}

INSTANTIATE_TEST_SUITE_P(Blocks, AACEncoderStream,
                         ::testing::Values(StreamCase{"TenMilliseconds", 441}, StreamCase{"HalfPackets", 512},
                                           StreamCase{"WholePackets", 1024}, StreamCase{"PacketAndAHalf", 1536}),
                         [](::testing::TestParamInfo<StreamCase> const& info) { return std::string(info.param.name); });

struct RateCase
{
    char const* name;
    AacRateControl rateControl;
    // Both the rate asked for and the rate the encoder must report and keep.
    unsigned int bitRate;
};

class AACEncoderBitRate : public ::testing::TestWithParam<RateCase>
{
};

// Noise is dearer than any of these rates, so the rate control alone decides the size.
std::uint64_t encodedNoiseBytes(AacSettings const& settings, std::size_t frames)
{
    std::vector<AacPacket> packets;
    AacEncoder encoder;
    // A fatal assertion is not possible here because the function returns a value, so a failed
    // opening is recorded and the loop still runs.
    EXPECT_TRUE(encoder.open(settings).opened());
    // The fixed seed gives every call the same noise, which makes the sizes from different
    // settings comparable.
    std::mt19937 random(3);
    std::uniform_real_distribution<float> noise(-0.5f, 0.5f);
    // Whole blocks are fed, so the frame count is rounded up: 220500 frames become 216 blocks, or
    // 221184 frames. The surplus of 0.3 percent is small beside the tolerance of the rate check.
    for (std::size_t first = 0; first < frames; first += 1024) {
        std::vector<float> block(2 * 1024);
        for (float& value : block) {
            // Left and right get separate random values, so the encoder cannot save bits by coding
            // them as one channel.
            value = noise(random);
        }
        encoder_tests::encodeSound(encoder, block, std::int64_t(first * 1000 / 44100), packets);
    }
    return totalBytes(packets);
}

TEST_P(AACEncoderBitRate, TheStreamKeepsTheBitRateOfItsMode)
{
    RateCase const& c = GetParam();
    AacSettings settings;
    settings.rateControl = c.rateControl;
    settings.bitRate = c.bitRate;
    {
        AacEncoder encoder;
        platform::codec::AacOpenResult const result = encoder.open(settings);
        ASSERT_TRUE(result.opened());
        EXPECT_EQ(result.rateStatus, 0);
        EXPECT_EQ(encoder.bitRate(), c.bitRate);
        // A quality of -1 means that a bit rate governs the encoder, not a quality.
        EXPECT_EQ(encoder.vbrQuality(), -1);
    }
    std::size_t const frames = 5 * 44100;
    // Bytes times 8 over the duration in seconds. At 64000 bit/s five seconds should take 40000
    // bytes, and the limits below accept 28000 to 52000.
    double const rate = double(encodedNoiseBytes(settings, frames)) * 8.0 * 44100.0 / double(frames);
    EXPECT_GT(rate, c.bitRate * 0.7);
    EXPECT_LT(rate, c.bitRate * 1.3);
}

INSTANTIATE_TEST_SUITE_P(Modes, AACEncoderBitRate,
                         ::testing::Values(RateCase{"Constant", AacRateControl::Constant, 64000},
                                           RateCase{"LongTermAverage", AacRateControl::LongTermAverage, 128000},
                                           RateCase{"VariableConstrained", AacRateControl::VariableConstrained, 192000},
                                           // A mode beyond the known ones is taken as constant.
                                           RateCase{"UnknownMode", static_cast<AacRateControl>(17), 96000}),
                         [](::testing::TestParamInfo<RateCase> const& info) { return std::string(info.param.name); });

TEST(AACEncoderQuality, VariableSetsTheQualityAndNoBitRateAndHigherQualityCostsMore)
{
    {
        AacEncoder encoder;
        open(encoder, variable(90));
        EXPECT_TRUE(encoder.isOpen());
        EXPECT_EQ(encoder.rateControl(), AacRateControl::Variable);
        EXPECT_EQ(encoder.vbrQuality(), 90);
        // The counterpart of the -1 quality in the other modes: a bit rate of 0 says that none is
        // in force.
        EXPECT_EQ(encoder.bitRate(), 0u);
    }
    std::size_t const frames = 3 * 44100;
    std::uint64_t const low = encodedNoiseBytes(variable(10), frames);
    std::uint64_t const high = encodedNoiseBytes(variable(127), frames);
    // Both runs encode the same noise, so the difference in size comes from the quality alone.
    EXPECT_GT(double(high), 1.5 * double(low));
}

struct RefusedCase
{
    char const* name;
    AacSettings settings;
    // This and the quality are the values expected after the fallback, not the ones asked for;
    // those are in the settings.
    unsigned int bitRate;
    int quality;
};

class AACEncoderRefusedOptions : public ::testing::TestWithParam<RefusedCase>
{
};

TEST_P(AACEncoderRefusedOptions, AreReportedAndTheEncoderRunsAtItsDefault)
{
    RefusedCase const& c = GetParam();
    std::vector<AacPacket> packets;
    AacEncoder encoder;
    platform::codec::AacOpenResult const result = encoder.open(c.settings);
    ASSERT_TRUE(result.opened());
    // A refused rate or quality does not stop the opening. The caller learns of it only through
    // rateStatus, which is why opened() alone does not prove that the settings were taken.
    EXPECT_NE(result.rateStatus, 0);
    EXPECT_EQ(encoder.bitRate(), c.bitRate);
    EXPECT_EQ(encoder.vbrQuality(), c.quality);
    feedTone(encoder, packets, 4096, 1024);
    // The encoder must be usable after the fallback and not merely report itself open: 4096 frames
    // still give four packets.
    EXPECT_EQ(packets.size(), 4u);
}

// The fallback stays within the kind of mode asked for. The two bit-rate cases end at 128000 with
// no quality, while the variable case ends at quality 64 with no bit rate.
INSTANTIATE_TEST_SUITE_P(
    Options, AACEncoderRefusedOptions,
    ::testing::Values(RefusedCase{"NoBitRate", {AacRateControl::Constant, 0, 0}, 128000, -1},
                      RefusedCase{"BeyondAac", {AacRateControl::LongTermAverage, 10000000, 0}, 128000, -1},
                      RefusedCase{"QualityBeyondScale", {AacRateControl::Variable, 0, 200}, 0, 64}),
    [](::testing::TestParamInfo<RefusedCase> const& info) { return std::string(info.param.name); });

TEST(AACEncoderInput, NoSoundIsNoFailureAndFramesWithoutBytesOrAnEncoderAreRefused)
{
    AacEncoder closed;
    std::vector<float> const sound = encoder_tests::tone(1000, 0, 1024);
    std::vector<AacPacket> packets;
    EXPECT_NE(encoder_tests::encodeSound(closed, sound, 0, packets), 0) << "encoded before it was opened";

    AacEncoder encoder;
    open(encoder, constantRate(128000));
    EXPECT_EQ(encoder.encode(nullptr, 0, 0, encoder_tests::keepPackets(packets)), 0);
    // The refused frames must not count as waiting. If they did, the 1023 frames of the next call
    // would already complete a packet and the check for none would fail.
    EXPECT_NE(encoder.encode(nullptr, 1024, 0, encoder_tests::keepPackets(packets)), 0);
    EXPECT_EQ(encoder.encode(sound.data(), 1023, 0, encoder_tests::keepPackets(packets)), 0);
    EXPECT_TRUE(packets.empty());
    // The sound is interleaved stereo, so frame 1023 begins at float 2046. This single frame
    // completes the packet, and its stamp of 23 ms is 1023 frames at 44100 Hz.
    EXPECT_EQ(encoder.encode(sound.data() + 2 * 1023, 1, 23, encoder_tests::keepPackets(packets)), 0);
    EXPECT_EQ(packets.size(), 1u);

    // Without a handler the packets are made and let go.
    EXPECT_EQ(encoder.encode(sound.data(), 1024, 46, {}), 0);
    EXPECT_EQ(encoder.waitingFrames(), 0u);
}

namespace {

struct ContainerCase
{
    char const* name;
    unsigned int sampleRate;
    unsigned int channels;
    // The sampling frequency index of the AudioSpecificConfig.
    int frequencyIndex;
};

class AACEncoderForContainer : public ::testing::TestWithParam<ContainerCase>
{
};

// Interleaved sound of any channel count: a tone on every channel.
std::vector<float> toneOf(unsigned int channels, unsigned int rate, std::size_t first, std::size_t frames)
{
    // One value is repeated over all channels of a frame, so the vector holds frames times
    // channels floats.
    std::vector<float> sound(frames * channels);
    for (std::size_t i = 0; i < frames; ++i) {
        // The phase is taken from the frame's place in the whole sound, so consecutive blocks join
        // without a click.
        float const value = 0.5f * float(std::sin(2.0 * M_PI * 1000.0 * double(first + i) / double(rate)));
        for (unsigned int c = 0; c < channels; ++c) {
            sound[i * channels + c] = value;
        }
    }
    return sound;
}

} // namespace

// Without the packet of silence and with flush() at the end, the packets lie end to end from 0 and hold the codec's
// priming and every frame given, the last one short; each is stamped with the time of the sound it carries.
TEST_P(AACEncoderForContainer, PacketsLieEndToEndAndHoldThePrimingAndEverySoundFrame)
{
    ContainerCase const& c = GetParam();
    // The rate grows with the channels, 128000 for stereo and 384000 for six, so that each format
    // gets one the encoder can code.
    AacSettings settings = constantRate(64000 * c.channels);
    settings.sampleRate = c.sampleRate;
    settings.channels = c.channels;
    settings.primeWithSilence = false;
    AacEncoder encoder;
    ASSERT_TRUE(encoder.open(settings).opened());
    // One packet of priming remains here, against the 2048 frames of delay in the timestamp tests
    // that keep the silence.
    EXPECT_EQ(encoder.primingFrames(), 1024u);
    std::vector<std::uint8_t> const config = encoder.audioSpecificConfig();
    // Must be fatal, since the lines below index the first two bytes.
    ASSERT_GE(config.size(), 2u);
    EXPECT_EQ(config[0] >> 3, 2) << "AAC-LC";
    // The config packs 5 bits of object type, 4 of frequency index and 4 of channel configuration,
    // so the index straddles the two bytes. For 44100 Hz stereo the bytes are 0x12 0x10: type 2,
    // index 4, channels 2.
    EXPECT_EQ(((config[0] & 7) << 1) | (config[1] >> 7), c.frequencyIndex);
    EXPECT_EQ((config[1] >> 3) & 15, int(c.channels));

    std::vector<platform::codec::AacPacket> packets;
    auto const keep = [&packets](platform::codec::AacPacket const& packet) {
        EXPECT_GT(packet.size, 0u);
        packets.push_back(packet);
        // Only the numbers are examined later. Clearing the pointer keeps the stored copies from
        // referring to bytes this test does not own.
        packets.back().data = nullptr;
    };
    std::size_t const frames = 10000;
    // Ten milliseconds of sound: 441, 480 or 320 frames, none of which divides a packet evenly.
    std::size_t const block = c.sampleRate / 100;
    std::int64_t const startMs = 500;
    for (std::size_t first = 0; first < frames; first += block) {
        std::size_t const count = std::min(block, frames - first);
        std::vector<float> const sound = toneOf(c.channels, c.sampleRate, first, count);
        ASSERT_EQ(
            encoder.encodeForContainer(sound.data(), count, startMs + std::int64_t(first * 1000 / c.sampleRate), keep),
            0);
    }
    // Priming and sound make 11024 frames, ten full packets and 784 frames. Without the flush the
    // tail would never come out. Flushing ends the stream, so a second flush and further sound are
    // both refused.
    ASSERT_EQ(encoder.flush(keep), 0);
    EXPECT_NE(encoder.flush(keep), 0) << "flushed twice";
    std::vector<float> const more = toneOf(c.channels, c.sampleRate, 0, 1024);
    EXPECT_NE(encoder.encodeForContainer(more.data(), 1024, 0, keep), 0) << "encoded after the end";

    // Rounds up to count the short last packet: 12047 / 1024 gives 11. The check is fatal because
    // the loop's expectations assume this count.
    ASSERT_EQ(packets.size(), (frames + 1024 + 1023) / 1024);
    std::int64_t position = 0;
    for (std::size_t i = 0; i < packets.size(); ++i) {
        EXPECT_EQ(packets[i].position, position) << "packet " << i;
        // The last packet reports 784 frames, not 1024. The remainder must not be zero for this
        // formula to hold, so a new frame count should not fill the last packet exactly.
        EXPECT_EQ(packets[i].frames, i + 1 < packets.size() ? 1024 : std::int64_t(frames + 1024) % 1024)
            << "packet " << i;
        // Position counts from the start of the priming, so the sound at position 0 lies 1024
        // frames before the first block: 477 ms for 44100 Hz, 479 for 48000 and 468 for 32000.
        std::int64_t const soundMs = startMs + (packets[i].position - 1024) * 1000 / std::int64_t(c.sampleRate);
        EXPECT_NEAR(double(packets[i].timestampMs), double(soundMs), 2.0) << "packet " << i;
        position += packets[i].frames;
    }
    // The lengths add up to the priming plus every frame given, so nothing was lost or padded at
    // the end.
    EXPECT_EQ(position, std::int64_t(frames + 1024));
}

INSTANTIATE_TEST_SUITE_P(Formats, AACEncoderForContainer,
                         ::testing::Values(ContainerCase{"Stereo44100", 44100, 2, 4},
                                           ContainerCase{"Mono48000", 48000, 1, 3},
                                           ContainerCase{"SixChannels32000", 32000, 6, 5}),
                         [](::testing::TestParamInfo<ContainerCase> const& info) {
                             return std::string(info.param.name);
                         });

TEST(AACEncoderForContainer, RefusesChannelCountsAndRatesItCannotCode)
{
    struct Case
    {
        char const* name;
        unsigned int sampleRate;
        unsigned int channels;
    } const cases[] = {{"NoChannels", 44100, 0}, {"NineChannels", 44100, 9}, {"NoRate", 0, 2}};
    for (Case const& c : cases) {
        AacSettings settings = constantRate(128000);
        settings.sampleRate = c.sampleRate;
        settings.channels = c.channels;
        // A new encoder for each case, so that no state from the case before can hide a refusal.
        AacEncoder encoder;
        EXPECT_FALSE(encoder.open(settings).opened()) << c.name;
        EXPECT_FALSE(encoder.isOpen()) << c.name;
        // Unlike a refused bit rate, a refused format leaves the encoder closed, and a closed
        // encoder has no configuration to offer.
        EXPECT_TRUE(encoder.audioSpecificConfig().empty()) << c.name;
    }
}

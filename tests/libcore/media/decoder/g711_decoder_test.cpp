// The G.711 µ-law decoder: every byte expands to the value ffmpeg's pcm_mulaw decoder gives; the sound comes out
// as stereo at 44100 Hz, made from those values by the audio engine's conversion.

#include "libcore/audio/helpers.h"
#include "libcore/media/decoder/g711_decoder.h"
#include "tests/libcore/media/decoder/decoder_fixtures.h"

#include <gtest/gtest.h>

#include <cstring>
#include <vector>

using core::media::decoder::G711Decoder;
using core::media::decoder::ulawToLinear;

TEST(G711DecoderTest, EveryByteExpandsAsFfmpegExpandsIt)
{
    QByteArray all;
    for (int byte = 0; byte < 256; ++byte) {
        all.append(char(byte));
    }
    QByteArray const linear =
        decoder_test::runFfmpeg({"-f", "mulaw", "-ar", "8000", "-ac", "1", "-i", "-", "-f", "s16le", "-"}, all);
    ASSERT_EQ(linear.size(), 512);
    for (int byte = 0; byte < 256; ++byte) {
        std::int16_t expected = 0;
        std::memcpy(&expected, linear.constData() + byte * 2, 2);
        EXPECT_EQ(ulawToLinear(std::uint8_t(byte)), expected) << "byte " << byte;
    }
    EXPECT_EQ(ulawToLinear(0xff), 0);
    EXPECT_EQ(ulawToLinear(0x00), -32124);
}

TEST(G711DecoderTest, DecodesAnFfmpegSineToStereoAt44100)
{
    QByteArray const ulaw = decoder_test::runFfmpeg(
        {"-f", "lavfi", "-i", "sine=frequency=440:sample_rate=8000:duration=0.5", "-ac", "1", "-f", "mulaw", "-"});
    ASSERT_EQ(ulaw.size(), 4000);
    QByteArray const linear =
        decoder_test::runFfmpeg({"-f", "mulaw", "-ar", "8000", "-ac", "1", "-i", "-", "-f", "s16le", "-"}, ulaw);
    ASSERT_EQ(linear.size(), 8000);

    decoder_test::Receiver receiver;
    G711Decoder decoder(&receiver, 44100, 2);
    EXPECT_EQ(decoder.codec(), core::media::Codec::PCMU);
    EXPECT_FALSE(decoder.takesBufferOwnership());
    // 20 ms packets, as a camera's RTP stream brings them.
    for (int offset = 0; offset < ulaw.size(); offset += 160) {
        decoder.decompress(reinterpret_cast<unsigned char const*>(ulaw.constData()) + offset, 160,
                           1000 + unsigned(offset / 8));
    }
    auto const blocks = receiver.audio();
    ASSERT_EQ(blocks.size(), 25u);
    EXPECT_EQ(receiver.audioTimestamps()[1], 1020u);
    for (std::size_t block = 0; block < blocks.size(); ++block) {
        SCOPED_TRACE("block " + std::to_string(block));
        ASSERT_EQ(blocks[block].size(), 882u * 2);
        std::vector<float> mono(160);
        for (int i = 0; i < 160; ++i) {
            std::int16_t value = 0;
            std::memcpy(&value, linear.constData() + (int(block) * 160 + i) * 2, 2);
            mono[std::size_t(i)] = float(value) / 32767.0f;
        }
        std::vector<float> expected(882 * 2);
        core::audio::helpers::convert(expected.data(), 882, 2, mono.data(), 160, 1);
        for (std::size_t i = 0; i < expected.size(); ++i) {
            ASSERT_FLOAT_EQ(blocks[block][i], expected[i]) << "sample " << i;
        }
        // Both channels carry the same sound.
        EXPECT_EQ(blocks[block][100], blocks[block][101]);
    }
    // The sine is there: its peak near 0.5 of full scale (ffmpeg's sine source is at 1/8 amplitude... or more).
    float peak = 0.0f;
    for (auto const& block : blocks) {
        for (float value : block) {
            peak = std::max(peak, std::abs(value));
        }
    }
    EXPECT_GT(peak, 0.1f);
    EXPECT_LE(peak, 1.0f);
}

TEST(G711DecoderTest, OutputLengthFollowsTheRates)
{
    struct Case
    {
        unsigned rate;
        unsigned channels;
        unsigned bytes;
        std::size_t frames;
    } const cases[] = {{44100, 2, 160, 882}, {48000, 1, 160, 960}, {8000, 2, 37, 37}, {44100, 2, 1, 5}};
    for (Case const& c : cases) {
        // The receiver copies as many values a frame as the decoder was made for.
        decoder_test::Receiver receiver(c.channels);
        G711Decoder decoder(&receiver, c.rate, c.channels);
        std::vector<unsigned char> bytes(c.bytes, 0x00);
        decoder.decompress(bytes.data(), c.bytes, 0);
        auto const blocks = receiver.audio();
        ASSERT_EQ(blocks.size(), 1u);
        EXPECT_EQ(blocks[0].size() / c.channels, c.frames) << c.rate << " Hz, " << c.channels << " channels";
        EXPECT_FLOAT_EQ(blocks[0][0], -32124.0f / 32767.0f);
    }
}

// The output's device adapter: one block per read, never a partial one, and the clipping of the mix to 16 bits.

#include "libcore/audio/i_stream.h"
#include "libcore/audio/output/io_device.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <cstring>
#include <vector>

using core::audio::output::IODevice;

namespace io_device_test {

// Fills every sample of a read with the values given, in turn, and counts its reads.
class ValueStream : public core::audio::IStream
{
public:
    explicit ValueStream(std::vector<float> values) : values(std::move(values)) {}
    // Frames are stereo, so a read of 882 frames writes 1764 floats. The values repeat from the
    // start on each read, and the list must not be empty because its size is the divisor of the
    // index.
    void readAudio(float* buffer, unsigned int frames) override
    {
        reads.push_back(frames);
        for (unsigned int i = 0; i < frames * 2; ++i)
            buffer[i] = values[i % values.size()];
    }
    std::vector<float> values;
    std::vector<unsigned int> reads;
};

TEST(OutputDevice, ReadsOneWholeBlockOrNothing)
{
    struct Case
    {
        long long space;
        long long returned;
        std::size_t reads;
    };
    // A block is 882 frames of two 16-bit samples, 882 * 2 * 2 = 3528 bytes. One byte less gives
    // nothing and leaves the stream unread; room for two blocks or more still gives just one.
    for (Case const c :
         {Case{0, 0, 0}, Case{3527, 0, 0}, Case{3528, 3528, 1}, Case{8192, 3528, 1}, Case{1 << 20, 3528, 1}}) {
        SCOPED_TRACE(c.space);
        auto stream = QSharedPointer<ValueStream>::create(std::vector<float>{0.25f});
        IODevice device(stream, nullptr);
        ASSERT_TRUE(device.open(QIODevice::ReadWrite | QIODevice::Unbuffered));
        // The 16 extra bytes lie beyond the space offered, so an overrun shows even when that
        // space is 0 or exactly one block.
        std::vector<char> bytes(static_cast<std::size_t>(c.space) + 16, char(0x5A));
        EXPECT_EQ(device.readData(bytes.data(), c.space), c.returned);
        ASSERT_EQ(stream->reads.size(), c.reads);
        if (c.reads) {
            EXPECT_EQ(stream->reads.front(), 882u);
        }
        // Nothing past the block is touched, and a refused read leaves the space as it was.
        for (std::size_t i = static_cast<std::size_t>(c.returned); i < bytes.size(); ++i)
            ASSERT_EQ(bytes[i], char(0x5A)) << "byte " << i;
    }
}

TEST(OutputDevice, ClipsAtFullScaleAndTruncatesTheRest)
{
    struct Case
    {
        float in;
        std::int16_t out;
    };
    // The expected values are the input times 32767 with the fraction dropped toward zero: 0.5
    // gives 16383.5 and so 16383, 0.99999 gives 32766.67 and so 32766. Negative full scale is
    // -32767, not -32768.
    std::vector<Case> const cases = {{1.0f, 32767},      {1.5f, 32767},     {100.0f, 32767}, {-1.0f, -32767},
                                     {-1.0001f, -32767}, {-7.0f, -32767},   {0.0f, 0},       {0.5f, 16383},
                                     {-0.5f, -16383},    {0.99999f, 32766}, {1e-5f, 0},      {-1e-5f, 0}};
    std::vector<float> values;
    for (Case const& c : cases)
        values.push_back(c.in);
    auto stream = QSharedPointer<ValueStream>::create(values);
    IODevice device(stream, nullptr);
    device.open(QIODevice::ReadWrite | QIODevice::Unbuffered);
    std::vector<char> bytes(3528);
    ASSERT_EQ(device.readData(bytes.data(), 3528), 3528);
    std::vector<std::int16_t> samples(882 * 2);
    std::memcpy(samples.data(), bytes.data(), bytes.size());
    for (std::size_t i = 0; i < samples.size(); ++i) {
        // The stream cycles through the values in the order of the cases, so the same modulo finds
        // the input of each sample. The 1764 samples go through the 12 cases 147 times, in both
        // channels.
        Case const& c = cases[i % cases.size()];
        ASSERT_EQ(samples[i], c.out) << "sample " << i << " from " << c.in;
    }
    // Little-endian signed 16 bits: the first sample (1.0) is 0xFF 0x7F.
    EXPECT_EQ(static_cast<unsigned char>(bytes[0]), 0xFF);
    EXPECT_EQ(static_cast<unsigned char>(bytes[1]), 0x7F);
}

TEST(OutputDevice, WritesAreDiscarded)
{
    auto stream = QSharedPointer<ValueStream>::create(std::vector<float>{0.0f});
    IODevice device(stream, nullptr);
    device.open(QIODevice::ReadWrite | QIODevice::Unbuffered);
    char const data[100] = {};
    // A write reports its full length as taken, yet never causes a read of the stream.
    EXPECT_EQ(device.writeData(data, 100), 100);
    EXPECT_EQ(device.writeData(data, 0), 0);
    EXPECT_TRUE(stream->reads.empty());
}

} // namespace io_device_test

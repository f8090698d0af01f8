/*
 * Feeds PCM blocks into a Receiver through its QIODevice write and checks what its data callback
 * is handed: byte counts, frequency, level, and for equal formats the address itself. The
 * conversion tests set both formats and the callback first, then open the device, because an open
 * receiver refuses a new format. The callback runs inside the write, so results are compared as
 * soon as the write returns. The remaining tests cover which formats are accepted, what happens
 * without a callback, and the text a format gives in a log.
 */
#include "libcore/media/microphones/mac/receiver.h"

#include "tests/libcore/media/microphones/sound_fixtures.h"

#include <gtest/gtest.h>

#include <QTextStream>

#include <cmath>
#include <cstdint>
#include <cstring>
#include <vector>

using core::media::microphone::Receiver;

namespace {

// Everything but the byte order must be named, so a format meant to be refused differs from an
// accepted one just where its case says. The codec is fixed to PCM for all of them.
QAudioFormat makeFormat(int rate, int channels, int bits, QAudioFormat::SampleType type,
                        QAudioFormat::Endian order = QAudioFormat::LittleEndian)
{
    QAudioFormat format;
    format.setSampleRate(rate);
    format.setChannelCount(channels);
    format.setSampleSize(bits);
    format.setSampleType(type);
    format.setByteOrder(order);
    format.setCodec(QStringLiteral("audio/pcm"));
    return format;
}

// One frame is 8 bytes, two channels of 4, which is where the factor 8 in the expected sizes comes
// from. A new receiver is also expected to hold this as its input format.
QAudioFormat const engine = makeFormat(44100, 2, 32, QAudioFormat::Float);

// What the receiver handed on, call by call.
struct Delivered
{
    std::vector<qint64> sizes;
    // Kept for comparing addresses, not for reading later: after a conversion the memory behind a
    // pointer need not outlive the call. The contents are copied into bytes for that.
    std::vector<char const*> pointers;
    std::vector<char> bytes;

    // The function holds a pointer to this object, so the object must stay where it is and live as
    // long as writes go on. It reports the whole size as taken, and that number comes back as the
    // result of the write.
    Receiver::DataCallback callback()
    {
        return [this](char const* data, qint64 size) {
            sizes.push_back(size);
            pointers.push_back(data);
            bytes.insert(bytes.end(), data, data + size);
            return size;
        };
    }

    // Makes sense only when the output format is 32-bit float. Copying with memcpy avoids reading
    // a char buffer through a float pointer; 3528 bytes give 882 samples, or 441 stereo frames.
    std::vector<float> floats() const
    {
        std::vector<float> samples(bytes.size() / 4);
        std::memcpy(samples.data(), bytes.data(), samples.size() * 4);
        return samples;
    }
};

// Every channel gets the same sine, peaking at 16384, about half of full scale. The phase starts
// at zero on each call, so blocks written one after another join smoothly only if each holds a
// whole number of periods.
std::vector<std::int16_t> toneShorts(unsigned int frames, unsigned int channels, double frequency, unsigned int rate)
{
    std::vector<std::int16_t> samples(frames * channels);
    for (unsigned int i = 0; i < frames; ++i) {
        for (unsigned int c = 0; c < channels; ++c) {
            samples[i * channels + c] = std::int16_t(std::lround(16384 * std::sin(2 * M_PI * frequency * i / rate)));
        }
    }
    return samples;
}

QString text(QAudioFormat const& format)
{
    QString result;
    QTextStream stream(&result);
    stream << format;
    return result;
}

} // namespace

// A device that offers only 48000 Hz 16-bit stereo is converted to the engine's format: 480 frames become 441, at
// the tone's frequency and level.
TEST(MicrophoneReceiver, Converts48kHz16BitToTheEngineFormat)
{
    Receiver receiver;
    QAudioFormat const device = makeFormat(48000, 2, 16, QAudioFormat::SignedInt);
    ASSERT_TRUE(receiver.setInputFormat(device));
    ASSERT_TRUE(receiver.setOutputFormat(engine));
    Delivered delivered;
    receiver.setDataCallback(delivered.callback());
    ASSERT_TRUE(receiver.open(QIODevice::WriteOnly | QIODevice::Unbuffered));

    std::vector<std::int16_t> const block = toneShorts(480, 2, 1000, 48000);
    // 480 x 44100 / 48000 is 441 frames, or 3528 bytes. The write answers with this delivered size
    // and not with the 1920 bytes it was given, so a caller can't compare the result with its
    // input length here.
    EXPECT_EQ(receiver.write(reinterpret_cast<char const*>(block.data()), qint64(block.size() * 2)), 441 * 8);
    ASSERT_EQ(delivered.sizes, std::vector<qint64>{441 * 8});

    // A longer run for the measure: ten such blocks.
    for (int i = 0; i < 10; ++i) {
        // At 48000 Hz, 4800 frames are exactly 100 periods of 1000 Hz, so the repeated block
        // continues the sine without a jump that would disturb the measured frequency.
        std::vector<std::int16_t> const part = toneShorts(4800, 2, 1000, 48000);
        receiver.write(reinterpret_cast<char const*>(part.data()), qint64(part.size() * 2));
    }
    std::vector<float> const all = delivered.floats();
    // Each write of 4800 frames comes out as 4410, so this is the tail left by the last one, well
    // past the start of the stream.
    std::vector<float> const last(all.end() - 4410 * 2, all.end());
    EXPECT_NEAR(capture_test::dominantFrequency(last, 2, 0, 44100), 1000.0, capture_test::toneTolerance(1000.0));
    EXPECT_NEAR(capture_test::dominantFrequency(last, 2, 1, 44100), 1000.0, capture_test::toneTolerance(1000.0));
    // 16384 / 32767: half scale stays half scale.
    EXPECT_NEAR(capture_test::rms(last), 0.5 / std::sqrt(2.0), 0.01);
}

// Writes of a size that does not divide into the two rates keep the rate over the run: 470 writes of 1024 frames
// at 48000 Hz give the 442,200 frames of 44100 Hz, not 470 x 940 (851 ppm short).
TEST(MicrophoneReceiver, WritesOfAnyLengthKeepTheRateOverTheRun)
{
    struct Case
    {
        char const* name;
        int inRate;
        int outRate;
        unsigned int framesPerWrite;
    };
    std::vector<Case> const cases{
        {"1024 frames of 48000 Hz", 48000, 44100, 1024},
        {"441 frames of 44100 Hz to 48000 Hz", 44100, 48000, 441},
        {"7 frames of 22050 Hz", 22050, 44100, 7},
        {"333 frames of 96000 Hz", 96000, 44100, 333},
    };
    for (auto const& c : cases) {
        SCOPED_TRACE(c.name);
        Receiver receiver;
        ASSERT_TRUE(receiver.setInputFormat(makeFormat(c.inRate, 2, 16, QAudioFormat::SignedInt)));
        ASSERT_TRUE(receiver.setOutputFormat(engine));
        QAudioFormat out = engine;
        out.setSampleRate(c.outRate);
        // Replaces the engine format set just above, which is allowed while the receiver is still
        // closed. Only the rate differs, so a frame stays 8 bytes.
        ASSERT_TRUE(receiver.setOutputFormat(out));
        Delivered delivered;
        receiver.setDataCallback(delivered.callback());
        ASSERT_TRUE(receiver.open(QIODevice::WriteOnly | QIODevice::Unbuffered));
        std::vector<std::int16_t> const block = toneShorts(c.framesPerWrite, 2, 1000, unsigned(c.inRate));
        std::uint64_t framesIn = 0;
        // Runs for at least ten seconds of input, so that a fraction lost on each write would add
        // up. With 333 frames of 96000 Hz a write is worth 152.97 output frames; cutting that to
        // 152 over 2883 writes would give 438,216 frames instead of 441,017.
        while (framesIn < std::uint64_t(c.inRate) * 10) {
            receiver.write(reinterpret_cast<char const*>(block.data()), qint64(block.size() * 2));
            framesIn += c.framesPerWrite;
        }
        // Rounded down once, over the whole run: 960,039 frames in give 441,017. The product
        // passes 42 billion there, hence the 64-bit arithmetic. The phase jumps between the
        // repeated blocks don't matter, as only the count is checked.
        std::uint64_t const exact = framesIn * std::uint64_t(c.outRate) / std::uint64_t(c.inRate);
        EXPECT_EQ(delivered.bytes.size() / 8, exact);
    }
}

// Sample type, channel count and rate each convert alone; equal formats pass the caller's bytes on as they are.
TEST(MicrophoneReceiver, ConvertsEachFormatPairAndPassesEqualFormatsUntouched)
{
    struct Case
    {
        char const* what;
        QAudioFormat input;
        QAudioFormat output;
        unsigned int inputFrames;
        qint64 outputBytes;
    };
    QAudioFormat const mono16 = makeFormat(44100, 1, 16, QAudioFormat::SignedInt);
    QAudioFormat const stereo16 = makeFormat(44100, 2, 16, QAudioFormat::SignedInt);
    QAudioFormat const mono8k = makeFormat(8000, 1, 32, QAudioFormat::Float);
    // The first three pairs keep the rate, so 441 frames stay 441 and only the frame size changes:
    // 8, 4 or 2 bytes. In the last, 80 frames at 8000 Hz are 10 ms, which is 441 frames at 44100
    // Hz.
    for (Case const& c : {Case{"16-bit mono to float stereo", mono16, engine, 441, 441 * 8},
                          Case{"float stereo to 16-bit stereo", engine, stereo16, 441, 441 * 4},
                          Case{"16-bit stereo to 16-bit mono", stereo16, mono16, 441, 441 * 2},
                          Case{"float 8000 Hz mono to 44100 Hz stereo", mono8k, engine, 80, 441 * 8}}) {
        SCOPED_TRACE(c.what);
        Receiver receiver;
        ASSERT_TRUE(receiver.setInputFormat(c.input));
        ASSERT_TRUE(receiver.setOutputFormat(c.output));
        Delivered delivered;
        receiver.setDataCallback(delivered.callback());
        receiver.open(QIODevice::WriteOnly | QIODevice::Unbuffered);
        // Silence is enough, since only sizes are compared in this loop. Comparing the whole
        // vector also requires that one write leads to exactly one callback.
        std::vector<char> input(c.inputFrames * unsigned(c.input.bytesPerFrame()), 0);
        receiver.write(input.data(), qint64(input.size()));
        EXPECT_EQ(delivered.sizes, std::vector<qint64>{c.outputBytes});
    }

    // A full-scale 16-bit sample and its float image.
    Receiver receiver;
    receiver.setInputFormat(stereo16);
    receiver.setOutputFormat(engine);
    Delivered delivered;
    receiver.setDataCallback(delivered.callback());
    receiver.open(QIODevice::WriteOnly | QIODevice::Unbuffered);
    // Two stereo frames with different values left and right, so swapped or mixed channels would
    // show. Dividing by 32767 takes the largest positive sample to exactly 1.0.
    std::int16_t const frame[] = {32767, -16384, 32767, -16384};
    receiver.write(reinterpret_cast<char const*>(frame), sizeof frame);
    std::vector<float> const floats = delivered.floats();
    ASSERT_EQ(floats.size(), 4u);
    EXPECT_FLOAT_EQ(floats[0], 1.0f);
    EXPECT_NEAR(floats[1], -16384.0f / 32767.0f, 1e-6);

    // Unconverted: the very bytes given, no copy.
    Receiver direct;
    // No format is set on this receiver: input and output are equal from the start, which selects
    // the path without conversion.
    Delivered passed;
    direct.setDataCallback(passed.callback());
    direct.open(QIODevice::WriteOnly | QIODevice::Unbuffered);
    std::vector<float> const block(882 * 2, 0.25f);
    auto const* bytes = reinterpret_cast<char const*>(block.data());
    EXPECT_EQ(direct.write(bytes, 882 * 8), 882 * 8);
    ASSERT_EQ(passed.pointers.size(), 1u);
    EXPECT_EQ(passed.pointers.front(), bytes);
}

// With nobody to take the data, a write still claims all 64 bytes, so the writer sees no error.
// The device is opened for reading too because QIODevice answers -1 to a read on a write-only
// device, which would hide the receiver's own answer of 0.
TEST(MicrophoneReceiver, DropsBytesWithoutACallbackAndReadsNothing)
{
    Receiver receiver;
    receiver.open(QIODevice::ReadWrite | QIODevice::Unbuffered);
    char bytes[64] = {};
    EXPECT_EQ(receiver.write(bytes, sizeof bytes), qint64(sizeof bytes));
    EXPECT_EQ(receiver.read(bytes, sizeof bytes), 0);
}

TEST(MicrophoneReceiver, TakesOnlyTheFormatsItCanConvert)
{
    struct Case
    {
        char const* what;
        QAudioFormat format;
        bool supported;
    };
    // The accepted cases are 16-bit signed integer or 32-bit float, little-endian, mono or stereo,
    // at 8000, 44100 and 192000 Hz. Each refused case breaks one of these conditions; width and
    // type count together, so 16-bit float and 32-bit integer both fail.
    for (Case const& c :
         {Case{"float stereo 44100", engine, true},
          Case{"16-bit mono 8000", makeFormat(8000, 1, 16, QAudioFormat::SignedInt), true},
          Case{"float stereo 192000", makeFormat(192000, 2, 32, QAudioFormat::Float), true},
          Case{"6 channels", makeFormat(48000, 6, 32, QAudioFormat::Float), false},
          Case{"no channels", makeFormat(48000, 0, 32, QAudioFormat::Float), false},
          Case{"24-bit", makeFormat(48000, 2, 24, QAudioFormat::SignedInt), false},
          Case{"big-endian", makeFormat(48000, 2, 16, QAudioFormat::SignedInt, QAudioFormat::BigEndian), false},
          Case{"6000 Hz", makeFormat(6000, 2, 16, QAudioFormat::SignedInt), false},
          Case{"16-bit float", makeFormat(48000, 2, 16, QAudioFormat::Float), false},
          Case{"32-bit integer", makeFormat(48000, 2, 32, QAudioFormat::SignedInt), false},
          Case{"8-bit unsigned", makeFormat(48000, 2, 8, QAudioFormat::UnSignedInt), false}}) {
        SCOPED_TRACE(c.what);
        // A new receiver for each case, so that after a refusal the format still in place is the
        // initial one.
        Receiver receiver;
        EXPECT_EQ(receiver.isSupportedFormat(c.format), c.supported);
        EXPECT_EQ(receiver.setInputFormat(c.format), c.supported);
        EXPECT_EQ(receiver.setOutputFormat(c.format), c.supported);
        // A refused format leaves the one before.
        EXPECT_EQ(receiver.inputFormat(), c.supported ? c.format : engine);
    }

    // While open nothing new is taken, but setting the format it has is no change.
    Receiver open;
    open.open(QIODevice::WriteOnly);
    EXPECT_FALSE(open.isSupportedFormat(engine));
    EXPECT_TRUE(open.setInputFormat(engine));
    EXPECT_FALSE(open.setInputFormat(makeFormat(48000, 2, 16, QAudioFormat::SignedInt)));
}

TEST(MicrophoneReceiver, WritesFormatsForTheLog)
{
    // The line is compared whole, so the order of the fields, the spacing and the unquoted codec
    // are all fixed by it.
    EXPECT_EQ(
        text(engine),
        "QAudioFormat(44100Hz, 32bit, channelCount=2, sampleType=Float, byteOrder=LittleEndian, codec=audio/pcm)");
    EXPECT_EQ(
        text(makeFormat(48000, 1, 16, QAudioFormat::SignedInt, QAudioFormat::BigEndian)),
        "QAudioFormat(48000Hz, 16bit, channelCount=1, sampleType=SignedInt, byteOrder=BigEndian, codec=audio/pcm)");
    struct Case
    {
        QAudioFormat::SampleType type;
        char const* text;
    };
    // A sample type can also be streamed by itself, and gives the same word as inside a full
    // format.
    for (Case const& c : {Case{QAudioFormat::Unknown, "Unknown"}, Case{QAudioFormat::SignedInt, "SignedInt"},
                          Case{QAudioFormat::UnSignedInt, "UnSignedInt"}, Case{QAudioFormat::Float, "Float"}}) {
        QString result;
        QTextStream stream(&result);
        stream << c.type;
        EXPECT_EQ(result, c.text);
    }
    // (No byte order beyond the two: Qt's enumeration holds no other value, and casting one to it is undefined.)
}

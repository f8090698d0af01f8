// The NDI runtime's message framing, announcements, sound queue and 16-bit conversion, on their own: a socket
// pair carries the messages, so the reader meets them as it meets a network peer.

#include "platform/ndi/audio_fifo.h"
#include "platform/ndi/runtime_objects.h"
#include "platform/ndi/tools/counter_pattern.h"
#include "platform/ndi/wire.h"

#include <gtest/gtest.h>
#include <sys/socket.h>
#include <unistd.h>

#include <cmath>
#include <cstring>
#include <string>
#include <vector>

namespace ndi_framing_test {

using namespace platform::ndi;
using wire::MessageReader;

// Two connected stream sockets in one thread, the test writing at one end and the reader under
// test reading at the other. The pair owns both descriptors and closes them when it goes.
struct SocketPair
{
    int writer = -1;
    int reader = -1;
    SocketPair()
    {
        int fds[2];
        // Non-blocking at both ends: with one thread, a read that waited for more bytes would
        // never return, and NeedMore could not be seen.
        EXPECT_EQ(::socketpair(AF_UNIX, SOCK_STREAM | SOCK_NONBLOCK, 0, fds), 0);
        writer = fds[0];
        reader = fds[1];
    }
    ~SocketPair()
    {
        ::close(writer);
        ::close(reader);
    }
    void write(std::vector<std::uint8_t> const& bytes) const
    {
        // Nobody reads during the send, so a message has to fit the socket's buffer whole. A
        // failed ASSERT leaves only this function, not the test that called it.
        ASSERT_EQ(::send(writer, bytes.data(), bytes.size(), 0), ssize_t(bytes.size()));
    }
    void closeWriter()
    {
        ::close(writer);
        // Marks the end as closed, so the destructor does not close a number that may by then
        // belong to another descriptor. The reader still gets the bytes already sent, then the end
        // of the stream.
        writer = -1;
    }
};

// The type of the value decides how many bytes are replaced, which is why callers spell it out.
// memcpy allows any offset, aligned or not; the caller keeps the value inside the vector.
template <typename T> void putAt(std::vector<std::uint8_t>& bytes, std::size_t at, T value)
{
    std::memcpy(bytes.data() + at, &value, sizeof(T));
}

// A whole picture message of a small BGRA counter picture.
std::vector<std::uint8_t> pictureMessage(int width = 64, int height = 16, char const* metadata = nullptr)
{
    int const stride = width * 4;
    std::vector<std::uint8_t> pixels(std::size_t(stride) * std::size_t(height));
    counter::paint(FourCC_BGRA, width, height, stride, pixels.data(), 1234);
    VideoFrame frame{};
    frame.width = width;
    frame.height = height;
    frame.fourCC = FourCC_BGRA;
    frame.frameRateN = 30000;
    frame.frameRateD = 1000;
    frame.frameFormat = FrameFormatProgressive;
    frame.timecode = 777;
    // The frame only points at the pixels and the metadata, so both must live until encodeVideo
    // has returned. The message holds its own bytes and outlives them.
    frame.data = pixels.data();
    frame.lineStride = stride;
    frame.metadata = metadata;
    std::vector<std::uint8_t> message;
    EXPECT_TRUE(wire::encodeVideo(frame, message));
    return message;
}

TEST(NdiPictureLayout, PlaneBytesFollowEachFourCCsLayout)
{
    struct Case
    {
        char const* what;
        std::uint32_t code;
        int width, height, stride;
        // 0 stands for a layout that is refused.
        std::uint64_t bytes;
    };
    // Padding counts in the last row too: BGRA at stride 16 gives 2 * 16 = 32. Odd sizes round up:
    // NV12 of height 3 has 2 chroma rows, and I420 of 5 x 3 has two planes of 2 rows of 3 bytes.
    // The short strides miss by one byte: 10 BGRA pixels need 40, not 39, and half of a stride of
    // 5 is 2 where 3 chroma samples are needed.
    Case const cases[] = {
        {"UYVY rows", FourCC_UYVY, 4, 2, 8, 16},
        {"UYVA: alpha rows of half the stride after the colour", FourCC_UYVA, 4, 2, 8, 16 + 8},
        {"BGRA with padded rows", FourCC_BGRA, 3, 2, 16, 32},
        {"RGBX", FourCC_RGBX, 3, 2, 12, 24},
        {"NV12: half as many interleaved chroma rows of the stride", FourCC_NV12, 4, 3, 4, 12 + 8},
        {"I420 1280 wide: chroma rows of 640", FourCC_I420, 1280, 720, 1280, 1280 * 720 + 2 * 640 * 360},
        {"I420 of odd size", FourCC_I420, 5, 3, 6, 18 + 2 * 3 * 2},
        {"stride below a row", FourCC_BGRA, 10, 2, 39, 0},
        {"I420 stride too short for its chroma", FourCC_I420, 5, 2, 5, 0},
        {"width 100000", FourCC_UYVY, 100000, 2, 200000, 0},
        {"height 0", FourCC_BGRA, 4, 0, 16, 0},
        {"negative width", FourCC_BGRA, -4, 2, 16, 0},
        {"unknown FourCC", fourCC('P', '2', '1', '6'), 4, 2, 16, 0},
    };
    for (auto const& c : cases) {
        EXPECT_EQ(wire::pictureBytes(c.code, c.width, c.height, c.stride), c.bytes) << c.what;
    }
}

TEST(NdiPictureLayout, EncodingRefusesWhatCannotBeSentAndKeepsWhatCan)
{
    std::vector<std::uint8_t> pixels(1 << 16, 0);
    VideoFrame frame{};
    frame.fourCC = FourCC_BGRA;
    frame.width = 100000;
    frame.height = 2;
    // The stride fits the width, so the width itself is what is refused. It has to be refused
    // before pixels are read: the frame claims 800000 bytes and the vector has 65536.
    frame.lineStride = 400000;
    frame.data = pixels.data();
    std::vector<std::uint8_t> out;
    EXPECT_FALSE(wire::encodeVideo(frame, out));
    frame.width = 16;
    // One byte less than the 16 * 4 = 64 a row needs.
    frame.lineStride = 63;
    EXPECT_FALSE(wire::encodeVideo(frame, out));
    // The layout is right again, which leaves the missing pixels as the only reason to refuse.
    frame.lineStride = 64;
    frame.data = nullptr;
    EXPECT_FALSE(wire::encodeVideo(frame, out));
    // Three refusals have left the output as it was, without a half-written message.
    EXPECT_TRUE(out.empty());

    // Stride 0 means rows without padding; metadata comes back, the pixels start aligned and equal.
    auto const message = pictureMessage(64, 16, "<tally on_program=\"true\"/>");
    // decodeVideo takes the payload alone, and pixelOffset counts from the payload's start, not
    // the message's.
    std::vector<std::uint8_t> const payload(message.begin() + wire::HeaderSize, message.end());
    wire::VideoView view;
    ASSERT_TRUE(wire::decodeVideo(payload, view));
    EXPECT_EQ(view.metadata, "<tally on_program=\"true\"/>");
    EXPECT_EQ(view.pixelOffset % 16, 0u);
    EXPECT_EQ(view.frame.timecode, 777);
    EXPECT_EQ(view.frame.frameRateN, 30000);
    // Read with the decoded size and stride, not the ones sent, so a wrong field in the view
    // spoils the number too.
    EXPECT_EQ(counter::read(view.frame.fourCC, view.frame.width, view.frame.height, view.frame.lineStride,
                            payload.data() + view.pixelOffset),
              1234);
}

TEST(NdiMessageReader, MalformedMessagesAreRefusedBeforeTheirSizeIsAllocated)
{
    auto const good = pictureMessage();
    struct Case
    {
        char const* what;
        std::vector<std::uint8_t> bytes;
    };
    std::vector<Case> cases;
    // Gives a header with no payload behind it. The reader must refuse on the length alone; one
    // that first waited for the payload would answer NeedMore.
    auto header = [](wire::Type type, std::uint32_t length) {
        std::vector<std::uint8_t> bytes;
        wire::encodeHeader(type, length, bytes);
        return bytes;
    };
    cases.push_back({"not our magic", [&] {
                         auto bytes = good;
                         bytes[0] = 'X';
                         return bytes;
                     }()});
    cases.push_back({"unknown type", [&] {
                         auto bytes = header(wire::Type::Ping, 0);
                         // encodeHeader takes only a wire::Type, so a valid header is made first
                         // and its type, at byte 4, is replaced.
                         putAt<std::uint32_t>(bytes, 4, 99);
                         return bytes;
                     }()});
    // 0x80000000 is the first length that turns negative in a signed 32-bit integer.
    cases.push_back({"picture of 2 GB", header(wire::Type::Video, 0x80000000u)});
    cases.push_back({"sound of 2 GB", header(wire::Type::Audio, 0x80000000u)});
    cases.push_back({"metadata of 2 GB", header(wire::Type::Metadata, 0x80000000u)});
    cases.push_back({"hello of 2 GB", header(wire::Type::Hello, 0x80000000u)});
    // Adding the 12 bytes of the header to this length in 32 bits would wrap round to 11, which
    // would look like a tiny message.
    cases.push_back({"length of 4 GB", header(wire::Type::Video, 0xFFFFFFFFu)});
    cases.push_back({"ping with a payload", header(wire::Type::Ping, 4)});
    cases.push_back({"picture shorter than its head", header(wire::Type::Video, 20)});
    // Heads that claim more than the message holds, or a layout the runtime does not take.
    auto withHead = [&](std::size_t at, auto value) {
        auto bytes = good;
        putAt(bytes, wire::HeaderSize + at, value);
        return bytes;
    };
    cases.push_back({"width 100000", withHead(0, std::int32_t(100000))});
    cases.push_back({"height negative", withHead(4, std::int32_t(-16))});
    cases.push_back({"unknown FourCC", withHead(8, fourCC('P', '2', '1', '6'))});
    cases.push_back({"stride below a row", withHead(28, std::int32_t(64 * 4 - 1))});
    // Rows of 512 bytes would need 16 * 512 = 8192 bytes of pixels, and the message carries 4096.
    cases.push_back({"rows wider than the message holds", withHead(28, std::int32_t(64 * 8))});
    cases.push_back({"metadata longer than the message", withHead(40, std::uint32_t(1u << 19))});
    cases.push_back({"picture cut: length below its layout", [&] {
                         auto bytes = good;
                         // One row of 64 * 4 bytes is taken away and the header's length is
                         // lowered to match. Header and bytes agree, so only the layout in the
                         // head can show that the picture is cut.
                         std::uint32_t const length = std::uint32_t(bytes.size() - wire::HeaderSize - 256);
                         putAt(bytes, 8, length);
                         bytes.resize(wire::HeaderSize + length);
                         return bytes;
                     }()});
    cases.push_back({"sound with no channels", [&] {
                         std::vector<float> samples(2 * 480, 0.25f);
                         AudioFrameInterleaved32f frame{48000, 2, 480, 0, samples.data()};
                         std::vector<std::uint8_t> bytes;
                         EXPECT_TRUE(wire::encodeAudioInterleaved(frame, bytes));
                         putAt(bytes, wire::HeaderSize + 4, std::int32_t(0));
                         return bytes;
                     }()});
    cases.push_back({"sound claiming more samples than sent", [&] {
                         std::vector<float> samples(2 * 480, 0.25f);
                         AudioFrameInterleaved32f frame{48000, 2, 480, 0, samples.data()};
                         std::vector<std::uint8_t> bytes;
                         EXPECT_TRUE(wire::encodeAudioInterleaved(frame, bytes));
                         // As floats in two channels that would be 190000 * 2 * 4 = 1520000 bytes,
                         // against the 3840 that were encoded.
                         putAt(bytes, wire::HeaderSize + 8, std::int32_t(190000));
                         return bytes;
                     }()});

    for (auto const& c : cases) {
        SocketPair pair;
        pair.write(c.bytes);
        MessageReader reader;
        wire::Message message;
        std::string why;
        // The first read has to decide, both for a lone header and for a message that is there in
        // full.
        EXPECT_EQ(reader.read(pair.reader, message, why), MessageReader::Result::Refused) << c.what;
        EXPECT_FALSE(why.empty()) << c.what;
        // Several cases carry over 4096 bytes, so after a refusal the reader may not be holding on
        // to the whole message.
        EXPECT_LT(reader.buffered(), 1024u) << c.what;
    }
}

TEST(NdiMessageReader, MessagesArriveWholeHoweverTheyAreCutAndACutMessageIsNeverDelivered)
{
    auto const good = pictureMessage();
    {
        // One byte at a time, then a second message behind it.
        SocketPair pair;
        MessageReader reader;
        wire::Message message;
        std::string why;
        // Stops one byte short of the end. Each read in between, also those inside the header,
        // must keep what it has and ask for more.
        for (std::size_t i = 0; i + 1 < good.size(); ++i) {
            pair.write({good[i]});
            ASSERT_EQ(reader.read(pair.reader, message, why), MessageReader::Result::NeedMore) << i;
        }
        std::vector<std::uint8_t> rest = {good.back()};
        std::vector<std::uint8_t> ping;
        wire::encodePing(ping);
        // The picture's last byte and a whole ping arrive together, so the reader has to stop at
        // the end of the first message and keep the second for the next read.
        rest.insert(rest.end(), ping.begin(), ping.end());
        pair.write(rest);
        ASSERT_EQ(reader.read(pair.reader, message, why), MessageReader::Result::Message);
        EXPECT_EQ(message.type, wire::Type::Video);
        EXPECT_EQ(message.payload.size(), good.size() - wire::HeaderSize);
        ASSERT_EQ(reader.read(pair.reader, message, why), MessageReader::Result::Message);
        EXPECT_EQ(message.type, wire::Type::Ping);
        EXPECT_EQ(reader.read(pair.reader, message, why), MessageReader::Result::NeedMore);
    }
    {
        // The peer goes away in the middle of the pixels.
        SocketPair pair;
        pair.write(std::vector<std::uint8_t>(good.begin(), good.begin() + std::ptrdiff_t(good.size() / 2)));
        pair.closeWriter();
        MessageReader reader;
        wire::Message message;
        std::string why;
        // A single read gets past the bytes that did arrive and reports the end of the stream, and
        // the half picture is not handed out.
        EXPECT_EQ(reader.read(pair.reader, message, why), MessageReader::Result::Closed);
        EXPECT_TRUE(message.payload.empty());
    }
}

TEST(NdiMessageReader, AClaimOfAHugePictureCostsOnlyWhatArrives)
{
    // A picture of 6000 x 6000 BGRA (137 MB) is allowed; its sender sends the head and a little of the pixels.
    int const side = 6000;
    std::vector<std::uint8_t> head(wire::HeaderSize + wire::VideoHeadSize, 0);
    // Widened before multiplying, so the comparison with the limit is exact: 6000 * 6000 * 4 =
    // 144000000 bytes of pixels.
    std::uint64_t const length = wire::VideoHeadSize + std::uint64_t(side) * side * 4;
    // If the limit were lower the reader would refuse this picture, and the test would say nothing
    // about memory.
    ASSERT_LE(length, wire::MaxVideoPayload);
    putAt<std::uint32_t>(head, 0, wire::Magic);
    putAt<std::uint32_t>(head, 4, std::uint32_t(wire::Type::Video));
    putAt<std::uint32_t>(head, 8, std::uint32_t(length));
    // The payload starts at byte 12, behind magic, type and length; the offsets added to it are
    // those of the head's fields.
    putAt<std::int32_t>(head, 12 + 0, side);
    putAt<std::int32_t>(head, 12 + 4, side);
    putAt<std::uint32_t>(head, 12 + 8, FourCC_BGRA);
    putAt<std::int32_t>(head, 12 + 28, side * 4);
    head.resize(head.size() + 5000, 0x55);

    SocketPair pair;
    pair.write(head);
    MessageReader reader;
    wire::Message message;
    std::string why;
    EXPECT_EQ(reader.read(pair.reader, message, why), MessageReader::Result::NeedMore) << why;
    // The bound, 1052672 bytes, leaves room for a buffer that grows in steps, yet is less than a
    // hundredth of what the head claims.
    EXPECT_LE(reader.buffered(), std::size_t((1u << 20) + 4096));
}

TEST(NdiAnnouncement, OnlyWellFormedAnnouncementsAreHeard)
{
    std::string name;
    std::uint16_t port = 0;
    std::string const good = wire::encodeAnnouncement("Studio (Cam 1)", 40123);
    ASSERT_TRUE(wire::decodeAnnouncement(good.data(), good.size(), name, port));
    EXPECT_EQ(name, "Studio (Cam 1)");
    EXPECT_EQ(port, 40123);

    // The ports must be 1 to 65535: cut to 16 bits, 70000 would pass as 4464 and 123456 as 57920.
    // The others lack a name, have letters for a port, another tag or a line break in the name.
    char const* const bad[] = {
        "VZNDI1 0 Name",      "VZNDI1 70000 Name", "VZNDI1 5000",        "VZNDI1 5000 ",
        "VZNDI1 x Name",      "VZNDI2 5000 Name",  "VZNDI1 5000 Na\nme", "",
        "VZNDI1 123456 Name",
    };
    for (char const* text : bad) {
        EXPECT_FALSE(wire::decodeAnnouncement(text, std::strlen(text), name, port)) << text;
    }
    // The length is given because the text has a zero byte in it: measured with strlen, as in the
    // loop above, it would end at "Na" and be a valid announcement.
    std::string const withNul("VZNDI1 5000 Na\0me", 17);
    EXPECT_FALSE(wire::decodeAnnouncement(withNul.data(), withNul.size(), name, port));
    std::string const tooLong = "VZNDI1 5000 " + std::string(wire::MaxNameBytes + 1, 'n');
    EXPECT_FALSE(wire::decodeAnnouncement(tooLong.data(), tooLong.size(), name, port));
}

// Planar sine blocks of `samples` frames at `rate`, `channels` alike.
struct ToneSource
{
    double frequency;
    int rate;
    int channels;
    // Carried from one block to the next, so that the blocks join without a jump, which would add
    // crossings of its own.
    double phase = 0;
    std::vector<float> block(int samples)
    {
        std::vector<float> out(std::size_t(samples) * std::size_t(channels));
        for (int s = 0; s < samples; ++s) {
            float const value = float(0.5 * std::sin(phase));
            phase += 2 * M_PI * frequency / rate;
            for (int c = 0; c < channels; ++c) {
                // Planar: with 960 samples a block, the second channel starts at index 960.
                out[std::size_t(c) * std::size_t(samples) + std::size_t(s)] = value;
            }
        }
        return out;
    }
};

int zeroCrossings(std::vector<float> const& samples)
{
    int crossings = 0;
    for (std::size_t i = 1; i < samples.size(); ++i) {
        // Zero counts as positive, so -1, 0, 1 is one crossing and silence has none. A tone gives
        // two for each period.
        if ((samples[i - 1] < 0) != (samples[i] < 0)) {
            ++crossings;
        }
    }
    return crossings;
}

TEST(NdiAudioFifo, SilenceUntilSoundArrivesThenTheSameSamplesAtTheSameRate)
{
    AudioFifo fifo;
    // Filled with ones, so the zeros checked next must have been written by pull.
    std::vector<float> out(2 * 441, 1.0f);
    fifo.pull(44100, 2, 441, out.data());
    for (float v : out) {
        ASSERT_EQ(v, 0.0f);
    }

    // A ramp pushed in blocks of 300, pulled in blocks of 441: after the cushion it comes out sample for sample.
    std::vector<float> ramp;
    int next = 0;
    for (int block = 0; block < 30; ++block) {
        std::vector<float> planar(600);
        for (int s = 0; s < 300; ++s) {
            planar[std::size_t(s)] = float(next);
            planar[std::size_t(300 + s)] = float(-next);
            ++next;
        }
        fifo.push(44100, 2, 300, planar.data());
        // Each round brings 600 samples and takes 441, so once sound has started the queue gains
        // 159 a round and cannot run dry.
        if (block % 2 == 1) {
            fifo.pull(44100, 2, 441, out.data());
            ramp.insert(ramp.end(), out.begin(), out.begin() + 441);
            for (int s = 0; s < 441; ++s) {
                // The right channel was pushed as the negative of the left, so a slip between the
                // two by even one sample shows.
                ASSERT_EQ(out[std::size_t(441 + s)], -out[std::size_t(s)]);
            }
        }
    }
    auto const first = std::find_if(ramp.begin(), ramp.end(), [](float v) { return v != 0.0f; });
    ASSERT_NE(first, ramp.end());
    for (auto at = first + 1; at != ramp.end(); ++at) {
        // Exact equality holds because floats represent whole numbers this small exactly. A lost,
        // repeated or blended sample, or a later gap of silence, breaks the step of 1.
        ASSERT_EQ(*at, *(at - 1) + 1.0f) << "at " << (at - ramp.begin());
    }
}

TEST(NdiAudioFifo, Resampling48kTo44kKeepsATonesPitchAndLevel)
{
    struct Case
    {
        int rate;
        int channels;
        int askedChannels;
    };
    for (Case const c : {Case{48000, 2, 2}, Case{32000, 1, 2}, Case{96000, 2, 1}}) {
        AudioFifo fifo;
        ToneSource tone{1000, c.rate, c.channels};
        std::vector<float> left;
        std::vector<float> other;
        // 2 s: 20 ms blocks in, 20 ms blocks (882 frames) out, in step.
        for (int i = 0; i < 100; ++i) {
            auto block = tone.block(c.rate / 50);
            fifo.push(c.rate, c.channels, c.rate / 50, block.data());
            std::vector<float> out(std::size_t(882) * std::size_t(c.askedChannels));
            fifo.pull(44100, c.askedChannels, 882, out.data());
            // The first 0.2 s may hold the silence of the cushion; the 90 blocks kept make the 1.8
            // s that are counted.
            if (i >= 10) {
                left.insert(left.end(), out.begin(), out.begin() + 882);
                if (c.askedChannels > 1) {
                    other.insert(other.end(), out.begin() + 882, out.end());
                }
            }
        }
        // 1.8 s of a 1 kHz tone: 3600 crossings, none lost to a gap of silence.
        EXPECT_NEAR(zeroCrossings(left), 3600, 4) << c.rate;
        // The level also checks the mix to one channel: the average of two equal channels stays at
        // 0.5, their sum would reach 1.0.
        float const peak = *std::max_element(left.begin(), left.end());
        EXPECT_NEAR(peak, 0.5f, 0.01f) << c.rate;
        if (!other.empty()) {
            EXPECT_EQ(other, left) << "a mono source feeds both channels; stereo stays stereo";
        }
    }
}

TEST(NdiAudioFifo, RunningDryGivesSilenceAndABacklogIsCutToASmallDelay)
{
    AudioFifo fifo;
    ToneSource tone{1000, 48000, 2};
    auto second = tone.block(48000);
    fifo.push(48000, 2, 48000, second.data());
    std::vector<float> out(2 * 882);
    fifo.pull(44100, 2, 882, out.data());
    // A second arrived at once: what stays queued after one pull is at most the cushion and a block.
    EXPECT_LE(fifo.queued(), std::size_t(48000 * (AudioFifo::CushionSeconds + 0.03)));
    // One pull of 882 frames at 44100 uses 20 ms, which is 960 samples at 48000. At most one
    // pull's worth is left after the loop, so the first pull below may still carry sound and the
    // second must not.
    while (fifo.queued() > 960) {
        fifo.pull(44100, 2, 882, out.data());
    }
    fifo.pull(44100, 2, 882, out.data());
    fifo.pull(44100, 2, 882, out.data());
    EXPECT_TRUE(std::all_of(out.begin(), out.end(), [](float v) { return v == 0.0f; })) << "dry: silence";

    // Sound again: after the cushion it plays on.
    bool sound = false;
    // Having run dry, the queue may hold back until its cushion is full again; it gets 100 ms of
    // sound to do so.
    for (int i = 0; i < 5 && !sound; ++i) {
        auto block = tone.block(960);
        fifo.push(48000, 2, 960, block.data());
        fifo.pull(44100, 2, 882, out.data());
        sound = std::any_of(out.begin(), out.end(), [](float v) { return std::fabs(v) > 0.1f; });
    }
    EXPECT_TRUE(sound);
}

TEST(NdiAudioConversion, InterleavedShortsFollowTheReferenceLevel)
{
    float planar[2 * 4] = {1.0f, -1.0f, 2.0f, 0.0f, /* right */ 0.5f, -2.0f, 0.1f, -0.0f};
    AudioFrame source{48000, 2, 4, 123, planar, 4 * int(sizeof(float)), nullptr};
    struct Case
    {
        int referenceLevel;
        int channels;
        int samples;
        std::vector<std::int16_t> expected;
    };
    // Expected values are interleaved, left then right, and rounded: 0.5 * 32767 = 16383.5 gives
    // 16384, and 0.1 gives 3277. Clipping reaches -32768 for -2.0, though -1.0 gives -32767.
    Case const cases[] = {
        // At 20 dB a float of 1.0 is full scale, and beyond it the samples are clipped.
        {20, 2, 4, {32767, 16384, -32767, -32768, 32767, 3277, 0, 0}},
        // 20 dB lower: 1.0 gives 32767 / 10.
        {0, 2, 4, {3277, 1638, -3277, -6553, 6553, 328, 0, 0}},
        // A bigger buffer than the sound: silence beyond it, and in a channel the sound lacks.
        {20, 3, 5, {32767, 16384, 0, -32767, -32768, 0, 32767, 3277, 0, 0, 0, 0, 0, 0, 0}},
    };
    for (auto const& c : cases) {
        // 99 appears in no expected list, so a sample the conversion leaves alone is seen, also
        // where silence is due.
        std::vector<std::int16_t> target(c.expected.size(), 99);
        // The caller sets channels, samples and level, and the target must hold channels * samples
        // values. The rate differs from the source's 48000, yet samples are expected one for one:
        // nothing is resampled here.
        AudioFrameInterleaved16s frame{44100,        c.channels, c.samples, TimecodeSynthesize, c.referenceLevel,
                                       target.data()};
        audioToInterleaved16s(&source, &frame);
        EXPECT_EQ(target, c.expected) << c.referenceLevel << " dB, " << c.channels << " channels";
    }
}

} // namespace ndi_framing_test

// Our NDI runtime as the program uses it: the library loaded at run time, in a network namespace with only lo
// up (see ndi_private_network.cpp), against the peer program in a second process and against senders and
// clients of the test's own that speak the framing badly.

#include "platform/ndi/runtime_api.h"
#include "platform/ndi/tools/counter_pattern.h"
#include "platform/ndi/wire.h"
#include "tests/platform/ndi/ndi_test_peer.h"
#include "tests/support/eventually.h"
#include "tests/support/peak_memory.h"

#include <gtest/gtest.h>
#include <sys/socket.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cmath>
#include <cstring>
#include <memory>
#include <string>
#include <thread>
#include <vector>

namespace ndi_runtime_test {

using namespace platform::ndi;
using ndi_test_peer::Peer;
using ndi_test_peer::runtime;
using ndi_test_peer::sourceNames;
using test_support::eventually;
using Clock = std::chrono::steady_clock;

double secondsSince(Clock::time_point start)
{
    return std::chrono::duration<double>(Clock::now() - start).count();
}

// Asks the finder anew on each call and wants the whole name to match, so it can be polled through
// eventually() both for a source that appears and for one that goes.
bool listed(Finder* finder, std::string const& name)
{
    auto const names = sourceNames(finder);
    return std::find(names.begin(), names.end(), name) != names.end();
}

// A receiver of the test with its frame synchroniser.
struct TestReceiver
{
    // Both handles belong to this object. The synchroniser is made on top of the receiver, so it
    // is created after it and destroyed before it.
    Receiver* receiver = nullptr;
    FrameSync* sync = nullptr;
    // The checks are EXPECT, not ASSERT: an ASSERT returns from the function it stands in, which a
    // constructor does not allow. A failed creation is recorded and the test goes on.
    explicit TestReceiver(std::string const& name)
    {
        RecvSettings settings{name.c_str(), ColorFormatFastest, RecvBandwidthHighest, true, "Vezmora"};
        receiver = runtime().NDIlib_recv_create_v3(&settings);
        EXPECT_NE(receiver, nullptr);
        sync = runtime().NDIlib_framesync_create(receiver);
        EXPECT_NE(sync, nullptr);
    }
    ~TestReceiver()
    {
        runtime().NDIlib_framesync_destroy(sync);
        runtime().NDIlib_recv_destroy(receiver);
    }
    // A connected sender counts as 2 here, not 1, so the tests compare with 2 for connected and 0
    // for gone.
    int connections() const { return runtime().NDIlib_recv_get_no_connections(receiver); }
    // The number of the latest picture, -1 when none or it does not read.
    int number() const
    {
        // The frame starts zeroed, so before the first picture its data pointer is null and the
        // read gives -1.
        VideoFrame frame{};
        runtime().NDIlib_framesync_capture_video(sync, &frame, FrameFormatProgressive);
        int const n = counter::read(frame.fourCC, frame.width, frame.height, frame.lineStride, frame.data);
        // The frame is given back only after the number has been read from its pixels; the number
        // is all that outlives the call.
        runtime().NDIlib_framesync_free_video(sync, &frame);
        return n;
    }
    // Collects texts until the first 100 ms without a new one, or until the timeout when none
    // comes at all. With 2000 and one text waiting, it returns about 100 ms after taking that
    // text. Texts are taken from the receiver, so a later call does not return them again.
    std::vector<std::string> metadata(int timeoutMs) const
    {
        std::vector<std::string> texts;
        MetadataFrame frame{};
        auto const end = Clock::now() + std::chrono::milliseconds(timeoutMs);
        while (Clock::now() < end) {
            if (runtime().NDIlib_recv_capture_metadata(receiver, &frame, 100)) {
                // The text is copied into a string first, because the frame's memory goes back to
                // the runtime on the next line.
                texts.emplace_back(frame.data);
                runtime().NDIlib_recv_free_metadata(receiver, &frame);
            } else if (!texts.empty()) {
                break;
            }
        }
        return texts;
    }
};

// A sender of this process, closed when the object goes out of scope. Tests that let it go early
// use that to make the source vanish.
struct TestSender
{
    Sender* sender = nullptr;
    explicit TestSender(std::string const& name)
    {
        SendSettings settings{name.c_str(), nullptr, false, false};
        sender = runtime().NDIlib_send_create(&settings);
        EXPECT_NE(sender, nullptr);
    }
    ~TestSender()
    {
        // A null frame makes the sender give back the last picture lent to it. Pixels declared
        // after the TestSender are destroyed before this runs, so a test that lends such pixels
        // has to send its own null frame before they go.
        runtime().NDIlib_send_send_video_async_v2(sender, nullptr);
        runtime().NDIlib_send_destroy(sender);
    }
    // With 0 the count is returned at once; with a timeout the call waits up to that long for a
    // receiver to connect. Each receiver adds 2.
    int connections(std::uint32_t timeoutMs = 0) const
    {
        return runtime().NDIlib_send_get_no_connections(sender, timeoutMs);
    }
    // Taken by value because the frame wants a pointer to writable text. The length is left at 0
    // and the text ends with a null character. Connection metadata is kept by the sender, so
    // receivers that connect later get it too.
    void metadata(std::string text) const
    {
        MetadataFrame frame{0, TimecodeSynthesize, text.data()};
        runtime().NDIlib_send_add_connection_metadata(sender, &frame);
    }
};

// A BGRA counter picture the test sends.
struct Picture
{
    int width = 320;
    int height = 180;
    // Sized once for 320x180 at 4 bytes a pixel, which is 230400 bytes. Changing width or height
    // does not resize it, and frame() would then paint past its end if they grew.
    std::vector<std::uint8_t> pixels = std::vector<std::uint8_t>(std::size_t(320 * 4 * 180));
    // Paints the number into the object's own buffer and returns a frame that points at it. The
    // Picture must stay alive and unmoved while the frame is in use, and a second call overwrites
    // what the first frame shows. Code that lends pictures to a sender therefore takes turns
    // between two of them.
    VideoFrame frame(int number)
    {
        counter::paint(FourCC_BGRA, width, height, width * 4, pixels.data(), number);
        VideoFrame f{};
        f.width = width;
        f.height = height;
        f.fourCC = FourCC_BGRA;
        // 30000 / 1000 is 30 pictures a second. This is only what the frame states; the pace is
        // set by the sleeps of the loops that send.
        f.frameRateN = 30000;
        f.frameRateD = 1000;
        f.frameFormat = FrameFormatProgressive;
        f.timecode = TimecodeSynthesize;
        f.data = pixels.data();
        f.lineStride = width * 4;
        return f;
    }
};

TEST(NdiDiscovery, APeersSenderIsListedWithinTwoSecondsAndGoneAboutThreeSecondsAfterItStops)
{
    // The first field asks for local sources. It has to be true, since every source in the test's
    // network namespace is on this machine.
    FindSettings settings{true, nullptr, nullptr};
    Finder* finder = runtime().NDIlib_find_create_v2(&settings);
    ASSERT_NE(finder, nullptr);
    EXPECT_TRUE(sourceNames(finder).empty());

    auto const started = Clock::now();
    auto peer = std::make_unique<Peer>(std::vector<std::string>{"send", "--name", "Peer (Counter)"});
    // The wait is longer than the limit checked next, so a source that takes between 2 and 4 s
    // fails on the measured time and the rest of the test still runs.
    ASSERT_TRUE(eventually([&] { return listed(finder, "Peer (Counter)"); }, 4000)) << peer->log();
    EXPECT_LT(secondsSince(started), 2.0);
    std::uint32_t count = 0;
    Source const* sources = runtime().NDIlib_find_get_current_sources(finder, &count);
    ASSERT_EQ(count, 1u);
    EXPECT_STRNE(sources[0].address, "");

    // A second sender of this process shows too: local sources are listed, unless a finder asks not to.
    FindSettings remoteOnly{false, nullptr, nullptr};
    Finder* remoteFinder = runtime().NDIlib_find_create_v2(&remoteOnly);
    {
        // The inner block ends this sender's life before the peer is stopped, so it plays no part
        // in the timing below.
        TestSender local("Local one");
        EXPECT_TRUE(eventually([&] { return listed(finder, "Local one"); }, 3000));
    }
    // The peer is still announcing at this point and the finder has been open while the local
    // sender came up, so an empty list shows that sources were left out and not that there were
    // none.
    EXPECT_TRUE(sourceNames(remoteFinder).empty()) << "every source here is on this machine";
    runtime().NDIlib_find_destroy(remoteFinder);

    peer->stop();
    auto const stopped = Clock::now();
    EXPECT_TRUE(eventually([&] { return !listed(finder, "Peer (Counter)"); }, 6000));
    double const gone = secondsSince(stopped);
    // If the last announcement was between 0 and 1 s old at the stop, the source should vanish 2
    // to 3 s after it. The bounds 1.5 and 4.5 leave room for polling and a loaded machine.
    EXPECT_GT(gone, 1.5) << "a source stays for 3 s after its last announcement, which came at most 1 s before";
    EXPECT_LT(gone, 4.5);
    runtime().NDIlib_find_destroy(finder);
}

TEST(NdiReceiving, APeersCounterMetadataAndConnectionsArriveAndComeBackWhenTheSenderReturns)
{
    auto peer = std::make_unique<Peer>(
        std::vector<std::string>{"send", "--name", "Counter", "--metadata", "<ndi_product short_name=\"peer\"/>"});
    TestReceiver receiver("Counter");
    // Asked right after creation, before the peer can have been found and connected. It also pins
    // down that an empty synchroniser gives -1 and does not block.
    EXPECT_EQ(receiver.number(), -1) << "no picture before the first one arrives";
    ASSERT_TRUE(eventually([&] { return receiver.number() >= 0; }, 4000)) << peer->log();
    EXPECT_EQ(receiver.connections(), 2);
    auto const metadata = receiver.metadata(2000);
    // Exactly one text: connection metadata is delivered once per connection and not repeated with
    // the pictures.
    ASSERT_EQ(metadata.size(), 1u);
    EXPECT_EQ(metadata[0], "<ndi_product short_name=\"peer\"/>");

    // The counter rises as pictures come, and the synchroniser repeats the latest in between.
    int const first = receiver.number();
    EXPECT_TRUE(eventually([&] { return receiver.number() >= first + 10; }, 3000));
    EXPECT_FALSE(peer->waitForPrefix("connections 2").empty()) << peer->log();

    // A crashed sender: the connection goes at once; the last picture stays.
    peer->kill();
    EXPECT_TRUE(eventually([&] { return receiver.connections() == 0; }, 2000));
    int const last = receiver.number();
    // The synchroniser still hands out the picture it had when the connection broke, so the number
    // cannot have fallen below what was already seen.
    EXPECT_GE(last, first + 10);

    // Back under the same name, on another port, counting from 5000: received again, with its metadata.
    peer = std::make_unique<Peer>(
        std::vector<std::string>{"send", "--name", "Counter", "--start", "5000", "--metadata", "<again/>"});
    // Starting at 5000 tells the new sender's pictures from the one still held from the first,
    // whose count is far lower after a few seconds.
    EXPECT_TRUE(eventually([&] { return receiver.number() >= 5000; }, 5000)) << peer->log();
    EXPECT_EQ(receiver.connections(), 2);
    // The first sender's text was taken earlier, so only the new connection's text can be left to
    // read.
    EXPECT_EQ(receiver.metadata(2000), std::vector<std::string>{"<again/>"});
}

TEST(NdiSending, EachReceiverCountsTwiceAndGetsTheConnectionMetadataAndThePictures)
{
    TestSender sender("Program out");
    // Set before any receiver exists, so both peers can only have it from what the sender gives on
    // connecting.
    sender.metadata("<ndi_product long_name=\"Vezmora NDI stream\"/>");
    EXPECT_EQ(sender.connections(), 0);

    std::atomic<bool> sending{true};
    std::thread pictures([&] {
        // An asynchronous send lends its pixels until the next send returns. With two pictures,
        // number n + 1 is painted into the one that the send of number n gave back: 0 in a, 1 in
        // b, then 2 in a again.
        Picture a, b;
        for (int n = 0; sending; ++n) {
            VideoFrame const frame = (n % 2 == 0 ? a : b).frame(n);
            runtime().NDIlib_send_send_video_async_v2(sender.sender, &frame);
            std::this_thread::sleep_for(std::chrono::milliseconds(33));
        }
        // Both pictures are locals of this thread, so the last one is taken back before they are
        // destroyed.
        runtime().NDIlib_send_send_video_async_v2(sender.sender, nullptr);
    });

    Peer first({"receive", "--name", "Program out"});
    // Waits up to 5 s for the first receiver instead of polling; the count of 2 is one receiver.
    EXPECT_EQ(sender.connections(5000), 2);
    Peer second({"receive", "--name", "Program out"});
    EXPECT_TRUE(eventually([&] { return sender.connections() == 4; }, 5000));
    // Metadata added while receivers are connected reaches them too, after what they got on connecting.
    sender.metadata("<tally/>");
    for (Peer const* peer : {&first, &second}) {
        EXPECT_FALSE(peer->waitForPrefix("metadata <ndi_product long_name=\"Vezmora NDI stream\"/>").empty());
        EXPECT_FALSE(peer->waitForPrefix("metadata <tally/>").empty()) << peer->log();
        EXPECT_FALSE(peer->waitForPrefix("connections 2").empty());
        // A number above 5 means that the peer kept receiving and did not just get a first
        // picture.
        std::string const frame = peer->waitForLine([](std::string const& line) {
            int number = -1;
            return std::sscanf(line.c_str(), "frame %d BGRA 320x180 stride 1280", &number) == 1 && number > 5;
        });
        EXPECT_FALSE(frame.empty()) << peer->log();
    }
    // rfind with position 0 matches only at the start of the line, so this counts the pictures in
    // which the peer found no number.
    auto const lines = first.lines();
    EXPECT_EQ(
        std::count_if(lines.begin(), lines.end(), [](std::string const& l) { return l.rfind("frame -1", 0) == 0; }), 0)
        << "every picture reads";

    // One receiver ends through stop() and the other through kill(); the sender has to notice
    // both, going from 4 to 2 to 0.
    second.stop();
    EXPECT_TRUE(eventually([&] { return sender.connections() == 2; }, 3000));
    first.kill();
    EXPECT_TRUE(eventually([&] { return sender.connections() == 0; }, 3000));
    sending = false;
    // The thread uses the sender and the flag by reference, so it has to end before either is
    // destroyed.
    pictures.join();
}

// One pixel layout to send through. The fourCC text goes to the peer's command line as it is and
// is turned into a code for the comparison here.
struct FourCCCase
{
    char const* fourCC;
    int width;
    int height;
    // 0: rows without padding.
    int stride;
};

class NdiFourCC : public ::testing::TestWithParam<FourCCCase>
{
};

// Compares every byte a plane's rows hold (not the padding after them) with the picture the peer painted.
TEST_P(NdiFourCC, EachPlaneArrivesAsSent)
{
    FourCCCase const c = GetParam();
    std::uint32_t const code = counter::fourCCFromText(c.fourCC);
    // Resolved here and passed to the peer explicitly, so that both sides work with the same
    // number even when the case leaves it at 0.
    int const stride = c.stride > 0 ? c.stride : wire::minimalLineStride(code, c.width);
    Peer peer({"send", "--name", std::string("Planes ") + c.fourCC, "--fourcc", c.fourCC, "--width",
               std::to_string(c.width), "--height", std::to_string(c.height), "--stride", std::to_string(stride),
               "--ramp"});
    TestReceiver receiver(std::string("Planes ") + c.fourCC);

    VideoFrame frame{};
    ASSERT_TRUE(eventually(
        [&] {
            // Each round gives back the previous capture before taking a new one; the first round
            // gives back the zeroed frame. The capture that ends the wait is kept, since the
            // comparisons below read its pixels, and is freed at the end of the test.
            runtime().NDIlib_framesync_free_video(receiver.sync, &frame);
            runtime().NDIlib_framesync_capture_video(receiver.sync, &frame, FrameFormatProgressive);
            return frame.data != nullptr;
        },
        5000))
        << peer.log();
    EXPECT_EQ(frame.fourCC, code);
    EXPECT_EQ(frame.width, c.width);
    EXPECT_EQ(frame.height, c.height);
    EXPECT_EQ(frame.lineStride, stride);
    EXPECT_EQ(frame.frameRateN, 30000);
    EXPECT_EQ(frame.frameRateD, 1000);
    // The picture captured can be any of the peer's sequence. Its own number is read from it, and
    // the same number is then painted as the expected picture.
    int const number = counter::read(frame.fourCC, frame.width, frame.height, frame.lineStride, frame.data);
    ASSERT_GE(number, 0);

    std::uint64_t const bytes = wire::pictureBytes(code, c.width, c.height, stride);
    std::vector<std::uint8_t> expected(bytes, 0);
    // The last argument has to be true to match the peer's --ramp; with the ramp the planes hold
    // more than the counter.
    counter::paint(code, c.width, c.height, stride, expected.data(), number, true);
    // (offset of the plane, rows, bytes of a row that carry pixels, step between rows)
    struct Plane
    {
        std::size_t offset;
        int rows;
        int used;
        int step;
    };
    std::vector<Plane> planes;
    std::size_t const luma = std::size_t(stride) * std::size_t(c.height);
    // Rounded up, because an odd last row still has chroma: 181 rows give 91.
    int const chromaRows = (c.height + 1) / 2;
    // Bytes per pixel in the first plane only: 2 for the packed 4:2:2 formats, 1 for the luma of
    // the 4:2:0 formats and 4 for the RGB orders.
    int const pixelBytes = code == FourCC_UYVY || code == FourCC_UYVA   ? 2
                           : code == FourCC_NV12 || code == FourCC_I420 ? 1
                                                                        : 4;
    // For BGRA at width 322 a row carries 1288 bytes and the stride is 1296, so the last 8 bytes
    // of each row are not compared.
    planes.push_back({0, c.height, c.width * pixelBytes, stride});
    if (code == FourCC_UYVA) {
        // The alpha plane follows the UYVY rows with one byte a pixel, so its step is half the
        // stride.
        planes.push_back({luma, c.height, c.width, stride / 2});
    } else if (code == FourCC_NV12) {
        // Interleaved chroma keeps the full stride. At 322x181 with stride 336 it starts at 336 *
        // 181 = 60816 and has 91 rows of 322 bytes.
        planes.push_back({luma, chromaRows, (c.width + 1) / 2 * 2, stride});
    } else if (code == FourCC_I420) {
        // Two separate chroma planes at half the stride, one behind the other. At 1280x720 with
        // stride 1280 the first starts at 921600 with 360 rows 640 apart, and the second at 921600
        // + 230400 = 1152000.
        planes.push_back({luma, chromaRows, (c.width + 1) / 2, stride / 2});
        planes.push_back(
            {luma + std::size_t(stride / 2) * std::size_t(chromaRows), chromaRows, (c.width + 1) / 2, stride / 2});
    }
    for (std::size_t p = 0; p < planes.size(); ++p) {
        for (int row = 0; row < planes[p].rows; ++row) {
            std::size_t const at = planes[p].offset + std::size_t(row) * std::size_t(planes[p].step);
            // ASSERT stops at the first row that differs; without it one shifted plane would
            // report hundreds of rows.
            ASSERT_EQ(std::memcmp(frame.data + at, expected.data() + at, std::size_t(planes[p].used)), 0)
                << c.fourCC << ": plane " << p << ", row " << row;
        }
    }
    runtime().NDIlib_framesync_free_video(receiver.sync, &frame);
}

// The sizes 322x181 and 321x181 exercise the rounding of chroma, and the strides 1296 and 336
// exceed their rows so that padding is carried. A new case needs a format and size not used yet,
// because these two make up the test's name, and names in a suite must differ.
INSTANTIATE_TEST_SUITE_P(Layouts, NdiFourCC,
                         ::testing::Values(FourCCCase{"UYVY", 320, 180, 0}, FourCCCase{"UYVA", 320, 180, 0},
                                           FourCCCase{"BGRA", 322, 181, 1296}, FourCCCase{"BGRX", 320, 180, 0},
                                           FourCCCase{"RGBA", 320, 180, 0}, FourCCCase{"RGBX", 320, 180, 0},
                                           FourCCCase{"NV12", 322, 181, 336}, FourCCCase{"I420", 321, 181, 0},
                                           FourCCCase{"I420", 1280, 720, 1280}),
                         [](auto const& info) {
                             return std::string(info.param.fourCC) + "_" + std::to_string(info.param.width) + "x" +
                                    std::to_string(info.param.height);
                         });

TEST(NdiSound, A48kToneComesOutAt44kWithItsPitchAndTheReferenceLevel)
{
    Peer peer({"send", "--name", "Tone", "--tone", "1000", "--rate", "48000", "--channels", "2"});
    TestReceiver receiver("Tone");
    ASSERT_TRUE(eventually([&] { return receiver.connections() == 2; }, 5000)) << peer.log();

    // The mixer's pace: 20 ms blocks of 882 frames. The first second is left to settle; the next 1.5 s are
    // measured, with the pitch over the samples that sound: a loaded machine (ThreadSanitizer) can leave gaps of
    // silence, which say nothing of the pitch. Blocks are taken until a second has sounded in the measured ones,
    // for at most 15 s.
    std::vector<float> left;
    std::vector<std::int16_t> shorts;
    int crossings = 0;
    std::size_t sounding = 0;
    std::size_t measured = 0;
    auto const begin = Clock::now();
    // 1.5 * 44100 is 66150 frames, or 75 blocks of 882. With 50 blocks left out first, the loop
    // ends after 125 blocks, about 2.5 s, when nothing is silent, and after 750 blocks, 15 s, at
    // the latest.
    for (int block = 0; block < 750 && (measured < 1.5 * 44100 || sounding <= std::size_t(44100)); ++block) {
        // Each block's time is reckoned from the beginning and not from the previous block, so the
        // time spent in the calls does not add up to a slower pace.
        std::this_thread::sleep_until(begin + std::chrono::milliseconds(20 * block));
        AudioFrame audio{};
        runtime().NDIlib_framesync_capture_audio(receiver.sync, &audio, 44100, 2, 882);
        // The caller gets the count, channels and rate it asked for, whatever the sender's 48000
        // is and however little sound has arrived.
        ASSERT_EQ(audio.samples, 882);
        ASSERT_EQ(audio.channels, 2);
        ASSERT_EQ(audio.sampleRate, 44100);
        std::vector<std::int16_t> interleaved(882 * 2, 0);
        // The 20 is the reference level in dB for the conversion to 16 bits, checked through the
        // peak at the end.
        AudioFrameInterleaved16s target{44100, 2, 882, TimecodeSynthesize, 20, interleaved.data()};
        runtime().NDIlib_util_audio_to_interleaved_16s_v2(&audio, &target);
        if (block >= 50) {
            std::size_t const first = left.size();
            // The samples are planar, so the first 882 floats are the left channel alone.
            left.insert(left.end(), audio.data, audio.data + 882);
            shorts.insert(shorts.end(), interleaved.begin(), interleaved.end());
            measured += 882;
            // 1 kHz crosses zero 2000 times a second.
            for (std::size_t i = std::max<std::size_t>(first, 1); i < left.size(); ++i) {
                // Pairs with an exact zero are taken as silence and left out of both counts, so a
                // gap lowers neither the pitch nor its accuracy. The loop starts at the block's
                // first sample, so the pair across two blocks is counted as well.
                if (left[i - 1] == 0.0f || left[i] == 0.0f)
                    continue;
                ++sounding;
                crossings += (left[i - 1] < 0) != (left[i] < 0) ? 1 : 0;
            }
        }
        runtime().NDIlib_framesync_free_audio(receiver.sync, &audio);
    }
    // The same limit as in the loop's condition: it fails only when the 750 blocks ran out before
    // enough had sounded.
    ASSERT_GT(sounding, std::size_t(44100)) << "less than a second sounded in " << measured << " frames";
    // Two crossings make one period. 2000 crossings in 44100 sounding samples give 2000 * 44100 /
    // 2 / 44100 = 1000 Hz, and 10 Hz either way is accepted.
    EXPECT_NEAR(crossings * 44100.0 / 2 / double(sounding), 1000.0, 10.0);
    float const peak = *std::max_element(left.begin(), left.end());
    EXPECT_NEAR(peak, 0.5f, 0.02f);
    // Float 0.5 at the 20 dB reference level keeps its level: 0.5 * 32767.
    std::int16_t const shortPeak = *std::max_element(shorts.begin(), shorts.end());
    EXPECT_NEAR(shortPeak, 16384, 400);
}

// A message that a receiver must refuse. The bytes come from a function, so each message is built
// when its test runs and not while the program's globals are set up.
struct HostileCase
{
    char const* what;
    std::vector<std::uint8_t> (*bytes)();
};

// Overwrites a field of an encoded message in the machine's byte order. Nothing checks the range:
// at + sizeof(T) must lie within the bytes. The type decides how many bytes are written, which is
// why callers name it for plain literals.
template <typename T> void putAt(std::vector<std::uint8_t>& bytes, std::size_t at, T value)
{
    std::memcpy(bytes.data() + at, &value, sizeof(T));
}

// A complete, well-formed video message of 320x180 BGRA. The cases below start from it and damage
// one field, so that nothing else in the message gives a reason to refuse it.
std::vector<std::uint8_t> goodPicture(int number)
{
    Picture picture;
    VideoFrame const frame = picture.frame(number);
    std::vector<std::uint8_t> message;
    wire::encodeVideo(frame, message);
    return message;
}

// Only the header, with whatever length it is told to claim; no payload follows, so the claim and
// the bytes need not agree.
std::vector<std::uint8_t> header(wire::Type type, std::uint32_t length)
{
    std::vector<std::uint8_t> bytes;
    wire::encodeHeader(type, length, bytes);
    return bytes;
}

HostileCase const hostileCases[] = {
    {"a picture of 2 GB", [] { return header(wire::Type::Video, 0x80000000u); }},
    {"sound of 2 GB", [] { return header(wire::Type::Audio, 0x80000000u); }},
    {"metadata of 2 GB", [] { return header(wire::Type::Metadata, 0x80000000u); }},
    {"width 100000",
     [] {
         auto bytes = goodPicture(7);
         putAt<std::int32_t>(bytes, wire::HeaderSize + 0, 100000);
         return bytes;
     }},
    {"stride below a row",
     [] {
         auto bytes = goodPicture(7);
         // 1276, one pixel less than the 1280 bytes a row of 320 BGRA pixels needs.
         putAt<std::int32_t>(bytes, wire::HeaderSize + 28, 320 * 4 - 4);
         return bytes;
     }},
    {"a picture cut short of its layout",
     [] {
         auto bytes = goodPicture(7);
         // Takes one row of 1280 bytes off the claimed length. Header and length then agree with
         // each other, and only a check against the width, height and stride shows that the last
         // row is missing.
         std::uint32_t const length = std::uint32_t(bytes.size() - wire::HeaderSize - 1280);
         putAt(bytes, 8, length);
         // Leaves 64 bytes beyond the claimed end, so a reader that went by the layout would run
         // on into bytes that belong to no picture.
         bytes.resize(wire::HeaderSize + length + 64);
         return bytes;
     }},
    {"garbage", [] { return std::vector<std::uint8_t>(4096, 0xA5); }},
    {"a hello from a sender",
     [] {
         std::vector<std::uint8_t> bytes;
         // A well-formed message in the wrong direction: a hello is what a receiver sends to a
         // sender.
         wire::encodeHello("not a receiver", bytes);
         return bytes;
     }},
};

class NdiHostileSender : public ::testing::TestWithParam<HostileCase>
{
};

TEST_P(NdiHostileSender, TheReceiverClosesTheConnectionKeepsItsLastPictureAndItsMemory)
{
    HostileCase const c = GetParam();
    ndi_test_peer::RawSender fake("Hostile");
    TestReceiver receiver("Hostile");
    int const connection = fake.accept();
    ASSERT_GE(connection, 0);
    // A good picture comes first, so that there is a last picture to keep and the connection is
    // known to work before it is abused.
    ASSERT_TRUE(ndi_test_peer::writeAll(connection, goodPicture(4321)));
    ASSERT_TRUE(eventually([&] { return receiver.number() == 4321; }, 3000));

    // Measured after the first picture, so the buffers of normal reception are already in the
    // baseline.
    long long const before = test_support::anonymousResidentKiB();
    auto const bytes = c.bytes();
    // The result is not checked: the receiver may close the connection while this or the filler is
    // still being written.
    ndi_test_peer::writeAll(connection, bytes);
    // Behind a claim of 2 GB, some of what it claims: none of it is read.
    std::vector<std::uint8_t> const filler(1 << 20, 0x11);
    ndi_test_peer::writeAll(connection, filler);
    EXPECT_TRUE(ndi_test_peer::closedByPeer(connection, 3000)) << c.what;
    ::close(connection);
    EXPECT_TRUE(eventually([&] { return receiver.connections() == 0; }, 2000)) << c.what;
    EXPECT_EQ(receiver.number(), 4321) << c.what;
    long long const after = test_support::anonymousResidentKiB();
    // 32 MiB is far below the 2 GB claimed, so a buffer filled to that size would show. The test's
    // own message and its 1 MiB of filler are in the measurement too and fit in the allowance.
    EXPECT_LT(after - before, 32 * 1024) << c.what << ": KiB held after the message";

    // It tries again while the source is announced: a good sender behind the same name is received.
    int const again = fake.accept();
    ASSERT_GE(again, 0) << c.what;
    ASSERT_TRUE(ndi_test_peer::writeAll(again, goodPicture(99)));
    EXPECT_TRUE(eventually([&] { return receiver.number() == 99; }, 3000)) << c.what;
    ::close(again);
}

INSTANTIATE_TEST_SUITE_P(Messages, NdiHostileSender, ::testing::ValuesIn(hostileCases), [](auto const& info) {
    // Test names may hold only letters, digits and underscores, so "width 100000" becomes
    // "width_100000". The cast is needed because isalnum is undefined for negative characters.
    std::string name = info.param.what;
    std::replace_if(
        name.begin(), name.end(), [](char ch) { return !std::isalnum(static_cast<unsigned char>(ch)); }, '_');
    return name;
});

// The port a finder reports for a source of this process.
std::uint16_t portOf(std::string const& name)
{
    FindSettings settings{true, nullptr, nullptr};
    Finder* finder = runtime().NDIlib_find_create_v2(&settings);
    std::uint16_t port = 0;
    // The result is ignored because port tells the same: it stays 0 when the source does not show
    // within 3 s, and callers have to treat 0 as not found.
    eventually(
        [&] {
            std::uint32_t count = 0;
            Source const* sources = runtime().NDIlib_find_get_current_sources(finder, &count);
            for (std::uint32_t i = 0; i < count; ++i) {
                if (name == sources[i].name) {
                    // The port is what follows the last colon, so colons within the host part do
                    // no harm: "host:5961" gives 5961.
                    char const* colon = std::strrchr(sources[i].address, ':');
                    port = colon != nullptr ? std::uint16_t(std::atoi(colon + 1)) : 0;
                }
            }
            return port != 0;
        },
        3000);
    runtime().NDIlib_find_destroy(finder);
    return port;
}

TEST(NdiHostileReceiver, TheSenderCountsOnlyClientsThatSayHelloAndDropsThoseThatSendGarbageOrMedia)
{
    TestSender sender("Guarded");
    std::uint16_t const port = portOf("Guarded");
    ASSERT_NE(port, 0);

    struct Case
    {
        char const* what;
        std::vector<std::uint8_t> bytes;
    };
    Case const cases[] = {
        {"garbage", std::vector<std::uint8_t>(256, 0x5A)},
        {"a 2 GB hello", header(wire::Type::Hello, 0x80000000u)},
        {"a picture to the sender", goodPicture(1)},
    };
    for (auto const& c : cases) {
        // A new connection for each case, as the sender closes the one before.
        int const fd = ndi_test_peer::connectTo(port);
        ASSERT_GE(fd, 0);
        ndi_test_peer::writeAll(fd, c.bytes);
        EXPECT_TRUE(ndi_test_peer::closedByPeer(fd, 3000)) << c.what;
        EXPECT_EQ(sender.connections(), 0) << c.what;
        ::close(fd);
    }

    // A bare client that connects and says nothing is not a receiver.
    int const silent = ndi_test_peer::connectTo(port);
    std::vector<std::uint8_t> hello;
    wire::encodeHello("raw", hello);
    // Both clients connect before either speaks, so a count of 2 after the first hello shows that
    // the hello is what counts and not the connection.
    int const first = ndi_test_peer::connectTo(port);
    int const second = ndi_test_peer::connectTo(port);
    ASSERT_TRUE(ndi_test_peer::writeAll(first, hello));
    EXPECT_TRUE(eventually([&] { return sender.connections() == 2; }, 2000));
    ASSERT_TRUE(ndi_test_peer::writeAll(second, hello));
    EXPECT_TRUE(eventually([&] { return sender.connections() == 4; }, 2000));
    ::close(first);
    EXPECT_TRUE(eventually([&] { return sender.connections() == 2; }, 2000));
    ::close(second);
    ::close(silent);
    EXPECT_TRUE(eventually([&] { return sender.connections() == 0; }, 2000));
}

// A peer that stops in the middle of a message, with the connection still open, would otherwise look connected
// for ever: to a receiver a sender that shows no picture, to a sender a viewer that never watches.
TEST(NdiStalledPeers, ConnectionsThatFallSilentMidMessageAreDroppedAfterFiveSeconds)
{
    ndi_test_peer::RawSender fake("Stalling sender");
    TestReceiver receiver("Stalling sender");
    int const toReceiver = fake.accept();
    ASSERT_GE(toReceiver, 0);
    auto picture = goodPicture(321);
    ASSERT_TRUE(ndi_test_peer::writeAll(toReceiver, picture));
    ASSERT_TRUE(eventually([&] { return receiver.number() == 321; }, 3000));
    // Half of a valid message: the header claims the whole picture, so the receiver goes on
    // waiting for the rest.
    picture.resize(picture.size() / 2);
    ASSERT_TRUE(ndi_test_peer::writeAll(toReceiver, picture));
    // The receiver's connection falls silent here, mid-picture.
    auto const stalled = Clock::now();

    TestSender sender("Stalled viewer");
    std::uint16_t const port = portOf("Stalled viewer");
    int const toSender = ndi_test_peer::connectTo(port);
    std::vector<std::uint8_t> hello;
    wire::encodeHello("stalls", hello);
    // Two bytes short, so the sender has a header and most of the payload but no complete hello.
    hello.resize(hello.size() - 2);
    ASSERT_TRUE(ndi_test_peer::writeAll(toSender, hello));
    // A hello cut short is no hello: not counted.
    std::this_thread::sleep_for(std::chrono::milliseconds(300));
    EXPECT_EQ(sender.connections(), 0);

    // The stall is still younger than the limit, so the connection must be counted here; without
    // this check a receiver that dropped it at once would be noticed only by the time below.
    EXPECT_EQ(receiver.connections(), 2);
    EXPECT_TRUE(eventually([&] { return receiver.connections() == 0; }, 8000));
    // The lower bound catches a limit that is too short, and the 8 s wait above one that is too
    // long.
    EXPECT_GT(secondsSince(stalled), 4.0);
    // The sender's client fell silent later than the receiver's connection did, so its own limit
    // may still have some way to run.
    EXPECT_TRUE(ndi_test_peer::closedByPeer(toSender, 3000));
    EXPECT_EQ(receiver.number(), 321) << "the last whole picture stays";
    ::close(toReceiver);
    ::close(toSender);
}

TEST(NdiConcurrency, APictureLentToTheSenderIsReadBeforeTheNextSendReturns)
{
    TestSender sender("Lent");
    TestReceiver receiver("Lent");
    ASSERT_EQ(sender.connections(5000), 2);

    std::atomic<bool> running{true};
    // Counts changes from a readable picture to an unreadable one. Captures before the first
    // picture give -1 as well and are kept out by the test of last.
    std::atomic<int> unreadable{0};
    std::atomic<int> seen{0};
    std::thread watcher([&] {
        int last = -1;
        while (running) {
            int const n = receiver.number();
            if (n != last) {
                if (n < 0 && last >= 0) {
                    ++unreadable;
                }
                if (n >= 0) {
                    ++seen;
                }
                last = n;
            }
            // Looks more often than the 5 ms between sends, so that few pictures pass unseen.
            std::this_thread::sleep_for(std::chrono::milliseconds(2));
        }
    });
    // Two pictures taking turns; the one a send gave back is scribbled over at once, as a caller may.
    Picture pictures[2];
    for (int n = 0; n < 150; ++n) {
        Picture& picture = pictures[n % 2];
        // Painting replaces the scribble from the round before, so a picture is whole whenever it
        // is lent.
        VideoFrame const frame = picture.frame(n);
        runtime().NDIlib_send_send_video_async_v2(sender.sender, &frame);
        // After the send of number 1 from the second picture, the first is free and is
        // overwritten. Had the sender still been reading it, the receiver would get a picture
        // without a number. In the very first round this picture has not been lent yet.
        Picture& returned = pictures[(n + 1) % 2];
        std::fill(returned.pixels.begin(), returned.pixels.end(), std::uint8_t(0x80));
        std::this_thread::sleep_for(std::chrono::milliseconds(5));
    }
    // A null frame gives the last one back too.
    runtime().NDIlib_send_send_video_async_v2(sender.sender, nullptr);
    std::fill(pictures[1].pixels.begin(), pictures[1].pixels.end(), std::uint8_t(0x80));
    std::fill(pictures[0].pixels.begin(), pictures[0].pixels.end(), std::uint8_t(0x80));
    // The last number is 149; 144 is enough, so up to five pictures at the end may be missed.
    EXPECT_TRUE(eventually([&] { return receiver.number() >= 149 - 5; }, 3000));
    running = false;
    watcher.join();
    EXPECT_EQ(unreadable.load(), 0);
    // Without pictures seen, the zero above would prove nothing.
    EXPECT_GT(seen.load(), 10);
}

TEST(NdiConcurrency, EntryPointsFromManyThreadsWhileSendersAndReceiversComeAndGo)
{
    std::atomic<bool> running{true};
    // Lives through all rounds and exists before the first sender, so it has to find and lose the
    // same name three times.
    TestReceiver steady("Churn");
    std::vector<std::thread> threads;
    // Pictures, sound and counts asked from three threads at once, as the receiver thread, the mixer and the UI do.
    // Each asks about once a millisecond: ThreadSanitizer orders the calls by their locks, not by how close they
    // come, and a thread that asked without a pause would take a whole core for the test's length.
    threads.emplace_back([&] {
        while (running) {
            steady.number();
            std::this_thread::sleep_for(std::chrono::milliseconds(1));
        }
    });
    threads.emplace_back([&] {
        while (running) {
            AudioFrame audio{};
            // 441 frames are 10 ms of sound, asked for far faster than real time, so the
            // synchroniser often has less than is wanted.
            runtime().NDIlib_framesync_capture_audio(steady.sync, &audio, 44100, 2, 441);
            runtime().NDIlib_framesync_free_audio(steady.sync, &audio);
            std::this_thread::sleep_for(std::chrono::milliseconds(1));
        }
    });
    threads.emplace_back([&] {
        while (running) {
            steady.connections();
            MetadataFrame frame{};
            // The wait of up to 5 ms paces this loop, so it has no sleep of its own.
            if (runtime().NDIlib_recv_capture_metadata(steady.receiver, &frame, 5)) {
                runtime().NDIlib_recv_free_metadata(steady.receiver, &frame);
            }
        }
    });
    // Finders made and read and dropped.
    threads.emplace_back([&] {
        while (running) {
            FindSettings settings{true, nullptr, nullptr};
            Finder* finder = runtime().NDIlib_find_create_v2(&settings);
            // Keeps each finder for about 100 ms, so that it is destroyed while sources are being
            // announced.
            for (int i = 0; i < 5; ++i) {
                sourceNames(finder);
                std::this_thread::sleep_for(std::chrono::milliseconds(20));
            }
            runtime().NDIlib_find_destroy(finder);
        }
    });

    // The sender comes and goes three times, with pictures and sound from two threads (serialised by a mutex, as
    // the output does); receivers of its own are made and destroyed while connected.
    for (int round = 0; round < 3; ++round) {
        auto sender = std::make_unique<TestSender>("Churn");
        sender->metadata("<round/>");
        std::mutex senderMutex;
        std::atomic<bool> feeding{true};
        std::thread video([&] {
            Picture pictures[2];
            for (int n = 0; feeding; ++n) {
                // The numbers of each round start at a new thousand, which lets the wait below
                // tell this round's pictures from the one held from the last. That holds as long
                // as a round sends fewer than 1000, which takes at least 5 s. Painting needs no
                // lock because the pictures belong to this thread alone.
                VideoFrame const frame = pictures[n % 2].frame(round * 1000 + n);
                {
                    std::lock_guard<std::mutex> lock(senderMutex);
                    runtime().NDIlib_send_send_video_async_v2(sender->sender, &frame);
                    runtime().NDIlib_send_get_no_connections(sender->sender, 0);
                }
                // A picture every 5 ms at most, as in the test above: while no receiver is connected a send returns
                // at once, and every picture costs its copies in the sender and in each receiver.
                std::this_thread::sleep_for(std::chrono::milliseconds(5));
            }
            // The audio thread may still be sending, so the closing null frame takes the lock too.
            // It has to be sent before the thread ends, because the pictures are its locals.
            std::lock_guard<std::mutex> lock(senderMutex);
            runtime().NDIlib_send_send_video_async_v2(sender->sender, nullptr);
        });
        std::thread audio([&] {
            std::vector<float> block(2 * 882, 0.25f);
            while (feeding) {
                AudioFrameInterleaved32f frame{44100, 2, 882, TimecodeSynthesize, block.data()};
                {
                    std::lock_guard<std::mutex> lock(senderMutex);
                    runtime().NDIlib_util_send_send_audio_interleaved_32f(sender->sender, &frame);
                }
                std::this_thread::sleep_for(std::chrono::milliseconds(10));
            }
        });
        EXPECT_TRUE(eventually([&] { return steady.number() >= round * 1000; }, 5000)) << "round " << round;
        for (int i = 0; i < 3; ++i) {
            TestReceiver passing("Churn");
            // Not checked: the aim is to destroy a receiver that is most likely connected while
            // pictures and sound flow.
            eventually([&] { return passing.connections() == 2; }, 3000);
        }
        // Both threads use the sender, the mutex and the flag by reference, so they are stopped
        // and joined before the sender is destroyed.
        feeding = false;
        video.join();
        audio.join();
        sender.reset();
        // Waits for the old connection to go before the next round opens a sender of the same
        // name, so each round starts from an unconnected receiver.
        EXPECT_TRUE(eventually([&] { return steady.connections() == 0; }, 3000));
    }
    // The threads use steady and running by reference, and destroying a thread that has not been
    // joined ends the program, so all are joined before the locals go.
    running = false;
    for (auto& thread : threads) {
        thread.join();
    }
}

} // namespace ndi_runtime_test

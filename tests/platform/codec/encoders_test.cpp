// The codec layer's encoders on their own: the H.264 encoder's waiting room (a dropped picture's key frame moves
// on to the next), its refusals, and the AAC encoder's packet out for every packet in from the very first.

#include "platform/codec/aac_encoder.h"
#include "platform/codec/h264_encoder.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <condition_variable>
#include <mutex>
#include <thread>
#include <vector>

using namespace std::chrono_literals;
using platform::codec::AacEncoder;
using platform::codec::H264Encoder;

namespace {

// What the H.264 encoder gives out, with its thread held in the first output until released.
struct HeldOutput
{
    // Guards all the fields below except the condition variable; the encoder's callbacks and the
    // test both touch them.
    std::mutex lock;
    std::condition_variable changed;
    std::vector<platform::codec::H264AccessUnit> units;
    int failures = 0;
    bool holding = true;
    // Stays true once set, even after release(): it tells that an output has been reached, not
    // that the thread is still waiting.
    bool held = false;

    H264Encoder::OutputHandler output()
    {
        return [this](platform::codec::H264AccessUnit&& unit) {
            std::unique_lock<std::mutex> guard(lock);
            held = true;
            changed.notify_all();
            // The wait gives up the lock while it sleeps, so isHeld() and release() can get in.
            // Nothing sets holding to true again, so after release() later units pass straight
            // through.
            changed.wait(guard, [this] { return !holding; });
            units.push_back(std::move(unit));
            changed.notify_all();
        };
    }
    H264Encoder::FailureHandler failure()
    {
        return [this](platform::codec::H264Failure) {
            std::lock_guard<std::mutex> guard(lock);
            ++failures;
        };
    }
    bool isHeld()
    {
        std::lock_guard<std::mutex> guard(lock);
        return held;
    }
    void release()
    {
        {
            std::lock_guard<std::mutex> guard(lock);
            holding = false;
        }
        changed.notify_all();
    }
};

platform::codec::H264Picture picture(std::vector<std::uint8_t> const& pixels, int width, int height,
                                     std::int64_t timestampMs, bool key = false)
{
    platform::codec::H264Picture p;
    // Points into the caller's vector and sets no owner, so the vector must stay alive and keep
    // its size for as long as the picture is in use.
    p.bgra = pixels.data();
    p.stride = width * 4;
    p.width = width;
    p.height = height;
    p.timestampMs = timestampMs;
    p.forceKeyFrame = key;
    return p;
}

} // namespace

// Holds the encoder's thread in its first output, so that the queue fills in a known way, then
// queues three pictures. The third pushes out the first, which had asked for a key frame. That
// request has to show up on the third picture, whose arrival caused the drop, and not on the
// second, which was already waiting.
TEST(CodecH264Encoder, ADroppedPictureHandsItsKeyFrameOnToTheNextAndAtMostTwoWait)
{
    int const width = 64;
    int const height = 48;
    std::vector<std::uint8_t> pixels(std::size_t(width) * height * 4, 0x80);
    // Declared outside the block, like the pixels, so that both outlive the encoder and its
    // thread.
    HeldOutput out;
    {
        H264Encoder encoder(out.output(), out.failure());
        // A shared_ptr made from nullptr with a deleter still runs the deleter. Being declared
        // after the encoder, it is destroyed first, so an ASSERT that returns early frees the held
        // thread before the encoder's destructor runs.
        std::shared_ptr<void> const releaseOnExit(nullptr, [&](void*) { out.release(); });
        platform::codec::H264Settings settings;
        settings.width = width;
        settings.height = height;
        settings.frameRate = 30;
        ASSERT_EQ(encoder.open("libx264", settings).outcome, platform::codec::H264OpenResult::Opened);
        // Until the first picture comes out and the encoder's thread is held there, each picture taken off the
        // queue before the next: then nothing waits but what comes below.
        std::int64_t time = 0;
        for (; time < 100 * 33; time += 33) {
            ASSERT_EQ(encoder.encode(picture(pixels, width, height, time)), H264Encoder::Queued::Accepted);
            auto const until = std::chrono::steady_clock::now() + 10s;
            bool held = false;
            // Ends in one of two ways: an output is held, or the picture has been taken in with
            // nothing out yet, and then the next one is fed.
            while (!(held = out.isHeld()) && encoder.pendingFrames() != 0) {
                ASSERT_LT(std::chrono::steady_clock::now(), until);
                std::this_thread::sleep_for(1ms);
            }
            if (held) {
                break;
            }
        }
        ASSERT_TRUE(out.isHeld());
        // The picture whose handling is held up still counts as pending, though it no longer waits
        // in the queue. That is why the limits below are written as one more than the number
        // waiting.
        EXPECT_EQ(encoder.pendingFrames(), 1);
        std::int64_t const keyed = time + 33;
        std::int64_t const plain = time + 66;
        std::int64_t const heir = time + 99;
        EXPECT_EQ(encoder.encode(picture(pixels, width, height, keyed, true)), H264Encoder::Queued::Accepted);
        EXPECT_EQ(encoder.encode(picture(pixels, width, height, plain)), H264Encoder::Queued::Accepted);
        // keyed and plain fill the waiting room, so keyed, the oldest, goes. DroppedOldest still
        // means that heir itself was taken.
        EXPECT_EQ(encoder.encode(picture(pixels, width, height, heir)), H264Encoder::Queued::DroppedOldest);
        EXPECT_LE(encoder.pendingFrames(), 1 + H264Encoder::maximalWaitingFrames);
        out.release();
        // The encoder holds pictures before the first comes out; more pictures push the two through. Each goes in
        // only once nothing waits, so that a slow encoder (as under ThreadSanitizer) drops none of them, the heir
        // above all.
        for (int i = 1; i <= H264Encoder::maximalFrameDelay + 2; ++i) {
            auto const until = std::chrono::steady_clock::now() + 10s;
            while (encoder.pendingFrames() > 1) {
                ASSERT_LT(std::chrono::steady_clock::now(), until);
                std::this_thread::sleep_for(1ms);
            }
            EXPECT_EQ(encoder.encode(picture(pixels, width, height, heir + 33 * i)), H264Encoder::Queued::Accepted);
        }
        // Held to the end of the block, so the loop below reads out.units with the encoder's
        // thread kept out; wait_for gives the lock up while it sleeps. guard is destroyed before
        // releaseOnExit, whose release() locks the same mutex.
        std::unique_lock<std::mutex> guard(out.lock);
        ASSERT_TRUE(out.changed.wait_for(guard, 20s, [&] {
            return std::any_of(out.units.begin(), out.units.end(),
                               [&](auto const& u) { return u.timestampMs == heir; });
        }));
        EXPECT_EQ(out.failures, 0);
        for (auto const& unit : out.units) {
            EXPECT_NE(unit.timestampMs, keyed) << "the dropped picture came out";
            if (unit.timestampMs == plain) {
                EXPECT_FALSE(unit.keyFrame);
            }
            if (unit.timestampMs == heir) {
                EXPECT_TRUE(unit.keyFrame) << "the key frame asked of the dropped picture was lost";
            }
        }
    }
}

// Takes one encoder through its states: refusing pictures while closed, failing to open twice,
// opening, and refusing unfit pictures while open. Each failing step differs from a working call
// in one respect, so the refusal can be put down to that.
TEST(CodecH264Encoder, RefusesPicturesItCannotTakeAndASecondOpen)
{
    std::vector<std::uint8_t> pixels(64 * 48 * 4, 0);
    H264Encoder encoder([](platform::codec::H264AccessUnit&&) {}, [](platform::codec::H264Failure) {});
    EXPECT_EQ(encoder.encode(picture(pixels, 64, 48, 0)), H264Encoder::Queued::Refused);
    platform::codec::H264Settings settings;
    settings.width = 64;
    settings.height = 48;
    platform::codec::H264OpenResult const missing = encoder.open("no-such-encoder", settings);
    EXPECT_EQ(missing.outcome, platform::codec::H264OpenResult::EncoderNotFound);
    EXPECT_NE(missing.status, 0);
    settings.width = 63;
    platform::codec::H264OpenResult const odd = encoder.open("libx264", settings);
    EXPECT_EQ(odd.outcome, platform::codec::H264OpenResult::OpenFailed);
    EXPECT_FALSE(H264Encoder::errorText(odd.status).empty());
    // A failed open leaves the encoder closed but usable, as the same object opens just below.
    EXPECT_FALSE(encoder.isOpen());
    settings.width = 64;
    platform::codec::H264OpenResult const opened = encoder.open("libx264", settings);
    ASSERT_EQ(opened.outcome, platform::codec::H264OpenResult::Opened);
    EXPECT_TRUE(opened.refused.empty());
    EXPECT_EQ(encoder.open("libx264", settings).outcome, platform::codec::H264OpenResult::OpenFailed);
    EXPECT_EQ(encoder.encode(picture(pixels, 32, 48, 0)), H264Encoder::Queued::Refused);
    auto narrow = picture(pixels, 64, 48, 0);
    // A row of 64 pixels of 4 bytes needs 256 bytes; this stride is one short.
    narrow.stride = 64 * 4 - 1;
    EXPECT_EQ(encoder.encode(narrow), H264Encoder::Queued::Refused);
    auto none = picture(pixels, 64, 48, 0);
    none.bgra = nullptr;
    EXPECT_EQ(encoder.encode(none), H264Encoder::Queued::Refused);
    // A fitting picture is still accepted, so neither the second open nor the refused pictures
    // disturbed the open encoder.
    EXPECT_EQ(encoder.encode(picture(pixels, 64, 48, 0)), H264Encoder::Queued::Accepted);
}

TEST(CodecAacEncoder, GivesAPacketForEveryPacketOfSoundFromTheFirst)
{
    AacEncoder encoder;
    std::vector<std::vector<std::uint8_t>> packets;
    auto keep = [&packets](std::uint8_t const* data, std::size_t size, std::int64_t) {
        packets.emplace_back(data, data + size);
    };
    std::vector<float> sound(2 * AacEncoder::framesPerPacket);
    EXPECT_NE(encoder.encode(sound.data(), AacEncoder::framesPerPacket, 0, keep), 0) << "encoded before it was opened";
    platform::codec::AacSettings settings;
    settings.bitRate = 128000;
    platform::codec::AacOpenResult const result = encoder.open(settings);
    ASSERT_TRUE(result.opened());
    EXPECT_EQ(result.rateStatus, 0);
    EXPECT_FALSE(encoder.open(settings).opened());
    EXPECT_TRUE(encoder.isOpen());
    for (int i = 0; i < 5; ++i) {
        for (std::size_t f = 0; f < AacEncoder::framesPerPacket; ++f) {
            // i * 1024 + f is the frame number within the whole sound, so the sine runs on across
            // packets: packet 2 starts at frame 2048.
            float const value = 0.3f * float(std::sin(2 * M_PI * 440.0 * double(i * 1024 + int(f)) / 44100.0));
            sound[2 * f] = value;
            // The right channel is the left one inverted, so the two channels carry different
            // samples.
            sound[2 * f + 1] = -value;
        }
        // 1024 frames at 44100 Hz last about 23.2 ms, so for these five packets i * 23 is the
        // start time rounded down to whole milliseconds.
        ASSERT_EQ(encoder.encode(sound.data(), AacEncoder::framesPerPacket, i * 23, keep), 0);
        // Counted in each round, so an encoder that held back its first packet fails at packet 0
        // and cannot make up for it later.
        ASSERT_EQ(packets.size(), std::size_t(i + 1)) << "packet " << i;
        EXPECT_FALSE(packets.back().empty()) << "packet " << i;
        EXPECT_LE(packets.back().size(), encoder.maximumPacketSize());
    }
}

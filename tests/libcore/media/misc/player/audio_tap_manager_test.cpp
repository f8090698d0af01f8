/*
 * Checks how AudioTapManager passes formats and sample blocks from a tap handle to the callback
 * registered for it, and when it stops doing so. Receiver records each call in atomics and can
 * park the calling thread inside the callback, while Block supplies a small stereo buffer list.
 * The first test runs on one thread and covers forwarding, rejected input and destruction; the
 * second parks a block in the callback and destroys the tap from another thread. Both use the
 * shared manager instance, so each test destroys the taps it creates.
 */
#include "libcore/media/misc/mac/audio_tap_manager.h"

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <future>
#include <mutex>
#include <thread>
#include <vector>

namespace audio_tap_manager_test {

using core::media::misc::mac::AudioBufferList;
using core::media::misc::mac::AudioStreamBasicDescription;
using core::media::misc::mac::AudioTapCallback;
using core::media::misc::mac::AudioTapManager;
using core::media::misc::mac::MTAudioProcessingTapRef;

// Counts what reaches it; a block may be held inside the callback until released.
class Receiver : public AudioTapCallback
{
public:
    void prepareForAudioSamples(AudioStreamBasicDescription const* format) override
    {
        rate = format->mSampleRate;
        ++prepared;
    }
    void receiveAudioSamples(long frameCount, AudioBufferList* buffers) override
    {
        // Reads the first float of the first buffer, or records 0 when the list has no buffers.
        firstValue = buffers->mNumberBuffers > 0 ? static_cast<float*>(buffers->mBuffers[0].mData)[0] : 0.0f;
        frames += frameCount;
        // Counted before the wait below, so a block that is still held already shows up in the
        // count.
        ++blocks;
        std::unique_lock<std::mutex> lock(mutex);
        inside = true;
        changed.notify_all();
        // Waiting releases the mutex, which lets the test see inside as true and later clear hold.
        // With hold false the predicate passes at once and the callback does not block.
        changed.wait(lock, [this] { return !hold; });
        inside = false;
    }

    std::atomic<int> prepared{0};
    std::atomic<int> blocks{0};
    std::atomic<long> frames{0};
    std::atomic<double> rate{0.0};
    std::atomic<float> firstValue{0.0f};
    // Guards hold and inside while other threads run; the atomics above are read without it.
    std::mutex mutex;
    std::condition_variable changed;
    bool hold = false;
    bool inside = false;
};

// Two one-channel buffers of 64 floats, 256 bytes each. The list points into this object's own
// vectors, so the block must outlive every call that uses it, and a copy would still point at the
// original's samples.
struct Block
{
    Block()
    {
        list.mNumberBuffers = 2;
        for (int c = 0; c < 2; ++c) {
            list.mBuffers[c].mNumberChannels = 1;
            list.mBuffers[c].mDataByteSize = sizeof(float) * 64;
            list.mBuffers[c].mData = samples[c].data();
        }
        samples[0][0] = 0.5f;
    }
    std::vector<float> samples[2] = {std::vector<float>(64), std::vector<float>(64)};
    AudioBufferList list;
};

// Formats and blocks reach a live tap unchanged; nothing reaches a destroyed one, whose holder may still call.
TEST(AudioTapManager, ForwardsOnlyWhileTheTapIsRegistered)
{
    AudioTapManager& manager = AudioTapManager::instance();
    EXPECT_EQ(&manager, &AudioTapManager::instance());
    EXPECT_EQ(manager.createAudioTap(nullptr), nullptr);

    Receiver receiver;
    MTAudioProcessingTapRef const tap = manager.createAudioTap(&receiver);
    ASSERT_NE(tap, nullptr);
    AudioStreamBasicDescription format;
    format.mSampleRate = 48000;
    format.mChannelsPerFrame = 2;
    manager.prepareForAudioSamples(tap, &format);
    EXPECT_EQ(receiver.prepared, 1);
    EXPECT_EQ(receiver.rate, 48000.0);

    Block block;
    // Starts at -1, and flags at 7, so the later checks for 64 and 0 prove that the call wrote
    // both.
    long framesOut = -1;
    std::uint32_t flags = 7;
    manager.processAudioSamples(tap, 64, &block.list, &framesOut, &flags);
    EXPECT_EQ(receiver.blocks, 1);
    EXPECT_EQ(receiver.frames, 64);
    EXPECT_EQ(receiver.firstValue, 0.5f);
    EXPECT_EQ(framesOut, 64);
    EXPECT_EQ(flags, 0u);
    EXPECT_EQ(block.samples[0][0], 0.5f) << "the source sound is left as it was";

    // A block that cannot be fetched is not forwarded.
    manager.processAudioSamples(tap, 64, nullptr, &framesOut, &flags);
    EXPECT_EQ(framesOut, 0);
    manager.processAudioSamples(tap, -1, &block.list, &framesOut, &flags);
    EXPECT_EQ(receiver.blocks, 1);

    // Two taps are independent.
    Receiver other;
    MTAudioProcessingTapRef const second = manager.createAudioTap(&other);
    manager.destroyAudioTap(tap);
    manager.processAudioSamples(tap, 64, &block.list, &framesOut, &flags);
    manager.prepareForAudioSamples(tap, &format);
    EXPECT_EQ(receiver.blocks, 1);
    EXPECT_EQ(receiver.prepared, 1);
    manager.processAudioSamples(second, 32, &block.list, &framesOut, &flags);
    EXPECT_EQ(other.blocks, 1);
    manager.destroyAudioTap(second);
    manager.destroyAudioTap(second); // a second time does nothing
    manager.destroyAudioTap(nullptr);
}

// Destroying a tap while its block is inside the callback waits for that block; later blocks are not forwarded.
TEST(AudioTapManager, DestroyWaitsForTheBlockInsideTheCallback)
{
    AudioTapManager& manager = AudioTapManager::instance();
    Receiver receiver;
    // Set before the audio thread starts, so no lock is needed here.
    receiver.hold = true;
    MTAudioProcessingTapRef const tap = manager.createAudioTap(&receiver);
    Block block;

    std::thread audio([&] {
        long framesOut = 0;
        std::uint32_t flags = 0;
        manager.processAudioSamples(tap, 64, &block.list, &framesOut, &flags);
    });
    {
        std::unique_lock<std::mutex> lock(receiver.mutex);
        // The predicate also covers a callback that entered before this wait began, whose
        // notification would otherwise be missed.
        ASSERT_TRUE(receiver.changed.wait_for(lock, std::chrono::seconds(5), [&] { return receiver.inside; }));
    }
    std::atomic<bool> destroyed{false};
    std::thread owner([&] {
        manager.destroyAudioTap(tap);
        destroyed = true;
    });
    // Gives the owner thread time to reach destroyAudioTap; an early return would set destroyed
    // within this pause.
    std::this_thread::sleep_for(std::chrono::milliseconds(200));
    EXPECT_FALSE(destroyed) << "destroyAudioTap returned while a block was inside the callback";
    {
        // Changed under the mutex so the callback cannot miss the wake-up between testing hold and
        // going to sleep.
        std::lock_guard<std::mutex> lock(receiver.mutex);
        receiver.hold = false;
    }
    receiver.changed.notify_all();
    owner.join();
    audio.join();
    EXPECT_TRUE(destroyed);
    // Both threads are joined, so inside can be read without the lock.
    EXPECT_FALSE(receiver.inside);

    // The audio thread still holds the tap and calls again: nothing reaches the callback.
    std::thread late([&] {
        for (int i = 0; i < 100; ++i) {
            long framesOut = 0;
            std::uint32_t flags = 0;
            manager.processAudioSamples(tap, 64, &block.list, &framesOut, &flags);
        }
    });
    late.join();
    // The one block is the held one; the 100 late calls add none.
    EXPECT_EQ(receiver.blocks, 1);
}

} // namespace audio_tap_manager_test

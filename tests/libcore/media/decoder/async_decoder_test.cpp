// The asynchronous decoder and the factories: buffers are copied and decoded in order on one worker thread; a
// producer that outruns the decoder loses the oldest buffers, and an H.264 stream then waits for a point it can
// decode from; destruction frees what still waits without decoding it.

#include "libcore/media/decoder/async_decoder.h"
#include "libcore/media/decoder/decoder_factory.h"
#include "libcore/media/decoder/g711_decoder.h"
#include "libcore/media/decoder/h264_decoder.h"
#include "libcore/media/decoder/hw_jpeg_decoder.h"
#include "tests/libcore/media/decoder/decoder_fixtures.h"

#include <gtest/gtest.h>

#include <condition_variable>
#include <cstdlib>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

using namespace std::chrono_literals;
using core::media::Codec;
using core::media::decoder::AsyncDecoder;
using core::media::decoder::IDecoder;

namespace {

// What the worker handed a decoder: the bytes, the time and the thread. The first call can be held until let go,
// to stall the worker while a producer queues.
struct Calls
{
    std::mutex mutex;
    std::condition_variable changed;
    std::vector<std::string> buffers;
    std::vector<unsigned long> timestamps;
    std::vector<std::thread::id> threads;
    bool holdFirst = false;
    bool entered = false;
    int destroyed = 0;

    bool waitFor(std::size_t count)
    {
        std::unique_lock<std::mutex> lock(mutex);
        return changed.wait_for(lock, 20s, [&] { return buffers.size() >= count; });
    }
    bool waitEntered()
    {
        std::unique_lock<std::mutex> lock(mutex);
        return changed.wait_for(lock, 20s, [&] { return entered; });
    }
    void letGo()
    {
        std::lock_guard<std::mutex> lock(mutex);
        holdFirst = false;
        changed.notify_all();
    }
};

class RecordingDecoder : public IDecoder
{
public:
    RecordingDecoder(Calls* calls, Codec codec, bool owning) : m_calls(calls), m_codec(codec), m_owning(owning) {}
    ~RecordingDecoder() override
    {
        std::lock_guard<std::mutex> lock(m_calls->mutex);
        ++m_calls->destroyed;
    }

    Codec codec() const override { return m_codec; }
    bool takesBufferOwnership() const override { return m_owning; }
    void decompress(unsigned char const* data, unsigned int size, unsigned long timestamp) override
    {
        std::unique_lock<std::mutex> lock(m_calls->mutex);
        m_calls->buffers.emplace_back(reinterpret_cast<char const*>(data), size);
        m_calls->timestamps.push_back(timestamp);
        m_calls->threads.push_back(std::this_thread::get_id());
        m_calls->entered = true;
        m_calls->changed.notify_all();
        m_calls->changed.wait(lock, [&] { return !m_calls->holdFirst; });
        lock.unlock();
        if (m_owning) {
            // The buffer is ours: it came from malloc.
            std::free(const_cast<unsigned char*>(data));
        }
        if (timestamp == 666) {
            throw std::runtime_error("a decoder that throws");
        }
    }

private:
    Calls* m_calls;
    Codec m_codec;
    bool m_owning;
};

void queue(IDecoder& decoder, std::string const& bytes, unsigned long timestamp)
{
    decoder.decompress(reinterpret_cast<unsigned char const*>(bytes.data()), unsigned(bytes.size()), timestamp);
}

// An Annex B buffer of one unit of the type.
std::string unit(int type, int tag)
{
    return std::string("\0\0\0\1", 4) + char(0x60 | type) + char(tag);
}

} // namespace

TEST(AsyncDecoderTest, DecodesCopiesInOrderOnOneWorkerThread)
{
    Calls calls;
    {
        AsyncDecoder decoder(std::make_unique<RecordingDecoder>(&calls, Codec::PCMU, false));
        EXPECT_EQ(decoder.codec(), Codec::PCMU);
        EXPECT_FALSE(decoder.takesBufferOwnership());
        for (int i = 0; i < 5; ++i) {
            std::string bytes = "buffer " + std::to_string(i);
            queue(decoder, bytes, 100 + i);
            // The caller's buffer is its own again at once.
            bytes.assign(bytes.size(), '#');
        }
        queue(decoder, "", 7);
        ASSERT_TRUE(calls.waitFor(6));
    }
    EXPECT_EQ(calls.buffers,
              (std::vector<std::string>{"buffer 0", "buffer 1", "buffer 2", "buffer 3", "buffer 4", ""}));
    EXPECT_EQ(calls.timestamps, (std::vector<unsigned long>{100, 101, 102, 103, 104, 7}));
    EXPECT_NE(calls.threads[0], std::this_thread::get_id());
    EXPECT_EQ(std::count(calls.threads.begin(), calls.threads.end(), calls.threads[0]), 6);
    EXPECT_EQ(calls.destroyed, 1);
}

// 40 buffers while the decoder is stuck in the first: the oldest 7 of the waiting ones are lost, the newest 33
// follow in order. Also for a decoder that takes the buffers over, and one that throws.
TEST(AsyncDecoderTest, AProducerThatOutrunsTheDecoderLosesTheOldestBuffers)
{
    for (bool owning : {false, true}) {
        SCOPED_TRACE(owning ? "the decoder frees the buffers" : "the worker frees the buffers");
        Calls calls;
        calls.holdFirst = true;
        AsyncDecoder decoder(std::make_unique<RecordingDecoder>(&calls, Codec::JPEG, owning));
        queue(decoder, "first", 666);
        ASSERT_TRUE(calls.waitEntered());
        for (int i = 0; i < 40; ++i) {
            queue(decoder, "picture " + std::to_string(i), unsigned(i));
        }
        calls.letGo();
        ASSERT_TRUE(calls.waitFor(34));
        std::this_thread::sleep_for(50ms);
        std::lock_guard<std::mutex> lock(calls.mutex);
        ASSERT_EQ(calls.timestamps.size(), 34u);
        EXPECT_EQ(calls.timestamps.front(), 666u);
        for (std::size_t i = 1; i < calls.timestamps.size(); ++i) {
            EXPECT_EQ(calls.timestamps[i], 6 + i) << "the first 7 waiting are dropped";
        }
    }
    EXPECT_EQ(AsyncDecoder::maximalQueueLength, 33);
}

// After a loss, H.264 buffers that refer to pictures the decoder never saw are skipped up to the next buffer with
// an IDR slice or a parameter set; without a loss nothing is skipped.
TEST(AsyncDecoderTest, AfterALossAnH264StreamResumesAtTheNextKeyFrameOrParameterSet)
{
    struct Case
    {
        char const* what;
        int resumeType;
    } const cases[] = {{"an IDR slice", 5}, {"a sequence parameter set", 7}, {"a picture parameter set", 8}};
    for (Case const& c : cases) {
        SCOPED_TRACE(c.what);
        Calls calls;
        calls.holdFirst = true;
        AsyncDecoder decoder(std::make_unique<RecordingDecoder>(&calls, Codec::H264, false));
        queue(decoder, unit(5, 0), 0);
        ASSERT_TRUE(calls.waitEntered());
        // 36 waiting: 3 dropped; 30 non-IDR slices then the resume point and two slices after it.
        for (int i = 1; i <= 33; ++i) {
            queue(decoder, unit(1, i), unsigned(i));
        }
        queue(decoder, std::string("\0\0\0\1\x09\xf0", 6) + unit(c.resumeType, 34), 34);
        queue(decoder, unit(1, 35), 35);
        queue(decoder, unit(1, 36), 36);
        calls.letGo();
        ASSERT_TRUE(calls.waitFor(4));
        std::this_thread::sleep_for(50ms);
        std::lock_guard<std::mutex> lock(calls.mutex);
        EXPECT_EQ(calls.timestamps, (std::vector<unsigned long>{0, 34, 35, 36}));
    }

    // Without a loss every buffer is decoded, slices without a key frame too.
    Calls calls;
    AsyncDecoder decoder(std::make_unique<RecordingDecoder>(&calls, Codec::H264, false));
    for (int i = 0; i < 10; ++i) {
        queue(decoder, unit(1, i), unsigned(i));
    }
    ASSERT_TRUE(calls.waitFor(10));
}

TEST(AsyncDecoderTest, DestructionFreesWaitingBuffersWithoutDecodingThem)
{
    Calls calls;
    std::thread release;
    {
        calls.holdFirst = true;
        AsyncDecoder decoder(std::make_unique<RecordingDecoder>(&calls, Codec::JPEG, true));
        queue(decoder, "being decoded", 1);
        ASSERT_TRUE(calls.waitEntered());
        for (int i = 0; i < 20; ++i) {
            queue(decoder, "waiting", 2);
        }
        release = std::thread([&calls] {
            std::this_thread::sleep_for(50ms);
            calls.letGo();
        });
    }
    release.join();
    EXPECT_EQ(calls.buffers, (std::vector<std::string>{"being decoded"}));
    EXPECT_EQ(calls.destroyed, 1);
}

TEST(DecoderFactoryTest, MakesTheDecoderOfEachCodecAndNoneForOthers)
{
    decoder_test::Receiver receiver;
    struct Case
    {
        Codec codec;
        bool video;
        bool made;
    } const cases[] = {
        {Codec::H264, true, true},   {Codec::JPEG, true, true},     {Codec::AAC, true, false},
        {Codec::PCMU, true, false},  {Codec::Unknown, true, false}, {Codec::PCMU, false, true},
        {Codec::H264, false, false}, {Codec::AAC, false, false},    {Codec::JPEG, false, false},
    };
    for (Case const& c : cases) {
        SCOPED_TRACE(core::media::codecName(c.codec).toStdString() + (c.video ? " video" : " audio"));
        for (bool async : {false, true}) {
            std::unique_ptr<IDecoder> decoder;
            if (c.video) {
                decoder = async ? core::media::decoder::createAsyncVideoDecoder(c.codec, &receiver, false)
                                : core::media::decoder::createVideoDecoder(c.codec, &receiver, false);
            } else {
                decoder = async ? core::media::decoder::createAsyncAudioDecoder(c.codec, &receiver)
                                : core::media::decoder::createAudioDecoder(c.codec, &receiver);
            }
            ASSERT_EQ(bool(decoder), c.made);
            if (!decoder) {
                continue;
            }
            EXPECT_EQ(decoder->codec(), c.codec);
            EXPECT_EQ(dynamic_cast<AsyncDecoder*>(decoder.get()) != nullptr, async);
            EXPECT_EQ(decoder->takesBufferOwnership(), !async && c.codec == Codec::JPEG);
        }
    }
}

// The asynchronous µ-law decoder from the factory: 160 bytes, 20 ms of sound, come out as 882 stereo frames at
// 44100 Hz on the worker thread.
TEST(DecoderFactoryTest, AsyncAudioDecoderDeliversStereoAt44100)
{
    decoder_test::Receiver receiver;
    auto decoder = core::media::decoder::createAsyncAudioDecoder(Codec::PCMU, &receiver);
    ASSERT_TRUE(decoder);
    std::vector<unsigned char> silence(160, 0xff);
    decoder->decompress(silence.data(), unsigned(silence.size()), 4321);
    ASSERT_TRUE(receiver.waitForAudio(1));
    auto const blocks = receiver.audio();
    ASSERT_EQ(blocks[0].size(), 882u * 2);
    EXPECT_TRUE(std::all_of(blocks[0].begin(), blocks[0].end(), [](float v) { return v == 0.0f; }));
    EXPECT_EQ(receiver.audioTimestamps()[0], 4321u);
}

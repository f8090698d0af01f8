// A plug-in with the transport's entry points whose channel calls its handler back from a thread of its own, as
// fast as it can, from its making until deleteChannel, which joins the thread: the local description is ready, ICE
// connects, and pictures, candidates and errors keep coming; readAudio calls back on the caller's thread.
// vz_calling_back_counts hands the test how many callbacks ran and whether one ran after the channel was deleted;
// the vz_sent_ functions tell what the channel was given to send: the pictures' sizes and times, the sound's
// blocks and the first value of the last one.

#include "platform/p2p/pocket_stage_interface.h"

#include <atomic>
#include <cstdint>
#include <mutex>
#include <thread>
#include <vector>

// Runs one channel at a time: making it starts a thread that calls the handler round after round,
// and deleting it stops and joins that thread. Callbacks from this thread and from readAudio both
// go through callBack, which lets one run at a time and counts it. What the program sends takes a
// separate path into a record under sentMutex, tied to no channel, so it outlives deleteChannel
// until vz_sent_clear. The macro gives each entry point an unmangled, visible name, so it can be
// looked up by name in the loaded library.
#define VZ_STUB_EXPORT extern "C" __attribute__((visibility("default")))

namespace {

// A reader gets this struct by pointer, so its own declaration must match the order and types
// here. The fields are atomic because they are read while the channel's thread counts, and nothing
// here resets them.
struct Counts
{
    std::atomic<int> callbacks{0};
    std::atomic<int> afterDeletion{0};
    std::atomic<int> channels{0};
};

Counts counts;

struct Channel
{
    PocketStageChannelHandler* handler = nullptr;
    std::atomic<bool> running{true};
    std::atomic<bool> deleted{false};
    std::mutex callbackMutex;
    std::thread thread;

    // The lock is held while the handler runs, so a handler that calls readAudio from inside a
    // callback would lock callbackMutex twice and hang.
    template <typename Call> void callBack(Call&& call)
    {
        std::lock_guard<std::mutex> lock(callbackMutex);
        if (deleted) {
            ++counts.afterDeletion;
            return;
        }
        ++counts.callbacks;
        call(*handler);
    }

    void run()
    {
        std::vector<uint8_t> pixels(16 * 8 * 4, 200);
        callBack([](PocketStageChannelHandler& h) { h.onICEStateChanged(PocketStageICEStateLocalDescriptionReady); });
        callBack([](PocketStageChannelHandler& h) { h.onICEStateChanged(PocketStageICEStateConnected); });
        // running is read once a round, so a round already begun still delivers its picture, its
        // candidate and any error. The two state callbacks above come even when the channel is
        // deleted at once.
        for (int round = 0; running; ++round) {
            // The frame and the candidate live on this thread's stack for one round, so a handler
            // that keeps them must copy. The round number goes in as the last field: 0, 1, 2 and
            // so on.
            PocketStageVideoFrame const frame{pixels.data(), int32_t(pixels.size()), 16, 8, PocketStageVideoFormatBGRA,
                                              round};
            callBack([&](PocketStageChannelHandler& h) { h.onVideoFrame(&frame); });
            PocketStageICECandidate const candidate{"0", 0, "candidate:1 1 udp 1 10.0.0.1 9 typ host"};
            callBack([&](PocketStageChannelHandler& h) { h.onICECandidate(&candidate); });
            // The first error comes in round 49, after 50 pictures, the next in round 99.
            if (round % 50 == 49)
                callBack([](PocketStageChannelHandler& h) { h.onError(99); });
            std::this_thread::yield();
        }
    }
};

std::mutex channelsMutex;
Channel* channel = nullptr;

struct SentPicture
{
    int32_t width;
    int32_t height;
    int64_t timestampNs;
};
std::mutex sentMutex;
std::vector<SentPicture> sentPictures;
int sentSoundBlocks = 0;
int16_t lastSoundValue = 0;

} // namespace

VZ_STUB_EXPORT int vz_sent_video_count()
{
    std::lock_guard<std::mutex> lock(sentMutex);
    return int(sentPictures.size());
}

// false past the last picture.
VZ_STUB_EXPORT bool vz_sent_video(int index, int32_t* width, int32_t* height, int64_t* timestampNs)
{
    std::lock_guard<std::mutex> lock(sentMutex);
    // A refused index leaves the three outputs untouched: with two pictures stored, 0 and 1 pass,
    // 2 and -1 do not.
    if (index < 0 || std::size_t(index) >= sentPictures.size())
        return false;
    *width = sentPictures[std::size_t(index)].width;
    *height = sentPictures[std::size_t(index)].height;
    *timestampNs = sentPictures[std::size_t(index)].timestampNs;
    return true;
}

VZ_STUB_EXPORT int vz_sent_audio_blocks()
{
    std::lock_guard<std::mutex> lock(sentMutex);
    return sentSoundBlocks;
}

VZ_STUB_EXPORT int16_t vz_last_sent_audio_value()
{
    std::lock_guard<std::mutex> lock(sentMutex);
    return lastSoundValue;
}

VZ_STUB_EXPORT void vz_sent_clear()
{
    std::lock_guard<std::mutex> lock(sentMutex);
    sentPictures.clear();
    sentSoundBlocks = 0;
    lastSoundValue = 0;
}

VZ_STUB_EXPORT Counts* vz_calling_back_counts()
{
    return &counts;
}

VZ_STUB_EXPORT void initializePocketStageFactory() {}
VZ_STUB_EXPORT void deinitializePocketStageFactory() {}
VZ_STUB_EXPORT bool needICEServers()
{
    return false;
}
VZ_STUB_EXPORT void setStunHost(char const*) {}
VZ_STUB_EXPORT void setTurnHost(char const*, char const*, char const*) {}
VZ_STUB_EXPORT int createChannel(PocketStageChannelContext*, PocketStageChannelMode, int)
{
    return -1;
}
VZ_STUB_EXPORT int createChannelWithConfig(PocketStageChannelContext* context, PocketStageChannelConfig*)
{
    std::lock_guard<std::mutex> lock(channelsMutex);
    if (channel)
        return -1;
    channel = new Channel;
    // The handler and the id are set before the thread starts, since its first callback may come
    // at once.
    channel->handler = context->handler;
    context->id = 1;
    ++counts.channels;
    // The pointer is captured by value, because deleteChannel clears the global while the thread
    // may still be running.
    channel->thread = std::thread([made = channel] { made->run(); });
    return 1;
}
VZ_STUB_EXPORT void deleteChannel(PocketStageChannelContext* context)
{
    Channel* gone = nullptr;
    {
        std::lock_guard<std::mutex> lock(channelsMutex);
        if (context->id != 1 || !channel)
            return;
        // Taking the pointer out under the lock makes a second call return early, and a readAudio
        // in progress finishes first. The join waits for the running callback, so this must not be
        // called from the channel's own thread.
        gone = channel;
        channel = nullptr;
    }
    gone->running = false;
    gone->thread.join();
    {
        std::lock_guard<std::mutex> lock(gone->callbackMutex);
        gone->deleted = true;
    }
    delete gone;
}
VZ_STUB_EXPORT int setRemoteSDP(PocketStageChannelContext*, PocketStageSessionDescription)
{
    return 0;
}
VZ_STUB_EXPORT PocketStageSessionDescription getLocalSDP(PocketStageChannelContext*)
{
    return {"offer", "v=0\r\no=- 1 1 IN IP4 0.0.0.0\r\ns=-\r\nt=0 0\r\n"};
}
VZ_STUB_EXPORT bool setRemoteICECandidate(PocketStageChannelContext*, PocketStageICECandidate*)
{
    return true;
}
VZ_STUB_EXPORT void getStats(PocketStageChannelContext*) {}
VZ_STUB_EXPORT void readAudio(PocketStageChannelContext* context, unsigned samples)
{
    std::lock_guard<std::mutex> lock(channelsMutex);
    if (context->id != 1 || !channel)
        return;
    // Two values per sample, one for each channel: 441 samples make 882 values, all 100.
    // channelsMutex stays held through the callback, so the channel cannot be deleted meanwhile.
    std::vector<int16_t> sound(std::size_t(samples) * 2, 100);
    PocketStageAudioFrame const frame{sound.data(), samples, 2, 44100, 0};
    channel->callBack([&](PocketStageChannelHandler& h) { h.onAudioFrame(&frame); });
}
VZ_STUB_EXPORT void sendVideo(PocketStageChannelContext*, PocketStageVideoFrame const* frame)
{
    std::lock_guard<std::mutex> lock(sentMutex);
    sentPictures.push_back({frame->width, frame->height, frame->timestampNs});
}
VZ_STUB_EXPORT void sendAudio(PocketStageChannelContext*, PocketStageAudioFrame const* frame)
{
    std::lock_guard<std::mutex> lock(sentMutex);
    // An empty block counts too, but leaves the last value as it was.
    ++sentSoundBlocks;
    if (frame->samples && frame->samplesPerChannel > 0)
        lastSoundValue = frame->samples[0];
}

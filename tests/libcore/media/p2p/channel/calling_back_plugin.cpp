// A transport plug-in for the channel's concurrency test: each channel it makes calls its handler back from a thread
// of its own as fast as it can (the local description, ICE connected, then pictures, sound, candidates and, now and
// then, an error of a kind the channel does not know and ICE connected once more), and readAudio calls back on the
// caller's thread, as the real plug-in does. Like the real one, deleteChannel returns only once no callback of the
// channel runs any more, and none comes after.

#include "platform/p2p/pocket_stage_interface.h"

#include <atomic>
#include <chrono>
#include <map>
#include <memory>
#include <mutex>
#include <thread>
#include <vector>

#define VZ_CALLBACK_EXPORT extern "C" __attribute__((visibility("default")))

namespace {

constexpr int kSide = 64;
constexpr unsigned kBlock = 882;

// How many times a channel reported ICE connected again, for the test to know that one is queued.
std::atomic<int> iceReports{0};

struct CallingChannel
{
    PocketStageChannelHandler* handler = nullptr;
    // Held across every callback, so that deleteChannel waits for one under way.
    std::mutex callbacks;
    bool open = true;
    std::atomic<bool> running{true};
    std::thread thread;
    std::vector<uint8_t> pixels = std::vector<uint8_t>(std::size_t(kSide) * kSide * 4, 128);
    std::vector<int16_t> sound = std::vector<int16_t>(kBlock * 2, 1000);

    template <typename Call> void callBack(Call&& call)
    {
        std::lock_guard<std::mutex> lock(callbacks);
        if (open)
            call(handler);
    }

    void run()
    {
        callBack([](PocketStageChannelHandler* h) { h->onICEStateChanged(PocketStageICEStateLocalDescriptionReady); });
        callBack([](PocketStageChannelHandler* h) { h->onICEStateChanged(PocketStageICEStateConnected); });
        for (int64_t n = 0; running; ++n) {
            callBack([&](PocketStageChannelHandler* h) {
                PocketStageVideoFrame const frame{pixels.data(), int32_t(pixels.size()),     kSide,
                                                  kSide,         PocketStageVideoFormatBGRA, n * 33000000};
                h->onVideoFrame(&frame);
            });
            callBack([&](PocketStageChannelHandler* h) {
                PocketStageAudioFrame const frame{sound.data(), kBlock, 2, 44100, 0};
                h->onAudioFrame(&frame);
            });
            if (n % 16 == 0)
                callBack([](PocketStageChannelHandler* h) {
                    PocketStageICECandidate const candidate{"0", 0, "candidate:1 1 udp 1 10.203.0.1 5000 typ host"};
                    h->onICECandidate(&candidate);
                });
            if (n % 64 == 63)
                callBack([](PocketStageChannelHandler* h) { h->onError(7); });
            // Reports that are still queued for the channel's thread when it is torn down.
            if (n % 64 == 31)
                callBack([](PocketStageChannelHandler* h) {
                    h->onICEStateChanged(PocketStageICEStateConnected);
                    ++iceReports;
                });
            std::this_thread::sleep_for(std::chrono::milliseconds(1));
        }
    }
};

std::mutex channelsMutex;
std::map<int32_t, std::shared_ptr<CallingChannel>> channels;
int32_t nextId = 1;

std::shared_ptr<CallingChannel> find(PocketStageChannelContext const* context)
{
    std::lock_guard<std::mutex> lock(channelsMutex);
    auto const found = channels.find(context->id);
    return found == channels.end() ? nullptr : found->second;
}

} // namespace

VZ_CALLBACK_EXPORT std::atomic<int>* vz_calling_back_ice_reports()
{
    return &iceReports;
}

VZ_CALLBACK_EXPORT void initializePocketStageFactory() {}
VZ_CALLBACK_EXPORT void deinitializePocketStageFactory() {}
VZ_CALLBACK_EXPORT bool needICEServers()
{
    return true;
}
VZ_CALLBACK_EXPORT void setStunHost(char const*) {}
VZ_CALLBACK_EXPORT void setTurnHost(char const*, char const*, char const*) {}
VZ_CALLBACK_EXPORT int createChannel(PocketStageChannelContext*, PocketStageChannelMode, int)
{
    return -1;
}
VZ_CALLBACK_EXPORT int createChannelWithConfig(PocketStageChannelContext* context, PocketStageChannelConfig*)
{
    auto channel = std::make_shared<CallingChannel>();
    channel->handler = context->handler;
    {
        std::lock_guard<std::mutex> lock(channelsMutex);
        context->id = nextId++;
        channels[context->id] = channel;
    }
    channel->thread = std::thread([channel] { channel->run(); });
    return context->id;
}
VZ_CALLBACK_EXPORT void deleteChannel(PocketStageChannelContext* context)
{
    std::shared_ptr<CallingChannel> channel;
    {
        std::lock_guard<std::mutex> lock(channelsMutex);
        auto const found = channels.find(context->id);
        if (found == channels.end())
            return;
        channel = found->second;
        channels.erase(found);
    }
    {
        std::lock_guard<std::mutex> lock(channel->callbacks);
        channel->open = false;
    }
    channel->running = false;
    channel->thread.join();
}
VZ_CALLBACK_EXPORT int setRemoteSDP(PocketStageChannelContext*, PocketStageSessionDescription)
{
    return 0;
}
VZ_CALLBACK_EXPORT PocketStageSessionDescription getLocalSDP(PocketStageChannelContext*)
{
    return {"offer", "v=0\r\ns=-\r\nt=0 0\r\n"};
}
VZ_CALLBACK_EXPORT bool setRemoteICECandidate(PocketStageChannelContext*, PocketStageICECandidate*)
{
    return true;
}
VZ_CALLBACK_EXPORT void getStats(PocketStageChannelContext*) {}
VZ_CALLBACK_EXPORT void readAudio(PocketStageChannelContext* context, unsigned samples)
{
    std::shared_ptr<CallingChannel> const channel = find(context);
    if (!channel)
        return;
    std::vector<int16_t> sound(std::size_t(samples) * 2, 500);
    channel->callBack([&](PocketStageChannelHandler* h) {
        PocketStageAudioFrame const frame{sound.data(), samples, 2, 44100, 0};
        h->onAudioFrame(&frame);
    });
}
VZ_CALLBACK_EXPORT void sendVideo(PocketStageChannelContext*, PocketStageVideoFrame const*) {}
VZ_CALLBACK_EXPORT void sendAudio(PocketStageChannelContext*, PocketStageAudioFrame const*) {}

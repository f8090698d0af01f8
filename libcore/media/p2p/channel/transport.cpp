#include "libcore/media/p2p/channel/transport.h"

#include "libcore/media/p2p/channel/api.h"

#include <atomic>
#include <mutex>

namespace core::media::p2p::channel::transport {

namespace {

// The first call may come from the audio thread (readAudio of a phone link that is still connecting) as well as
// from the UI thread, so the API is made under the lock, and taken down under it. The calls themselves run
// without it: the plug-in calls back on its own threads, and a callback may call in again. The owners end their
// channels (and their sending threads) before deinitialize().
std::mutex& apiMutex()
{
    static std::mutex instance;
    return instance;
}

std::atomic<API*> current{nullptr};
QString pluginPathOverride;

API& api()
{
    if (API* const ready = current.load(std::memory_order_acquire))
        return *ready;
    std::lock_guard<std::mutex> lock(apiMutex());
    if (API* const ready = current.load(std::memory_order_acquire))
        return *ready;
    auto* const made = pluginPathOverride.isEmpty() ? new API() : new API(pluginPathOverride);
    made->initializeFactory();
    current.store(made, std::memory_order_release);
    return *made;
}

} // namespace

void initialize() {}

void deinitialize()
{
    std::lock_guard<std::mutex> lock(apiMutex());
    API* const made = current.exchange(nullptr, std::memory_order_acq_rel);
    if (!made)
        return;
    made->deinitializeFactory();
    delete made;
}

void setPluginPath(QString const& path)
{
    std::lock_guard<std::mutex> lock(apiMutex());
    pluginPathOverride = path;
}

bool needICEServers()
{
    return api().needICEServers();
}

void setStunHost(QString const& host)
{
    api().setStunHost(host);
}

void setTurnHost(QString const& host, QString const& user, QString const& password)
{
    api().setTurnHost(host, user, password);
}

bool addChannel(PocketStageChannelContext* context, PocketStageChannelMode mode, int value)
{
    return api().createChannel(context, mode, value) != -1;
}

bool addChannel(PocketStageChannelContext* context, PocketStageChannelConfig* config)
{
    return api().createChannelWithConfig(context, config) != -1;
}

bool removeChannel(PocketStageChannelContext* context)
{
    api().deleteChannel(context);
    return true;
}

int setRemoteSDP(PocketStageChannelContext* context, PocketStageSessionDescription description)
{
    return api().setRemoteSDP(context, description);
}

PocketStageSessionDescription getLocalSDP(PocketStageChannelContext* context)
{
    return api().getLocalSDP(context);
}

bool setRemoteICECandidate(PocketStageChannelContext* context, PocketStageICECandidate* candidate)
{
    return api().setRemoteICECandidate(context, candidate);
}

void getStats(PocketStageChannelContext* context)
{
    api().getStats(context);
}

void readAudio(PocketStageChannelContext* context, unsigned samples)
{
    api().readAudio(context, samples);
}

void sendVideo(PocketStageChannelContext* context, PocketStageVideoFrame const* frame)
{
    api().sendVideo(context, frame);
}

void sendAudio(PocketStageChannelContext* context, PocketStageAudioFrame const* frame)
{
    api().sendAudio(context, frame);
}

} // namespace core::media::p2p::channel::transport

#pragma once

// What the tests of the video-call hub share: engines that keep the hub's registrations and call it as their
// threads do, a sink that records what the hub hands it, and a call connected over the calling-back plug-in
// (calling_back_plugin.cpp), whose channel sends 16 x 8 pictures and a steady sound of value 100 and notes what it
// is given to send.

#include "libcore/audio/i_audio_input.h"
#include "libcore/audio/i_custom_audio_render.h"
#include "libcore/im/message.h"
#include "libcore/media/i_video_sample.h"
#include "libcore/media/image_sample.h"
#include "libcore/media/p2p/channel/transport.h"
#include "libcore/media/video_call/hub.h"
#include "libcore/media/video_call/sink.h"
#include "libcore/network/webSocket/i_channel_client.h"
#include "libcore/network/webSocket/i_channel_provider.h"
#include "libcore/video/interfaces/i_custom_video_render.h"
#include "tests/libcore/media/video_call/session_recorder.h"
#include "tests/support/neutral_audio_core.h"
#include "tests/support/neutral_core.h"

#include <QImage>
#include <QLibrary>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cstdint>
#include <memory>
#include <mutex>
#include <set>
#include <thread>
#include <vector>

namespace hub_test {

namespace video_call = core::media::video_call;
namespace ws = core::network::web_socket;

// A set of registered objects that the engine's thread goes through under the set's lock, so that removing one
// waits for a call in progress. The lock is the engine's one: one engine's sets share it.
template <typename T> class Registry
{
public:
    explicit Registry(std::mutex& mutex) : m_mutex(mutex) {}
    void add(T* item)
    {
        std::lock_guard<std::mutex> lock(m_mutex);
        m_items.insert(item);
    }
    void remove(T* item)
    {
        std::lock_guard<std::mutex> lock(m_mutex);
        m_items.erase(item);
    }
    // With the lock held by the caller.
    std::set<T*> const& items() const { return m_items; }

private:
    std::mutex& m_mutex;
    std::set<T*> m_items;
};

// The video engine's renderer registry; render() hands a frame to every registered renderer, as the video thread
// does.
class VideoCore : public test_support::NeutralCore
{
public:
    void registerRenderer(core::video::ICustomVideoRender* renderer) override { renderers.add(renderer); }
    void deleteRenderer(core::video::ICustomVideoRender* renderer) override { renderers.remove(renderer); }
    int registered() const
    {
        std::lock_guard<std::mutex> lock(mutex);
        return int(renderers.items().size());
    }
    int render(std::shared_ptr<core::media::ImageSample> const& frame)
    {
        std::lock_guard<std::mutex> lock(mutex);
        int taken = 0;
        for (core::video::ICustomVideoRender* const renderer : renderers.items())
            if (renderer->isActive() && renderer->render(frame))
                ++taken;
        return taken;
    }

    mutable std::mutex mutex;
    Registry<core::video::ICustomVideoRender> renderers{mutex};
};

// The audio engine's registries; mix() is one block of the mixing thread: the inputs read, then the renderers
// handed the block with program added to what was read.
class AudioCore : public test_support::NeutralAudioCore
{
public:
    void registerRenderer(core::audio::ICustomAudioRender* renderer) override { renderers.add(renderer); }
    void deleteRenderer(core::audio::ICustomAudioRender* renderer) override { renderers.remove(renderer); }
    void registerInput(core::audio::IAudioInput* input) override { inputs.add(input); }
    void deleteInput(core::audio::IAudioInput* input) override { inputs.remove(input); }
    int registered() const
    {
        std::lock_guard<std::mutex> lock(mutex);
        return int(inputs.items().size() + renderers.items().size());
    }
    // One block of a steady program value; the first value the inputs filled.
    float mix(float program, unsigned frames = 882)
    {
        std::vector<float> const block(std::size_t(frames) * 2, program);
        std::vector<float> read(block.size());
        mixBlock(block.data(), frames, read.data());
        return read[0];
    }
    // One block of program (frames interleaved stereo frames); what the inputs filled goes to read.
    void mixBlock(float const* program, unsigned frames, float* read)
    {
        std::lock_guard<std::mutex> lock(mutex);
        std::size_t const values = std::size_t(frames) * 2;
        std::fill(read, read + values, 0.0f);
        std::vector<float> block(program, program + values);
        for (core::audio::IAudioInput* const input : inputs.items()) {
            if (!input->hasAudio())
                continue;
            input->readAudio(read, frames);
            for (std::size_t i = 0; i < values; ++i)
                block[i] += read[i];
        }
        for (core::audio::ICustomAudioRender* const renderer : renderers.items())
            if (renderer->isActive())
                renderer->render(block.data(), frames, 0);
    }

    mutable std::mutex mutex;
    Registry<core::audio::IAudioInput> inputs{mutex};
    Registry<core::audio::ICustomAudioRender> renderers{mutex};
};

// The engines' threads at work until the object goes: the video thread hands the renderers a new composed frame
// (64 x 36) every turn, as the engine hands them out (the sender holds on to the ones it sends), and the audio
// thread mixes a block of 441 frames every turn.
class EngineThreads
{
public:
    EngineThreads(VideoCore& video, AudioCore& audio)
        : m_video([this, &video] {
              QImage picture(64, 36, QImage::Format_RGB32);
              picture.fill(Qt::darkGreen);
              for (long long ms = 0; m_running; ms += 34) {
                  auto frame = std::make_shared<core::media::ImageSample>(picture);
                  frame->m_startTime = std::chrono::milliseconds(ms);
                  rendered += video.render(frame);
                  std::this_thread::yield();
              }
          }),
          m_audio([this, &audio] {
              while (m_running) {
                  audio.mix(0.1f, 441);
                  std::this_thread::yield();
              }
          })
    {}
    ~EngineThreads() { stop(); }
    void stop()
    {
        m_running = false;
        if (m_video.joinable())
            m_video.join();
        if (m_audio.joinable())
            m_audio.join();
    }

    // How many renderers took a frame, over all frames.
    std::atomic<int> rendered{0};

private:
    std::atomic<bool> m_running{true};
    std::thread m_video;
    std::thread m_audio;
};

class RecordingSink : public video_call::ISink
{
public:
    void setState(video_call::State state) override
    {
        std::lock_guard<std::mutex> lock(mutex);
        states.push_back(state);
    }
    void setStatusCode(int code) override
    {
        std::lock_guard<std::mutex> lock(mutex);
        codes.push_back(code);
    }
    void setVideoSample(std::shared_ptr<core::media::IVideoSample> const& sample) override
    {
        std::lock_guard<std::mutex> lock(mutex);
        ++samples;
        last = sample;
    }
    bool needImageSample() override { return wantsImages; }
    void setImageSample(std::shared_ptr<core::media::ImageSample> const&) override
    {
        std::lock_guard<std::mutex> lock(mutex);
        ++images;
    }

    int sampleCount()
    {
        std::lock_guard<std::mutex> lock(mutex);
        return samples;
    }

    std::mutex mutex;
    std::vector<video_call::State> states;
    std::vector<int> codes;
    int samples = 0;
    int images = 0;
    std::shared_ptr<core::media::IVideoSample> last;
    std::atomic<bool> wantsImages{false};
};

// The messaging core's part: who joined the call's channel.
class Provider : public ws::IChannelProvider
{
public:
    void joinChannel(QString, ws::IChannelClient* joining) override { client = joining; }
    void leaveChannel(QString) override { client = nullptr; }
    void sendMessage(QString, QString const&) override {}

    ws::IChannelClient* client = nullptr;
};

#ifdef VZ_CALLING_BACK_PLUGIN
// What the calling-back plug-in was given to send.
class Plugin
{
public:
    Plugin() : library(QString::fromUtf8(VZ_CALLING_BACK_PLUGIN))
    {
        core::media::p2p::channel::transport::setPluginPath(QString::fromUtf8(VZ_CALLING_BACK_PLUGIN));
        videoCount = reinterpret_cast<int (*)()>(library.resolve("vz_sent_video_count"));
        video = reinterpret_cast<bool (*)(int, int32_t*, int32_t*, int64_t*)>(library.resolve("vz_sent_video"));
        audioBlocks = reinterpret_cast<int (*)()>(library.resolve("vz_sent_audio_blocks"));
        lastAudioValue = reinterpret_cast<int16_t (*)()>(library.resolve("vz_last_sent_audio_value"));
        clear = reinterpret_cast<void (*)()>(library.resolve("vz_sent_clear"));
    }
    ~Plugin()
    {
        core::media::p2p::channel::transport::deinitialize();
        core::media::p2p::channel::transport::setPluginPath({});
    }
    bool loaded() const { return videoCount && video && audioBlocks && lastAudioValue && clear; }

    QLibrary library;
    int (*videoCount)() = nullptr;
    bool (*video)(int, int32_t*, int32_t*, int64_t*) = nullptr;
    int (*audioBlocks)() = nullptr;
    int16_t (*lastAudioValue)() = nullptr;
    void (*clear)() = nullptr;
};
#endif

// Answers the invitation the hub accepted with the peer's Ready, which makes the transport channel.
inline void sayReady(Provider& provider)
{
    core::im::Message ready;
    ready.setText(call_test::readyText(15));
    ready.setSenderUserId(call_test::kPeer);
    ready.setChannel(call_test::kChannel);
    provider.client->onChannelMessage(ready);
}

} // namespace hub_test

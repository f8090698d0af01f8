#pragma once

// What the NDI engine tests share: engines on the software back-end, the runtime's own sender in this process,
// the runtime's peer program as a second process, and pictures of received frames.
//
// The whole test program runs in a private network namespace with only lo up (its start, ndi_network, starts it
// again under `unshare -n`), since the runtime announces its senders by multicast on every interface.

#include "libcore/audio/i_core.h"
#include "libcore/media/i_video_sample.h"
#include "libcore/video/render/cpu_engine.h"
#include "platform/ndi/runtime_api.h"
#include "tests/support/background_process.h"
#include "tests/support/neutral_audio_core.h"
#include "tests/support/neutral_core.h"
#include "tests/support/temp_folder.h"

#include <QImage>
#include <QString>

#include <atomic>
#include <functional>
#include <memory>
#include <mutex>
#include <set>
#include <string>
#include <vector>

namespace ndi_test {

// The program's video engine as the receivers and the output see it: the software back-end, a frame rate of the
// test's choosing, and the renderer registry with the engine's promise that deleteRenderer waits for a call in
// progress.
class SoftwareCore : public test_support::NeutralCore
{
public:
    std::uint32_t fps() const override { return m_fps; }
    core::video::render::IEngine* renderEngine() const override { return &m_engine; }
    void registerRenderer(core::video::ICustomVideoRender* renderer) override;
    void deleteRenderer(core::video::ICustomVideoRender* renderer) override;

    void setFps(std::uint32_t fps) { m_fps = fps; }
    bool isRegistered(core::video::ICustomVideoRender* renderer) const;
    // Hands the frame to every registered renderer, as the video thread does; how many took it.
    int render(std::shared_ptr<core::media::ImageSample> const& frame);

private:
    mutable core::video::render::CpuEngine m_engine;
    std::atomic<std::uint32_t> m_fps{30};
    mutable std::mutex m_mutex;
    std::set<core::video::ICustomVideoRender*> m_renderers;
};

// The audio engine's renderer registry, with the mixing thread's lock.
class AudioCore : public test_support::NeutralAudioCore
{
public:
    void registerRenderer(core::audio::ICustomAudioRender* renderer) override;
    void deleteRenderer(core::audio::ICustomAudioRender* renderer) override;

    bool isRegistered(core::audio::ICustomAudioRender* renderer) const;
    // Hands the block to every registered renderer, as the mixing thread does, under the renderer lock.
    void render(float const* samples, unsigned int frames, long long timestamp);

private:
    mutable std::mutex m_mutex;
    std::set<core::audio::ICustomAudioRender*> m_renderers;
};

// The runtime the engine loads; the test fails when there is none.
platform::ndi::Runtime const& runtime();

// A source of this process through the runtime's own sender.
class LocalSender
{
public:
    explicit LocalSender(std::string const& name);
    ~LocalSender();
    LocalSender(LocalSender const&) = delete;
    LocalSender& operator=(LocalSender const&) = delete;

    // The bytes stay this object's until the next send.
    void send(std::uint32_t fourCC, int width, int height, int lineStride, std::vector<std::uint8_t> bytes);
    int connections() const;

private:
    platform::ndi::Sender* m_sender = nullptr;
    std::vector<std::uint8_t> m_bytes;
};

// The runtime's peer program in a process of its own, its output in a file of the test's.
class Peer
{
public:
    // "send", "receive" or "list" and its options, as the peer takes them.
    explicit Peer(std::vector<std::string> const& arguments);
    ~Peer();

    // The lines the peer printed so far.
    std::vector<std::string> lines() const;
    // Waits for a line that starts with the prefix; the whole line, or empty after the time.
    std::string waitForLine(std::string const& prefix, int timeoutMs = 8000) const;
    void stop();
    std::string log() const;

private:
    test_support::TempFolder m_folder;
    test_support::BackgroundProcess m_process;
};

// A sender name no other test uses.
std::string uniqueName(std::string const& base);

// The pixels of a received frame (premultiplied ARGB32), or a null image.
QImage imageOf(std::shared_ptr<core::media::IVideoSample> const& sample);

// The number a counter picture of the peer carries, -1 when the picture holds none.
int counterOf(QImage const& image);

} // namespace ndi_test

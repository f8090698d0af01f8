#pragma once

// The broadcasting tests' pattern sent to the engine's broadcast from a thread of its own, as the video and audio
// threads send theirs, while the test's event loop runs. The engine's own frames and sound stay out.

#include "core/core/core.h"
#include "core/core/sample_sender.h"
#include "core/media/rtmp/broadcast_manager.h"
#include "core/media/rtmp/sample_stealer.h"
#include "libcore/settings/settings.h"
#include "libcore/settings/types/resolution.h"
#include "libcore/settings/video.h"
#include "libcore/video/interfaces/i_core.h"
#include "tests/core/media/rtmp/pattern_feed.h"

#include <atomic>
#include <csignal>
#include <thread>

namespace rtmp_rows_test {

class BroadcastFeed
{
public:
    explicit BroadcastFeed(core::Core& root) : m_manager(root.broadcaster())
    {
        std::signal(SIGPIPE, SIG_IGN);
        root.enableStreaming(false);
        m_sender.registerStealer(m_manager->getSampleStealer());
        root.settings()->video()->setResolutionEnabled(core::video::resolution::Type::P240, true);
        root.videoCore()->setResolutionType(core::video::resolution::Type::P240);
        QSize const size = root.videoCore()->frameSize();
        m_thread = std::thread([this, size] {
            broadcast_tests::PatternFeed feed(m_sender, true, size, true);
            while (!m_stop)
                feed.run(std::chrono::milliseconds(50));
        });
    }

    ~BroadcastFeed()
    {
        m_stop = true;
        m_thread.join();
        m_sender.unregisterStealer(m_manager->getSampleStealer());
    }

    BroadcastFeed(BroadcastFeed const&) = delete;
    BroadcastFeed& operator=(BroadcastFeed const&) = delete;

private:
    core::media::rtmp::BroadcastManager* const m_manager;
    core::SampleSender m_sender;
    std::atomic<bool> m_stop{false};
    std::thread m_thread;
};

} // namespace rtmp_rows_test

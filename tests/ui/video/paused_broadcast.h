#pragma once

// A broadcast that is live and paused, for the pause poster: the broadcast pauses only while a stream is live (with
// none connected there is nothing to pause, and the manager announces nothing), so a stream to nginx is opened until
// it is live first. Its end resumes the broadcast and closes the stream.

#include "core/media/rtmp/broadcast_manager.h"
#include "core/media/rtmp/broadcast_stream.h"
#include "libcore/settings/rtmp_server_info.h"
#include "tests/support/eventually.h"
#include "tests/support/nginx_rtmp.h"

#include <QString>

namespace test_support {

class PausedBroadcast
{
public:
    explicit PausedBroadcast(core::media::rtmp::BroadcastManager& manager) : m_manager(manager)
    {
        using core::media::rtmp::IBroadcastStream;
        using core::media::rtmp::IBroadcastStreamState;
        manager.addServer(core::media::rtmp::ServerInfo(
            QStringLiteral("paused-live"), QStringLiteral("Live"), QString::fromStdString(m_nginx.url("live")),
            QStringLiteral("paused-live-key"), false, QString(), QString()));
        for (IBroadcastStream* stream : manager.streams())
            if (stream->info().uid == QStringLiteral("paused-live"))
                m_stream = stream;
        if (!m_stream)
            return;
        m_stream->open();
        if (eventuallyRunningEvents([this] { return m_stream->state() == IBroadcastStreamState::Opened; }))
            manager.enableStreaming(false);
    }
    ~PausedBroadcast()
    {
        m_manager.enableStreaming(true);
        if (!m_stream)
            return;
        m_stream->close();
        eventuallyRunningEvents(
            [this] { return m_stream->state() == core::media::rtmp::IBroadcastStreamState::Closed; }, 10000);
    }
    PausedBroadcast(PausedBroadcast const&) = delete;
    PausedBroadcast& operator=(PausedBroadcast const&) = delete;

    // False when the stream did not go live, so nothing is paused.
    bool paused() const { return !m_manager.isStreamingEnabled(); }

private:
    core::media::rtmp::BroadcastManager& m_manager;
    NginxRtmpServer m_nginx;
    core::media::rtmp::IBroadcastStream* m_stream = nullptr;
};

} // namespace test_support

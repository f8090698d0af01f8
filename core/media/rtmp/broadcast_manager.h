#pragma once

#include "core/media/rtmp/rtmp_service_logic_wrapper.h"

#include <QList>
#include <QObject>

#include <cstdint>
#include <memory>

namespace core::settings {
class Rtmp;
}

namespace core::video {
class ICore;
}

namespace core::network::web::service {
class IServiceHost;
}

namespace core::media::rtmp {

class IBroadcastStream;
class SampleStealer;
class ServerInfo;
enum class IBroadcastStreamState : std::int32_t;

// How much media waits to be sent, against the queue limit of the settings: Critical is over the limit, and the
// broadcast is paused while it lasts.
enum class BroadcastingStatus : std::int32_t
{
    Normal = 0,
    Warning = 1,
    Alarm = 2,
    Critical = 3,
};

// The engine's front for RTMP broadcasting: one stream per destination (the stored servers and those the
// streaming services add), opened and closed through the broadcaster, one state derived from theirs, the encoder
// options handed on from the settings and the video engine, the queue status with its pause, and one wrapper per
// streaming service.
//
// UI thread only; the broadcaster's reports arrive queued. Opening a stream never waits on its server: the stream is
// Opening at once and becomes Opened or Closed when its connection's handshake ends. While any stream is not closed
// the stored server list is locked.
class BroadcastManager : public QObject
{
    Q_OBJECT

public:
    // The RTMP settings give the server list and the encoder options, the video engine the frame size and rate;
    // the service host runs the streaming services' ingest lookups. All three must outlive the manager. Throws
    // std::invalid_argument when any of them is null.
    BroadcastManager(core::settings::Rtmp* settings, core::video::ICore* video,
                     core::network::web::service::IServiceHost* services);
    ~BroadcastManager() override;

    IBroadcastStreamState state() const;
    QList<IBroadcastStream*> streams() const;
    // The frame consumer the engine root registers with its sample sender.
    SampleStealer* getSampleStealer();
    // Nothing when an equal entry (by uid, ignoring letter case) is listed already.
    void addServer(ServerInfo const& info);
    // The stream leaves the list, neither closed nor destroyed (the manager keeps it until it goes).
    void removeServer(ServerInfo const& info);
    // True while the broadcast is not paused.
    bool isStreamingEnabled() const;
    // Pauses or resumes the broadcast; streamingEnabled() or streamingDisabled() follows only when that changed
    // it. Nothing changes while no stream is connected (the broadcaster ignores a pause then).
    void enableStreaming(bool on);
    BroadcastingStatus broadcastQueueState() const;
    // The wrapper of that streaming service, owned by the manager; null for a type without one.
    RTMPServiceLogicWrapper* rtmpService(RTMPServiceLogicWrapper::ServiceType type) const;

signals:
    void changeState();
    void error();
    void streamError(core::media::rtmp::ServerInfo const& info);
    void streamingEnabled();
    void streamingDisabled();
    void streamListChanged();
    void broadcastQueueStateChanged(core::media::rtmp::BroadcastingStatus status);

private:
    class Impl;
    std::unique_ptr<Impl> d;
};

// Broadcasting is always available on this platform.
bool isRtmpBroadcastingAvailable();

} // namespace core::media::rtmp

Q_DECLARE_METATYPE(core::media::rtmp::BroadcastingStatus)

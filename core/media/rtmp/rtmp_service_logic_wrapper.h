#pragma once

#include <QObject>

#include <cstdint>
#include <memory>

namespace core::network::web::service {
class BaseRtmpServerInfo;
class IServiceHost;
class SpecificRTMPServerData;
struct Error;
} // namespace core::network::web::service

namespace core::media::rtmp {

class BroadcastManager;

// One streaming service (YouTube, Facebook, Twitch) tied to the broadcast manager: it signs the user in on
// request, looks the ingest up afresh whenever streaming is to start, lists the answer with the manager and opens
// its stream, follows that stream, and sums all of it up in one status for the streaming dialog.
//
// UI thread only; the stream and the manager signal there, so nothing here locks.
class RTMPServiceLogicWrapper : public QObject
{
    Q_OBJECT

public:
    enum ServiceType : std::int32_t
    {
        YouTube = 0,
        Facebook = 1,
        Twitch = 2,
    };
    Q_ENUM(ServiceType)

    enum Status : std::int32_t
    {
        Idle = 0,
        Requesting = 1,
        Connecting = 2,
        Streaming = 3,
        Disconnecting = 4,
    };
    Q_ENUM(Status)

    // The host runs the service's lookups; the manager is the one that owns the wrapper. Both must outlive it.
    // Throws std::logic_error "Unknown service type" for any other type.
    RTMPServiceLogicWrapper(ServiceType type, core::network::web::service::IServiceHost* host,
                            BroadcastManager* manager);
    ~RTMPServiceLogicWrapper() override;

    // Both do nothing while the service's stream is connecting, live or disconnecting.
    void login();
    void requestServerInfo();
    // Looks the ingest up afresh, lists it and opens its stream. Nothing while the stream is connecting or
    // disconnecting, or when streaming is wanted already.
    void activateStream();
    void deactivateStream();
    // Forgets the service token and starts over with a fresh service object; nothing while streaming is wanted.
    void clearToken();

    bool isStreamActive() const;
    bool inTransitionState() const;
    bool streamActualActive() const;
    Status status() const;
    bool hasToken() const;
    ServiceType serviceType() const;
    // Replaced by clearToken(): callers do not keep it.
    core::network::web::service::BaseRtmpServerInfo* service() const;
    // Milliseconds the stream has been live, 0 without one.
    std::int64_t duration() const;
    core::network::web::service::SpecificRTMPServerData const& specificData() const;

signals:
    void tokenStateChanged(bool hasToken);
    void transStateChanged(bool transState);
    void streamingStateChanged(bool isOpen);
    void statusChanged(core::media::rtmp::RTMPServiceLogicWrapper::Status status);
    void needShowRTMPConnectDialogAfterLogin();
    void requestError(core::network::web::service::Error const& error);
    void streamOpened();

private:
    class Impl;
    std::unique_ptr<Impl> d;
};

} // namespace core::media::rtmp

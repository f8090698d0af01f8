#pragma once

// One media link between this desktop and one remote device (a phone running the maker's app) over the
// peer-to-peer transport: ICE servers and a rendezvous channel from the web API, the signalling dialogue over the
// rendezvous WebSocket in in-channel commands, the transport channel, and then pictures and sound.
//
// The dialogue: the rendezvous connection opens; the peer sends Ready with its device id, which must be the device
// the channel was made for (another id fails the channel with AccessDenied and nothing more of the peer is taken);
// this side answers with its own Ready and MediaConstraints (versions permitting) and makes the transport channel;
// the transport's local description goes to the peer as an Sdp command; the peer's answer and candidates (only
// after its Ready) go to the transport; ICE connected makes the channel Connected. Only a peer whose Ready came
// from the right device and listed the role "client" is offered to the remote-control server callback.
//
// Signalling texts, descriptions and the TURN credentials never reach the log: only their kinds and sizes, and
// the TURN host without a user or credential.
//
// Threads: made, connected, disconnected and destroyed on one thread with an event loop (the UI thread), where the
// web API commands, the rendezvous socket and the transport's queued reports run. The transport calls back on its
// own threads: pictures and sound reach the owner there, under the channel's mutex. signalNeedSamplesCount may be
// called from any thread (the audio thread). The owner calls disconnect() before destroying the channel, and
// destroys it outside the channel's own callbacks (deleteLater from a callback). Lock order: the transport's
// callback lock, the channel's mutex, the owner's locks.

#include "libcore/media/p2p/channel/i_client.h"
#include "libcore/media/p2p/channel/pocket_stage.h"
#include "libcore/network/p2p/connection.h"

#include <QObject>
#include <QString>

#include <cstdint>
#include <memory>

namespace core::network::web::service {
class IServiceHost;
}

namespace core::media::remote_control {
class IServerCallback;
}

namespace core::media::p2p {

namespace channel {

// The protocol version this side speaks.
constexpr int kLocalProtocolVersion = 15;

// The protocol version a channel starts with for the remote API version the device announced: 2 for 0, else the
// smaller of it and kLocalProtocolVersion.
int initialProtocolVersion(int remoteApiVersion);

// What a failure reported by the transport, the web API (its core::network::web::api::Error) or the rendezvous
// service means for the owner. A transport error of no known kind is a SystemError.
IClient::ErrorCode errorCodeForTransportError(unsigned error);
IClient::ErrorCode errorCodeForWebApiError(int error);
IClient::ErrorCode errorCodeForRendezvousError(core::network::p2p::CommandError error);

} // namespace channel

class Channel : public QObject
{
    Q_OBJECT

public:
    // host gives the web API client (the engine root is one); client and host must outlive the channel, and so
    // must serverCallback when it is not null.
    Channel(core::network::web::service::IServiceHost* host, channel::IClient* client, QString const& fromDeviceId,
            QString const& toDeviceId, int remoteApiVersion, bool notOpenGL,
            core::media::remote_control::IServerCallback* serverCallback);
    // Deletes the rendezvous connection; a transport channel still made (disconnect() was not called) is removed.
    ~Channel() override;
    Channel(Channel const&) = delete;
    Channel& operator=(Channel const&) = delete;

    // Starts the set-up; once per channel (a later call does nothing).
    void connect();
    // Tears down; nothing in Disconnecting or Disconnected.
    void disconnect();
    // Connected and no error recorded.
    bool isConnected() const;
    // On: the peer is asked for 5 pictures a second and pictures closer than 200 ms are dropped here; off: no limit.
    void setPreviewMode(bool on);
    // Asks the transport for that many frames of sound (protocol version 3 and later), which then arrive through
    // the owner's onAudioFrame. Any thread.
    void signalNeedSamplesCount(unsigned frames);
    // The transport context, for those who send through the channel.
    PocketStageChannelContext* getContext();

signals:
    // Emitted only by the channel itself, from the transport's threads; handled on the channel's thread.
    void onICEStateChangedSignal(uint32_t state);
    void onErrorSignal(uint32_t error);
    // The JSON text of an ICECandidate command of a local candidate.
    void onICECandidate(QString const& candidate);

private:
    class Impl;
    std::unique_ptr<Impl> d;
};

} // namespace core::media::p2p

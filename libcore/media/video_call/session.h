#pragma once

#include "libcore/media/p2p/channel/pocket_stage.h"
#include "libcore/media/p2p/i_media_sender.h"
#include "libcore/media/video_call/reply_timer.h"
#include "libcore/media/video_call/session_client.h"

#include <QObject>
#include <QSize>
#include <QString>

#include <cstdint>
#include <memory>

namespace core::network::web::api {
class Client;
}
namespace core::network::web_socket {
class IChannelProvider;
}

namespace core::media::video_call {

class ISessionClient;

// One one-to-one video call as the signalling sees it. The caller creates the call on the web API and joins the
// messaging channel the answer names; the callee joins the channel of its invitation. Over that channel the peers
// say Ready (the lower of their protocol versions is used), then trade session descriptions and ICE candidates
// for one channel of the peer-to-peer transport, which carries the media. Only the peer the call is with is
// listened to: what another member of the channel sends is ignored.
//
// The session reports its state and, once, why the call ends (the status code) to its client; it never hangs up
// by itself: the client reacts to the code by calling disconnect().
//
// Status codes: 1 the transport failed, the peer left with "failed" or no transport channel could be made; 2 the
// transport refused the peer's media or description, or the web API answered an error; 3 the network: the web API
// could not be reached, a command could not be queued, or the messaging socket is not ready; 4 the web API denied
// access; 5 the peer hung up; 6 no answer within 30 s, or the service refused the channel; 7 the peer declined;
// 8 the service ended this side's membership of the channel.
//
// UI thread, except the media operations: readAudio on the audio thread, sendAudio and sendVideo on the sender's
// thread. The frame and sound callbacks reach the client on the transport's threads.
class Session : public QObject, public core::media::p2p::IMediaSender
{
    Q_OBJECT

public:
    // The time the peer has to say Ready once the channel is joined.
    static constexpr int kReplyTimeoutMs = 30000;
    // The protocol version this side speaks; the call uses the lower of it and the peer's.
    static constexpr int kProtocolVersion = 15;

    // api, provider and client must outlive the session. A test hands in its own reply timers.
    Session(core::network::web::api::Client* api, core::network::web_socket::IChannelProvider* provider,
            ISessionClient* client, bool gpuAccelerated, ReplyTimerFactory replyTimers = {});
    // Leaves the channel and removes the transport channel when disconnect() did not, without reporting anything.
    ~Session() override;

    // Calls a contact: false when the first web API command could not be queued (the status code is then 3).
    bool callUser(QString userId);
    // Answers an invitation: joins its channel and says Ready.
    bool acceptIncomingCallFromUser(QString userId, QString channelId);
    // Tears the call down: Disconnecting, then Disconnected, once; safe in any state.
    void disconnect();

    bool isConnected() const;
    int state() const;
    int statusCode() const;
    // The size of the first picture that came; (-1, -1) before.
    QSize videoFrameSize() const;
    // The signalling channel's name; empty until known.
    QString channelId() const;
    // The version the call speaks: kProtocolVersion until the peer's Ready lowers it.
    int protocolVersion() const;

    // Asks the transport for that many frames of the peer's sound, which come back through the client's
    // onAudioFrame. Audio thread.
    void readAudio(unsigned frames);

    // To the transport only while the call is connected and no status code is set; dropped otherwise.
    void sendAudio(PocketStageAudioFrame const* frame) override;
    void sendVideo(PocketStageVideoFrame const* frame) override;

public slots:
    void onReplyTimeout();

signals:
    // Emitted on the transport's threads, handled on the UI thread.
    void onICEStateChangedSignal(uint32_t state);
    void onErrorSignal(uint32_t error);
    void onICECandidate(QString candidate);

private:
    class Impl;
    std::unique_ptr<Impl> d;
};

} // namespace core::media::video_call

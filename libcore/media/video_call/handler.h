#pragma once

#include "libcore/media/video_call/reply_timer.h"
#include "libcore/media/video_call/session_client.h"

#include <QObject>
#include <QRectF>
#include <QString>

#include <memory>

namespace core::media {
class IVideoSample;
class ImageSample;
} // namespace core::media

namespace core::media::video_call {

class Factory;

// How a call ended, as the interface tells it.
enum Status : int
{
    NoError = 0,  // no call yet, a call going on, or one that ended normally (the peer hung up, the service ended it)
    NoAnswer = 1, // the peer did not say Ready in time, or the service refused the channel
    Failed = 2,   // the transport, the web API or the network failed, or access was denied
    Declined = 3, // the peer declined
};

// The Status of a session's status code (see Session).
Status statusOfCode(int code);

// A pending invitation: the signalling channel it names and its withdrawal wait (dropping the record stops it).
struct IncomingCallInfo
{
    QString channelId;
    std::shared_ptr<IReplyTimer> timer;
};

// What a handler tells a viewer attached to it (a HandlerClient). setState and setStatus come on the UI thread
// with the handler's lock held; the samples on the transport's or the render task thread, with the hub's lock and
// the handler's held.
class IHandleClient
{
public:
    virtual ~IHandleClient() = default;
    virtual void setState(State state) = 0;
    virtual void setStatus(Status status) = 0;
    virtual void setVideoSample(std::shared_ptr<IVideoSample> const& sample) = 0;
    virtual bool needImageSample() = 0;
    virtual void setImageSample(std::shared_ptr<ImageSample> const& sample) = 0;
};

// One contact's call line: starts or answers a call on a new Hub, mirrors its session's state and status, keeps
// the peer's latest picture and the call's duration, and returns to Idle 30 s after a call ended, so that the
// outcome stays readable until then.
//
// UI thread, except what the hub hands in from the transport's or the render task thread (the pictures), and the
// readers of state(), currentVideoSample() and duration(), which any thread may call. Lock order: the hub's lock,
// the handler's, a client's.
class Handler : public QObject
{
    Q_OBJECT

public:
    // How long an ended call's outcome is shown before the handler returns to Idle.
    static constexpr int kResetDelayMs = 30000;

    Handler(int contactId, Factory* factory);
    ~Handler() override;

    int contactId() const;
    // The current or last call was answered, not placed.
    bool isIncoming() const;
    bool isPlayoutMuted() const;

    State state() const;
    // The Status of the last status code; NoError again once the handler is back to Idle.
    Status error() const;
    // Connecting or connected.
    bool isRunning() const;
    // Whole seconds the call has been connected: counting while it is, frozen once it ended, until the next start.
    unsigned duration() const;
    // The peer's latest picture while the call is connected without a failure; empty otherwise.
    std::shared_ptr<IVideoSample> currentVideoSample() const;

    // Ends any call of this line and calls the contact. false, with nothing started, when the contact is no longer
    // in the contact list, the factory is gone or the first web API command could not be queued.
    bool startNewCall();
    // Ends any call of this line and answers the invitation. false, with nothing started, when the contact is no
    // longer in the contact list or the factory is gone.
    bool acceptIncomingCall(IncomingCallInfo const& info);

    // Passed to the current hub every time, and kept for the next call's hub.
    void setIsPlayoutMuted(bool muted);

    // The current call's crop; between calls the default one, and a crop set then is ignored.
    QRectF croppedRect() const;
    void setCroppedRect(QRectF const& rect);

    void addClient(IHandleClient* client);
    void removeClient(IHandleClient* client);

public slots:
    void stopCall();

signals:
    void stateChanged(core::media::video_call::State state);
    // A call ended with a failure (not the peer's normal hang-up).
    void failed(core::media::video_call::Status status);
    // Emitted on the thread that delivered the picture: receivers connect queued.
    void onNewVideoSample();
    void onPlayoutMuteChange(bool muted);

private:
    class Impl;
    std::unique_ptr<Impl> d;
};

} // namespace core::media::video_call

Q_DECLARE_METATYPE(core::media::video_call::State)
Q_DECLARE_METATYPE(core::media::video_call::Status)

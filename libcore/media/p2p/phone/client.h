#pragma once

// The phone link as one layer's source sees it: the connection's state and failure, the latest picture, two
// seconds of received sound, the device's crop and whether the source is only previewed. A client never talks to
// the transport; its hub (one per remote device, shared by every client of that device) feeds it.
//
// Threads: state, error, preview mode, play and pause on the UI thread; setCurrentVideoFrame and pushAudioFrame on
// the thread that delivers decoded media; lockVideoFrame/currentVideoFrame/unlockVideoFrame on the video thread;
// readAudioFrame on the audio thread. stateChanged() and previewModeChanged() are emitted on the calling thread,
// didFail() is always delivered queued. Lock order: the reader lock (held across a pull, which reaches the
// channel and the hub), the channel's, the hub's, then the frame lock.

#include "libcore/media/p2p/channel/i_client.h"

#include <QObject>
#include <QRectF>
#include <QString>

#include <memory>

namespace core::media {
class IVideoSample;
}

namespace core::media::p2p {

class Hub;

namespace channel {

// How one client asks its hub for sound.
class IAudioReader
{
public:
    virtual ~IAudioReader() = default;
    // Asks the transport for that many frames, which then reach every client of the hub.
    virtual void signalNeedSamplesCount(unsigned frames) = 0;
    // While muted, received sound is dropped.
    virtual void mutePlayout(bool muted) = 0;
};

} // namespace channel

class Client : public QObject
{
    Q_OBJECT

public:
    using State = channel::IClient::State;
    using ErrorCode = channel::IClient::ErrorCode;

    // Two seconds of interleaved stereo at 44,100 Hz.
    static constexpr unsigned kAudioFrames = 88200;
    static constexpr unsigned kAudioChannels = 2;
    static constexpr unsigned kAudioRate = 44100;

    Client(QString const& fromDeviceId, QString const& toDeviceId, int toDeviceApiVersion);
    ~Client() override;

    // Connected without a picture yet reads as Connecting, so the source keeps its waiting animation.
    State state() const;
    void setState(State state);
    // A change away from NoError posts didFail() once.
    void setErrorCode(ErrorCode code);
    ErrorCode errorCode() const;

    QString fromDeviceId() const;
    QString toDeviceId() const;
    int toDeviceApiVersion() const;

    void play();
    // Freezes the picture on the current frame; sound pushed while paused is dropped.
    void pause();
    bool isPaused() const;

    // The source holds the frame lock around currentVideoFrame().
    void lockVideoFrame() const;
    void unlockVideoFrame() const;
    std::shared_ptr<IVideoSample> currentVideoFrame() const;
    void setCurrentVideoFrame(std::shared_ptr<IVideoSample> const& frame);

    // Interleaved stereo; missing frames are silence. With an error recorded nothing is written.
    void readAudioFrame(float* out, unsigned frames) const;
    void setAudioReader(channel::IAudioReader* reader);
    void pushAudioFrame(float const* samples, unsigned frames);
    void mutePlayout(bool muted);
    // Frames of sound waiting to be read.
    unsigned bufferedAudioFrames() const;

    QRectF croppedRect() const;
    void setCroppedRect(QRectF const& rect);

    // Clears the error, goes back to Idle and drops both frames.
    void reset();

    bool isPreviewMode() const;
    void setPreviewMode(bool preview);

    void setParent(std::shared_ptr<Hub> const& hub);

signals:
    void didFail();
    void stateChanged();
    void previewModeChanged(bool isPreviewMode);

private:
    class Impl;
    std::unique_ptr<Impl> d;
};

} // namespace core::media::p2p

#pragma once

#include "libcore/media/ip_camera/stream.h"
#include "libcore/media/stream_state.h"

#include <QRectF>
#include <QSize>
#include <QString>

#include <memory>

namespace core::media {
class IVideoSample;
}

namespace core::media::ip_camera {

class Hub;
struct HubShared;

// One IP-camera layer's handle on the camera's shared hub.
class IHubClient
{
public:
    virtual ~IHubClient() = default;

    virtual StreamState state() const = 0;
    virtual void setState(StreamState state) = 0;
    virtual Error error() const = 0;
    virtual void setError(Error error) = 0;
    virtual QString name() const = 0;
    virtual QString url() const = 0;
    virtual void play() = 0;
    virtual bool isPaused() const = 0;
    virtual void pause() = 0;
    virtual void lockVideoFrame() = 0;
    virtual void unlockVideoFrame() = 0;
    virtual void setVideoSample(std::shared_ptr<IVideoSample> const& sample) = 0;
    virtual std::shared_ptr<IVideoSample> currentVideoSample() = 0;
    virtual void pushAudio(float const* frames, unsigned int count, long long timestampMs) = 0;
    virtual unsigned int readAudio(float* output, unsigned int count) = 0;
    virtual bool hasAudio() const = 0;
    virtual std::shared_ptr<IVideoSample> lastVideoSample() const = 0;
    virtual QSize resolution() const = 0;
    virtual QRectF croppedRect() const = 0;
    virtual void setCroppedRect(QRectF const& rect) = 0;
};

// The hub pushes state, error, decoded frames and decoded sound in; the client holds the frames back by the
// camera's buffer time (a DelayBuffer), drops the sound that precedes the first frame, and lets its owner pause
// without touching the other clients. Sound is interleaved stereo float at 44,100 Hz.
//
// Threads and locks:
// - The hub calls setState, setError, setVideoSample and pushAudio from its stream, decoder and render task
//   threads while holding the hub mutex; the client's mutex is taken inside, so the order is hub mutex, then client
//   mutex, never the reverse.
// - The owner reads currentVideoSample, readAudio and the accessors from its own threads. currentVideoSample and
//   readAudio take no client mutex: the first timestamps and the parent are atomics, the last sample is read and
//   written with the atomic shared-pointer operations, and the delay buffer and the audio ring lock themselves.
// - hasAudio, resolution, croppedRect and setCroppedRect take the hub mutex (through the parent's shared state,
//   which outlives the hub, so a client whose hub is being destroyed on another thread reads the defaults rather
//   than freed memory). An owner must not call them between lockVideoFrame and unlockVideoFrame: that would take
//   the two mutexes in the wrong order.
// - setBufferTimeMs replaces both buffers without a lock: only before the client is handed out.
class HubClient : public IHubClient
{
public:
    // The delay buffer's bounds for a buffer time of 0. A longer buffer time holds twice the frames it spans at the
    // engine's rate: its time, not the count, then decides when pictures start (10 frames would cut a second at
    // 30 fps to a third).
    static constexpr unsigned long kDelayReadyCount = 10;
    static constexpr unsigned long kDelayMaxCount = 10;
    // Buffer times beyond a minute are taken as a minute (and below 0 as 0), so the ring size cannot overflow.
    static constexpr int kMaxBufferTimeMs = 60000;

    HubClient(QString const& name, QString const& url);
    ~HubClient() override;
    HubClient(HubClient const&) = delete;
    HubClient& operator=(HubClient const&) = delete;

    // Attaches to (or, with null, detaches from) the hub.
    void setParentHub(Hub* hub);
    void setBufferTimeMs(int ms, unsigned int fps = 30);
    // The delay buffer's ready and maximal count for that buffer time and rate.
    static unsigned long delayFrameBound(int ms, unsigned int fps);
    // The room and the unread frames of the audio ring, for the tests of its size and of the leading-sound drop.
    unsigned int audioCapacity() const;
    unsigned int availableAudioFrames() const;

    StreamState state() const override;
    void setState(StreamState state) override;
    Error error() const override;
    void setError(Error error) override;
    QString name() const override;
    QString url() const override;
    void play() override;
    bool isPaused() const override;
    void pause() override;
    void lockVideoFrame() override;
    void unlockVideoFrame() override;
    void setVideoSample(std::shared_ptr<IVideoSample> const& sample) override;
    std::shared_ptr<IVideoSample> currentVideoSample() override;
    void pushAudio(float const* frames, unsigned int count, long long timestampMs) override;
    unsigned int readAudio(float* output, unsigned int count) override;
    bool hasAudio() const override;
    std::shared_ptr<IVideoSample> lastVideoSample() const override;
    QSize resolution() const override;
    QRectF croppedRect() const override;
    void setCroppedRect(QRectF const& rect) override;

    // The shared state of the parent hub, empty when detached. For the connector.
    std::shared_ptr<HubShared> parentShared() const;

private:
    struct Impl;
    std::unique_ptr<Impl> d;
};

} // namespace core::media::ip_camera

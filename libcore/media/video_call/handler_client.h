#pragma once

#include "libcore/media/video_call/handler.h"

#include <QObject>
#include <QSharedPointer>

#include <chrono>
#include <memory>

namespace core::media::video_call {

// A viewer's attachment to a call handler (a call window, a layer): mirrors the connection state and status in
// atomics that the viewer reads without locking, and keeps the latest pictures. It keeps its handler alive.
//
// Construction and destruction on the UI thread; the readers on any thread.
class HandlerClient : public QObject
{
    Q_OBJECT

public:
    explicit HandlerClient(QSharedPointer<Handler> handler);
    ~HandlerClient() override;

    State connectionState() const;
    Status status() const;
    QSharedPointer<Handler> handler() const;

    // A picture older than this is no longer the peer's current one: the peer stopped sending, and the viewer shows
    // that no picture comes rather than the last one frozen. Longer than any gap of a live stream (a slow frame rate,
    // a key frame asked for again after a loss).
    static constexpr std::chrono::milliseconds kPictureLifetime{2000};

    // The latest pictures while the call is connected without a failure and pictures come (the latest came less
    // than kPictureLifetime ago, on the steady clock); empty otherwise.
    std::shared_ptr<IVideoSample> currentVideoSample() const;
    std::shared_ptr<ImageSample> currentImageSample() const;
    // Whether the CPU image of each picture is wanted as well (on the GPU path).
    void setNeedImageSample(bool need);

signals:
    void connectionStateChanged(core::media::video_call::State state);

private:
    class Impl;
    std::unique_ptr<Impl> d;
};

} // namespace core::media::video_call

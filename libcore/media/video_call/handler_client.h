#pragma once

#include "libcore/media/video_call/handler.h"

#include <QObject>
#include <QSharedPointer>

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

    // The latest pictures while the call is connected without a failure; empty otherwise.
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

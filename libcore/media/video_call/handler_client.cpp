#include "libcore/media/video_call/handler_client.h"

#include "libcore/media/i_video_sample.h"
#include "libcore/media/image_sample.h"

#include <atomic>
#include <mutex>

namespace core::media::video_call {

class HandlerClient::Impl : public IHandleClient
{
public:
    Impl(HandlerClient* owner, QSharedPointer<Handler> handler) : owner(owner), handler(std::move(handler)) {}

    void setState(State state) override
    {
        if (connectionState.exchange(state) != state)
            emit owner->connectionStateChanged(state);
    }
    void setStatus(Status newStatus) override { status = newStatus; }
    void setVideoSample(std::shared_ptr<IVideoSample> const& sample) override
    {
        std::lock_guard<std::mutex> lock(mutex);
        videoSample = sample;
    }
    bool needImageSample() override { return needImage; }
    void setImageSample(std::shared_ptr<ImageSample> const& sample) override
    {
        std::lock_guard<std::mutex> lock(mutex);
        imageSample = sample;
    }

    bool showsPicture() const { return connectionState == Connected && status == NoError; }

    HandlerClient* const owner;
    QSharedPointer<Handler> handler;
    mutable std::mutex mutex;
    std::atomic<int> connectionState{Idle};
    std::atomic<int> status{NoError};
    std::shared_ptr<IVideoSample> videoSample;
    std::shared_ptr<ImageSample> imageSample;
    std::atomic<bool> needImage{false};
};

HandlerClient::HandlerClient(QSharedPointer<Handler> handler) : d(std::make_unique<Impl>(this, std::move(handler)))
{
    if (!d->handler)
        return;
    d->connectionState = d->handler->state();
    d->status = d->handler->error();
    d->handler->addClient(d.get());
}

HandlerClient::~HandlerClient()
{
    if (d->handler)
        d->handler->removeClient(d.get());
    {
        std::lock_guard<std::mutex> lock(d->mutex);
        d->videoSample.reset();
        d->imageSample.reset();
    }
    d->handler.reset();
}

State HandlerClient::connectionState() const
{
    return static_cast<State>(d->connectionState.load());
}

Status HandlerClient::status() const
{
    return static_cast<Status>(d->status.load());
}

QSharedPointer<Handler> HandlerClient::handler() const
{
    return d->handler;
}

std::shared_ptr<IVideoSample> HandlerClient::currentVideoSample() const
{
    std::lock_guard<std::mutex> lock(d->mutex);
    return d->showsPicture() ? d->videoSample : nullptr;
}

std::shared_ptr<ImageSample> HandlerClient::currentImageSample() const
{
    std::lock_guard<std::mutex> lock(d->mutex);
    return d->showsPicture() ? d->imageSample : nullptr;
}

void HandlerClient::setNeedImageSample(bool need)
{
    d->needImage = need;
}

} // namespace core::media::video_call

#include "moc_handler_client.cpp"

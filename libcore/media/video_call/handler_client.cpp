/*
 * Stores what a call handler pushes and answers a viewer from it. State and status land in
 * atomics; a picture lands under a mutex together with its arrival time, and a reader gets it back
 * only while the call is connected without a failure and the picture is fresh. The constructor
 * copies the handler's state before attaching, and the destructor detaches before it frees
 * anything.
 */
#include "libcore/media/video_call/handler_client.h"

#include "libcore/media/i_video_sample.h"
#include "libcore/media/image_sample.h"

#include <atomic>
#include <mutex>

namespace core::media::video_call {

class HandlerClient::Impl : public IHandleClient
{
public:
    using Clock = std::chrono::steady_clock;

    Impl(HandlerClient* owner, QSharedPointer<Handler> handler) : owner(owner), handler(std::move(handler)) {}

    void setState(State state) override
    {
        // The exchange lets a repeated state pass without a signal. A directly connected slot runs
        // inside the handler's call, with the handler's lock held.
        if (connectionState.exchange(state) != state)
            emit owner->connectionStateChanged(state);
    }
    void setStatus(Status newStatus) override { status = newStatus; }
    void setVideoSample(std::shared_ptr<IVideoSample> const& sample) override
    {
        std::lock_guard<std::mutex> lock(mutex);
        videoSample = sample;
        videoTime = Clock::now();
    }
    bool needImageSample() override { return needImage; }
    void setImageSample(std::shared_ptr<ImageSample> const& sample) override
    {
        std::lock_guard<std::mutex> lock(mutex);
        imageSample = sample;
        imageTime = Clock::now();
    }

    bool showsPicture() const { return connectionState == Connected && status == NoError; }

    // The picture if the call shows pictures and it came within their lifetime; under mutex.
    template <typename Sample>
    std::shared_ptr<Sample> current(std::shared_ptr<Sample> const& sample, Clock::time_point came) const
    {
        // The age is checked at reading, so no timer clears old pictures: one that came 1900 ms
        // ago is returned, one of 2100 ms is not, though it stays stored.
        if (!sample || !showsPicture() || Clock::now() - came > kPictureLifetime)
            return nullptr;
        return sample;
    }

    HandlerClient* const owner;
    QSharedPointer<Handler> handler;
    mutable std::mutex mutex;
    std::atomic<int> connectionState{Idle};
    std::atomic<int> status{NoError};
    std::shared_ptr<IVideoSample> videoSample;
    std::shared_ptr<ImageSample> imageSample;
    // When each of them came.
    Clock::time_point videoTime;
    Clock::time_point imageTime;
    std::atomic<bool> needImage{false};
};

HandlerClient::HandlerClient(QSharedPointer<Handler> handler) : d(std::make_unique<Impl>(this, std::move(handler)))
{
    // Without a handler the readers keep answering Idle, NoError and no picture.
    if (!d->handler)
        return;
    // Stored directly, not through setState, so the starting state emits no signal.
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
    // This may be the last reference, in which case the handler is destroyed here, after the
    // detaching.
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
    return d->current(d->videoSample, d->videoTime);
}

std::shared_ptr<ImageSample> HandlerClient::currentImageSample() const
{
    std::lock_guard<std::mutex> lock(d->mutex);
    return d->current(d->imageSample, d->imageTime);
}

void HandlerClient::setNeedImageSample(bool need)
{
    d->needImage = need;
}

} // namespace core::media::video_call

#include "moc_handler_client.cpp"

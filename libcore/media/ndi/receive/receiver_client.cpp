/*
 * Forwards a layer's calls to a receiver that it holds only weakly. The calls lock the weak
 * pointer first, which keeps the receiver alive until they return, and then check the paused flag
 * where it matters. Repeated pause() or play() calls have no further effect, because each acts
 * only when the flag really changes.
 */
#include "libcore/media/ndi/receive/receiver_client.h"

#include "libcore/media/i_video_sample.h"
#include "libcore/media/ndi/receive/receiver.h"

#include <atomic>

namespace core::media::ndi {

struct ReceiverClient::Impl
{
    ReceiverClient* owner = nullptr;
    std::weak_ptr<Receiver> receiver;
    std::atomic<bool> paused{false};
};

ReceiverClient::ReceiverClient(std::weak_ptr<Receiver> receiver) : d(std::make_unique<Impl>())
{
    d->owner = this;
    d->receiver = std::move(receiver);
}

ReceiverClient::~ReceiverClient() = default;

void ReceiverClient::pause()
{
    std::shared_ptr<Receiver> const receiver = d->receiver.lock();
    if (!receiver || d->paused)
        return;
    // Set before the stop, which blocks until the current tick ends: new calls from the video and
    // mixer threads already get nothing meanwhile.
    d->paused = true;
    receiver->stopToReceive();
}

void ReceiverClient::play()
{
    std::shared_ptr<Receiver> const receiver = d->receiver.lock();
    if (!receiver || !d->paused)
        return;
    d->paused = false;
    receiver->startToReceive();
}

bool ReceiverClient::isPaused() const
{
    return d->paused;
}

std::shared_ptr<IVideoSample> ReceiverClient::sample() const
{
    std::shared_ptr<Receiver> const receiver = d->receiver.lock();
    if (!receiver || d->paused)
        return {};
    return receiver->sample();
}

void ReceiverClient::readAudio(float* buffer, unsigned int frames)
{
    std::shared_ptr<Receiver> const receiver = d->receiver.lock();
    if (!receiver || d->paused)
        return;
    receiver->readAudio(buffer, frames);
}

int ReceiverClient::state() const
{
    std::shared_ptr<Receiver> const receiver = d->receiver.lock();
    return receiver ? receiver->state() : 0;
}

} // namespace core::media::ndi

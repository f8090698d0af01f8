/*
 * Shows the pictures and plays the sound of a receiver that the explorer singleton supplies at
 * construction and takes back at destruction. The receiver's numeric state steers the rest: 2 is
 * Ready and has pictures, 1 is Loading, and other values count as Failed. The receiver stays null
 * when there is no explorer, so its users either test the pointer or go through receiverState.
 * Play and pause reach the receiver first and then the base class.
 */
#include "libcore/video/source/ndi_source.h"

#include "libcore/media/i_video_sample.h"
#include "libcore/media/ndi/find/explorer.h"
#include "libcore/media/ndi/receive/receiver_client.h"
#include "libcore/video/interfaces/i_painter.h"
#include "libcore/video/source/croppable_source_impl.h"
#include "libcore/video/source/info/ndi_source_info.h"

namespace core::video::source {

struct NDISource::Impl : public CroppableSourceImpl
{
    Impl(info::NDISourceInfo* info, NDISource* source, ICore* engine)
        : CroppableSourceImpl(info ? info->cropInfo() : nullptr), owner(source), core(engine)
    {}

    // A missing receiver reads as 0, so a result of 2 proves that the pointer is set; draw and
    // currentFrame dereference it on that ground.
    int receiverState() const { return receiver ? receiver->state() : 0; }

    NDISource* const owner;
    ICore* const core;
    std::shared_ptr<media::ndi::ReceiverClient> receiver;
};

NDISource::NDISource(ICore* core, QSharedPointer<info::NDISourceInfo> const& info, int id)
    : DurationSource(core, info, id), d(std::make_unique<Impl>(info.data(), this, core))
{
    if (media::ndi::Explorer* const explorer = media::ndi::Explorer::instance())
        d->receiver = explorer->connectToReceiver(info ? info->ndiSourceName() : QString());
}

NDISource::~NDISource()
{
    // The explorer is looked up again rather than remembered, since it may be gone by now; in that
    // case only this source's share of the receiver is dropped.
    if (media::ndi::Explorer* const explorer = media::ndi::Explorer::instance()) {
        if (d->receiver)
            explorer->disconnectFromReceiver(d->receiver);
    }
    d->receiver.reset();
}

int NDISource::state() const
{
    switch (d->receiverState()) {
    case 2:
        return Ready;
    case 1:
        return Loading;
    default:
        return Failed;
    }
}

void NDISource::play()
{
    if (d->receiver)
        d->receiver->play();
    DurationSource::play();
}

void NDISource::pause()
{
    if (d->receiver)
        d->receiver->pause();
    DurationSource::pause();
}

bool NDISource::isPaused() const
{
    // The receiver's own flag wins; the base class answers only when there is no receiver.
    return d->receiver ? d->receiver->isPaused() : DurationSource::isPaused();
}

void NDISource::draw(IPainter* painter, QRectF const& target, QSizeF* sourceSize, QRect* paintedRect)
{
    int const state = d->receiverState();
    // States 0 and 1 give noise. A state above 2 leaves the target and both output arguments
    // untouched.
    if (state < 2) {
        if (painter)
            painter->drawNoise(target, paintedRect);
        return;
    }
    if (state > 2)
        return;
    std::shared_ptr<media::IVideoSample> const frame = d->receiver->sample();
    if (!frame)
        return;
    drawCroppedFrame(painter, target, frame, croppedRect(), sourceSize, paintedRect);
}

void NDISource::readAudio(float* buffer, unsigned int frames)
{
    if (d->receiver)
        d->receiver->readAudio(buffer, frames);
}

bool NDISource::hasAudio() const
{
    // Connecting counts too: state 1 already reports sound, before a picture can be drawn.
    return d->receiverState() != 0;
}

std::shared_ptr<media::IVideoSample> NDISource::currentFrame() const
{
    return d->receiverState() == 2 ? d->receiver->sample() : nullptr;
}

QSize NDISource::frameSize() const
{
    return QSize(-1, -1);
}

QRectF NDISource::croppedRect() const
{
    return d->CroppableSourceImpl::croppedRect();
}

void NDISource::setCroppedRect(QRectF const& rect)
{
    d->CroppableSourceImpl::setCroppedRect(rect);
}

} // namespace core::video::source

#include "moc_ndi_source.cpp"

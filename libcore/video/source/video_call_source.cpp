/*
 * Shows a call through a client made from the factory's handler for the descriptor's contact. The
 * connection state decides state(), while the call's status and connection state together choose
 * the overlay text. Pictures go from the client through currentFrame, which holds one back while
 * paused, to draw, which applies the crop kept by the call's handler. The paused flag is the one
 * thing play and pause change.
 */
#include "libcore/video/source/video_call_source.h"

#include "libcore/audio/helpers.h"
#include "libcore/media/i_video_sample.h"
#include "libcore/media/video_call/factory.h"
#include "libcore/media/video_call/handler_client.h"
#include "libcore/video/helpers/loading_animation.h"
#include "libcore/video/source/info/video_call_info.h"

#include <QCoreApplication>

#include <atomic>

namespace core::video::source {

namespace call = media::video_call;

struct VideoCall::Impl
{
    // Null when there is no factory, no descriptor or no handler for the contact. The accessors
    // below then answer Idle and NoError, so the source reads as failed and asks the user to start
    // a new call.
    std::shared_ptr<call::HandlerClient> client;
    std::atomic<bool> paused{false};
    // The picture held while paused; only currentFrame (video thread) and the destructor touch it.
    mutable std::shared_ptr<media::IVideoSample> frozen;

    call::State connectionState() const { return client ? client->connectionState() : call::Idle; }
    call::Status status() const { return client ? client->status() : call::NoError; }
};

VideoCall::VideoCall(ICore* core, QSharedPointer<info::VideoCallInfo> const& info, int id)
    : Source(core, info, id), d(std::make_unique<Impl>())
{
    call::Factory* const factory = call::Factory::getInstance();
    if (factory && info) {
        QSharedPointer<call::Handler> const handler = factory->getCallForContact(info->contact());
        if (handler)
            d->client = std::make_shared<call::HandlerClient>(handler);
    }
}

VideoCall::~VideoCall()
{
    // The held picture goes before the client it was taken from.
    d->frozen.reset();
    d->client.reset();
}

int VideoCall::state() const
{
    switch (d->connectionState()) {
    case call::Connecting:
        return Loading;
    case call::Connected:
        return Ready;
    // Idle and Disconnected both end here, so a call that has ended reads as failed.
    default:
        return Failed;
    }
}

void VideoCall::play()
{
    // Leaves the held picture alone: the next currentFrame drops it on the video thread, which is
    // why that picture needs no lock.
    d->paused.exchange(false);
}

void VideoCall::pause()
{
    d->paused.exchange(true);
}

bool VideoCall::isPaused() const
{
    return d->paused;
}

unsigned int VideoCall::duration() const
{
    return 0;
}

void VideoCall::setPosition(float) {}

float VideoCall::position() const
{
    return 0;
}

bool VideoCall::hasAudio() const
{
    return false;
}

void VideoCall::readAudio(float* buffer, unsigned int frames)
{
    audio::helpers::zero(buffer, frames, 2);
}

std::shared_ptr<media::IVideoSample> VideoCall::currentFrame() const
{
    std::shared_ptr<media::IVideoSample> live = d->client ? d->client->currentVideoSample() : nullptr;
    if (!d->paused) {
        d->frozen.reset();
        return live;
    }
    // Filled once per pause. If no picture was there yet, the held one stays null and each later
    // call tries again, so a pause made before the first picture holds the first one that arrives.
    if (!d->frozen)
        d->frozen = std::move(live);
    return d->frozen;
}

QSize VideoCall::frameSize() const
{
    // Goes through currentFrame, so during a pause this call too may be the one that fixes the
    // held picture, and the size matches what draw shows.
    std::shared_ptr<media::IVideoSample> const frame = currentFrame();
    return frame ? frame->size() : QSize(-1, -1);
}

void VideoCall::draw(IPainter* painter, QRectF const& target, QSizeF* sourceSize, QRect* paintedRect)
{
    drawFrameOrNoise(painter, target, currentFrame(), sourceSize, paintedRect);
}

QString VideoCall::durationText(unsigned seconds)
{
    unsigned const hours = seconds / 3600;
    // 3725 seconds give 1 hour, 62 % 60 = 2 minutes and 5 seconds, shown as 01:02:05. The width of
    // 2 is a minimum: 360000 seconds read 100:00:00.
    unsigned const minutes = seconds / 60 % 60;
    return QStringLiteral("%1:%2:%3")
        .arg(hours, 2, 10, QLatin1Char('0'))
        .arg(minutes, 2, 10, QLatin1Char('0'))
        .arg(seconds % 60, 2, 10, QLatin1Char('0'));
}

QString VideoCall::userMessage() const
{
    // The status comes first: a call that was not answered or failed says so whatever its
    // connection state, and only other statuses fall through to the second switch.
    switch (d->status()) {
    case call::NoAnswer:
        return QCoreApplication::translate("Mix", "Call - No Answer", "Video Calls");
    case call::Failed:
        return QCoreApplication::translate("Mix", "Call Failed", "Video Calls");
    default:
        break;
    }
    switch (d->connectionState()) {
    case call::Idle:
        return QCoreApplication::translate("Mix", "Please start a new call.");
    case call::Disconnected: {
        // The client needs no null check, since without one the connection state is Idle and this
        // case is not reached. The handler may be null, and the text then shows 00:00:00.
        QSharedPointer<call::Handler> const handler = d->client->handler();
        unsigned const seconds = handler ? handler->duration() : 0;
        return QCoreApplication::translate("Mix", "Call Ended (%1)", "Video Calls (duration)")
            .arg(durationText(seconds));
    }
    default:
        return QString();
    }
}

void VideoCall::drawForUser(QPainter* painter, QRectF const& rect)
{
    if (!painter)
        return;
    QString const message = userMessage();
    if (!message.isEmpty()) {
        drawMessage(painter, rect, message);
        return;
    }
    // Reached only with an empty message, so text and animation are not drawn over each other.
    if (d->connectionState() == call::Connecting)
        helpers::draw_loading_animation(painter, rect);
}

QRectF VideoCall::croppedRect() const
{
    QSharedPointer<call::Handler> const handler = d->client ? d->client->handler() : nullptr;
    return handler ? handler->croppedRect() : defaultCroppedRect();
}

void VideoCall::setCroppedRect(QRectF const& rect)
{
    // Without a handler the rectangle is dropped, and croppedRect keeps answering the default.
    if (QSharedPointer<call::Handler> const handler = d->client ? d->client->handler() : nullptr)
        handler->setCroppedRect(rect);
}

bool VideoCall::isCroppedAtHubLevel() const
{
    return true;
}

} // namespace core::video::source

#include "moc_video_call_source.cpp"

/*
 * Keeps what the kinds of source have in common and gives the virtual methods that are not pure a
 * neutral answer: silence, no frame, no overlay unless failed. A kind draws by handing its frame
 * to drawFrameOrNoise, which paints noise for a null frame and otherwise passes the virtual
 * croppedRect() on to drawCroppedFrame. Text for the user goes another way, through drawForUser
 * and drawMessage with a QPainter.
 */
#include "libcore/video/source/source.h"

#include "libcore/media/i_video_sample.h"
#include "libcore/metrics/action.h"
#include "libcore/misc/geometry.h"
#include "libcore/video/interfaces/i_painter.h"
#include "libcore/video/source/info/blank_info.h"
#include "libcore/video/source/info/crop_info.h"
#include "libcore/video/source/info/info.h"
#include "libcore/video/source/info/none_info.h"

#include <QCoreApplication>
#include <QFont>
#include <QPainter>
#include <QTextOption>

#include <algorithm>

namespace core::video::source {

struct Source::Impl
{
    ICore* core = nullptr;
    int id = -1;
    bool focus = false;
    QSharedPointer<info::Info> info;
    QSharedPointer<metrics::Action> action;
    bool active = true;
};

Source::Source(ICore* core, QSharedPointer<info::Info> info, int id) : d(std::make_unique<Impl>())
{
    d->core = core;
    d->id = id;
    d->info = std::move(info);
    // Tests the member because the parameter has just been moved from. A null or None descriptor
    // leaves the action null, so a helper source running over a None descriptor adds nothing to
    // the metrics.
    if (d->info && d->info->type() != info::Type::None) {
        d->action = QSharedPointer<metrics::Action>::create(d->info->typeName(), metrics::ActionTrackingType::Duration,
                                                            QStringLiteral("video_source"));
    }
}

Source::~Source() = default;

void Source::drawForUser(QPainter* painter, QRectF const& rect)
{
    if (state() == Failed)
        drawMessage(painter, rect, QCoreApplication::translate("Mix", "Invalid source"));
}

void Source::drawForSettingsUI(IPainter*, QRectF const&, QSizeF*) {}

void Source::readAudio(float* buffer, unsigned int frames)
{
    // Two floats for each sample frame, so 480 frames clear 960 floats. The count is widened
    // before it is doubled.
    if (buffer)
        std::fill(buffer, buffer + std::size_t(frames) * 2, 0.0f);
}

bool Source::hasAudio() const
{
    return false;
}

std::shared_ptr<media::IVideoSample> Source::currentFrame() const
{
    return {};
}

QSize Source::frameSize() const
{
    // Qt's invalid size, which tells "no picture known" apart from a picture of size zero.
    return QSize(-1, -1);
}

QRectF Source::croppedRect() const
{
    return defaultCroppedRect();
}

void Source::setCroppedRect(QRectF const&) {}

bool Source::isCroppedAtHubLevel() const
{
    return false;
}

void Source::setCroppedAtHubLevel(bool) {}

int Source::id() const
{
    return d->id;
}

void Source::setFocus(bool focus)
{
    d->focus = focus;
}

bool Source::hasFocus() const
{
    return d->focus;
}

info::Type Source::type() const
{
    return d->info ? d->info->type() : info::Type::None;
}

QSharedPointer<info::Info> Source::info() const
{
    return d->info;
}

ICore* Source::videoCore() const
{
    return d->core;
}

bool Source::isActive() const
{
    return d->active;
}

void Source::setActive(bool active)
{
    // The signal goes out on a real change only, and after the flag is stored, so a slot that asks
    // isActive() gets the new value.
    if (d->active == active)
        return;
    d->active = active;
    emit activeChanged(active);
}

void Source::drawFrameOrNoise(IPainter* painter, QRectF const& target,
                              std::shared_ptr<media::IVideoSample> const& frame, QSizeF* sourceSize,
                              QRect* paintedRect) const
{
    // On this path sourceSize is not written: the caller keeps what it had put there.
    if (!frame) {
        if (painter)
            painter->drawNoise(target, paintedRect);
        return;
    }
    drawCroppedFrame(painter, target, frame, croppedRect(), sourceSize, paintedRect);
}

void Source::drawCroppedFrame(IPainter* painter, QRectF const& target,
                              std::shared_ptr<media::IVideoSample> const& frame, QRectF const& crop, QSizeF* sourceSize,
                              QRect* paintedRect)
{
    // The frame must not be null here. With a frame of 1920 by 1080 at the origin, a crop of x
    // 0.25, y 0, width 0.5 and height 1 gives a region 960 by 1080 starting at x 480, and 960 by
    // 1080 is what sourceSize receives.
    QRectF const region = misc::relativePositionToGlobal(crop, frame->rectF());
    if (sourceSize)
        *sourceSize = region.size();
    if (painter)
        painter->drawSample(target, frame, region, paintedRect);
}

void Source::drawMessage(QPainter* painter, QRectF const& rect, QString const& text) const
{
    if (!painter)
        return;
    painter->setFont(QFont(QStringLiteral("Arial"), 10));
    painter->setPen(Qt::white);
    painter->drawText(rect, text, QTextOption(Qt::AlignCenter));
}

QSharedPointer<metrics::Action> Source::metricsAction() const
{
    return d->action;
}

QRectF Source::defaultCroppedRect()
{
    return info::CropInfo::defaultCroppedRect;
}

} // namespace core::video::source

#include "moc_source.cpp"

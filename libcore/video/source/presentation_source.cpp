/*
 * Shows the current slide of a presentation as a layer's picture. The constructor gets a control
 * for the info's path from the core's explorer and starts the conversion if the control has none;
 * state, drawing and the error text then ask that control afresh at each call. The destructor
 * gives the path back to the explorer. Without a control the source is Failed, draws noise and has
 * no message.
 */
#include "libcore/video/source/presentation_source.h"

#include "libcore/media/i_video_sample.h"
#include "libcore/video/interfaces/i_core.h"
#include "libcore/video/interfaces/i_painter.h"
#include "libcore/video/presentation/presentation_control.h"
#include "libcore/video/presentation/presentation_explorer.h"
#include "libcore/video/source/info/presentation_info.h"

#include <QCoreApplication>
#include <QPainter>

namespace core::video::source {

namespace {

// Codes 2 and 4 share a text, while 3 falls through to the unknown error. Only 0 gives an empty
// string, which drawForUser takes as nothing to draw.
QString slideErrorText(int error)
{
    switch (error) {
    case 0:
        return QString();
    case 1:
        return QCoreApplication::translate("Presentation", "Unable to start LibreOffice");
    case 2:
    case 4:
        return QCoreApplication::translate("Presentation", "Unable to open the presentation");
    default:
        return QCoreApplication::translate("Presentation", "An unknown error occurred");
    }
}

} // namespace

class Presentation::Impl : public QObject
{
public:
    Impl(Presentation* owner, ICore* core, QSharedPointer<info::PresentationInfo> const& info)
        : owner(owner), core(core), info(info)
    {}

    presentation::PresentationExplorer* explorer() const { return core ? core->presentationExplorer() : nullptr; }

    Presentation* const owner;
    ICore* const core;
    QSharedPointer<info::PresentationInfo> const info;
    std::shared_ptr<presentation::PresentationControl> control;
};

Presentation::Presentation(ICore* core, QSharedPointer<info::PresentationInfo> const& info, int id)
    : DurationSource(core, info, id), d(std::make_unique<Impl>(this, core, info))
{
    presentation::PresentationExplorer* const explorer = d->explorer();
    if (!explorer || !info)
        return;
    d->control = explorer->createPresentation(info->path());
    // A control that is converting or converted already serves this source as it is.
    if (d->control && d->control->state() == presentation::PresentationControl::NotConverted)
        d->control->startUploadPresentation();
}

Presentation::~Presentation()
{
    presentation::PresentationExplorer* const explorer = d->explorer();
    // A control exists only if the constructor had an info, so the path is read without a null
    // check.
    if (explorer && d->control)
        explorer->removePresentation(d->info->path());
    d->control.reset();
}

int Presentation::state() const
{
    if (!d->control)
        return Failed;
    switch (d->control->state()) {
    case presentation::PresentationControl::Converting:
        return Loading;
    // Failed whatever the error code: with code 0 the layer counts as failed but shows no text.
    case presentation::PresentationControl::NotConverted:
        return Failed;
    default:
        return Ready;
    }
}

void Presentation::draw(IPainter* painter, QRectF const& target, QSizeF* sourceSize, QRect* paintedRect)
{
    // Holding the shared pointer keeps this slide alive until it is drawn, even if the control
    // moves to another.
    std::shared_ptr<media::IVideoSample> const slide = d->control ? d->control->currentSlide() : nullptr;
    if (!slide) {
        // sourceSize is left untouched here, so the caller's initial value stands.
        if (painter)
            painter->drawNoise(target, paintedRect);
        return;
    }
    // Set before the painter is checked, so a call with a null painter still learns the slide's
    // size.
    if (sourceSize)
        *sourceSize = slide->size();
    if (painter)
        painter->drawSample(target, slide, paintedRect);
}

void Presentation::drawForUser(QPainter* painter, QRectF const& rect)
{
    QString const text = errorMessage();
    if (text.isEmpty() || !painter)
        return;
    painter->save();
    painter->setRenderHint(QPainter::TextAntialiasing, true);
    drawMessage(painter, rect, text);
    painter->restore();
}

std::shared_ptr<presentation::PresentationControl> Presentation::control() const
{
    return d->control;
}

QString Presentation::errorMessage() const
{
    // While converting or once converted, the control's error code is not looked at.
    if (!d->control || d->control->state() != presentation::PresentationControl::NotConverted)
        return QString();
    return slideErrorText(d->control->error());
}

} // namespace core::video::source

#include "moc_presentation_source.cpp"

/*
 * Draws the pages of a PDF file from the samples of a document client, which the constructor gets
 * from the core's factory. Play starts the client's rendering, and draw takes whichever sample is
 * the latest at that moment. The client may be null for the whole life of the source: state is
 * then Failed, draw shows noise and drawForUser leaves the message to the base class.
 */
#include "libcore/video/source/pdf_source.h"

#include "libcore/log/log_wrapper.h"
#include "libcore/media/i_video_sample.h"
#include "libcore/video/interfaces/i_core.h"
#include "libcore/video/interfaces/i_painter.h"
#include "libcore/video/layer_transform.h"
#include "libcore/video/pdf/client.h"
#include "libcore/video/pdf/factory.h"
#include "libcore/video/source/info/pdf_info.h"

#include <QCoreApplication>
#include <QPainter>
#include <QTextStream>

namespace core::video::source {
namespace {

// An unlisted code gives an empty text, so errorMessage then shows only its general sentence: code
// 7 yields "Unable to open the PDF document. " with nothing after it.
QString errorText(int error)
{
    switch (error) {
    case 1:
        return QCoreApplication::translate("Presentation", "An unknown error occurred");
    case 2:
        return QCoreApplication::translate("Pdf", "File could not be opened");
    case 3:
        return QCoreApplication::translate("Pdf", "File is corrupted");
    case 4:
        return QCoreApplication::translate("Pdf", "Password required");
    case 5:
        return QCoreApplication::translate("Pdf", "Unsupported security scheme");
    case 6:
        return QCoreApplication::translate("Pdf", "Content error");
    default:
        return {};
    }
}

} // namespace

struct Pdf::Impl
{
    Pdf* const owner;
    ICore* const core;
    QSharedPointer<info::PdfInfo> const info;
    std::shared_ptr<pdf::Client> client;
};

Pdf::Pdf(ICore* core, QSharedPointer<info::PdfInfo> const& info, int id)
    : DurationSource(core, info, id), d(std::make_unique<Impl>(Impl{this, core, info, nullptr}))
{
    // A null core, factory or descriptor is logged and leaves the client null; construction still
    // succeeds.
    pdf::Factory* const factory = core ? core->pdfFactory() : nullptr;
    if (factory && info)
        d->client = factory->createDocumentClient(info->path());
    else
        VZ_LOG(P7::Error, vz::log::Channel::Playlist) << "The PDF document \"" << (info ? info->path() : QString())
                                                      << "\" cannot be opened: the video engine has no PDF factory";
}

Pdf::~Pdf() = default;

std::shared_ptr<pdf::Client> Pdf::documentClient() const
{
    return d->client;
}

int Pdf::state() const
{
    // Client state 0 is the open document; any other value, or no client, is Failed.
    return d->client && d->client->state() == 0 ? Ready : Failed;
}

void Pdf::play()
{
    if (d->client)
        d->client->startRender();
    DurationSource::play();
}

void Pdf::pause()
{
    // The client is not told, so rendering begun by play goes on, and isPaused still answers
    // false.
    DurationSource::pause();
}

bool Pdf::isPaused() const
{
    return false;
}

void Pdf::draw(IPainter* painter, QRectF const& target, QSizeF* sourceSize, QRect* paintedRect)
{
    // Holding the shared pointer keeps this sample alive until the drawing is done, even if the
    // client moves on to another one.
    std::shared_ptr<media::IVideoSample> const sample = d->client ? d->client->sample() : nullptr;
    if (!painter)
        return;
    if (!sample) {
        painter->drawNoise(target, paintedRect);
        return;
    }
    if (sourceSize)
        *sourceSize = sample->size();
    // The page is turned and zoomed by the document itself: the layer may flip it, nothing more.
    LayerTransform const saved = painter->layerTransform();
    // Only rotation and scale are replaced; the other fields keep the layer's values. A turned
    // layer at scale 2.0 therefore draws its page unturned at 1.0.
    LayerTransform upright = saved;
    upright.rotation = Rotation::None;
    upright.scale = 1.0f;
    painter->setLayerTransform(upright);
    painter->drawSample(target, sample, paintedRect);
    // The painter goes on being used after this call, so it must get the layer's own transform
    // back.
    painter->setLayerTransform(saved);
}

void Pdf::drawForUser(QPainter* painter, QRectF const& rect)
{
    // With no client there is no error code to explain, and errorMessage would be empty.
    if (!d->client) {
        Source::drawForUser(painter, rect);
        return;
    }
    QString const message = errorMessage();
    if (message.isEmpty() || !painter)
        return;
    // Save and restore keep the antialiasing hint from leaking into later drawing.
    painter->save();
    painter->setRenderHint(QPainter::TextAntialiasing, true);
    drawMessage(painter, rect, message);
    painter->restore();
}

QString Pdf::errorMessage() const
{
    int const error = d->client ? d->client->error() : 0;
    if (error == 0)
        return {};
    return QCoreApplication::translate("Pdf", "Unable to open the PDF document. %1").arg(errorText(error));
}

} // namespace core::video::source

#include "moc_pdf_source.cpp"

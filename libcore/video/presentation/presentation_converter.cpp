#include "libcore/video/presentation/presentation_converter.h"

#include "libcore/video/presentation/converting_queue.h"

#include <QDir>
#include <QTemporaryDir>

namespace core::video::presentation {

class PresentationConverter::Impl : public QObject
{
public:
    Impl(PresentationConverter* owner, ConvertingQueue* queue) : owner(owner), queue(queue)
    {
        connect(queue, &ConvertingQueue::finished, this, [this](ConvertingInfo const& info) { onFinished(info); });
    }

    void onFinished(ConvertingInfo const& info)
    {
        if (info.presentationPath != job.presentationPath || info.destinationPath != job.destinationPath)
            return;
        if (info.error != NoError) {
            emit owner->errorOccurred(info.error);
            return;
        }
        QDir const folder(temporaryDir.path());
        QStringList slides;
        for (QString const& name :
             folder.entryList({QStringLiteral("*.jpeg")}, QDir::Files, QDir::Name | QDir::IgnoreCase))
            slides.append(folder.path() + QLatin1Char('/') + name);
        if (slides.isEmpty())
            emit owner->errorOccurred(UnknownError);
        else
            emit owner->conversionCompleted(slides);
    }

    PresentationConverter* const owner;
    ConvertingQueue* const queue;
    ConvertingInfo job;
    QTemporaryDir temporaryDir;
};

PresentationConverter::PresentationConverter(ConvertingQueue* queue, QObject* parent)
    : QObject(parent), d(std::make_unique<Impl>(this, queue))
{}

PresentationConverter::~PresentationConverter() = default;

void PresentationConverter::uploadPresentation(QString const& path)
{
    d->job = ConvertingInfo{path, d->temporaryDir.path(), NoError};
    d->queue->add(d->job);
}

QString PresentationConverter::destinationPath() const
{
    return d->temporaryDir.path();
}

} // namespace core::video::presentation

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

    void submit(QString const& path)
    {
        job = ConvertingInfo{path, temporaryDir.path(), NoError};
        inFlight = true;
        again = false;
        queue->add(job);
    }

    void onFinished(ConvertingInfo const& info)
    {
        if (!inFlight || info.presentationPath != job.presentationPath || info.destinationPath != job.destinationPath)
            return;
        inFlight = false;
        // An upload asked for while this job waited or ran converts the file as it is now. The next run clears the
        // slides of this one from the folder, so only the last run is reported.
        if (again) {
            submit(againPath);
            return;
        }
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
    // The job is in the queue (waiting or running); one converter has at most one there.
    bool inFlight = false;
    // Another upload was asked for while the job was in the queue, of this path.
    bool again = false;
    QString againPath;
    QTemporaryDir temporaryDir;
};

PresentationConverter::PresentationConverter(ConvertingQueue* queue, QObject* parent)
    : QObject(parent), d(std::make_unique<Impl>(this, queue))
{}

PresentationConverter::~PresentationConverter() = default;

void PresentationConverter::uploadPresentation(QString const& path)
{
    if (d->inFlight) {
        // The same folder may not be converted into twice at once, and two reports would load the slides twice.
        d->again = true;
        d->againPath = path;
        return;
    }
    d->submit(path);
}

QString PresentationConverter::destinationPath() const
{
    return d->temporaryDir.path();
}

} // namespace core::video::presentation

#include "moc_presentation_converter.cpp"

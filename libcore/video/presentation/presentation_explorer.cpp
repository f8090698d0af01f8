/*
 * Maps each presentation path to one shared control and counts its users by hand.
 * createPresentation() adds a user, removePresentation() takes one away and drops the entry at
 * zero, and presentation() only looks. The mutex guards the map but not the counts, which rely on
 * the calls coming from one thread. Errors from the controls meet in one slot of Impl, which adds
 * the path.
 */
#include "libcore/video/presentation/presentation_explorer.h"

#include "libcore/video/presentation/converting_queue.h"
#include "libcore/video/presentation/presentation_control.h"

#include <QMap>
#include <QMutex>
#include <QMutexLocker>
#include <QSharedPointer>

namespace core::video::presentation {

class PresentationExplorer::Impl : public QObject
{
public:
    Impl(PresentationExplorer* explorer, ICore* core) : explorer(explorer), core(core) {}

    ~Impl() override
    {
        // The controls go (with their last holder) before the queue they convert through.
        QMutexLocker lock(&mutex);
        presentations.clear();
    }

    void onErrorOccurred(Error error)
    {
        // One slot serves all controls, so the sender tells which path failed; it is known only
        // while a signal is being delivered.
        if (auto* const control = qobject_cast<PresentationControl*>(sender()))
            emit explorer->errorOccurred(control->path(), error);
    }

    PresentationExplorer* const explorer;
    ICore* const core;
    ConvertingQueue queue;
    QMap<QString, QSharedPointer<Presentation>> presentations;
    mutable QMutex mutex;
};

PresentationExplorer::PresentationExplorer(ICore* core, QObject* parent)
    : QObject(parent), d(std::make_unique<Impl>(this, core))
{
    // The interface takes the errors queued.
    qRegisterMetaType<Error>();
}

// Holders must have released their controls by now, since a control may not outlive the queue that
// goes with d.
PresentationExplorer::~PresentationExplorer() = default;

std::shared_ptr<PresentationControl> PresentationExplorer::createPresentation(QString const& path)
{
    QSharedPointer<Presentation> entry;
    {
        QMutexLocker lock(&d->mutex);
        entry = d->presentations.value(path);
    }
    if (entry) {
        // Two calls for one path give the same control and a count of 2; the entry then takes two
        // removals to go.
        ++entry->users;
        return entry->control;
    }
    auto control = std::make_shared<PresentationControl>(d->core, &d->queue, path);
    connect(control.get(), &PresentationControl::errorOccurred, d.get(), &Impl::onErrorOccurred);
    entry = QSharedPointer<Presentation>::create();
    entry->control = control;
    entry->users = 1;
    // The entry is inserted once its control is connected and counted, so a lookup does not meet a
    // half-filled one.
    QMutexLocker lock(&d->mutex);
    d->presentations.insert(path, entry);
    return control;
}

std::shared_ptr<PresentationControl> PresentationExplorer::presentation(QString const& path) const
{
    QMutexLocker lock(&d->mutex);
    QSharedPointer<Presentation> const entry = d->presentations.value(path);
    return entry ? entry->control : nullptr;
}

void PresentationExplorer::removePresentation(QString const& path)
{
    QSharedPointer<Presentation> entry;
    {
        QMutexLocker lock(&d->mutex);
        entry = d->presentations.value(path);
    }
    // An unknown path is ignored. The local entry still holds the control past the removal and is
    // released after the lock, so a control destroyed here waits for its loaders with the mutex
    // free.
    if (!entry || --entry->users > 0)
        return;
    QMutexLocker lock(&d->mutex);
    d->presentations.remove(path);
}

} // namespace core::video::presentation

#include "moc_presentation_explorer.cpp"

#include "libcore/video/snapshotter.h"

#include "libcore/log/log_wrapper.h"
#include "libcore/misc/files.h"
#include "libcore/misc/tsan_annotations.h"
#include "libcore/settings/snapshots.h"
#include "libcore/video/gallery/explorer.h"
#include "libcore/video/i_core.h"

#include <QFile>
#include <QFutureInterface>
#include <QFutureWatcher>
#include <QImage>
#include <QImageWriter>
#include <QString>
#include <QStringList>
#include <QThreadPool>
#include <QTimer>

#include <functional>
#include <utility>

namespace core::video {

namespace {

QString const kLogModule = QStringLiteral("Snapshotter");
QString const kSnapshotSuffix = QStringLiteral(".jpg");
constexpr int kJpegQuality = 100;
// Qt hands the job to its pool thread and the result back under locks of its own library, which ThreadSanitizer
// cannot see; both hand-overs are marked on this address. One job runs at a time.
char const kJobHandOver = 0;

// The file is opened as new, so a name taken between choosing it and writing it is never overwritten, and a file
// that fails half-way is ours to remove rather than left behind as a broken picture.
bool writeJpeg(QImage const& picture, QString const& path)
{
    QFile file(path);
    if (!file.open(QIODevice::WriteOnly | QIODevice::NewOnly))
        return false;
    QImageWriter writer(&file, "jpg");
    writer.setQuality(kJpegQuality);
    bool const written = writer.write(picture);
    file.close();
    if (written && file.error() == QFileDevice::NoError)
        return true;
    file.remove();
    return false;
}

// A folder that cannot be made is skipped: an empty folder name would otherwise put the file into the
// working directory.
QString freePathIn(QString const& folder, QString const& baseName)
{
    if (!core::misc::createFolder(folder)) {
        VZ_LOG(P7::Warning, kLogModule) << "Cannot create the snapshot folder " << folder;
        return {};
    }
    return core::misc::generateUniquePath(folder, baseName, kSnapshotSuffix);
}

// On a pool thread. The path of the file written into the first folder, or empty when none was written; a copy
// that fails costs only that copy.
QString saveSnapshot(QImage const& picture, QString const& baseName, QStringList folders)
{
    QString const path = freePathIn(folders.takeFirst(), baseName);
    if (path.isEmpty())
        return {};
    if (!writeJpeg(picture, path)) {
        VZ_LOG(P7::Warning, kLogModule) << "Cannot write the snapshot " << path;
        return {};
    }
    for (QString const& folder : folders) {
        QString const copy = freePathIn(folder, baseName);
        if (!copy.isEmpty() && !QFile::copy(path, copy))
            VZ_LOG(P7::Warning, kLogModule) << "Cannot copy the snapshot to " << copy;
    }
    return path;
}

} // namespace

struct Snapshotter::Impl : public QObject
{
    Impl(Snapshotter* owner, ICore* core, core::settings::Snapshots* settings, gallery::Explorer* explorer)
        : q(owner), engine(core), settings(settings), explorer(explorer)
    {
        connect(&watcher, &QFutureWatcher<QString>::finished, this, &Impl::onFinished);
    }

    void onTimeout()
    {
        picture = engine->takeSnapshot();
        QStringList folders{settings->folder()};
        if (settings->isDuplicateEnabled())
            folders += settings->duplicateFolders();
        QFutureInterface<QString> result;
        result.reportStarted();
        watcher.setFuture(result.future());
        // The job gets its own reference to the picture, so it never reads a member of an object that may be gone
        // by the time it runs.
        std::function<void()> job = [result, picture = picture, baseName = settings->fileNamePattern(),
                                     folders]() mutable {
            core::misc::tsan::acquire(&kJobHandOver);
            result.reportResult(saveSnapshot(picture, baseName, folders));
            core::misc::tsan::release(&kJobHandOver);
            result.reportFinished();
        };
        core::misc::tsan::release(&kJobHandOver);
        QThreadPool::globalInstance()->start(std::move(job));
    }

    void onFinished()
    {
        core::misc::tsan::acquire(&kJobHandOver);
        QString const path = watcher.result();
        if (path.isEmpty()) {
            running = false;
            return;
        }
        explorer->addSnapshot(path);
        running = false;
        emit q->onCreated(path);
    }

    Snapshotter* const q;
    ICore* const engine;
    core::settings::Snapshots* const settings;
    gallery::Explorer* const explorer;
    bool running = false;
    QFutureWatcher<QString> watcher;
    QImage picture;
};

Snapshotter::Snapshotter(ICore* core, core::settings::Snapshots* settings, gallery::Explorer* explorer)
    : d(std::make_unique<Impl>(this, core, settings, explorer))
{}

Snapshotter::~Snapshotter() = default;

void Snapshotter::take()
{
    if (d->running)
        return;
    d->running = true;
    // The user counts the seconds down with the shutter in mind; a coarse timer would fire up to 5 % early.
    QTimer::singleShot(static_cast<int>(d->settings->delay()), Qt::PreciseTimer, d.get(), &Impl::onTimeout);
}

bool Snapshotter::isRunning() const
{
    return d->running;
}

} // namespace core::video

#include "moc_snapshotter.cpp"

#include "libcore/video/snapshotter.h"

#include "libcore/log/log_wrapper.h"
#include "libcore/misc/files.h"
#include "libcore/misc/tsan_annotations.h"
#include "libcore/settings/snapshots.h"
#include "libcore/video/gallery/explorer.h"
#include "libcore/video/interfaces/i_core.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QFutureInterface>
#include <QFutureWatcher>
#include <QImage>
#include <QImageWriter>
#include <QString>
#include <QStringList>
#include <QThreadPool>
#include <QTimer>

#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <functional>
#include <utility>

namespace core::video {

namespace {

constexpr vz::log::Channel kLogModule = vz::log::Channel::Video;
QString const kSnapshotSuffix = QStringLiteral(".jpg");
constexpr int kJpegQuality = 100;
// Qt hands the job to its pool thread and the result back under locks of its own library, which ThreadSanitizer
// cannot see; both hand-overs are marked on this address. One job runs at a time.
char const kJobHandOver = 0;

// What became of one snapshot: the file written into the first folder, or the file that could not be written
// there and why.
struct Outcome
{
    QString path;
    QString failedPath;
    QString cause;
};

// The file is opened as new, so a name taken between choosing it and writing it is never overwritten, and a file
// that fails half-way is ours to remove rather than left behind as a broken picture. Empty when written, else the
// system's word for what went wrong.
QString writeJpeg(QImage const& picture, QString const& path)
{
    if (picture.isNull())
        return QStringLiteral("The live output gave no picture");
    QFile file(path);
    if (!file.open(QIODevice::WriteOnly | QIODevice::NewOnly))
        return file.errorString();
    QImageWriter writer(&file, "jpg");
    writer.setQuality(kJpegQuality);
    bool const written = writer.write(picture);
    // The device's error is the system's (a full disk); the writer's own only tells that the image was not taken.
    QString cause = file.error() != QFileDevice::NoError ? file.errorString() : QString();
    if (cause.isEmpty() && !written)
        cause = writer.errorString();
    file.close();
    if (cause.isEmpty() && file.error() != QFileDevice::NoError)
        cause = file.errorString();
    if (written && cause.isEmpty())
        return {};
    file.remove();
    return cause;
}

// Why the folder cannot be made, as the system words it: the nearest part of its path that exists is a file
// ("Not a directory"), or the first missing part cannot be made in it ("Permission denied").
QString folderFailure(QString const& folder)
{
    if (folder.isEmpty())
        return QStringLiteral("No folder for snapshots is set");
    QString existing = QDir::cleanPath(QFileInfo(folder).absoluteFilePath());
    QString missing;
    while (!QFileInfo::exists(existing)) {
        QString const parent = QFileInfo(existing).absolutePath();
        if (parent == existing)
            break;
        missing = existing;
        existing = parent;
    }
    if (!QFileInfo(existing).isDir())
        return qt_error_string(ENOTDIR);
    QByteArray const probe = QFile::encodeName(missing);
    if (missing.isEmpty() || ::mkdir(probe.constData(), 0700) == 0) {
        // Made now after all: the failure came and went meanwhile.
        if (!missing.isEmpty())
            ::rmdir(probe.constData());
        return qt_error_string(EAGAIN);
    }
    return qt_error_string(errno);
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

// On a pool thread. The file written into the first folder, or the one that was not and its cause; a copy that
// fails costs only that copy.
Outcome saveSnapshot(QImage const& picture, QString const& baseName, QStringList folders)
{
    QString const first = folders.takeFirst();
    QString const path = freePathIn(first, baseName);
    if (path.isEmpty())
        return {QString(), QDir(first).filePath(baseName + kSnapshotSuffix), folderFailure(first)};
    QString const cause = writeJpeg(picture, path);
    if (!cause.isEmpty()) {
        VZ_LOG(P7::Warning, kLogModule) << "Cannot write the snapshot " << path << ": " << cause;
        return {QString(), path, cause};
    }
    for (QString const& folder : folders) {
        QString const copy = freePathIn(folder, baseName);
        if (!copy.isEmpty() && !QFile::copy(path, copy))
            VZ_LOG(P7::Warning, kLogModule) << "Cannot copy the snapshot to " << copy;
    }
    return {path, QString(), QString()};
}

} // namespace

struct Snapshotter::Impl : public QObject
{
    Impl(Snapshotter* owner, ICore* core, core::settings::Snapshots* settings, gallery::Explorer* explorer)
        : q(owner), engine(core), settings(settings), explorer(explorer)
    {
        connect(&watcher, &QFutureWatcher<Outcome>::finished, this, &Impl::onFinished);
    }

    void onTimeout()
    {
        picture = engine->takeSnapshot();
        QStringList folders{settings->folder()};
        if (settings->isDuplicateEnabled())
            folders += settings->duplicateFolders();
        QFutureInterface<Outcome> result;
        result.reportStarted();
        watcher.setFuture(result.future());
        // The job gets its own reference to the picture, so it never reads a member of an object that may be gone
        // by the time it runs.
        // The pattern is what the user typed; the snapshot is one file directly in each folder whatever it holds.
        QString const baseName = core::misc::plainFileBaseName(settings->fileNamePattern(),
                                                               core::settings::Snapshots::defaultFileNamePattern());
        std::function<void()> job = [result, picture = picture, baseName, folders]() mutable {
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
        Outcome const outcome = watcher.result();
        if (outcome.path.isEmpty()) {
            running = false;
            emit q->onFailed(outcome.failedPath, outcome.cause);
            return;
        }
        explorer->addSnapshot(outcome.path);
        running = false;
        emit q->onCreated(outcome.path);
    }

    Snapshotter* const q;
    ICore* const engine;
    core::settings::Snapshots* const settings;
    gallery::Explorer* const explorer;
    bool running = false;
    QFutureWatcher<Outcome> watcher;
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

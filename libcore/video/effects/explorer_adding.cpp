// Taking in single effects: from a file anywhere on disk, from bytes, and from the files of the video effects
// folder that the state database does not know yet (the synchronisation at start-up).

#include "libcore/video/effects/explorer.h"

#include "libcore/video/effects/explorer_p.h"

#include "libcore/log/log_wrapper.h"
#include "libcore/misc/files.h"
#include "libcore/misc/storage_location.h"
#include "libcore/misc/tsan_annotations.h"
#include "libcore/sqlite_settings/state_storage.h"
#include "libcore/video/effects/info_loader.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QRunnable>
#include <QSet>
#include <QTextStream>

#include <exception>
#include <memory>
#include <mutex>

namespace core::video::effects {

namespace {

QString videoFolder()
{
    return QDir::fromNativeSeparators(misc::videoEffectFolder());
}

// The path with forward slashes, absolute and without "." or ".." components.
QString cleanAbsolute(QString const& path)
{
    return QDir::cleanPath(QFileInfo(QDir::fromNativeSeparators(path)).absoluteFilePath());
}

// The same file named below the video effects folder as the catalogue names it (the folder's own spelling, not the
// resolved one), so that the stored path is the one the folder listing gives at the next start. Empty when the
// path does not lie inside the folder.
QString pathInVideoFolder(QString const& path)
{
    QString const folder = videoFolder();
    if (!core::misc::isInsideFolder(path, folder))
        return QString();
    QString const root = QFileInfo(folder).canonicalFilePath();
    QString const parent = QFileInfo(QFileInfo(path).absolutePath()).canonicalFilePath();
    QString relative = parent.mid(root.size());
    if (relative.startsWith(QLatin1Char('/')))
        relative.remove(0, 1);
    QString result = folder;
    if (!result.endsWith(QLatin1Char('/')))
        result += QLatin1Char('/');
    if (!relative.isEmpty())
        result += relative + QLatin1Char('/');
    return result + QFileInfo(path).fileName();
}

// What orders the jobs with their starters and with waitForJobs, for ThreadSanitizer.
char jobEdge = 0;

class CatalogueJob : public QRunnable
{
public:
    explicit CatalogueJob(std::function<void()> job) : m_job(std::move(job)) {}

    void run() override
    {
        misc::tsan::acquire(&jobEdge);
        try {
            m_job();
        } catch (...) {
            VZ_LOG(P7::Error, "video_effects") << "A job of the effect catalogue failed";
        }
        misc::tsan::release(&jobEdge);
    }

private:
    std::function<void()> m_job;
};

} // namespace

void acquireJobEdge()
{
    misc::tsan::acquire(&jobEdge);
}

// ---- public adds ------------------------------------------------------------------------------------------------

void Explorer::addEffect(QString const& path)
{
    d->asyncLoadEffect(new InfoLoader(path), {true, -1, false, false, false});
}

void Explorer::addEffect(QString const& path, int packId)
{
    d->asyncLoadEffect(new InfoLoader(path), {true, packId, true, false, false});
}

void Explorer::addEffect(QByteArray const& data)
{
    d->asyncLoadEffect(new InfoLoader(data), {true, -1, false, false, false});
}

void Explorer::addEffectToStack(QString const& path, bool showNotification)
{
    d->asyncLoadEffect(new InfoLoader(path), {true, -1, false, true, showNotification});
}

void Explorer::addEffectToStack(QByteArray const& data, bool showNotification)
{
    d->asyncLoadEffect(new InfoLoader(data), {true, -1, false, true, showNotification});
}

int Explorer::createEffectPack(QString const& name)
{
    return d->createEffectPack(name);
}

int Explorer::Impl::createEffectPack(QString const& name)
{
    int const id = storage->createEffectPack(name, QString(), QString(), false, -1);
    if (id >= 0)
        emit explorer->effectPackCreated(id);
    return id;
}

// ---- start-up ---------------------------------------------------------------------------------------------------

void Explorer::Impl::syncEffects(QStringList const& builtInPacks)
{
    VZ_LOG(P7::Trace, "video_effects") << "Start synchronous effect";

    QStringList const listed = misc::filesInFolder(misc::videoEffectFolder(), true, false);
    QSet<QString> const files(listed.begin(), listed.end());
    QSet<QString> found;
    QList<EffectHash> missing;
    {
        std::lock_guard<std::recursive_mutex> const lock(pathLock);
        for (auto const records = storage->allEffects(); records && records->next();) {
            auto const& record = records->value();
            // Exact text: on this system a path in other letter case names another file.
            if (files.contains(record.path)) {
                paths.insert(record.hash, record.path);
                found.insert(record.path);
            } else {
                missing.append(record.hash);
            }
        }
    }
    VZ_LOG(P7::Trace, "video_effects") << "Loaded effect from storage: " << found.size();
    for (EffectHash const& hash : missing)
        storage->deleteEffect(hash);
    VZ_LOG(P7::Trace, "video_effects") << "Removed effects from storage: " << missing.size();

    // The built-in packs are queued only now that the records have been walked: a pack job storing an effect
    // between the folder listing and the walk would have its fresh record taken for one whose file is missing.
    // They still run before the new files' jobs, as they were started first.
    for (QString const& pack : builtInPacks)
        addEffectPackFromFileAsync(pack, false, true);

    int newFiles = 0;
    for (QString const& path : files) {
        if (found.contains(path))
            continue;
        // Describing a picture turns it into a new package beside it, and the picture stays: taken at every start,
        // it would add another copy of the same effect each time.
        if (extensionType(QFileInfo(path).suffix()) != Unsupported) {
            VZ_LOG(P7::Trace, "video_effects") << "Picture " << path << " is not an effect file; left as it is";
            continue;
        }
        ++newFiles;
        asyncLoadEffect(new InfoLoader(path), {false, -1, false, false, false});
    }
    VZ_LOG(P7::Trace, "video_effects") << "New files found: " << newFiles;
    VZ_LOG(P7::Trace, "video_effects") << "All not added effect files started to add";
}

// ---- description jobs -------------------------------------------------------------------------------------------

void Explorer::Impl::asyncLoadEffect(InfoLoader* loader, LoadFlags flags)
{
    // The steps run on the worker thread inside the loader's job: nothing may leave them.
    loader->setCallback([this, flags](Info const& loaded) {
        try {
            onInfoLoaded(loaded, flags);
        } catch (std::exception const& error) {
            VZ_LOG(P7::Error, "video_effects") << "Adding the effect " << loaded.path << " failed: " << error.what();
        }
    });
    loader->setFailCallback([this](QString const& path) {
        try {
            onInfoFailed(path);
        } catch (std::exception const& error) {
            VZ_LOG(P7::Error, "video_effects") << "Reporting the effect " << path << " failed: " << error.what();
        }
    });
    loader->setAutoDelete(false);
    // Held by the job, so that a job dropped unstarted at shutdown still deletes its loader.
    std::shared_ptr<InfoLoader> const job(loader);
    startJob([job] { job->run(); });
}

void Explorer::Impl::startJob(std::function<void()> job)
{
    // Made whole before the edge is released: the pool hands the job over under locks ThreadSanitizer cannot see.
    auto* const runnable = new CatalogueJob(std::move(job));
    misc::tsan::release(&jobEdge);
    pool.start(runnable, 0);
}

void Explorer::Impl::onInfoLoaded(Info const& loaded, LoadFlags flags)
{
    Info target;
    {
        std::lock_guard<std::recursive_mutex> const lock(pathLock);
        // Asked under the lock: a pack stored on another thread may have brought the same effect a moment ago.
        if (!intactPath(loaded.hash).isEmpty())
            return;
        // Worked out under the lock: a pack stored at the same time on another thread cannot take the name.
        target = targetInfo(loaded);
        if (target.path.isEmpty()) {
            VZ_LOG(P7::Error, "video_effects") << "No place inside the effects folder for the effect " << loaded.name;
            return;
        }
        target.effectPackId = flags.packGiven ? flags.packId : choosePack(loaded);

        if (!storage->addEffect(target) && !storage->setEffectPath(target.hash, target.path)) {
            VZ_LOG(P7::Error, "video_effects") << "The effect " << target.path << " could not be stored";
            return;
        }

        bool placed = true;
        if (!loaded.path.isEmpty() || loaded.data.isNull()) {
            // A file of the folder itself stays where it is; a source that has gone since is copied, and fails.
            QString const source = QFileInfo(loaded.path).canonicalFilePath();
            if (source.isEmpty() || source != QFileInfo(target.path).canonicalFilePath()) {
                misc::createFolder(QFileInfo(target.path).absolutePath());
                placed = QFile::copy(loaded.path, target.path);
            }
        } else {
            misc::createFolder(QFileInfo(target.path).absolutePath());
            QFile file(target.path);
            // Never over a file that is there: the name was free a moment ago, so someone else wrote it since.
            placed = file.open(QIODevice::WriteOnly | QIODevice::NewOnly);
            if (placed) {
                placed = file.write(loaded.data) == loaded.data.size();
                file.close();
                placed = placed && file.error() == QFileDevice::NoError;
                if (!placed)
                    file.remove();
            }
        }
        if (!placed) {
            VZ_LOG(P7::Error, "video_effects") << "The effect file " << target.path << " could not be written";
            storage->deleteEffect(target.hash);
            return;
        }
        paths.insert(loaded.hash, target.path);
    }

    emit explorer->effectAdded(loaded.hash);
    if (flags.notify)
        emit explorer->effectNotify(loaded.hash);
    if (flags.toStack)
        emit explorer->effectWantsToAdd(loaded.hash);
    if (flags.showNotification)
        emit explorer->showEffectNotification(loaded.hash);
}

void Explorer::Impl::onInfoFailed(QString const& path)
{
    VZ_LOG(P7::Debug, "video_effects") << "Effect " << path << " is not supported.";
    // Files the catalogue found in its own folder are only logged; the user handed over the others.
    if (!path.isEmpty() && cleanAbsolute(path).startsWith(cleanAbsolute(misc::effectFolder()) + QLatin1Char('/')))
        return;
    emit explorer->unsupportedEffectAdding(path);
}

Info Explorer::Impl::targetInfo(Info const& loaded) const
{
    Info target = loaded;
    QString const folder = videoFolder();

    if (!loaded.path.isEmpty()) {
        QString const inside = pathInVideoFolder(loaded.path);
        if (!inside.isEmpty()) {
            target.path = inside;
            return target;
        }
    }

    // Names that come from the effect's own data are made plain first, so that the file lands in the folder
    // whatever they say.
    QString subfolder = plainFileNameComponent(loaded.subcategory);
    if (subfolder.isEmpty() && loaded.category != NoCategory)
        subfolder = plainFileNameComponent(categoryName(loaded.category));
    QString const targetFolder = subfolder.isEmpty() ? folder : folder + subfolder;

    QString base;
    QString extension;
    if (!loaded.path.isEmpty()) {
        QFileInfo const source(loaded.path);
        base = source.completeBaseName();
        extension = source.suffix().isEmpty() ? QString() : QLatin1Char('.') + source.suffix();
        // A copy named ".vzv" would be hidden, and hidden files are not read back at the next start.
        if (base.isEmpty() || base.startsWith(QLatin1Char('.'))) {
            base = plainFileNameComponent(base);
            if (base.isEmpty())
                base = QStringLiteral("effect");
        }
    } else {
        base = plainFileNameComponent(loaded.name);
        if (base.isEmpty())
            base = QStringLiteral("effect");
        extension = loaded.format == QLatin1String("vze") ? QStringLiteral(".vze") : QStringLiteral(".vzv");
    }
    QString const path = QDir::fromNativeSeparators(misc::generateUniquePath(targetFolder, base, extension));
    // The last word: whatever the names were, nothing is placed outside the folder.
    target.path = cleanAbsolute(path).startsWith(cleanAbsolute(folder) + QLatin1Char('/')) ? path : QString();
    return target;
}

int Explorer::Impl::choosePack(Info const& loaded)
{
    if (loaded.foreignId >= 0) {
        int const pack = storage->packWithForeignId(loaded.foreignId);
        if (pack >= 0)
            return pack;
    }
    if (loaded.category != NoCategory && isCategoryTypeExists(loaded.category)) {
        int const pack = storage->packOfCategory(loaded.category);
        if (pack >= 0)
            return pack;
        if (loaded.category == Gifs) {
            int const created = storage->createEffectPackForCategory(Gifs, QString(), false);
            if (created >= 0)
                emit explorer->effectPackCreated(created);
            return created;
        }
    }

    // A file that lies in a subfolder of the video effects folder joins the pack named like that subfolder.
    QString name;
    if (!loaded.path.isEmpty()) {
        QString const source = cleanAbsolute(loaded.path);
        QFileInfoList const subfolders =
            QDir(misc::videoEffectFolder()).entryInfoList(QDir::Dirs | QDir::NoDotAndDotDot, QDir::Unsorted);
        for (QFileInfo const& subfolder : subfolders) {
            if (source.startsWith(QDir::fromNativeSeparators(subfolder.absoluteFilePath()) + QLatin1Char('/'))) {
                name = QDir(subfolder.absoluteFilePath()).dirName();
                break;
            }
        }
    }
    if (name.isEmpty())
        return -1;
    for (auto const packs = storage->effectPacks(name); packs && packs->next();)
        return packs->value().id;
    return createEffectPack(name);
}

} // namespace core::video::effects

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
#include <QDirIterator>
#include <QFile>
#include <QFileInfo>
#include <QRandomGenerator>
#include <QRunnable>
#include <QScopeGuard>
#include <QSet>
#include <QTextStream>

#include <cerrno>
#include <exception>
#include <memory>
#include <mutex>

#include <fcntl.h>
#include <stdio.h>
#include <unistd.h>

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

// The hidden copies of adds under way: ".adding-<random>.part" beside their target.
QString const copyPrefix = QStringLiteral(".adding-");
QString const copySuffix = QStringLiteral(".part");

// Writes the content from `fill` into a new hidden file beside the target, then gives it the target's name, never
// over a file that is there (a name free a moment ago that is taken now was taken by someone else). A hidden file
// is not read back at the next start, and whatever fails is removed: no partial file stays under either name.
template <typename Fill> Placed placeFile(QString const& target, Fill const& fill)
{
    QFileInfo const where(target);
    misc::createFolder(where.absolutePath());
    QString const temporary = where.absolutePath() + QLatin1Char('/') + copyPrefix +
                              QString::number(QRandomGenerator::global()->generate64(), 16) + copySuffix;
    QFile file(temporary);
    if (!file.open(QIODevice::WriteOnly | QIODevice::NewOnly))
        return Placed::Failed;
    bool written = fill(file);
    file.close();
    written = written && file.error() == QFileDevice::NoError;
    if (!written) {
        QFile::remove(temporary);
        return Placed::Failed;
    }
    // A hard link is made only where no file is, in one step: QFile::rename looks first and then renames, and a
    // file placed in between by another add would be replaced.
    QByteArray const from = QFile::encodeName(temporary);
    QByteArray const to = QFile::encodeName(target);
    bool const linked = ::link(from.constData(), to.constData()) == 0;
    int error = errno;
    if (!linked && error != EEXIST) {
        // A file system without hard links: a rename that never replaces, where the system has one.
        if (::renameat2(AT_FDCWD, from.constData(), AT_FDCWD, to.constData(), RENAME_NOREPLACE) == 0)
            return Placed::Done;
        error = errno;
    }
    ::unlink(from.constData());
    if (linked)
        return Placed::Done;
    return error == EEXIST ? Placed::NameTaken : Placed::Failed;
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
            VZ_LOG(P7::Error, vz::log::Channel::Effects) << "A job of the effect catalogue failed";
        }
        misc::tsan::release(&jobEdge);
    }

private:
    std::function<void()> m_job;
};

} // namespace

Placed placeEffectCopy(QString const& source, QString const& target)
{
    QFile in(source);
    if (!in.open(QIODevice::ReadOnly))
        return Placed::Failed;
    return placeFile(target, [&in](QFile& out) {
        QByteArray block(64 * 1024, Qt::Uninitialized);
        for (;;) {
            qint64 const read = in.read(block.data(), block.size());
            if (read < 0)
                return false;
            if (read == 0)
                break;
            if (out.write(block.constData(), read) != read)
                return false;
        }
        return out.setPermissions(in.permissions());
    });
}

Placed placeEffectBytes(QByteArray const& bytes, QString const& target)
{
    return placeFile(target, [&bytes](QFile& out) { return out.write(bytes) == bytes.size(); });
}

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

void Explorer::Impl::removeLeftOverCopies()
{
    // Before any job runs: no add of this run has a copy yet. Links are not followed, so nothing outside the
    // folder goes.
    QDirIterator found(videoFolder(), {copyPrefix + QLatin1Char('*') + copySuffix},
                       QDir::Files | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot, QDirIterator::Subdirectories);
    while (found.hasNext()) {
        QString const path = found.next();
        if (QFileInfo(path).isSymLink() || !QFile::remove(path))
            continue;
        VZ_LOG(P7::Debug, vz::log::Channel::Effects) << "Removed the copy " << path << " an earlier run left";
    }
}

void Explorer::Impl::syncEffects(QStringList const& builtInPacks)
{
    VZ_LOG(P7::Trace, vz::log::Channel::Effects) << "Start synchronous effect";

    QStringList const listed = misc::filesInFolder(misc::videoEffectFolder(), true, false);
    QSet<QString> const files(listed.begin(), listed.end());
    QSet<QString> found;
    QList<EffectHash> missing;
    // Read from the state database first; the path lock is taken only to fill the path map.
    QMap<EffectHash, QString> stored;
    for (auto const records = storage->allEffects(); records && records->next();) {
        auto const& record = records->value();
        // Exact text: on this system a path in other letter case names another file.
        if (files.contains(record.path)) {
            stored.insert(record.hash, record.path);
            found.insert(record.path);
        } else {
            missing.append(record.hash);
        }
    }
    {
        std::lock_guard<std::mutex> const lock(pathLock);
        for (auto it = stored.constBegin(); it != stored.constEnd(); ++it)
            paths.insert(it.key(), it.value());
    }
    VZ_LOG(P7::Trace, vz::log::Channel::Effects) << "Loaded effect from storage: " << found.size();
    for (EffectHash const& hash : missing)
        storage->deleteEffect(hash);
    VZ_LOG(P7::Trace, vz::log::Channel::Effects) << "Removed effects from storage: " << missing.size();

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
            VZ_LOG(P7::Trace, vz::log::Channel::Effects)
                << "Picture " << path << " is not an effect file; left as it is";
            continue;
        }
        ++newFiles;
        asyncLoadEffect(new InfoLoader(path), {false, -1, false, false, false});
    }
    VZ_LOG(P7::Trace, vz::log::Channel::Effects) << "New files found: " << newFiles;
    VZ_LOG(P7::Trace, vz::log::Channel::Effects) << "All not added effect files started to add";
}

// ---- description jobs -------------------------------------------------------------------------------------------

void Explorer::Impl::asyncLoadEffect(InfoLoader* loader, LoadFlags flags)
{
    // The steps run on the worker thread inside the loader's job: nothing may leave them.
    loader->setCallback([this, flags](Info const& loaded) {
        try {
            onInfoLoaded(loaded, flags);
        } catch (std::exception const& error) {
            VZ_LOG(P7::Error, vz::log::Channel::Effects)
                << "Adding the effect " << loaded.path << " failed: " << error.what();
        }
    });
    loader->setFailCallback([this](QString const& path) {
        try {
            onInfoFailed(path);
        } catch (std::exception const& error) {
            VZ_LOG(P7::Error, vz::log::Channel::Effects)
                << "Reporting the effect " << path << " failed: " << error.what();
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
    QString known;
    // A pack stored on another thread may be bringing the same effect at this moment, or have brought it.
    if (!claimAdd(loaded.hash, &known))
        return;
    bool published = false;
    auto const release = qScopeGuard([this, &loaded, &published] {
        if (!published)
            releaseAdd(loaded.hash);
    });
    if (!known.isEmpty() && calculateHash(known) == loaded.hash)
        return;

    Info target = targetInfo(loaded);
    if (target.path.isEmpty()) {
        VZ_LOG(P7::Error, vz::log::Channel::Effects)
            << "No place inside the effects folder for the effect " << loaded.name;
        return;
    }
    target.effectPackId = flags.packGiven ? flags.packId : choosePack(loaded);

    // The file first, then its record: a failure on the way leaves neither, and nothing in the path map.
    bool placedHere = false;
    for (int attempt = 1;; ++attempt) {
        Placed outcome = Placed::Failed;
        if (!loaded.path.isEmpty() || loaded.data.isNull()) {
            // A file of the folder itself stays where it is; a source that has gone since is copied, and fails.
            QString const source = QFileInfo(loaded.path).canonicalFilePath();
            if (!source.isEmpty() && source == QFileInfo(target.path).canonicalFilePath())
                break;
            outcome = placeEffectCopy(loaded.path, target.path);
        } else {
            outcome = placeEffectBytes(loaded.data, target.path);
        }
        if (outcome == Placed::Done) {
            placedHere = true;
            break;
        }
        // Someone else placed a file under the name meanwhile: the next free one.
        if (outcome == Placed::NameTaken && attempt < placeAttempts)
            target.path = targetInfo(loaded).path;
        if (outcome == Placed::Failed || attempt >= placeAttempts || target.path.isEmpty()) {
            VZ_LOG(P7::Error, vz::log::Channel::Effects)
                << "The effect file " << target.path << " could not be written";
            return;
        }
    }

    if (!storage->addEffect(target) && !storage->setEffectPath(target.hash, target.path)) {
        VZ_LOG(P7::Error, vz::log::Channel::Effects) << "The effect " << target.path << " could not be stored";
        if (placedHere)
            QFile::remove(target.path);
        return;
    }
    published = true;
    if (!publishAdd(loaded.hash, target.path, placedHere))
        return;

    emit explorer->effectAdded(loaded.hash);
    if (flags.notify)
        emit explorer->effectNotify(loaded.hash);
    if (flags.toStack)
        emit explorer->effectWantsToAdd(loaded.hash);
    if (flags.showNotification)
        emit explorer->showEffectNotification(loaded.hash);
}

bool Explorer::Impl::claimAdd(EffectHash const& hash, QString* known)
{
    std::unique_lock<std::mutex> lock(pathLock);
    // A delete or a rename under way ends first: the add then sees what it left.
    waitForEdit(lock, hash);
    if (adding.contains(hash))
        return false;
    adding.insert(hash);
    *known = paths.value(hash);
    return true;
}

void Explorer::Impl::releaseAdd(EffectHash const& hash)
{
    std::lock_guard<std::mutex> const lock(pathLock);
    adding.remove(hash);
    editedWhileAdding.remove(hash);
}

bool Explorer::Impl::publishAdd(EffectHash const& hash, QString const& path, bool placedHere)
{
    bool edited = false;
    bool remains = false;
    QString remaining;
    {
        std::unique_lock<std::mutex> lock(pathLock);
        adding.remove(hash);
        edited = editedWhileAdding.remove(hash);
        if (!edited) {
            paths.insert(hash, path);
            return true;
        }
        // The edit that came meanwhile may still be at its file and records: its outcome is what the record follows.
        waitForEdit(lock, hash);
        auto const found = paths.constFind(hash);
        remains = found != paths.constEnd();
        if (remains)
            remaining = found.value();
    }
    VZ_LOG(P7::Debug, vz::log::Channel::Effects)
        << "The effect " << path << " was edited while it was added; the add gives way";
    if (placedHere && path != remaining)
        QFile::remove(path);
    if (remains)
        storage->setEffectPath(hash, remaining);
    else
        storage->deleteEffect(hash);
    return false;
}

void Explorer::Impl::onInfoFailed(QString const& path)
{
    VZ_LOG(P7::Debug, vz::log::Channel::Effects) << "Effect " << path << " is not supported.";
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

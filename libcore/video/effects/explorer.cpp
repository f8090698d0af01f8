#include "libcore/video/effects/explorer.h"

#include "libcore/video/effects/explorer_p.h"

#include "libcore/feature/feature_manager.h"
#include "libcore/log/log_wrapper.h"
#include "libcore/misc/files.h"
#include "libcore/misc/storage_location.h"
#include "libcore/settings/types/effect_pack_info.h"
#include "libcore/sqlite_settings/state_storage.h"

#ifdef VZ_EXPLORER_FACE_CASCADES
#include "libcore/video/effects/face/classic_face_cascades.h"
#endif

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTextStream>

#include <atomic>
#include <mutex>
#include <stdexcept>

namespace core::video::effects {

namespace {

std::atomic<Explorer*> theInstance{nullptr};
// Only initialize and deinitialize take it; instance() reads the pointer alone, so that a job finishing on the
// worker thread while the catalogue is torn down never waits for the teardown.
std::mutex lifeCycleMutex;

// Long enough for any name a user gives an effect, short enough that the name with "_<number>" and the suffix
// stays below the 255 bytes of a file name even when every character takes four bytes in UTF-8.
constexpr int maxComponentLength = 60;

bool isReservedInFileNames(QChar c)
{
    // Control characters as well: they make names nobody can type or see.
    return misc::isReservedFileCharacter(c) || c.unicode() < 0x20 || c.unicode() == 0x7f;
}

} // namespace

QString plainFileNameComponent(QString const& text)
{
    // Each character is judged on its own: a reserved character is dropped and its neighbours stay.
    QString result;
    result.reserve(text.size());
    for (QChar const c : text) {
        if (!isReservedInFileNames(c))
            result.append(c);
    }
    result = result.trimmed();
    int firstKept = 0;
    while (firstKept < result.size() && result.at(firstKept) == QLatin1Char('.'))
        ++firstKept;
    result = result.mid(firstKept);
    if (result.size() > maxComponentLength) {
        result.truncate(maxComponentLength);
        // A surrogate pair cut in half would no longer be a character.
        if (result.at(result.size() - 1).isHighSurrogate())
            result.chop(1);
    }
    return result.trimmed();
}

// ---- life cycle -------------------------------------------------------------------------------------------------

void Explorer::initialize(std::function<void(Explorer*)> const& beforeStartUp)
{
    std::lock_guard<std::mutex> const lock(lifeCycleMutex);
    if (theInstance.load())
        throw std::runtime_error("Explorer is already initialized.");
    theInstance.store(new Explorer(beforeStartUp));
}

void Explorer::deinitialize()
{
    std::lock_guard<std::mutex> const lock(lifeCycleMutex);
    Explorer* const explorer = theInstance.load();
    if (!explorer)
        throw std::runtime_error("Explorer is not initialized.");
    delete explorer;
    theInstance.store(nullptr);
}

Explorer* Explorer::instance()
{
    Explorer* const explorer = theInstance.load();
    if (!explorer)
        throw std::runtime_error("Explorer is not initialized.");
    return explorer;
}

bool Explorer::isInitialized()
{
    return theInstance.load() != nullptr;
}

Explorer::Explorer(std::function<void(Explorer*)> const& beforeStartUp) : d(new Impl(this))
{
    if (beforeStartUp)
        beforeStartUp(this);
    // The start-up work comes after the private part is complete and held, since it already queues jobs that
    // reach it from the worker thread.
    d->startUp();
}

Explorer::~Explorer()
{
    delete d;
}

Explorer::Impl::Impl(Explorer* explorer) : explorer(explorer), resolver(explorer), storage(StateStorage::instance())
{
    registerEffectHashMetaTypes();
    favourites = QSharedPointer<Favorites>(new Favorites());
    pool.setMaxThreadCount(1);
}

void Explorer::Impl::startUp()
{
    if (effectsDisabled())
        return;

    bool hasGifsPack = false;
    for (auto const packs = storage->effectPacks(QString()); packs && packs->next();) {
        if (packs->value().categoryType == Gifs)
            hasGifsPack = true;
    }
    if (!hasGifsPack)
        storage->createEffectPackForCategory(Gifs, QString(), false);

        // The classic face detector reads its cascades from files. A build without them only loses that detector.
#ifdef VZ_EXPLORER_FACE_CASCADES
    registerFaceCascadeResources();
#endif
    QString const cascades = misc::openCvCascadesFolder();
    if (!misc::saveResource(QStringLiteral(":/opencv/eye_8.xml"), cascades + QStringLiteral("eye.xml")))
        VZ_LOG(P7::Warning, vz::log::Channel::Effects) << "The eye cascade could not be copied to " << cascades;
    if (!misc::saveResource(QStringLiteral(":/opencv/haarcascade_frontalface_alt.xml"),
                            cascades + QStringLiteral("face.xml")))
        VZ_LOG(P7::Warning, vz::log::Channel::Effects) << "The face cascade could not be copied to " << cascades;

    removeLeftOverCopies();
    syncEffects(misc::filesInFolder(misc::effectPackFolder(), true, false));
}

Explorer::Impl::~Impl()
{
    pool.clear();
    pool.waitForDone(-1);
    acquireJobEdge();
    misc::removeFileOrDirectory(misc::openCvCascadesFolder());
    VZ_LOG(P7::Debug, vz::log::Channel::Effects) << "Explorer destructed";
}

bool Explorer::Impl::effectsDisabled() const
{
    return core::feature::manager()->isEffectsDisabled();
}

QString Explorer::Impl::intactPath(EffectHash const& hash) const
{
    QString path;
    {
        std::lock_guard<std::mutex> const lock(pathLock);
        auto const found = paths.constFind(hash);
        if (found == paths.constEnd())
            return QString();
        path = found.value();
    }
    if (path.isEmpty() || calculateHash(path) != hash)
        return QString();
    return path;
}

bool Explorer::waitForJobs(int msecs) const
{
    bool const done = d->pool.waitForDone(msecs);
    if (done)
        acquireJobEdge();
    return done;
}

// ---- effects ----------------------------------------------------------------------------------------------------

void Explorer::Impl::waitForEdit(std::unique_lock<std::mutex>& lock, EffectHash const& hash)
{
    editDone.wait(lock, [this, &hash] { return !editing.contains(hash); });
}

void Explorer::Impl::endEdit(EffectHash const& hash)
{
    {
        std::lock_guard<std::mutex> const lock(pathLock);
        editing.remove(hash);
    }
    editDone.notify_all();
}

void Explorer::deleteEffect(EffectHash const& hash)
{
    QString path;
    {
        std::unique_lock<std::mutex> lock(d->pathLock);
        d->waitForEdit(lock, hash);
        auto const found = d->paths.find(hash);
        if (found == d->paths.end())
            return;
        if (d->adding.contains(hash))
            d->editedWhileAdding.insert(hash);
        path = found.value();
        // Out of the catalogue at once: a stack drawn from now on no longer finds it, while the file goes.
        d->paths.erase(found);
        d->editing.insert(hash);
    }
    // A file that no longer holds the effect is someone else's now.
    if (!path.isEmpty() && calculateHash(path) == hash)
        QFile::remove(path);
    d->storage->deleteEffect(hash);
    d->endEdit(hash);
    emit effectDeleted(hash);
}

void Explorer::renameEffect(EffectHash const& hash, QString const& newName)
{
    QString oldPath;
    {
        std::unique_lock<std::mutex> lock(d->pathLock);
        d->waitForEdit(lock, hash);
        auto const found = d->paths.constFind(hash);
        if (found == d->paths.constEnd())
            return;
        oldPath = found.value();
        // An add of the effect under way gives way to the rename, as if it had come first: what the path map
        // holds once the rename is done is what counts.
        if (d->adding.contains(hash))
            d->editedWhileAdding.insert(hash);
        d->editing.insert(hash);
    }
    QString newPath;
    if (!oldPath.isEmpty() && calculateHash(oldPath) == hash) {
        QFileInfo const file(oldPath);
        QString const base = plainFileNameComponent(misc::removeReservedFileCharacters(newName));
        QString const suffix = file.suffix().isEmpty() ? QString() : QLatin1Char('.') + file.suffix();
        // A name of which nothing usable is left, or the file's own name, leaves the file where it is.
        if (base.isEmpty() || base + suffix == file.fileName()) {
            newPath = oldPath;
        } else {
            newPath = QDir::fromNativeSeparators(misc::generateUniquePath(file.absolutePath(), base, suffix));
            if (!QFile::rename(QDir::fromNativeSeparators(oldPath), newPath)) {
                VZ_LOG(P7::Warning, vz::log::Channel::Effects)
                    << "The effect file " << oldPath << " could not be renamed to " << newPath;
                d->endEdit(hash);
                return;
            }
        }
    }
    {
        // Still there: a delete waits for the rename to end.
        std::lock_guard<std::mutex> const lock(d->pathLock);
        d->paths.insert(hash, newPath);
    }
    d->storage->setEffectPath(hash, newPath);
    d->storage->setEffectName(hash, newName);
    d->endEdit(hash);
    emit effectRenamed(hash, newName);
}

Info Explorer::info(EffectHash const& hash, bool withThumbnail) const
{
    if (d->effectsDisabled())
        return Info();
    Info record = d->storage->effectInfo(hash, withThumbnail);
    record.path = effectPath(hash);
    return record;
}

QVector<Info> Explorer::allInfos(bool withThumbnails) const
{
    QVector<Info> records;
    if (d->effectsDisabled())
        return records;
    for (auto const query = d->storage->allEffectInfo(withThumbnails); query && query->next();) {
        records.append(query->value());
        records.last().path = effectPath(records.last().hash);
    }
    return records;
}

QVector<EffectHash> Explorer::allEffects() const
{
    if (d->effectsDisabled())
        return {};
    std::lock_guard<std::mutex> const lock(d->pathLock);
    return d->paths.keys().toVector();
}

int Explorer::count() const
{
    if (d->effectsDisabled())
        return 0;
    std::lock_guard<std::mutex> const lock(d->pathLock);
    return d->paths.size();
}

QString Explorer::effectPath(EffectHash const& hash) const
{
    if (d->effectsDisabled())
        return QString();
    std::lock_guard<std::mutex> const lock(d->pathLock);
    return d->paths.value(hash);
}

CategoryType Explorer::categoryOfEffect(EffectHash const& hash) const
{
    return d->storage->categoryOfEffect(hash);
}

Favorites* Explorer::favorites()
{
    return d->favourites.data();
}

DepedencyResolver* Explorer::dependencyResolver()
{
    return &d->resolver;
}

PinnedEffectPacks* Explorer::pinnedPacks()
{
    return &d->pinnedPacks;
}

} // namespace core::video::effects

#include "moc_explorer.cpp"

/*
 * Translates between the engine's virtual background library and the interface: engine records
 * become plain facade records, commands go straight to the engine part concerned, and engine
 * signals are re-emitted over queued connections. The constructor fetches the engine parts once,
 * and each call checks the part it needs, so a facade without a library answers with empty values.
 * The state kept here is the table of followed downloads: startDownload and the engine's started
 * report fill it, the finished handler empties it, and the cancel and progress calls look there
 * first. Thumbnails are not kept here; each request returns its own wrapper, which takes the
 * picture over from the engine later.
 */
#include "core/facade/backgrounds.h"

#include "core/core/core.h"
#include "libcore/network/download_task.h"
#include "libcore/video/virtual_background/background_download_manager.h"
#include "libcore/video/virtual_background/background_explorer.h"
#include "libcore/video/virtual_background/downloadable_backgrounds_explorer.h"
#include "libcore/video/virtual_background/i_core.h"
#include "libcore/video/virtual_background/i_favourite_backgrounds.h"
#include "libcore/video/virtual_background/thumbnail_manager.h"

#include <QPointer>

#include <map>

namespace core::facade {

namespace vb = core::video::virtual_background;

namespace {

LocalBackgroundType fromEngine(vb::BackgroundType type)
{
    switch (type) {
    case vb::BackgroundType::User:
        return LocalBackgroundType::UserData;
    case vb::BackgroundType::Downloaded:
        return LocalBackgroundType::Downloaded;
    case vb::BackgroundType::Preinstalled:
        return LocalBackgroundType::BuiltIn;
    }
    // Reached by a value the switch does not name. There is no default label, so a compiler can
    // warn when the engine's enum gains an enumerator.
    return LocalBackgroundType::UserData;
}

// The inverse of the conversion above, so a type survives the round trip: BuiltIn becomes
// Preinstalled and comes back as BuiltIn. A new type has to be added to both.
vb::BackgroundType toEngine(LocalBackgroundType type)
{
    switch (type) {
    case LocalBackgroundType::UserData:
        return vb::BackgroundType::User;
    case LocalBackgroundType::Downloaded:
        return vb::BackgroundType::Downloaded;
    case LocalBackgroundType::BuiltIn:
        return vb::BackgroundType::Preinstalled;
    }
    return vb::BackgroundType::User;
}

LocalBackground fromEngine(vb::BackgroundInfo const& info)
{
    // An invalid engine record becomes the default one with an empty id. Its type then reads
    // UserData and means nothing, so callers test isValid() first.
    if (!info.isValid())
        return LocalBackground();
    return {fromEngine(info.type), info.id, info.name, info.path};
}

DownloadableBackground fromEngine(vb::DownloadInfo const& info)
{
    DownloadableMediaType type = DownloadableMediaType::Unknown;
    // Any other type leaves Unknown in place; the entry is still passed on and not dropped.
    if (info.type == vb::DownloadableType::Image)
        type = DownloadableMediaType::Image;
    else if (info.type == vb::DownloadableType::Video)
        type = DownloadableMediaType::Video;
    return {info.id, info.name, info.thumbnailUrl, info.url, type};
}

} // namespace

// The engine's thumbnail, held for as long as this one is, and the picture once it came over to this thread.
class BackgroundThumbnail::Impl
{
public:
    std::shared_ptr<vb::IThumbnail> engine;
    QPixmap pixmap;
    // Kept apart from the pixmap because a finished thumbnail may hold a null picture, so a null
    // pixmap does not tell "not yet" from "unreadable".
    bool loaded = false;
};

BackgroundThumbnail::BackgroundThumbnail() : d(std::make_unique<Impl>()) {}

BackgroundThumbnail::~BackgroundThumbnail()
{
    // While the engine's thumbnail is still held: the worker may drop the other hold at any moment, and the end of
    // this object would otherwise reach for its connection after that.
    if (d->engine)
        QObject::disconnect(d->engine.get(), nullptr, this, nullptr);
}

QPixmap BackgroundThumbnail::pixmap() const
{
    return d->pixmap;
}

bool BackgroundThumbnail::isLoaded() const
{
    return d->loaded;
}

class Backgrounds::Impl
{
public:
    explicit Impl(core::Core& root) : library(root.virtualBackgroundCore())
    {
        // Read once: if the root has no library now, all the pointers stay null for this object's
        // life, even if one appears later.
        if (library) {
            explorer = library->backgroundExplorer();
            downloadable = library->downloadableBackgroundsExplorer();
            downloads = library->backgroundDownloadManager();
            favourites = library->favouriteBackgrounds();
            thumbnails = library->thumbnailManager();
        }
    }

    // Follows a download from its start to its end; its signals come on the task's thread, the interface thread.
    void track(Backgrounds* self, QString const& id, std::shared_ptr<core::network::DownloadTask> const& task)
    {
        // The task may be null when the started report is delivered after the manager has let go
        // of it.
        if (!task)
            return;
        // A download begun by startDownload arrives here twice, first from that call and then from
        // the queued started report. The second time the same task is found and nothing happens;
        // connecting again would double every progress signal.
        auto const found = tasks.find(id);
        if (found != tasks.end() && found->second == task)
            return;
        // A new task under a known id replaces the old one, whose connections are cut so that two
        // tasks do not report under one id.
        if (found != tasks.end() && found->second)
            QObject::disconnect(found->second.get(), nullptr, self, nullptr);
        tasks[id] = task;
        core::network::DownloadTask* const raw = task.get();
        QObject::connect(
            raw, &core::network::DownloadTask::progressChanged, self,
            [self, id, raw] { emit self->downloadProgressChanged(id, raw->progress()); }, Qt::QueuedConnection);
        QObject::connect(
            raw, &core::network::DownloadTask::finished, self,
            [self, id, raw] {
                // A queued report can arrive after the id was given to another task. The raw
                // pointer is only compared with the entry here, not followed, so a late report
                // from a replaced task ends without touching the new one.
                auto const entry = self->d->tasks.find(id);
                if (entry == self->d->tasks.end() || entry->second.get() != raw)
                    return;
                // Moved out before the erase, so the task stays alive until its status has been
                // read. The entry is gone before the signal goes out, so a slot that starts the
                // same id again gets a fresh entry that is not erased afterwards.
                std::shared_ptr<core::network::DownloadTask> const ended = std::move(entry->second);
                self->d->tasks.erase(entry);
                QObject::disconnect(ended.get(), nullptr, self, nullptr);
                emit self->downloadFinished(id, ended->status() == core::network::DownloadTask::Status::Finished);
            },
            Qt::QueuedConnection);
    }

    // Looks in the followed tasks first, then asks the manager, which also covers a download whose
    // started report is still queued. A finished task counts as none from either source, even
    // while its entry still waits for the finished handler.
    std::shared_ptr<core::network::DownloadTask> runningTask(QString const& id) const
    {
        auto const found = tasks.find(id);
        if (found != tasks.end() && found->second && !found->second->isFinished())
            return found->second;
        std::shared_ptr<core::network::DownloadTask> task = downloads ? downloads->task(id) : nullptr;
        if (task && task->isFinished())
            return nullptr;
        return task;
    }

    std::shared_ptr<BackgroundThumbnail> wrap(std::shared_ptr<vb::IThumbnail> engine) const
    {
        if (!engine)
            return nullptr;
        // Plain new, because the constructor is private and std::make_shared could not reach it.
        std::shared_ptr<BackgroundThumbnail> thumbnail(new BackgroundThumbnail);
        thumbnail->d->engine = engine;
        // The handler captures the raw pointer. A shared one would close a circle: the engine's
        // thumbnail would own the connection, the connection the wrapper, and the wrapper the
        // engine's thumbnail. With the wrapper as receiver, Qt drops calls still queued when it is
        // destroyed.
        BackgroundThumbnail* const raw = thumbnail.get();
        // The worker fills the engine's thumbnail and reports it from its own thread; the picture is taken over here.
        auto const take = [raw] {
            // The signal and the check below can both queue this handler; the flag lets the first
            // through, so pixmapChanged() is emitted once.
            if (raw->d->loaded)
                return;
            raw->d->pixmap = raw->d->engine->pixmap();
            raw->d->loaded = true;
            emit raw->pixmapChanged();
        };
        // Connected before isLoaded() is tested; in the reverse order, a picture finished between
        // the two steps would go unreported. Both ways are queued, so the caller has the wrapper
        // and can connect to it before the signal comes.
        QObject::connect(engine.get(), &vb::IThumbnail::pixmapChanged, raw, take, Qt::QueuedConnection);
        // The job may have ended before the connection was made.
        if (engine->isLoaded())
            QMetaObject::invokeMethod(raw, take, Qt::QueuedConnection);
        return thumbnail;
    }

    // The engine parts are borrowed: nothing here deletes them.
    vb::ICore* library = nullptr;
    vb::BackgroundExplorer* explorer = nullptr;
    vb::DownloadableBackgroundsExplorer* downloadable = nullptr;
    vb::BackgroundDownloadManager* downloads = nullptr;
    vb::IFavouriteBackgrounds* favourites = nullptr;
    vb::ThumbnailManager* thumbnails = nullptr;
    // The downloads this facade follows, by id.
    std::map<QString, std::shared_ptr<core::network::DownloadTask>> tasks;
};

Backgrounds::Backgrounds(core::Core& root, QObject* parent) : QObject(parent), d(std::make_unique<Impl>(root))
{
    // A queued connection copies its arguments through the metatype system, so receivers of
    // downloadableStatusChanged may need the enum registered.
    qRegisterMetaType<core::facade::DownloadableListStatus>();
    if (d->explorer) {
        connect(d->explorer, &vb::BackgroundExplorer::added, this, &Backgrounds::localBackgroundAdded,
                Qt::QueuedConnection);
        connect(d->explorer, &vb::BackgroundExplorer::removed, this, &Backgrounds::localBackgroundRemoved,
                Qt::QueuedConnection);
    }
    if (d->downloadable) {
        connect(d->downloadable, &vb::DownloadableBackgroundsExplorer::infoListChnaged, this,
                &Backgrounds::downloadableListChanged, Qt::QueuedConnection);
        // The status is read on delivery, not when the engine reported it. If it goes from Loading
        // to Loaded before the event loop runs, two signals go out and both say Loaded.
        connect(
            d->downloadable, &vb::DownloadableBackgroundsExplorer::statusChanged, this,
            [this] { emit downloadableStatusChanged(downloadableStatus()); }, Qt::QueuedConnection);
    }
    if (d->downloads) {
        connect(
            d->downloads, &vb::BackgroundDownloadManager::started, this,
            [this](QString const& id) {
                // Also catches downloads that were not begun through startDownload.
                // downloadStarted is emitted even when the task can no longer be found.
                d->track(this, id, d->downloads->task(id));
                emit downloadStarted(id);
            },
            Qt::QueuedConnection);
    }
    if (d->favourites) {
        connect(d->favourites, &vb::IFavouriteBackgrounds::added, this, &Backgrounds::favouriteAdded,
                Qt::QueuedConnection);
        connect(d->favourites, &vb::IFavouriteBackgrounds::removed, this, &Backgrounds::favouriteRemoved,
                Qt::QueuedConnection);
        connect(d->favourites, &vb::IFavouriteBackgrounds::resetted, this, &Backgrounds::favouritesReset,
                Qt::QueuedConnection);
    }
}

Backgrounds::~Backgrounds()
{
    // The tasks are shared and may outlive this object. Their connections are cut while d still
    // exists, because the finished handler reads the table in it.
    for (auto const& entry : d->tasks) {
        if (entry.second)
            disconnect(entry.second.get(), nullptr, this, nullptr);
    }
}

bool Backgrounds::isAvailable() const
{
    return d->library != nullptr;
}

QList<LocalBackground> Backgrounds::localBackgrounds() const
{
    QList<LocalBackground> list;
    if (!d->explorer)
        return list;
    for (vb::BackgroundInfo const& info : d->explorer->infoList())
        list.append(fromEngine(info));
    return list;
}

LocalBackground Backgrounds::localBackground(QString const& id) const
{
    if (!d->explorer || id.isEmpty())
        return LocalBackground();
    return fromEngine(d->explorer->info(id));
}

QString Backgrounds::findIdByPath(QString const& path) const
{
    return d->explorer && !path.isEmpty() ? d->explorer->findIDByPath(path) : QString();
}

bool Backgrounds::isRemovableType(LocalBackgroundType type)
{
    return vb::BackgroundExplorer::isRemovableType(toEngine(type));
}

bool Backgrounds::removeBackgroundAsUser(QString const& id)
{
    return d->explorer && vb::removeBackgroundAsUser(id, *d->explorer);
}

QString Backgrounds::calculateCustomBackgroundID(QString const& path)
{
    return vb::calculateCustomBackgroundID(path);
}

LocalBackground Backgrounds::copyFileToCustomBackgrounds(QString const& path, QString const& id)
{
    // calculateCustomBackgroundID gives an empty id for an unreadable file, so its result can be
    // passed on unchecked and ends here as an invalid record.
    if (id.isEmpty())
        return LocalBackground();
    return fromEngine(vb::copyFileToCustomBackgrounds(path, id));
}

bool Backgrounds::addLocalBackground(LocalBackground const& background)
{
    // isValid() looks at the id alone; the name and path go to the engine unchecked.
    if (!d->explorer || !background.isValid())
        return false;
    return d->explorer->add({toEngine(background.type), background.id, background.name, background.filePath});
}

LocalBackground Backgrounds::importUserBackground(QString const& path)
{
    return d->explorer ? fromEngine(vb::importUserBackground(path, *d->explorer)) : LocalBackground();
}

DownloadableListStatus Backgrounds::downloadableStatus() const
{
    if (!d->downloadable)
        return DownloadableListStatus::NotLoaded;
    // Converted by number, unlike the types above, so the engine's enumerators must keep the
    // values 0, 1 and 2 in the same meaning. Reordering either enum would still compile and report
    // the wrong status.
    return static_cast<DownloadableListStatus>(static_cast<int>(d->downloadable->status()));
}

void Backgrounds::loadDownloadable()
{
    if (d->downloadable)
        d->downloadable->loadAsync();
}

QList<DownloadableBackground> Backgrounds::downloadableBackgrounds() const
{
    QList<DownloadableBackground> list;
    if (!d->downloadable)
        return list;
    for (vb::DownloadInfo const& info : d->downloadable->infoList())
        list.append(fromEngine(info));
    return list;
}

bool Backgrounds::startDownload(QString const& id)
{
    if (!d->downloads || id.isEmpty())
        return false;
    std::shared_ptr<core::network::DownloadTask> const task = d->downloads->download(id);
    if (!task)
        return false;
    // Followed at once instead of waiting for the queued started report, so that early progress is
    // not missed.
    d->track(this, id, task);
    return true;
}

bool Backgrounds::cancelDownload(QString const& id)
{
    std::shared_ptr<core::network::DownloadTask> const task = d->runningTask(id);
    if (!task)
        return false;
    // The entry stays in the table; only the finished handler takes it out.
    task->abort();
    return true;
}

bool Backgrounds::isDownloading(QString const& id) const
{
    return d->runningTask(id) != nullptr;
}

double Backgrounds::downloadProgress(QString const& id) const
{
    std::shared_ptr<core::network::DownloadTask> const task = d->runningTask(id);
    // A download that has just started may also give 0, so isDownloading() is the way to tell it
    // from none.
    return task ? task->progress() : 0.0;
}

void Backgrounds::addFavourite(QString const& id)
{
    if (d->favourites)
        d->favourites->add(id);
}

void Backgrounds::removeFavourite(QString const& id)
{
    if (d->favourites)
        d->favourites->remove(id);
}

bool Backgrounds::isFavourite(QString const& id) const
{
    return d->favourites && d->favourites->contains(id);
}

std::shared_ptr<BackgroundThumbnail> Backgrounds::thumbnail(QString const& id, QSize size) const
{
    // Each call makes a new wrapper, even for the same id and size. The caller must hold on to it,
    // since dropping the last pointer also ends its signal.
    return d->thumbnails ? d->wrap(d->thumbnails->loadAsync(id, size)) : nullptr;
}

std::shared_ptr<BackgroundThumbnail> Backgrounds::thumbnailOfFile(QString const& path, QSize size) const
{
    return d->thumbnails ? d->wrap(d->thumbnails->loadAsyncFromPath(path, size)) : nullptr;
}

} // namespace core::facade

#include "moc_backgrounds.cpp"

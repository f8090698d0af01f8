/*
 * Serves the files of one album, or of all albums, through a sliding window of slots that carry
 * thumbnails. A change of album, filter or files goes through refreshList(), which recomputes the
 * filtered copy, rebuilds the window from the offset and requests missing thumbnails, in that
 * order; scrolling needs only the last two steps. Each request carries a ticket, and its answer is
 * used only while that ticket is known and a slot still waits for the same path. Renames and
 * removals are passed to the gallery, whose signals bring the change back into the window.
 */
#include "ui/tools/gallery/media_manager.h"

#include "core/facade/gallery.h"
#include "libcore/log/log_wrapper.h"
#include "libcore/misc/file_kinds.h"
#include "ui/dialogs/message_dialogs.h"
#include "ui/helpers/dpi.h"

#include <QCoreApplication>
#include <QHash>
#include <QSet>
#include <QSettings>

#include <algorithm>
#include <limits>
#include <vector>

namespace ui::tools::gallery {

namespace {

using core::facade::GalleryFile;

// The strings are the names under which the answers are stored. With another spelling a saved
// answer would not be found, and the default of true would bring the question back.
QString const kConfirmAlbumDeletionKey = QStringLiteral("comfirm_album_deletion");
QString const kConfirmFileDeletionKey = QStringLiteral("comfirm_media_file_deletion");
QString const kNoThumbnailsKey = QStringLiteral("vz/buglist/no_thumbnails");

// The number of slots in the window, whatever the length of the list; slots past the end of the
// list stay Empty.
constexpr int kWindowSize = 40;

// Any kind other than Movie counts as a picture, the same split that slotFor() and
// contextTypeOfAlbum() make.
bool passesKindFilter(GalleryFile const& file, AlbumContextType filter)
{
    switch (filter) {
    case AlbumContextType::Snapshots:
        return file.kind != GalleryFile::Kind::Movie;
    case AlbumContextType::Recordings:
        return file.kind == GalleryFile::Kind::Movie;
    case AlbumContextType::Mixed:
        break;
    }
    return true;
}

// A fresh slot without a thumbnail. NotLoaded is the state that makes processNotLoadedItems() pick
// it up.
MediaInfo slotFor(GalleryFile const& file, bool isNew)
{
    MediaInfo info;
    info.path = file.path;
    info.name = file.name;
    info.type = file.kind == GalleryFile::Kind::Movie ? MediaInfo::Type::Recording : MediaInfo::Type::Snapshot;
    info.state = MediaInfo::State::NotLoaded;
    info.isNew = isNew;
    return info;
}

} // namespace

class MediaManager::Impl : public QObject
{
public:
    // Runs while the owner's d is still null, so nothing called from here may go through a method
    // of the owner that uses d.
    Impl(MediaManager* owner, core::facade::Gallery* gallery)
        : owner(owner), gallery(gallery),
          thumbnails(QStringLiteral("media_manager") + QStringLiteral("thumbnail_loader/"))
    {
        items.resize(kWindowSize);
        thumbnails.setThumbnailSize(QSize(ui::helpers::considerDpiX(188), ui::helpers::considerDpiY(130)));
        // Queued, so an answer is handled from the event loop and cannot change the slots in the
        // middle of the loop that sends the requests. A rebuild may therefore happen between an
        // answer and its handling, which the tickets account for.
        connect(&thumbnails, &core::facade::GalleryThumbnails::thumbnailLoad, this, &Impl::thumbnailLoaded,
                Qt::QueuedConnection);
        connect(&thumbnails, &core::facade::GalleryThumbnails::thumbnailLoadingFailure, this,
                &Impl::thumbnailLoadingFailure, Qt::QueuedConnection);
        // No album is current and no filter is set yet, so the first window covers all files and
        // needs no filtered list.
        rebuildLoadedItems();
        processNotLoadedItems();

        connect(gallery, &core::facade::Gallery::filesAdded, this, &Impl::onFilesAdded);
        connect(gallery, &core::facade::Gallery::fileRemoved, this, &Impl::onFileRemoved);
        // A new name can move a file into or out of the name filter, so the filtered list is
        // rebuilt before the window that reads it.
        connect(gallery, &core::facade::Gallery::fileRenamed, this, [this] {
            rebuildFilteredList();
            rebuildLoadedItems();
        });
        connect(gallery, &core::facade::Gallery::albumAdded, owner, &MediaManager::albumAdded);
        connect(gallery, &core::facade::Gallery::albumRemoved, this, [this](QString const& name) {
            // The list falls back to all files before albumRemoved() goes out, so listeners no
            // longer find the removed album as the current one.
            if (hasCurrentAlbum && currentAlbum == name)
                setCurrentAlbum(QString(), 0);
            emit this->owner->albumRemoved(name);
        });
        connect(gallery, &core::facade::Gallery::albumRenamed, this,
                [this](QString const& oldName, QString const& newName) {
                    // The list follows its album under the new name; the filtered records carry album names.
                    if (hasCurrentAlbum && currentAlbum == oldName)
                        currentAlbum = newName;
                    rebuildFilteredList();
                    rebuildLoadedItems();
                    emit this->owner->albumRenamed(oldName, newName);
                });
    }

    // Decides which source the list has: filteredFiles when true, the gallery itself when false.
    // currentFileCount(), fileAt() and currentFileList() all branch on it and so agree with each
    // other.
    bool filteringActive() const { return !nameFilter.isEmpty() || typeFilter != AlbumContextType::Mixed; }

    int unfilteredCount() const
    {
        return hasCurrentAlbum ? gallery->fileCount(currentAlbum) : gallery->totalFileCount();
    }

    int currentFileCount() const { return filteringActive() ? filteredFiles.size() : unfilteredCount(); }

    // Takes an index into the whole current list, not into the window. A negative index, or one
    // past the end of the filtered list, gives a default record, so callers check isValid().
    GalleryFile fileAt(int index) const
    {
        if (index < 0)
            return {};
        if (filteringActive())
            return index < filteredFiles.size() ? filteredFiles.at(index) : GalleryFile();
        return hasCurrentAlbum ? gallery->file(currentAlbum, index) : gallery->fileOfAll(index);
    }

    QVector<GalleryFile> unfilteredFiles() const
    {
        if (hasCurrentAlbum)
            return gallery->files(currentAlbum);
        QVector<GalleryFile> all;
        all.reserve(gallery->totalFileCount());
        for (QString const& album : gallery->albumNames())
            all += gallery->files(album);
        return all;
    }

    // The window covers the index and the index is in the list.
    bool inWindow(int index) const
    {
        // With offset 60 and 75 files, the indexes 60 to 74 pass; 75 lies within the 40 slots but
        // past the end of the list.
        return index >= offset && index < offset + kWindowSize && index < currentFileCount();
    }

    // Leaves the list empty when no filter is set. The filtered records are copies, so they have
    // to be rebuilt whenever files, names or albums change.
    void rebuildFilteredList()
    {
        filteredFiles.clear();
        if (!filteringActive())
            return;
        // A file must pass both filters. While only the kind filter is set, the empty name filter
        // matches every name.
        for (GalleryFile const& file : unfilteredFiles()) {
            if (file.name.contains(nameFilter, Qt::CaseInsensitive) && passesKindFilter(file, typeFilter))
                filteredFiles.append(file);
        }
    }

    // Fills the window for the present offset and carries over thumbnails already loaded. Moving
    // from offset 60 to 70 in a long list puts the old slots 10 to 39 into 0 to 29 and leaves ten
    // fresh ones. Slots that were Loading or Failed start again as NotLoaded, so
    // processNotLoadedItems() has to follow for them to be requested.
    void rebuildLoadedItems()
    {
        // Requests not yet started are dropped; the one under way may still answer, and is matched by its ticket.
        thumbnails.clearQueue();
        tickets.clear();
        // The difference is negative when the list has become shorter than the offset: 50 files at
        // offset 60 give -10, which becomes 0 and leaves every slot Empty.
        int const filled = std::clamp(currentFileCount() - offset, 0, kWindowSize);
        std::vector<MediaInfo> old(items.begin(), items.end());
        std::vector<bool> taken(old.size(), false);
        items = QVector<MediaInfo>(kWindowSize);
        for (int k = 0; k < filled; ++k) {
            GalleryFile const file = fileAt(offset + k);
            bool reused = false;
            for (std::size_t i = 0; i < old.size(); ++i) {
                // The same path can occur more than once in the list, so an old slot is marked as
                // taken and serves one new slot only; its contents are moved out and could not
                // serve a second.
                if (!taken[i] && old[i].state == MediaInfo::State::Loaded && old[i].path == file.path) {
                    taken[i] = true;
                    items[k] = std::move(old[i]);
                    // The shown name follows the album's, which a rename elsewhere may have changed.
                    items[k].name = file.name;
                    reused = true;
                    break;
                }
            }
            // The new mark is looked up only for fresh slots; a reused slot brings its own mark
            // along.
            if (!reused)
                items[k] = slotFor(file, notifies.contains(file.identity));
        }
    }

    // Requests a thumbnail for each filled slot in state NotLoaded. When the setting turns
    // thumbnails off, the slots stay NotLoaded, so hasLoading() does not report them.
    void processNotLoadedItems()
    {
        if (applicationSettings.value(kNoThumbnailsKey, 0).toInt() > 0) {
            VZ_LOG(P7::Info, vz::log::Channel::Ui) << "processNotLoadedItems() skip";
            return;
        }
        int const end = std::min(offset + kWindowSize, currentFileCount());
        for (int index = offset; index < end; ++index) {
            MediaInfo& slot = items[index - offset];
            if (slot.state != MediaInfo::State::NotLoaded)
                continue;
            // Set before the request goes out, so that a further pass does not ask for the same
            // slot twice and slotOfTicket() can recognise it as waiting.
            slot.state = MediaInfo::State::Loading;
            int const ticket = nextTicket;
            // Starts again at 0 after the largest int, since going past it would be signed
            // overflow.
            nextTicket = nextTicket == std::numeric_limits<int>::max() ? 0 : nextTicket + 1;
            tickets.insert(ticket, slot.path);
            thumbnails.loadThumbnailAsync(slot.path, ticket);
        }
    }

    // The slot still waiting for the ticket's file, or -1 when the answer has nowhere to go any more: the window
    // moved, the list changed, or the request was superseded by a rebuild.
    int slotOfTicket(int ticket)
    {
        auto const found = tickets.find(ticket);
        if (found == tickets.end())
            return -1;
        QString const path = found.value();
        // A ticket is good for one answer. It is dropped even when no slot matches, so the table
        // does not collect stale entries.
        tickets.erase(found);
        int const end = std::min(kWindowSize, currentFileCount() - offset);
        for (int k = 0; k < end; ++k) {
            // Matched by path rather than by slot number, because a ticket records only the file.
            // With the same path in two slots, the first answer fills the first slot, which is
            // then no longer Loading, and the second answer finds the other.
            if (items[k].state == MediaInfo::State::Loading && items[k].path == path)
                return k;
        }
        return -1;
    }

    void thumbnailLoaded(QPixmap const& thumbnail, int ticket)
    {
        if (thumbnail.isNull()) {
            // Nothing to show is a failure, not a picture.
            thumbnailLoadingFailure(ticket);
            return;
        }
        int const k = slotOfTicket(ticket);
        if (k < 0)
            return;
        MediaInfo& slot = items[k];
        slot.state = MediaInfo::State::Loaded;
        slot.thumbnail = thumbnail;
        // The fade starts from the moment the answer is handled, not from the request.
        slot.loadTime = animationNow();
        if (slot.type == MediaInfo::Type::Recording)
            slot.duration = thumbnails.duration(slot.path);
        lastLoadTime = slot.loadTime;
        slot.hasThumbnail = true;
        emit owner->thumbnailLoaded(offset + k);
    }

    // The slot stays Failed, without another request, until a rebuild makes it a fresh NotLoaded
    // slot.
    void thumbnailLoadingFailure(int ticket)
    {
        int const k = slotOfTicket(ticket);
        if (k < 0)
            return;
        items[k].state = MediaInfo::State::Failed;
        items[k].thumbnail = QPixmap();
        emit owner->thumbnailLoadFailed(offset + k);
    }

    // The order matters: the window reads its count and files from the filtered list, and requests
    // are made only for slots the rebuild left NotLoaded.
    void refreshList()
    {
        rebuildFilteredList();
        rebuildLoadedItems();
        processNotLoadedItems();
    }

    // Choosing the album that is already current does nothing, not even with another offset. An
    // empty or unknown name selects all files from offset 0, and newOffset is then ignored.
    void setCurrentAlbum(QString const& name, int newOffset)
    {
        if (hasCurrentAlbum && currentAlbum == name)
            return;
        if (!name.isEmpty() && gallery->isAlbumExist(name)) {
            hasCurrentAlbum = true;
            currentAlbum = name;
            offset = newOffset;
        } else {
            hasCurrentAlbum = false;
            currentAlbum.clear();
            offset = 0;
        }
        refreshList();
        emit owner->currentAlbumChanged();
    }

    // Unlike setCurrentAlbum(), this refreshes even when the album is current already, does not
    // ask whether the album exists and emits no currentAlbumChanged().
    void makeCurrent(QString const& name, int newOffset)
    {
        hasCurrentAlbum = true;
        currentAlbum = name;
        offset = newOffset;
        refreshList();
    }

    void onFilesAdded(QVector<GalleryFile> const& files)
    {
        // The identities go in before the refresh, because slotFor() gets the new mark from this
        // set while the window is rebuilt.
        for (GalleryFile const& file : files)
            notifies.insert(file.identity);
        refreshList();
        emit owner->filesAdded(files.front().album);
    }

    void onFileRemoved(GalleryFile const& file)
    {
        // An entry the album no longer holds can never be seen again; forgetting it keeps a later entry that the
        // engine happens to make at the same identity from showing as new.
        notifies.remove(file.identity);
        auto const slot =
            std::find_if(items.begin(), items.end(), [&](MediaInfo const& info) { return info.path == file.path; });
        // Taking the slot out first keeps the rebuild from handing its thumbnail on by path. The
        // resize brings the window back to 40 slots with an Empty one at the end.
        if (slot != items.end()) {
            items.erase(slot);
            items.resize(kWindowSize);
        }
        refreshList();
        thumbnails.removeFile(file.path);
        emit owner->fileRemoved(file.album);
    }

    // The deletion question; false when the user did not agree. A ticked box turns the question off for good.
    bool confirmDeletion(QString const& text, bool& confirm, QString const& key)
    {
        if (!confirm)
            return true;
        bool dontAskAgain = false;
        if (!ui::dialogs::showDeleteDialog(text, &dontAskAgain))
            return false;
        if (dontAskAgain) {
            // The answer is stored at once, and the flag in memory is cleared too, so the next
            // deletion in this session does not ask either.
            owner->setValue(key, false);
            confirm = false;
        }
        return true;
    }

    MediaManager* const owner;
    core::facade::Gallery* const gallery;
    // The list covers every album while no album is current.
    bool hasCurrentAlbum = false;
    QString currentAlbum;
    core::facade::GalleryThumbnails thumbnails;
    // Holds 40 entries between operations; items[k] shows the file at list index offset + k.
    QVector<MediaInfo> items;
    // The list index of the first slot. It must change together with a rebuild, or the slots would
    // be read under the wrong indexes.
    int offset = 0;
    qint64 lastLoadTime = 0;
    QString nameFilter;
    AlbumContextType typeFilter = AlbumContextType::Mixed;
    QVector<GalleryFile> filteredFiles;
    // Identities of files added while this manager exists and not yet looked at. The set is not
    // saved, so no file counts as new after a restart.
    QSet<quintptr> notifies;
    bool confirmMediaFileDeletion = true;
    bool confirmAlbumDeletion = true;
    // The path each request under way was made for, by the id the loader answers with.
    QHash<int, QString> tickets;
    int nextTicket = 0;
    // Read on every pass, but opened once: opening the application's store parses the whole file, which the
    // gallery's own lists make long (about 13 ms with 10,000 files), and the grid asks on every scroll. Values
    // written in this process are seen at once, those of another process once Qt syncs the store.
    QSettings applicationSettings;
};

MediaManager::MediaManager(core::facade::Gallery* gallery) : d(std::make_unique<Impl>(this, gallery)) {}

MediaManager::~MediaManager() = default;

void MediaManager::loadFromSettings()
{
    d->confirmAlbumDeletion = getValue(kConfirmAlbumDeletionKey, true).toBool();
    d->confirmMediaFileDeletion = getValue(kConfirmFileDeletionKey, true).toBool();
}

bool MediaManager::saveToSettings(bool)
{
    // Success needs both values written and, where the guard has opened a transaction, its commit
    // as well. The second value is not attempted when the first fails.
    core::AppSettingsObject::TransactionGuard guard;
    bool const saved = setValue(kConfirmAlbumDeletionKey, d->confirmAlbumDeletion) &&
                       setValue(kConfirmFileDeletionKey, d->confirmMediaFileDeletion);
    return saved && (!guard.isOpen() || guard.commit());
}

int MediaManager::currentFileCount() const
{
    return d->currentFileCount();
}

QStringList MediaManager::currentFileList() const
{
    QStringList paths;
    if (d->filteringActive()) {
        for (GalleryFile const& file : std::as_const(d->filteredFiles))
            paths.append(file.path);
        return paths;
    }
    for (GalleryFile const& file : d->unfilteredFiles())
        paths.append(file.path);
    return paths;
}

// An index outside the window gives an Empty record rather than loading anything; the caller has
// to move the window with setOffset() first.
MediaInfo MediaManager::mediaInfo(int index) const
{
    return d->inWindow(index) ? d->items.at(index - d->offset) : MediaInfo();
}

// The size of the window, not the number of thumbnails or files in it.
int MediaManager::loadedCount() const
{
    return kWindowSize;
}

int MediaManager::offset() const
{
    return d->offset;
}

bool MediaManager::hasLoading() const
{
    return std::any_of(d->items.begin(), d->items.end(),
                       [](MediaInfo const& info) { return info.state == MediaInfo::State::Loading; });
}

// A reading of the animation clock, 0 until a first thumbnail arrives. After one at 1000, the fade
// of 300 ms lasts until 1300.
qint64 MediaManager::lastLoadTimeStamp() const
{
    return d->lastLoadTime;
}

QString MediaManager::currentAlbum() const
{
    return d->hasCurrentAlbum ? d->currentAlbum : QString();
}

QVector<QString> MediaManager::albums() const
{
    return d->gallery->albumNames().toVector();
}

bool MediaManager::albumIsSystem(QString const& album) const
{
    return d->gallery->isSystemAlbum(album);
}

bool MediaManager::albumIsEmpty(QString const& album) const
{
    return d->gallery->fileCount(album) == 0;
}

// Stops at the first file that completes the pair of kinds. An empty album ends as Mixed, so that
// result alone does not prove that both kinds are there.
AlbumContextType MediaManager::contextTypeOfAlbum(QString const& album) const
{
    bool movies = false;
    bool pictures = false;
    for (GalleryFile const& file : d->gallery->files(album)) {
        (file.kind == GalleryFile::Kind::Movie ? movies : pictures) = true;
        if (movies && pictures)
            return AlbumContextType::Mixed;
    }
    if (movies)
        return AlbumContextType::Recordings;
    if (pictures)
        return AlbumContextType::Snapshots;
    return AlbumContextType::Mixed;
}

int MediaManager::albumCountNotifies(QString const& album) const
{
    // With nothing new anywhere, the album's files need not be fetched and searched.
    if (d->notifies.isEmpty())
        return 0;
    int count = 0;
    for (GalleryFile const& file : d->gallery->files(album))
        count += d->notifies.contains(file.identity) ? 1 : 0;
    return count;
}

QString MediaManager::lastMediaFileOfAlbum(QString const& album) const
{
    int const count = d->gallery->fileCount(album);
    // The last entry in the gallery's order: with 5 files it is index 4. An empty album gives an
    // empty path, which thumbnailOfAlbum() tests for.
    return count > 0 ? d->gallery->file(album, count - 1).path : QString();
}

QFuture<QPixmap> MediaManager::thumbnailOfAlbum(QString const& album) const
{
    QString const last = lastMediaFileOfAlbum(album);
    // An empty album gives a default future, which Qt treats as cancelled and which has no result
    // to read.
    if (last.isEmpty())
        return QFuture<QPixmap>();
    return d->thumbnails.loadThumbnailOutOfQueue(last);
}

// One picture or movie among the paths is enough; an empty list gives false.
bool MediaManager::listConsistMediaFiles(QStringList const& paths) const
{
    return std::any_of(paths.begin(), paths.end(),
                       [](QString const& path) { return core::misc::isImage(path) || core::misc::isMovie(path); });
}

bool MediaManager::isAlbumExist(QString const& album) const
{
    return d->gallery->isAlbumExist(album);
}

bool MediaManager::isAlbumNameValid(QString const& album) const
{
    return d->gallery->isAlbumNameValid(album);
}

void MediaManager::setCurrentAlbum(QString const& album, int offset)
{
    d->setCurrentAlbum(album, offset);
}

void MediaManager::setRecordingsAsCurrentAlbum(int offset)
{
    d->makeCurrent(d->gallery->recordingsAlbum(), offset);
}

void MediaManager::setSnapshotsAsCurrentAlbum(int offset)
{
    d->makeCurrent(d->gallery->snapshotsAlbum(), offset);
}

void MediaManager::setOffset(int offset)
{
    // Keeps the window full where the list allows it: with 100 files a request for 75 becomes 60,
    // and with 25 files the limit of -15 is raised to 0. The outer max has to come last for that.
    int const clamped = std::max(0, std::min(offset, d->currentFileCount() - kWindowSize));
    if (clamped == d->offset)
        return;
    // The new offset is set before the rebuild, which reads it. The filtered list does not depend
    // on the offset and is left as it is.
    d->offset = clamped;
    d->rebuildLoadedItems();
    d->processNotLoadedItems();
    emit offsetChanged();
}

void MediaManager::setNameFilter(QString const& filter)
{
    if (filter == d->nameFilter)
        return;
    d->nameFilter = filter;
    d->refreshList();
    emit filterUpdated();
}

// Refreshes like setNameFilter() but without filterUpdated().
void MediaManager::setTypeFilter(AlbumContextType type)
{
    if (type == d->typeFilter)
        return;
    d->typeFilter = type;
    d->refreshList();
}

void MediaManager::renameAlbum(QString const& oldName, QString const& newName)
{
    d->gallery->renameAlbum(oldName, newName);
}

// Works only for an index inside the window, because the path comes from the slot; other indexes
// are ignored. The slot shows the new name before the gallery is asked.
void MediaManager::renameMediaFile(int index, QString const& newName)
{
    if (!d->inWindow(index))
        return;
    MediaInfo& slot = d->items[index - d->offset];
    slot.name = newName;
    d->gallery->renameMediaFile(slot.path, newName);
}

// Only passes the request on once the user agrees; the list itself changes when the gallery
// reports albumRemoved.
void MediaManager::removeAlbum(QString const& album)
{
    if (!d->confirmDeletion(QCoreApplication::translate("Mix", "Do you really want to delete this album?"),
                            d->confirmAlbumDeletion, kConfirmAlbumDeletionKey))
        return;
    d->gallery->removeAlbum(album);
}

void MediaManager::removeFile(int index)
{
    if (!d->confirmDeletion(QCoreApplication::translate("Mix", "Do you really want to delete this file from the list?"),
                            d->confirmMediaFileDeletion, kConfirmFileDeletionKey))
        return;
    // Goes through fileAt(), so a file outside the window can be removed too. The window follows
    // in onFileRemoved().
    GalleryFile const file = d->fileAt(index);
    if (file.isValid())
        d->gallery->removeFile(file);
}

void MediaManager::removeFileFromNotifies(int index)
{
    GalleryFile const file = d->fileAt(index);
    // The set's remove() is false for a file that was not new, so fileNotified() is emitted once
    // per new file, not at every look at it.
    if (!file.isValid() || !d->notifies.remove(file.identity))
        return;
    // The file may lie outside the window, where no slot has a mark to clear.
    if (d->inWindow(index))
        d->items[index - d->offset].isNew = false;
    emit fileNotified(file.album);
}

// Does nothing while the list covers all albums, since there is then no album to add to.
void MediaManager::addMediaFiles(QStringList const& paths)
{
    if (d->hasCurrentAlbum)
        d->gallery->addMediaFiles(d->currentAlbum, paths);
}

} // namespace ui::tools::gallery

#include "moc_media_manager.cpp"

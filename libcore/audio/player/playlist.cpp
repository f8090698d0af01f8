/*
 * Keeps an ordered list of audio sources, files and radio links, beside a shuffler that holds the
 * same ids in an order of its own. New items enter through insertSource, which gives the item its
 * id, updates both orders, stores the list when asked and then emits itemAdded. Moving and
 * deleting change both orders too, then store and announce the result. Callers name items by id,
 * because indexes shift as the list changes. The list is written as M3U text in UTF-8, to the
 * settings or to a file.
 */
#include "libcore/audio/player/playlist.h"

#include "libcore/audio/helpers/m3u.h"
#include "libcore/misc/file_kinds.h"
#include "libcore/misc/shuffler.h"

#include <QByteArray>
#include <QDebug>
#include <QFile>
#include <QTextCodec>
#include <QTextStream>

#include <algorithm>
#include <stdexcept>
#include <string>
#include <utility>

namespace core::audio::player {

namespace {

QString const kPlaylistKey = QStringLiteral("playlist");

// Paths and titles are stored as UTF-8 whatever the locale says, so that a list written under one locale reads
// back the same under another.
void useUtf8(QTextStream& stream)
{
    stream.setCodec(QTextCodec::codecForName("UTF-8"));
}

// False when the file cannot be opened or read to its end.
bool readM3uFile(QString const& path, helpers::InfoList& items)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly)) {
        qWarning() << "Playlist: cannot open" << path << "for reading:" << file.errorString();
        return false;
    }
    QTextStream stream(&file);
    useUtf8(stream);
    helpers::InfoList read = helpers::loadM3u(stream);
    if (stream.status() != QTextStream::Ok || file.error() != QFile::NoError) {
        qWarning() << "Playlist: cannot read" << path << ":" << file.errorString();
        return false;
    }
    // Handed over only after both checks, so a failed read leaves the caller's list as it was.
    items = std::move(read);
    return true;
}

} // namespace

struct Playlist::Impl
{
    helpers::InfoList items;
    misc::Shuffler shuffler;

    // Linear search by id, -1 when there is no such item. The index holds only until the list next
    // changes.
    int indexOf(int itemId) const
    {
        auto const found =
            std::find_if(items.begin(), items.end(), [itemId](auto const& item) { return item->identifier == itemId; });
        return found == items.end() ? -1 : static_cast<int>(found - items.begin());
    }
};

Playlist::Playlist(QObject* parent) : QObject(parent), d(std::make_unique<Impl>())
{
    initFromRootTree({QStringLiteral("audio"), QStringLiteral("player")});
}

Playlist::~Playlist() = default;

bool Playlist::insertFileSource(QString const& path, int position)
{
    if (!misc::isAudioFile(path)) {
        return false;
    }
    insertSource(QSharedPointer<source::FileInfo>::create(path), position, true);
    return true;
}

bool Playlist::pushFileSource(QString const& path)
{
    return insertFileSource(path, count());
}

void Playlist::insertRadioSource(QString const& url, int position)
{
    // Text that isUrl does not accept gets the http scheme in front, so a bare host name can be
    // passed in.
    QString const link = misc::isUrl(url) ? url : QStringLiteral("http://") + url;
    insertSource(QSharedPointer<source::RadioInfo>::create(link), position, true);
}

void Playlist::pushRadioSource(QString const& url)
{
    insertRadioSource(url, count());
}

void Playlist::insertSource(QSharedPointer<source::Info> item, int position, bool save)
{
    if (!item) {
        throw std::invalid_argument("Playlist: no item to insert.");
    }
    // count() itself is a valid position and appends: with 3 items, 0 to 3 are accepted and 4
    // throws. Both checks come before any change, so these throws leave the list as it was.
    if (position < 0 || position > count()) {
        throw std::invalid_argument("Playlist: position " + std::to_string(position) + " outside 0 to " +
                                    std::to_string(count()) + ".");
    }
    int const itemId = freeItemId();
    item->identifier = itemId;
    d->items.insert(d->items.begin() + position, item);
    d->shuffler.insertItem(itemId, position);
    if (save) {
        this->save(true);
    }
    emit itemAdded(itemId);
}

int Playlist::count() const
{
    return static_cast<int>(d->items.size());
}

bool Playlist::empty() const
{
    return d->items.empty();
}

int Playlist::itemIndex(int itemId) const
{
    return d->indexOf(itemId);
}

int Playlist::identifierByIndex(int index) const
{
    if (index < 0 || index >= count()) {
        return -1;
    }
    return d->items[static_cast<std::size_t>(index)]->identifier;
}

int Playlist::firstItemIdentifier() const
{
    return identifierByIndex(0);
}

bool Playlist::isItemExist(int itemId) const
{
    return d->indexOf(itemId) != -1;
}

QSharedPointer<source::Info> Playlist::item(int itemId) const
{
    int const index = d->indexOf(itemId);
    if (index == -1) {
        throw std::out_of_range("Playlist: no item " + std::to_string(itemId) + ".");
    }
    return d->items[static_cast<std::size_t>(index)];
}

// The result is a copy, so clear() can walk it while it removes items from the list.
std::vector<int> Playlist::identifiers(bool shuffled) const
{
    if (shuffled) {
        return d->shuffler.shuffledItems();
    }
    std::vector<int> ids;
    ids.reserve(d->items.size());
    for (auto const& item : d->items) {
        ids.push_back(item->identifier);
    }
    return ids;
}

int Playlist::freeItemId() const
{
    // Starting at -1 gives the first item of an empty list id 0. Ids 0, 1 and 4 give 5: gaps are
    // not filled, but a deleted item's id comes back into use when it was the largest.
    int largest = -1;
    for (auto const& item : d->items) {
        largest = std::max(largest, item->identifier);
    }
    return largest + 1;
}

// For the list, newPosition is the gap to drop the item into, counted before the move. With A B C
// D, moving A to 2 erases it, lowers the target to 1 and gives B A C D; moving A to 4 exceeds the
// 3 items left and puts it at the end.
void Playlist::moveItem(int itemId, int newPosition)
{
    int const oldPosition = d->indexOf(itemId);
    if (oldPosition == -1 || newPosition < 0 || newPosition == oldPosition) {
        return;
    }
    QSharedPointer<source::Info> const moved = d->items[static_cast<std::size_t>(oldPosition)];
    d->items.erase(d->items.begin() + oldPosition);
    int const left = count();
    int target = newPosition;
    if (newPosition > left) {
        target = left;
    } else if (oldPosition < newPosition) {
        target = newPosition - 1;
    }
    d->items.insert(d->items.begin() + target, moved);
    d->shuffler.moveItem(itemId, newPosition);
    save(true);
    emit itemMoved(itemId, oldPosition, newPosition);
}

void Playlist::deleteItem(int itemId)
{
    int const index = d->indexOf(itemId);
    if (index == -1) {
        return;
    }
    // Receivers can still look the item up by its id here; by itemDeleted it is gone from both
    // orders.
    emit itemDeleting(itemId);
    // The signal's receivers may have changed the list.
    int const stillAt = d->indexOf(itemId);
    if (stillAt != -1) {
        d->items.erase(d->items.begin() + stillAt);
    }
    d->shuffler.removeItem(itemId);
    save(true);
    emit itemDeleted(itemId);
}

void Playlist::deleteItems(std::vector<int> const& itemIds)
{
    for (int const itemId : itemIds) {
        deleteItem(itemId);
    }
}

void Playlist::clear()
{
    // Each item announced and removed as deleteItem does, the list stored once at the end: storing the shrinking
    // list after every item would write a long list's text over and over.
    for (int const itemId : identifiers(false)) {
        // A receiver of an earlier signal may already have removed this item; it is then skipped
        // without signals.
        if (d->indexOf(itemId) == -1) {
            continue;
        }
        emit itemDeleting(itemId);
        int const stillAt = d->indexOf(itemId);
        if (stillAt != -1) {
            d->items.erase(d->items.begin() + stillAt);
        }
        d->shuffler.removeItem(itemId);
        emit itemDeleted(itemId);
    }
    save(true);
}

bool Playlist::saveAs(QString const& path)
{
    QFile file(path);
    if (!file.open(QIODevice::WriteOnly | QIODevice::Truncate)) {
        qWarning() << "Playlist: cannot open" << path << "for writing:" << file.errorString();
        return false;
    }
    QTextStream stream(&file);
    useUtf8(stream);
    helpers::saveAsM3u(d->items, stream);
    // The text stream has a buffer of its own, which has to reach the file before the file is
    // closed.
    stream.flush();
    // Closing writes what is still buffered; a full disk shows only there.
    file.close();
    if (stream.status() != QTextStream::Ok || file.error() != QFile::NoError) {
        qWarning() << "Playlist: cannot write" << path << ":" << file.errorString();
        return false;
    }
    return true;
}

bool Playlist::addFrom(QString const& path)
{
    helpers::InfoList items;
    if (!readM3uFile(path, items)) {
        return false;
    }
    for (auto const& item : items) {
        insertSource(item, count(), true);
    }
    return true;
}

bool Playlist::loadFrom(QString const& path)
{
    helpers::InfoList items;
    // The file is read in full before clear(), so an unreadable one leaves the current list in
    // place.
    if (!readM3uFile(path, items)) {
        return false;
    }
    clear();
    for (auto const& item : items) {
        insertSource(item, count(), true);
    }
    return true;
}

int Playlist::nextItemId(int itemId, bool shuffled, int step, bool wrap) const
{
    if (!isItemExist(itemId)) {
        throw std::runtime_error("Invalid item id");
    }
    std::vector<int> const list = identifiers(shuffled);
    int const n = static_cast<int>(list.size());
    int const p = static_cast<int>(std::find(list.begin(), list.end(), itemId) - list.begin());
    int q = p + step;
    // Shuffled order wraps whatever wrap says. One list length is added or taken off, once: with 5
    // items, index 4 and step 1 give 5, then 0, and index 0 with step -1 gives 4. Without
    // wrapping, the same steps leave the range and return -1.
    if (wrap || shuffled) {
        if (q < 0) {
            q += n;
        } else if (q >= n) {
            q -= n;
        }
    }
    if (q < 0 || q >= n) {
        return -1;
    }
    return list[static_cast<std::size_t>(q)];
}

void Playlist::loadFromSettings()
{
    QByteArray stored = getValue(kPlaylistKey, QByteArray()).toByteArray();
    QTextStream stream(&stored, QIODevice::ReadOnly);
    useUtf8(stream);
    for (auto const& item : helpers::loadM3u(stream)) {
        // Not saved: the items come from the settings, and storing after each one would overwrite
        // the full list with a partial one.
        insertSource(item, count(), false);
    }
}

bool Playlist::saveToSettings(bool full)
{
    if (!full) {
        return true;
    }
    QByteArray text;
    {
        // The inner block ends the stream before the text is stored: its destructor flushes what
        // is still buffered into the array.
        QTextStream stream(&text, QIODevice::WriteOnly);
        useUtf8(stream);
        helpers::saveAsM3u(d->items, stream);
    }
    if (!setValue(kPlaylistKey, text)) {
        qWarning() << "Playlist: the list could not be stored";
        return false;
    }
    return true;
}

} // namespace core::audio::player

#include "moc_playlist.cpp"

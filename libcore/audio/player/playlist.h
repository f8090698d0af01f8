#pragma once

#include "libcore/audio/player/source_info.h"
#include "libcore/data_storing/app_settings_object.h"

#include <QObject>
#include <QSharedPointer>
#include <QString>

#include <memory>
#include <vector>

namespace core::audio::player {

// The background-music list: local audio files and radio links in the user's order, each with an identifier that
// stays the same while the program runs, and a shuffled order of the same items. Every change stores the whole
// list as M3U text under "playlist" of the player's settings ("audio" / "player"), which the next start reads back;
// identifiers are given afresh then, so only the order survives a restart. UI thread only.
class Playlist : public QObject, private core::AppSettingsObject
{
    Q_OBJECT

public:
    explicit Playlist(QObject* parent = nullptr);
    // Frees the items without saving: the stored list stays as the last change left it.
    ~Playlist() override;

    // Positions are indexes in the user's order. An insertion position outside 0 to count() throws
    // std::invalid_argument and changes nothing.

    // False, changing nothing, when the path does not name an audio file (by its suffix).
    bool insertFileSource(QString const& path, int position);
    bool pushFileSource(QString const& path);
    // A text that is not a link gets "http://" in front.
    void insertRadioSource(QString const& url, int position);
    void pushRadioSource(QString const& url);
    // Gives the item the next free identifier and inserts it; `save` stores the list.
    void insertSource(QSharedPointer<core::audio::source::Info> item, int position, bool save);

    int count() const;
    bool empty() const;

    // -1 when absent.
    int itemIndex(int itemId) const;
    // -1 for a position outside the list.
    int identifierByIndex(int index) const;
    // -1 when empty.
    int firstItemIdentifier() const;
    bool isItemExist(int itemId) const;
    // Throws std::out_of_range for an identifier not in the list.
    QSharedPointer<core::audio::source::Info> item(int itemId) const;
    // In the user's order, or in the shuffled order.
    std::vector<int> identifiers(bool shuffled) const;
    // The identifier the next insertion gets: one more than the largest present, 0 when empty.
    int freeItemId() const;

    // `newPosition` counts the gaps of the list before the move: 0 is before the first item, count() after the
    // last. An absent identifier, a negative position or the item's own position changes nothing.
    void moveItem(int itemId, int newPosition);
    // An absent identifier changes nothing.
    void deleteItem(int itemId);
    // One after the other in the given order, each with its signals and its save.
    void deleteItems(std::vector<int> const& itemIds);
    // Every item with its signals, as deleteItem gives them; the list is stored once, after the last.
    void clear();

    // Writes the list to an M3U file, replacing what it held. False when the file cannot be written.
    bool saveAs(QString const& path);
    // Appends the entries of an M3U file. False, changing nothing, when the file cannot be read.
    bool addFrom(QString const& path);
    // Replaces the list with the entries of an M3U file. The file is read whole first, so a file that cannot be
    // read leaves the list as it was (and gives false).
    bool loadFrom(QString const& path);

    // The identifier `step` places (+1 next, -1 previous) from itemId, or -1 past an end. The user's order wraps
    // only when `wrap` is set; the shuffled order always wraps. Throws std::runtime_error for an identifier not in
    // the list.
    int nextItemId(int itemId, bool shuffled, int step, bool wrap) const;

signals:
    void itemAdded(int itemId);
    void itemDeleting(int itemId);
    void itemDeleted(int itemId);
    void itemMoved(int itemId, int oldPosition, int newPosition);

private:
    void loadFromSettings() override;
    bool saveToSettings(bool full) override;

    struct Impl;
    std::unique_ptr<Impl> d;
};

} // namespace core::audio::player

#pragma once

#include <QByteArray>
#include <QMetaType>
#include <QObject>
#include <QString>
#include <QStringList>
#include <QVector>

#include <memory>
#include <optional>

namespace core {
class Core;
}

namespace core::facade {

// One item of the background-music list as the interface shows it. The ID is the list's own, which stays the same
// while the program runs.
struct AudioPlaylistItem
{
    enum class Kind
    {
        File,
        Link,
    };

    int id = -1;
    Kind kind = Kind::File;
    // A file's name up to its first dot, a link's address.
    QString title;
    // The file's path or the link's address.
    QString location;
    // Files only; 0 when the file could not tell.
    qint64 durationMs = 0;
};

// An equaliser preset by its stored number and its translated name.
struct EqualizerPreset
{
    int type = 0;
    QString name;
};

// The interface's way to the background-music player of the mix and its list: adding, playing, ordering and
// removing items, the transport, the list's files and the equaliser.
//
// Interface thread only. Every report of the player and its list reaches the signals queued, after the call that
// caused it has returned: a row that asks for an item on itemAdded finds it, one told of itemRemoved finds it gone.
class AudioPlayer : public QObject
{
    Q_OBJECT

public:
    enum class Looping
    {
        // Through the list once.
        Once = 0,
        // The whole list again and again.
        List = 1,
        // The current item again and again.
        Item = 2,
    };

    // The most items the list takes: far above any list a person makes, and a bound on what a file or a folder
    // can make the player hold.
    static constexpr int kMaxItems = 10000;
    // The largest list file read; a larger file is no playlist and is not read into memory.
    static constexpr qint64 kMaxPlaylistFileBytes = qint64(8) << 20;

    explicit AudioPlayer(core::Core& root, QObject* parent = nullptr);
    ~AudioPlayer() override;

    // In the list's order; empty without a list.
    QVector<AudioPlaylistItem> items() const;
    // Empty for an ID not in the list.
    std::optional<AudioPlaylistItem> item(int id) const;
    int count() const;
    bool isEmpty() const;

    // Audio files by their suffix, appended in the given order; other paths are left out. The number added.
    int addFiles(QStringList const& paths);
    // Every audio file below the folder, in name order (a subfolder's files at its place in that order). The number
    // added; 0 for a folder without audio files or that cannot be read.
    int addFolder(QString const& folder);
    // A text that is not a link gets "http://" in front. False, adding nothing, for an empty text or a full list.
    bool addLink(QString const& text);

    // Refused for an ID not in the list.
    bool removeItem(int id);
    // The IDs not in the list are skipped.
    void removeItems(QVector<int> const& ids);
    void removeAll();
    // Moves the item to a gap of the list as it is before the move: 0 before the first item, count() after the
    // last. False for an ID not in the list or a gap outside 0 to count(); a move to its own place changes nothing
    // and gives true.
    bool moveItem(int id, int gap);

    // Makes the item current and plays it; refused for an ID not in the list.
    bool playItem(int id);
    // Goes on with the current item, or starts the first.
    void play();
    void pause();
    bool isPlaying() const;
    // The following or the preceding item (of the shuffled order while shuffling), going round at the ends.
    void next();
    void previous();
    // -1 while none.
    int activeItem() const;
    std::optional<AudioPlaylistItem> activeItemInfo() const;
    // A fraction of the current item, 0 to 1.
    double position() const;
    void setPosition(double position);

    Looping looping() const;
    // Once, List, Item, then Once again.
    void stepLooping();
    bool isShuffled() const;
    void setShuffled(bool shuffled);
    bool isMuted() const;
    void setMuted(bool muted);

    // Replaces the list by the entries of an M3U text. Only a whole, plain list is taken: each entry an absolute
    // path of an audio file or an http, https, ftp or mms link, text without control characters, at most kMaxItems
    // entries. Empty on success; otherwise why, and the list is as it was.
    QString loadPlaylist(QByteArray const& m3u);
    // The list as M3U text, as loadPlaylist takes it.
    QByteArray playlistText() const;
    // Pauses, empties the list and lets it go; the next addition makes a new one.
    void deletePlaylist();

    // The presets that shape the sound, in their order, without the one that leaves it as it is (type 0).
    QVector<EqualizerPreset> equalizerPresets() const;
    // 0 for none.
    int equalizer() const;
    // A number that is no preset changes nothing.
    void setEqualizer(int type);
    // The user's rows of presets, kept with the player.
    QVector<int> equalizerRows() const;
    void setEqualizerRows(QVector<int> const& types);

signals:
    void itemAdded(int id);
    void itemRemoved(int id);
    // The list's order changed; items() tells the new one.
    void itemMoved(int id);
    // -1 when none is.
    void activeItemChanged(int id);
    void playingChanged(bool playing);
    // Every 100 ms while an item plays, and after a seek.
    void positionChanged(double position);
    void loopingChanged(core::facade::AudioPlayer::Looping looping);
    void shuffledChanged(bool shuffled);
    void mutedChanged(bool muted);
    void equalizerChanged(int type);
    // The list was let go (deletePlaylist) or made anew: what was shown of it is gone.
    void playlistReset();

private:
    class Impl;
    std::unique_ptr<Impl> d;
};

} // namespace core::facade

Q_DECLARE_METATYPE(core::facade::AudioPlaylistItem)
Q_DECLARE_METATYPE(core::facade::AudioPlayer::Looping)

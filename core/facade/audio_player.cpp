/*
 * Gives the interface a guarded way to the mix's player and its list. Calls go straight to the
 * player held by Impl, and without a player they do nothing or return a neutral value such as 0,
 * -1 or empty. Reports come back the other way: signals of the player and its current list are
 * relayed through queued connections. The list object can be replaced at run time, so it is looked
 * up afresh in each call and followed anew whenever one is made. Additions from files, folders and
 * M3U text meet in Impl::append, which leaves the size limit to its callers.
 */
#include "core/facade/audio_player.h"

#include "core/core/core.h"
#include "libcore/audio/effects/equalizer.h"
#include "libcore/audio/helpers/m3u.h"
#include "libcore/audio/i_core.h"
#include "libcore/audio/player/playlist.h"
#include "libcore/audio/player/source_info.h"
#include "libcore/audio/sources/i_player.h"
#include "libcore/data_storing/app_settings_object.h"
#include "libcore/misc/file_kinds.h"
#include "libcore/misc/files.h"

#include <QCoreApplication>
#include <QDebug>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QPointer>
#include <QSharedPointer>
#include <QTextCodec>
#include <QTextStream>

#include <sys/stat.h>

#include <algorithm>
#include <exception>
#include <list>
#include <vector>

namespace core::facade {

namespace {

// Copies what the interface needs out of the engine's record, so the result stays valid after the
// item has left the list. Whatever is not of the radio type counts as a file.
AudioPlaylistItem itemOf(core::audio::source::Info const& info)
{
    AudioPlaylistItem item;
    item.id = info.identifier;
    item.kind =
        info.type == core::audio::source::Type::radio ? AudioPlaylistItem::Kind::Link : AudioPlaylistItem::Kind::File;
    item.title = info.title;
    item.location = info.location;
    // Only a FileInfo carries a duration; for other records the cast gives null and durationMs
    // keeps its 0.
    if (auto const* const file = dynamic_cast<core::audio::source::FileInfo const*>(&info))
        item.durationMs = static_cast<qint64>(file->duration);
    return item;
}

// Only a regular file is probed: opening a pipe or a device named like an audio file would wait for a writer.
bool isRegularFile(QString const& path)
{
    // The keyword struct is needed here, because the function stat hides the type of the same
    // name.
    struct stat status
    {
    };
    // stat follows symbolic links, so a link to a regular file passes. A missing path makes the
    // call fail and gives false.
    return ::stat(QFile::encodeName(path).constData(), &status) == 0 && S_ISREG(status.st_mode);
}

// An entry without its information line (a plain list of paths and links) names itself: a file by its base name,
// with its duration read from it where it is a regular file; a link by its address. A link whose name ends like a
// sound file stays a link.
QSharedPointer<core::audio::source::Info> completed(QSharedPointer<core::audio::source::Info> const& item)
{
    // The address decides, not the type the reader gave: an entry at a web address that came in as
    // a file is replaced by a radio record. This has to come before the file branch, which would
    // treat the address as a local path.
    if (misc::isUrl(item->location) && item->type != core::audio::source::Type::radio) {
        auto link = QSharedPointer<core::audio::source::RadioInfo>::create(item->location);
        // An empty title is not copied, so it cannot overwrite what the new record may have set
        // itself.
        if (!item->title.isEmpty())
            link->title = item->title;
        return link;
    }
    // From here on the record is changed in place and handed back, so the caller's own pointer
    // sees the filled-in values too.
    if (item->type == core::audio::source::Type::radio) {
        if (item->title.isEmpty())
            item->title = item->location;
        return item;
    }
    auto* const file = dynamic_cast<core::audio::source::FileInfo*>(item.data());
    // With title and duration both known there is nothing to look up, which spares opening the
    // file. A record that is not a FileInfo goes back unchanged.
    if (!file || (!file->title.isEmpty() && file->duration != 0))
        return item;
    // For a path that is not a regular file the empty TrackInfo stands in, and the steps below
    // then fall back to the name.
    core::audio::TrackInfo const track =
        isRegularFile(file->location) ? core::audio::trackInfo(file->location) : core::audio::TrackInfo{};
    // The track's own title comes first, then the file name up to its first dot:
    // "/music/one.two.mp3" gives "one". A title that came with the entry is never replaced.
    if (file->title.isEmpty())
        file->title = track.title.isEmpty() ? QFileInfo(file->location).baseName() : track.title;
    if (file->duration == 0)
        file->duration = track.duration;
    return item;
}

// A character no line of a plain list holds; a binary file shows them at once.
bool hasControlCharacter(QString const& line)
{
    // Tab (0x09) is let through, while carriage return (0x0D) is not, so the caller must take off
    // a Windows line end first.
    return std::any_of(line.begin(), line.end(), [](QChar c) { return c.unicode() < 0x20 && c != QLatin1Char('\t'); });
}

// The context "AudioPlaylist" is part of the key under which translations are found; with another
// one the messages would appear untranslated.
QString translate(char const* text)
{
    return QCoreApplication::translate("AudioPlaylist", text);
}

// Why the M3U text is not taken whole, or empty. An entry is an absolute path of an audio file or a link the
// player knows; comments ("#...") and blank lines are skipped, as the reader skips them.
QString refusalOf(QByteArray const& bytes, int* entries)
{
    *entries = 0;
    QTextCodec::ConverterState state;
    // The converter state counts the invalid sequences, which would otherwise turn silently into
    // replacement characters.
    QString const text = QTextCodec::codecForName("UTF-8")->toUnicode(bytes.constData(), bytes.size(), &state);
    // A zero byte is valid UTF-8, so the decoder does not count it and it is looked for
    // separately.
    if (state.invalidChars > 0 || bytes.contains('\0'))
        return translate("The file is not a text playlist.");
    QStringList const lines = text.split(QLatin1Char('\n'));
    for (int number = 0; number < lines.size(); ++number) {
        QString line = lines[number];
        // Lines ending in "\r\n" keep their "\r" after the split at "\n"; left there, it would
        // fail the control character test below.
        if (line.endsWith(QLatin1Char('\r')))
            line.chop(1);
        if (hasControlCharacter(line))
            return translate("The file is not a text playlist.");
        // Comes after the control character test, so a comment line with binary content still
        // refuses the text.
        if (line.trimmed().isEmpty() || line.startsWith(QLatin1Char('#')))
            continue;
        if (misc::isUrl(line)) {
            // Checked as the list counts them, before anything is made of them.
        } else if (!QDir::isAbsolutePath(line) || line.contains(QStringLiteral("://")) || !misc::isAudioFile(line)) {
            return translate("Line %1 is neither an audio file's full path nor a web link: %2")
                .arg(number + 1)
                .arg(line.left(200));
        }
        // Counts first and compares then: entry 10000 is still taken, entry 10001 refuses the
        // whole text.
        if (++*entries > AudioPlayer::kMaxItems)
            return translate("The file holds more than %1 entries.").arg(AudioPlayer::kMaxItems);
    }
    return QString();
}

} // namespace

class AudioPlayer::Impl
{
public:
    // Without an audio core the player stays null for the life of the object, and the public
    // methods have to allow for that.
    explicit Impl(AudioPlayer* owner, core::Core& root) : owner(owner), root(root)
    {
        core::audio::ICore* const audio = root.audioCore();
        player = audio ? audio->player() : nullptr;
    }

    // Null without a list; see ensureList.
    core::audio::player::Playlist* list() const { return player ? player->playlist() : nullptr; }

    // Makes the list on the first addition. Null comes back only when there is no player or it has
    // no list even after being asked to make one, so callers still test the result.
    core::audio::player::Playlist* ensureList()
    {
        if (!player)
            return nullptr;
        if (!player->playlist())
            player->createPlaylist();
        // Does nothing if the playlistCreated connection has already followed this list.
        follow(player->playlist());
        return player->playlist();
    }

    // Once per list object; the connections go with it.
    void follow(core::audio::player::Playlist* playlist)
    {
        if (!playlist || followed == playlist)
            return;
        // Noted before connecting, so that a second call for the same list adds no second set of
        // connections, which would deliver each report twice.
        followed = playlist;
        QObject::connect(playlist, &core::audio::player::Playlist::itemAdded, owner, &AudioPlayer::itemAdded,
                         Qt::QueuedConnection);
        QObject::connect(playlist, &core::audio::player::Playlist::itemDeleted, owner, &AudioPlayer::itemRemoved,
                         Qt::QueuedConnection);
        QObject::connect(
            playlist, &core::audio::player::Playlist::itemMoved, owner,
            [this](int id, int, int) { emit owner->itemMoved(id); }, Qt::QueuedConnection);
    }

    // How many items may still be added: with 9998 in the list it gives 2. Zero or less means
    // full.
    int room() const
    {
        core::audio::player::Playlist const* const playlist = list();
        return kMaxItems - (playlist ? playlist->count() : 0);
    }

    // Appends one after the other and stores the list once, at the last one.
    int append(std::vector<QSharedPointer<core::audio::source::Info>> const& items)
    {
        // Returns before ensureList, so adding nothing does not create a list.
        if (items.empty())
            return 0;
        core::audio::player::Playlist* const playlist = ensureList();
        if (!playlist)
            return 0;
        // Held across the whole loop and committed after the last insertion has returned; an
        // exception on the way skips the commit.
        core::AppSettingsObject::TransactionGuard transaction;
        // The position is read from count() each time, which keeps the given order. The last
        // argument is true for the final item alone: for three items it runs false, false, true.
        for (std::size_t i = 0; i < items.size(); ++i)
            playlist->insertSource(items[i], playlist->count(), i + 1 == items.size());
        transaction.commit();
        return static_cast<int>(items.size());
    }

    // Starts afresh with an empty list: the player lets go of its current item, which would otherwise go on
    // sounding (and be taken up again by play) after it left the list.
    void resetList()
    {
        // Needs a player; callers make sure of it. Pointers and references to the former list must
        // not be used after this.
        player->deletePlaylist();
        ensureList();
    }

    // The current item leaves the list: the next one takes its place, playing if it played; the last one leaves
    // the player with none.
    void handOverFrom(int id, core::audio::player::Playlist& playlist)
    {
        // Has to be asked while the item is still in the list, as its successor is found from its
        // ID.
        int const next = playlist.nextItemId(id, false, 1, true);
        // The item itself or a negative ID means there is no other to hand over to. After the
        // reset the reference parameter belongs to the former list, hence the immediate return.
        if (next == id || next < 0) {
            resetList();
            return;
        }
        // Read before the activation, because activating an item also starts it; a paused player
        // is paused again afterwards.
        bool const playing = !player->isPaused();
        player->activateItem(next);
        if (!playing)
            player->pause();
        // Deleted last, when another item is already current, so the player never points at an
        // item that is gone.
        playlist.deleteItem(id);
    }

    // Plain back pointer: the owner holds this object in a unique_ptr and so outlives it.
    AudioPlayer* const owner;
    core::Core& root;
    QSharedPointer<core::audio::player::IPlayer> player;
    // A QPointer turns null when the list is destroyed, so a later list that happens to get the
    // same address is not mistaken for the one already followed.
    QPointer<core::audio::player::Playlist> followed;
};

// Impl comes first, as the connections below use its player. Without one nothing is connected and
// the object stays usable, just silent.
AudioPlayer::AudioPlayer(core::Core& root, QObject* parent) : QObject(parent), d(std::make_unique<Impl>(this, root))
{
    // A queued connection can carry Looping only if the type is registered, and under the name the
    // signal's signature uses.
    qRegisterMetaType<core::facade::AudioPlayer::Looping>("core::facade::AudioPlayer::Looping");
    core::audio::player::IPlayer* const player = d->player.data();
    if (!player)
        return;
    // The player may report from the mix's threads; everything reaches the interface from its event loop.
    connect(player, &core::audio::player::IPlayer::itemActivated, this, &AudioPlayer::activeItemChanged,
            Qt::QueuedConnection);
    connect(player, &core::audio::player::IPlayer::playbackModeChanged, this, &AudioPlayer::playingChanged,
            Qt::QueuedConnection);
    connect(
        player, &core::audio::player::IPlayer::playbackPositionChanged, this,
        [this](float position) { emit positionChanged(position); }, Qt::QueuedConnection);
    // The two enums are matched by number alone, so their values must stay in step.
    connect(
        player, &core::audio::player::IPlayer::loopingModeChanged, this,
        [this](core::audio::player::IPlayer::LoopingMode mode) {
            emit loopingChanged(static_cast<Looping>(int(mode)));
        },
        Qt::QueuedConnection);
    connect(player, &core::audio::player::IPlayer::shuffleChanged, this, &AudioPlayer::shuffledChanged,
            Qt::QueuedConnection);
    connect(player, &core::audio::player::IPlayer::muteModeChanged, this, &AudioPlayer::mutedChanged,
            Qt::QueuedConnection);
    connect(
        player, &core::audio::player::IPlayer::equalizerModeChanged, this,
        [this](core::audio::effects::EqualizerType type) {
            emit equalizerChanged(core::audio::effects::equalizerTypeToInt(type));
        },
        Qt::QueuedConnection);
    // Direct as well: a list the engine makes (a project's import) is followed before it reports its first item.
    connect(player, &core::audio::player::IPlayer::playlistCreated, this, [this] { d->follow(d->list()); });
    // Making and deleting a list both end in playlistReset, so a reset that does both can report
    // twice; a receiver simply reads items() again.
    connect(player, &core::audio::player::IPlayer::playlistCreated, this, &AudioPlayer::playlistReset,
            Qt::QueuedConnection);
    connect(player, &core::audio::player::IPlayer::playlistDeleted, this, &AudioPlayer::playlistReset,
            Qt::QueuedConnection);
    // A list that existed before this object was announced too early to be heard, so it is
    // followed here.
    d->follow(d->list());
}

// Defined here because unique_ptr needs the complete Impl to delete it, and the header only
// declares that class.
AudioPlayer::~AudioPlayer() = default;

QVector<AudioPlaylistItem> AudioPlayer::items() const
{
    QVector<AudioPlaylistItem> items;
    if (core::audio::player::Playlist const* const playlist = d->list())
        for (int const id : playlist->identifiers(false))
            items.append(itemOf(*playlist->item(id)));
    return items;
}

std::optional<AudioPlaylistItem> AudioPlayer::item(int id) const
{
    core::audio::player::Playlist const* const playlist = d->list();
    // The existence test guards the dereference below it.
    if (!playlist || !playlist->isItemExist(id))
        return std::nullopt;
    return itemOf(*playlist->item(id));
}

int AudioPlayer::count() const
{
    core::audio::player::Playlist const* const playlist = d->list();
    return playlist ? playlist->count() : 0;
}

bool AudioPlayer::isEmpty() const
{
    return count() == 0;
}

int AudioPlayer::addFiles(QStringList const& paths)
{
    std::vector<QSharedPointer<core::audio::source::Info>> items;
    int const room = d->room();
    for (QString const& path : paths) {
        // Both sides are signed on purpose: were room ever negative, an unsigned comparison would
        // take it for a huge number.
        if (static_cast<int>(items.size()) >= room) {
            qWarning() << "Audio playlist: full at" << kMaxItems << "items; the rest is left out";
            break;
        }
        if (!misc::isAudioFile(path) || !isRegularFile(path))
            continue;
        items.push_back(QSharedPointer<core::audio::source::FileInfo>::create(path));
    }
    return d->append(items);
}

int AudioPlayer::addFolder(QString const& folder)
{
    if (folder.isEmpty())
        return 0;
    // Filtered ahead of addFiles, so that other files in the folder do not set off its warning
    // about a full list.
    QStringList audio;
    for (QString const& path : misc::filesInFolder(folder, true, true))
        if (misc::isAudioFile(path))
            audio.append(path);
    return addFiles(audio);
}

bool AudioPlayer::addLink(QString const& text)
{
    // Tested before ensureList, so a refused link does not leave a new empty list behind.
    if (text.isEmpty() || d->room() <= 0)
        return false;
    core::audio::player::Playlist* const playlist = d->ensureList();
    if (!playlist)
        return false;
    playlist->pushRadioSource(text);
    return true;
}

bool AudioPlayer::removeItem(int id)
{
    core::audio::player::Playlist* const playlist = d->list();
    if (!playlist || !playlist->isItemExist(id))
        return false;
    try {
        // The current item cannot just be deleted; another has to take over first. The player may
        // throw while doing so, which is reported as false.
        if (d->player->activatedItem() == id)
            d->handOverFrom(id, *playlist);
        else
            playlist->deleteItem(id);
    } catch (std::exception const& error) {
        qWarning() << "Audio playlist: the item could not be removed:" << error.what();
        return false;
    }
    return true;
}

void AudioPlayer::removeItems(QVector<int> const& ids)
{
    // One at a time, so if the current item and its successor are both named, the role is passed
    // on twice.
    for (int const id : ids)
        removeItem(id);
}

// Leaves an empty list in place, whereas deletePlaylist leaves none.
void AudioPlayer::removeAll()
{
    if (d->list())
        d->resetList();
}

bool AudioPlayer::moveItem(int id, int gap)
{
    core::audio::player::Playlist* const playlist = d->list();
    if (!playlist || !playlist->isItemExist(id) || gap < 0 || gap > playlist->count())
        return false;
    // Gaps are counted before the move. For an item at index 2, gap 2 lies just before it and gap
    // 3 just after, and neither moves it.
    int const at = playlist->itemIndex(id);
    // Either gap beside the item leaves it where it is.
    if (gap != at && gap != at + 1)
        playlist->moveItem(id, gap);
    return true;
}

bool AudioPlayer::playItem(int id)
{
    core::audio::player::Playlist* const playlist = d->list();
    if (!playlist || !playlist->isItemExist(id))
        return false;
    try {
        d->player->activateItem(id);
    } catch (std::exception const& error) {
        qWarning() << "Audio playlist: the item could not be played:" << error.what();
        return false;
    }
    return true;
}

void AudioPlayer::play()
{
    if (d->player)
        d->player->play();
}

void AudioPlayer::pause()
{
    if (d->player)
        d->player->pause();
}

bool AudioPlayer::isPlaying() const
{
    return d->player && !d->player->isPaused();
}

void AudioPlayer::next()
{
    if (d->player)
        d->player->next();
}

void AudioPlayer::previous()
{
    if (d->player)
        d->player->previous();
}

int AudioPlayer::activeItem() const
{
    return d->player ? d->player->activatedItem() : -1;
}

std::optional<AudioPlaylistItem> AudioPlayer::activeItemInfo() const
{
    int const id = activeItem();
    if (id < 0 || !d->player)
        return std::nullopt;
    QSharedPointer<core::audio::source::Info const> const info = d->player->activatedItemInfo();
    // The player can name an active item and still have no record to give, so the pointer is
    // tested as well.
    if (!info)
        return std::nullopt;
    return itemOf(*info);
}

double AudioPlayer::position() const
{
    return d->player ? d->player->playbackPosition() : 0.0;
}

void AudioPlayer::setPosition(double position)
{
    // Without a current item there is nothing to seek in, and the call is ignored.
    if (d->player && activeItem() >= 0)
        d->player->setPlaybackPosition(static_cast<float>(position));
}

AudioPlayer::Looping AudioPlayer::looping() const
{
    return d->player ? static_cast<Looping>(int(d->player->loopingMode())) : Looping::Once;
}

void AudioPlayer::stepLooping()
{
    if (d->player)
        d->player->setNextLoopingMode();
}

bool AudioPlayer::isShuffled() const
{
    return d->player && d->player->shuffle();
}

void AudioPlayer::setShuffled(bool shuffled)
{
    if (!d->player)
        return;
    if (shuffled)
        d->player->enableShuffle();
    else
        d->player->disableShuffle();
}

bool AudioPlayer::isMuted() const
{
    return d->player && d->player->isMuted();
}

void AudioPlayer::setMuted(bool muted)
{
    if (!d->player)
        return;
    if (muted)
        d->player->mute();
    else
        d->player->unmute();
}

// Works in two passes over the same bytes: refusalOf judges the raw text, then the M3U reader
// builds the records. The old list is touched only after both are done.
QString AudioPlayer::loadPlaylist(QByteArray const& m3u)
{
    if (!d->player)
        return translate("There is no audio player.");
    // The limit is 8 << 20, or 8388608 bytes; a text of exactly that size is still read.
    if (m3u.size() > kMaxPlaylistFileBytes)
        return translate("The file is too large for a playlist.");
    int entries = 0;
    QString const refusal = refusalOf(m3u, &entries);
    if (!refusal.isEmpty())
        return refusal;
    QTextStream stream(m3u, QIODevice::ReadOnly);
    // Set explicitly so that the reader decodes the text as refusalOf did, whatever the system's
    // locale.
    stream.setCodec(QTextCodec::codecForName("UTF-8"));
    core::audio::helpers::InfoList const read = core::audio::helpers::loadM3u(stream);
    core::audio::helpers::InfoList complete;
    for (QSharedPointer<core::audio::source::Info> const& item : read)
        complete.push_back(completed(item));
    // The whole text was read: only now does the list change.
    d->resetList();
    // Needs no room check: the list was just emptied and refusalOf has bounded the entries.
    d->append(complete);
    return QString();
}

QByteArray AudioPlayer::playlistText() const
{
    core::audio::helpers::InfoList items;
    if (core::audio::player::Playlist const* const playlist = d->list())
        for (int const id : playlist->identifiers(false))
            items.push_back(playlist->item(id));
    QByteArray text;
    {
        // The stream buffers its output and writes the rest when destroyed, so the inner block
        // must end before the text is returned.
        QTextStream stream(&text, QIODevice::WriteOnly);
        stream.setCodec(QTextCodec::codecForName("UTF-8"));
        core::audio::helpers::saveAsM3u(items, stream);
    }
    return text;
}

void AudioPlayer::deletePlaylist()
{
    if (d->player)
        d->player->deletePlaylist();
}

QVector<EqualizerPreset> AudioPlayer::equalizerPresets() const
{
    QVector<EqualizerPreset> presets;
    for (auto const& [type, name] : core::audio::effects::equalizerTypeNames())
        if (type != core::audio::effects::EqualizerType::Normal)
            presets.append(EqualizerPreset{core::audio::effects::equalizerTypeToInt(type), name});
    return presets;
}

int AudioPlayer::equalizer() const
{
    return d->player ? core::audio::effects::equalizerTypeToInt(d->player->equalizerMode()) : 0;
}

void AudioPlayer::setEqualizer(int type)
{
    // Converts the number to a type and back: a number that does not survive the round trip is no
    // preset. If 99 came back as 0, the two would differ and nothing would change.
    if (!d->player || core::audio::effects::equalizerTypeToInt(core::audio::effects::intToEqualizerType(type)) != type)
        return;
    d->player->setEqualizerMode(core::audio::effects::intToEqualizerType(type));
}

QVector<int> AudioPlayer::equalizerRows() const
{
    QVector<int> rows;
    if (d->player)
        for (core::audio::effects::EqualizerType const type : d->player->equalizerModeList())
            rows.append(core::audio::effects::equalizerTypeToInt(type));
    return rows;
}

void AudioPlayer::setEqualizerRows(QVector<int> const& types)
{
    if (!d->player)
        return;
    // Keeps the given order and repeated types; an empty vector hands over an empty list.
    std::list<core::audio::effects::EqualizerType> modes;
    for (int const type : types)
        // A number that is no preset is dropped; 0 is kept, as the rows may hold it.
        if (core::audio::effects::equalizerTypeToInt(core::audio::effects::intToEqualizerType(type)) == type)
            modes.push_back(core::audio::effects::intToEqualizerType(type));
    d->player->setEqualizerModeList(modes);
}

} // namespace core::facade

#include "moc_audio_player.cpp"

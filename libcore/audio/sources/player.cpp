/*
 * Plays one playlist item at a time into the audio mix and moves on when it ends or fails.
 * activateItem() builds a source for an item and swaps it in; readAudio() pulls blocks from that
 * source on the mix thread, while a timer on the UI thread polls it for its position, its end and
 * its failure. The two threads meet at the current source, guarded by a mutex, and at the atomic
 * volume and mute flag. Setters write a changed value to the settings at once, and
 * loadFromSettings() applies the stored values through the same setters where it can.
 */
#include "libcore/audio/sources/player.h"

#include "libcore/audio/effects/equalizer.h"
#include "libcore/audio/helpers.h"
#include "libcore/audio/player/playlist.h"
#include "libcore/audio/sources/source.h"
#include "libcore/audio/vu_meter.h"

#include <QDebug>
#include <QStringList>
#include <QTimer>
#include <QVariantList>

#include <algorithm>
#include <atomic>
#include <cmath>
#include <exception>
#include <mutex>
#include <vector>

namespace core::audio::player {

namespace {

constexpr unsigned int kChannels = 2;
// The end of an item is noticed on a tick, so the next one starts up to about 100 ms late.
constexpr int kTickMs = 100;

char const* const kLoopingModeKey = "looping_mode";
char const* const kShuffleKey = "shuffle";
char const* const kPausedKey = "is_paused";
char const* const kVolumeKey = "volume";
char const* const kMutedKey = "is_muted";
char const* const kActivatedIndexKey = "activated_source_index";
char const* const kEqualizerModeKey = "equalizer_mode";
char const* const kEqualizerModeListKey = "equalizer_mode_list";
char const* const kHavePlaylistKey = "have_playlist";

} // namespace

struct Player::Impl
{
    // Written on the UI thread under the mutex; the mix reads it under the same mutex, so a source that is swapped
    // out is never freed during a read, and its last reference goes on the UI thread, where its decoder is ended.
    QSharedPointer<source::Source> current = QSharedPointer<source::NoSource>::create();
    mutable std::mutex currentMutex;

    // Describes the item behind `current`; null while nothing is active. It is replaced and reset
    // together with the source.
    QSharedPointer<source::Info const> activated;
    LoopingMode loopingMode = NoLooping;
    bool shuffle = false;
    // Read by the mix without a lock; a change applies from the next block.
    std::atomic<float> volume{0.5f};
    std::atomic<bool> muted{false};
    Playlist* playlist = nullptr;
    // Identifiers of items whose source has failed. activateNextItem() skips them, but
    // activateItem() does not look here, so an item chosen directly is still tried.
    std::vector<int> invalidItems;
    QTimer timer;
    effects::Equalizer equalizer;
    std::list<effects::EqualizerType> equalizerModes;
    VUMeter meter;

    // Only the pointers change hands under the lock, so the mix waits very briefly. The previous
    // source ends up in `other` and is released by the caller, after the lock is gone.
    void swapCurrent(QSharedPointer<source::Source>& other)
    {
        std::lock_guard<std::mutex> lock(currentMutex);
        current.swap(other);
    }
};

Player::Player(QObject* parent) : IPlayer(parent), d(std::make_unique<Impl>())
{
    initFromRootTree({QStringLiteral("audio"), QStringLiteral("player")});
    // Registered under the fully qualified names that the signals use, so that these types can
    // travel through queued connections.
    qRegisterMetaType<IPlayer::LoopingMode>("core::audio::player::IPlayer::LoopingMode");
    qRegisterMetaType<effects::EqualizerType>("core::audio::effects::EqualizerType");
    connect(&d->timer, &QTimer::timeout, this, &Player::onTimerTick);
}

Player::~Player()
{
    d->timer.stop();
    // The playlist has no QObject parent, so it is freed by hand. It is not cleared first, unlike
    // in deletePlaylist(), because clearing would store an empty list and the next start would
    // find nothing.
    delete d->playlist;
    d->playlist = nullptr;
}

// A failed write is only logged: the value in memory stays in force for this run.
void Player::store(char const* key, QVariant const& value)
{
    if (!setValue(QString::fromLatin1(key), value)) {
        qWarning() << "Audio player: cannot store" << key;
    }
}

void Player::activateItem(int itemId)
{
    if (d->playlist == nullptr) {
        return;
    }
    // Throws for an identifier that is not in the list, before anything has changed, so the
    // current item keeps playing. The new source is also complete before the swap, which keeps its
    // construction outside the lock.
    QSharedPointer<source::Info const> const info = d->playlist->item(itemId);
    QSharedPointer<source::Source> fresh = source::create(info);
    d->activated = info;
    d->swapCurrent(fresh);
    // `fresh` now holds the previous source; it goes when this function returns, here on the UI thread.
    d->current->play();
    // The position is stored, not the identifier, because identifiers are given afresh at the next
    // start.
    store(kActivatedIndexKey, d->playlist->itemIndex(itemId));
    emit itemActivated(itemId);
    startTimer();
}

void Player::play()
{
    if (d->playlist == nullptr || !isPaused()) {
        return;
    }
    // An active item resumes where it is; without one the first item of the list is activated.
    // With an empty list nothing starts, yet the wish to play is still stored below.
    if (d->activated || d->playlist->empty()) {
        if (d->activated) {
            d->current->play();
            startTimer();
        }
    } else {
        activateItem(d->playlist->firstItemIdentifier());
    }
    store(kPausedKey, false);
}

void Player::pause()
{
    if (isPaused()) {
        return;
    }
    d->current->pause();
    stopTimer();
    store(kPausedKey, true);
}

bool Player::isPaused() const
{
    return d->current->isPaused();
}

// An explicit step wraps in every looping mode: from the last of three items it leads to the
// first. Only the automatic step in onTimerTick() takes the mode into account.
void Player::next()
{
    activateNextItem(d->shuffle, 1, true);
}

void Player::previous()
{
    activateNextItem(d->shuffle, -1, true);
}

void Player::setLoopingMode(LoopingMode mode)
{
    if (mode == d->loopingMode) {
        return;
    }
    d->loopingMode = mode;
    store(kLoopingModeKey, static_cast<int>(mode));
    emit loopingModeChanged(mode);
}

IPlayer::LoopingMode Player::loopingMode() const
{
    return d->loopingMode;
}

void Player::setNextLoopingMode()
{
    switch (d->loopingMode) {
    case NoLooping:
        setLoopingMode(LoopList);
        break;
    case LoopList:
        setLoopingMode(LoopItem);
        break;
    case LoopItem:
        setLoopingMode(NoLooping);
        break;
    }
}

void Player::enableShuffle()
{
    if (d->shuffle) {
        return;
    }
    d->shuffle = true;
    store(kShuffleKey, true);
    emit shuffleChanged(true);
}

void Player::disableShuffle()
{
    if (!d->shuffle) {
        return;
    }
    d->shuffle = false;
    store(kShuffleKey, false);
    emit shuffleChanged(false);
}

bool Player::shuffle() const
{
    return d->shuffle;
}

void Player::setPlaybackPosition(float position)
{
    float const now = playbackPosition();
    if (position == now && !std::isnan(position) && !std::isnan(now)) {
        return;
    }
    d->current->setPosition(position);
    // Reports the position read back from the source, which need not equal the requested one.
    emit playbackPositionChanged(playbackPosition());
}

float Player::playbackPosition() const
{
    return d->current->position();
}

void Player::setVolume(float volume)
{
    if (volume == d->volume.load()) {
        return;
    }
    d->volume.store(volume);
    store(kVolumeKey, volume);
    emit volumeChanged(volume);
}

float Player::volume() const
{
    return d->volume.load();
}

// Leaves the volume alone, so unmute() returns to the level set before or meanwhile.
void Player::mute()
{
    if (d->muted.load()) {
        return;
    }
    d->muted.store(true);
    store(kMutedKey, true);
    emit muteModeChanged(true);
}

void Player::unmute()
{
    if (!d->muted.load()) {
        return;
    }
    d->muted.store(false);
    store(kMutedKey, false);
    emit muteModeChanged(false);
}

bool Player::isMuted() const
{
    return d->muted.load();
}

float Player::energy() const
{
    // The meter measures before the volume is applied in readAudio(), so the factor is applied
    // once, here: loudness 0.8 at volume 0.5 gives 0.4.
    return static_cast<float>(d->meter.currentLoudness()) * d->volume.load();
}

int Player::activatedItem() const
{
    return d->current->id();
}

QSharedPointer<source::Info const> Player::activatedItemInfo() const
{
    return d->activated;
}

Playlist* Player::playlist()
{
    return d->playlist;
}

void Player::makePlaylist()
{
    d->playlist = new Playlist();
    connect(d->playlist, &Playlist::itemDeleted, this, &Player::onItemRemoved);
}

bool Player::createPlaylist()
{
    if (d->playlist != nullptr) {
        return false;
    }
    makePlaylist();
    store(kHavePlaylistKey, true);
    emit playlistCreated();
    return true;
}

void Player::deletePlaylist()
{
    // Stops the timer and announces the stop while the old source is still current.
    pause();
    QSharedPointer<source::Source> none = QSharedPointer<source::NoSource>::create();
    d->swapCurrent(none);
    d->activated.reset();
    store(kActivatedIndexKey, -1);
    if (d->playlist != nullptr) {
        // Clearing stores the empty list; deleting alone would leave the old entries in the
        // settings for the next playlist to read back. Its itemDeleted signals also remove the
        // failure marks through onItemRemoved().
        d->playlist->clear();
        delete d->playlist;
        d->playlist = nullptr;
    }
    store(kHavePlaylistKey, false);
    emit playlistDeleted();
}

void Player::setEqualizerMode(effects::EqualizerType mode)
{
    if (mode == d->equalizer.type()) {
        return;
    }
    d->equalizer.setType(mode);
    store(kEqualizerModeKey, effects::equalizerTypeToInt(mode));
    emit equalizerModeChanged(mode);
}

effects::EqualizerType Player::equalizerMode() const
{
    return d->equalizer.type();
}

void Player::setEqualizerModeList(std::list<effects::EqualizerType> const& modes)
{
    d->equalizerModes = modes;
    QVariantList numbers;
    for (auto const mode : modes) {
        numbers.push_back(effects::equalizerTypeToInt(mode));
    }
    store(kEqualizerModeListKey, numbers);
}

std::list<effects::EqualizerType> Player::equalizerModeList() const
{
    return d->equalizerModes;
}

void Player::readAudio(float* buffer, unsigned int frames)
{
    if (buffer == nullptr || frames == 0) {
        return;
    }
    try {
        {
            // Held only while the source is read; the equalizer, meter and volume steps work on
            // the caller's buffer alone.
            std::lock_guard<std::mutex> lock(d->currentMutex);
            d->current->readAudio(buffer, frames);
        }
        if (d->muted.load(std::memory_order_relaxed)) {
            // Measured before the buffer is zeroed, so energy() keeps following the item while
            // muted.
            d->meter.updateLoudness(buffer, frames, kChannels);
            helpers::zero(buffer, frames, kChannels);
            return;
        }
        d->equalizer.process(buffer, buffer, frames);
        d->meter.updateLoudness(buffer, frames, kChannels);
        helpers::scale(buffer, buffer, frames, kChannels, d->volume.load(std::memory_order_relaxed));
    } catch (std::exception const& error) {
        // Nothing may leave the mix thread; this block is lost, the next one tries again.
        helpers::zero(buffer, frames, kChannels);
        qWarning() << "Audio player: reading a block failed:" << error.what();
    }
}

int Player::sourceType() const
{
    return AudioPlayer;
}

void Player::startTimer()
{
    if (d->timer.isActive()) {
        return;
    }
    // The running timer stands for "playing": the signal goes out only when that changes, so going
    // from one playing item straight to another emits nothing.
    d->timer.start(kTickMs);
    emit playbackModeChanged(true);
}

void Player::stopTimer()
{
    if (!d->timer.isActive()) {
        return;
    }
    d->timer.stop();
    emit playbackModeChanged(false);
}

void Player::activateNextItem(bool shuffled, int step, bool wrap)
{
    // If the active item has been deleted from the list there is no place to step from, and the
    // call does nothing.
    int itemId = d->current->id();
    if (d->playlist == nullptr || !d->playlist->isItemExist(itemId) || d->playlist->empty()) {
        return;
    }
    int const count = d->playlist->count();
    // Bounded by the item count, so a list in which every item has failed ends the search instead
    // of circling forever.
    for (int tried = 0; tried < count; ++tried) {
        int const next = d->playlist->nextItemId(itemId, shuffled, step, wrap);
        if (next == -1) {
            // Past the end of the list: the current item stays active, paused and rewound, so
            // play() starts it again from the beginning.
            pause();
            setPlaybackPosition(0.0f);
            return;
        }
        if (!isMarkedAsInvalid(next)) {
            activateItem(next);
            return;
        }
        itemId = next;
    }
}

void Player::markAsInvalid(int itemId)
{
    if (!isMarkedAsInvalid(itemId)) {
        d->invalidItems.push_back(itemId);
    }
}

bool Player::isMarkedAsInvalid(int itemId) const
{
    return std::find(d->invalidItems.begin(), d->invalidItems.end(), itemId) != d->invalidItems.end();
}

void Player::onItemRemoved(int itemId)
{
    // Identifiers are reused: if item 3 is the largest and is deleted, the next insertion gets 3
    // again and would inherit a mark left here.
    d->invalidItems.erase(std::remove(d->invalidItems.begin(), d->invalidItems.end(), itemId), d->invalidItems.end());
}

void Player::onTimerTick()
{
    try {
        // Reading `current` without the mutex is fine on the UI thread, the only one that writes
        // it. The copy keeps this source alive even if a slot called below swaps in another.
        QSharedPointer<source::Source> const source = d->current;
        if (source->state() == source::Source::Failed) {
            markAsInvalid(source->id());
            source->pause();
            stopTimer();
            emit activatedItemIsInvalid(source->id());
        } else {
            float const position = source->position();
            // NaN fails every comparison, so it is tested separately and counts as still playing.
            if (position < 1.0f || std::isnan(position)) {
                emit playbackPositionChanged(playbackPosition());
                return;
            }
        }
        // The item has ended, or could not play at all.
        switch (d->loopingMode) {
        case LoopItem:
            setPlaybackPosition(0.0f);
            break;
        case LoopList:
            activateNextItem(d->shuffle, 1, true);
            break;
        case NoLooping:
            // Without wrapping, the step after the last item in the user's order gives -1, and
            // activateNextItem() pauses and rewinds.
            activateNextItem(d->shuffle, 1, false);
            break;
        }
    } catch (std::exception const& error) {
        qWarning() << "Audio player: moving on from an item failed:" << error.what();
    }
}

void Player::loadFromSettings()
{
    auto const read = [this](char const* key, QVariant const& fallback) {
        return getValue(QString::fromLatin1(key), fallback);
    };
    // Everything is read before anything is applied, because the setters and activateItem() write
    // to the same keys.
    int const looping = read(kLoopingModeKey, 0).toInt();
    bool const shuffled = read(kShuffleKey, false).toBool();
    bool const paused = read(kPausedKey, true).toBool();
    float const storedVolume = read(kVolumeKey, 0.5f).toFloat();
    bool const muted = read(kMutedKey, false).toBool();
    int const activatedIndex = read(kActivatedIndexKey, -1).toInt();
    int const equalizerMode = read(kEqualizerModeKey, 0).toInt();
    // With nothing stored yet the fallback gives the player a playlist on its first start.
    bool const havePlaylist = read(kHavePlaylistKey, true).toBool();
    d->equalizerModes.clear();
    for (QVariant const& number : read(kEqualizerModeListKey, QVariantList()).toList()) {
        d->equalizerModes.push_back(effects::intToEqualizerType(number.toInt()));
    }

    // The setters return early for a value already in force, so signals and writes occur only for
    // settings that differ from the initial state.
    setLoopingMode(static_cast<LoopingMode>(looping));
    shuffled ? enableShuffle() : disableShuffle();
    setVolume(storedVolume);
    muted ? mute() : unmute();

    if (havePlaylist && d->playlist == nullptr) {
        makePlaylist();
    }
    d->equalizer.setType(effects::intToEqualizerType(equalizerMode));

    if (havePlaylist) {
        try {
            // A stored index of -1 gives identifier -1, for which activateItem() throws; the
            // handler below thus also covers the ordinary case of nothing having been active.
            activateItem(d->playlist->identifierByIndex(activatedIndex));
            // activateItem() has already started the source and the timer, so a stored pause has
            // to be applied after it.
            paused ? pause() : play();
        } catch (std::exception const&) {
            // No item at the stored position (the list became shorter): start with nothing active.
        }
    }
}

bool Player::saveToSettings(bool)
{
    // Every value is written when it changes.
    return true;
}

} // namespace core::audio::player

#include "moc_i_player.cpp"
#include "moc_player.cpp"

#include "libcore/video/player/player.h"

#include "libcore/audio/helpers.h"
#include "libcore/audio/vu_meter.h"
#include "libcore/feature/feature_manager.h"
#include "libcore/settings/settings.h"
#include "libcore/settings/video.h"
#include "libcore/video/helpers/loading_animation.h"
#include "libcore/video/player/playlist.h"
#include "libcore/video/source/factory_queue.h"
#include "libcore/video/source/info/info.h"
#include "libcore/video/source/info/none_info.h"
#include "libcore/video/source/pool.h"
#include "libcore/video/source/source.h"
#include "libcore/video/transition/transition.h"

#include <QTimer>

#include <atomic>
#include <cmath>
#include <vector>

namespace core::video::player {
namespace {

QString const kLoopingMode = QStringLiteral("looping_mode");
QString const kShuffle = QStringLiteral("shuffle");
QString const kIsPaused = QStringLiteral("is_paused");
QString const kVolume = QStringLiteral("volume");
QString const kIsMute = QStringLiteral("is_mute");
QString const kActivatedSourceId = QStringLiteral("activated_source_id");
QString const kTransition = QStringLiteral("transition");
QString const kPlaylistObject = QStringLiteral("playlist_object");

// A loading animation shows only for creations that take a noticeable time.
constexpr std::int64_t kLoadingAnimationDelayMs = 200;

// Into [0, 1]; a NaN position counts as the start, so that it cannot keep announcing itself as changed.
float clampedPosition(float position)
{
    if (!(position > 0.0f))
        return 0.0f;
    return position < 1.0f ? position : 1.0f;
}

bool isVideoFile(source::info::Type type)
{
    return type == source::info::Type::Movie || type == source::info::Type::Youtube;
}

} // namespace

struct Player::Impl
{
    explicit Impl(ICore* core)
        : core(core), playlist(QSharedPointer<PlayList>::create()), pool(QSharedPointer<source::Pool>::create(core)),
          queue(core)
    {
        switchTimer.setSingleShot(true);
        switchTimer.setInterval(kSwitchDelayMs);
    }

    ICore* const core;
    LoopingMode loopingMode = Off;
    bool shuffle = false;
    bool loopCurrentItem = false;
    bool paused = true;
    bool hasAudio = false;
    // Read by readAudio on the mixer's thread while the UI thread changes them.
    std::atomic<float> volume{1.0f};
    std::atomic<bool> muted{false};
    float position = 0.0f;
    int activated = -1;
    QSharedPointer<PlayList> playlist;
    QSharedPointer<source::Pool> pool;
    source::FactoryQueue queue;
    QTimer switchTimer;
    audio::VUMeter meter;
    bool active = true;
    // A persisted value changed while the player had no store object; the next save writes them all.
    bool unstoredChanges = false;

    // The switch delay on a clock of the test's: the timer stays idle and the switch waits for a tick.
    Clock clock;
    bool switchPending = false;
    std::int64_t switchStartedAt = 0;

    bool isSwitchRunning() const { return clock ? switchPending : switchTimer.isActive(); }

    // A running switch is not restarted: quick activations lead to one switch, to the item activated last.
    void startSwitch()
    {
        if (isSwitchRunning())
            return;
        if (clock) {
            switchPending = true;
            switchStartedAt = clock();
        } else {
            switchTimer.start();
        }
    }

    int nextItemId(LoopingMode mode, bool shuffled, int step) const
    {
        if (mode == One || loopCurrentItem)
            return activated;
        std::vector<int> const ids = shuffled ? playlist->shuffledIdentifiers() : playlist->orderedIdentifiers();
        auto const count = int(ids.size());
        int pos = count;
        for (int i = 0; i < count; ++i) {
            if (ids[std::size_t(i)] == activated) {
                pos = i;
                break;
            }
        }
        int n = pos + step;
        if (mode == All || shuffled) {
            if (n < 0)
                n += count;
            else if (n >= count)
                n -= count;
        }
        return n >= 0 && n < count ? ids[std::size_t(n)] : -1;
    }

    QSharedPointer<source::Source> current() const { return pool->source(); }
};

Player::Player(ICore* core) : d(std::make_unique<Impl>(core))
{
    qRegisterMetaType<core::video::player::IPlayer::LoopingMode>();
    d->loopingMode = feature::manager()->defaultRepeatPlaylist() ? All : Off;

    connect(&d->queue, &source::FactoryQueue::sourceCreated, this, &Player::onSourceCreated);
    connect(d->playlist.data(), &PlayList::itemAdded, this, &Player::updateHasAudioState);
    connect(d->playlist.data(), &PlayList::itemDeleted, this, &Player::updateHasAudioState);
    connect(d->pool.data(), &source::Pool::transitionStarted, this, &Player::updateHasAudioState);
    connect(d->pool.data(), &source::Pool::transitionFinished, this, &Player::updateHasAudioState);
    connect(d->playlist.data(), &PlayList::itemDeleting, this, &Player::onSourceDeleting);
    connect(&d->switchTimer, &QTimer::timeout, this, &Player::onSwitchSource);

    d->hasAudio = hasAudio();
}

Player::~Player()
{
    // The playlist may outlive the player; nothing it announces from here on may reach a half-destroyed player.
    d->playlist->disconnect(this);
    d->pool->disconnect(this);
    d->queue.disconnect(this);
    d->switchTimer.stop();
}

// ---- Queries --------------------------------------------------------------------------------------------------

bool Player::isPaused() const
{
    return d->paused;
}

IPlayer::LoopingMode Player::loopingMode() const
{
    return d->loopingMode;
}

bool Player::loopCurrentItem() const
{
    return d->loopCurrentItem;
}

bool Player::shuffle() const
{
    return d->shuffle;
}

float Player::volume() const
{
    return d->volume.load();
}

bool Player::isMuted() const
{
    return d->muted.load();
}

int Player::activatedItem() const
{
    return d->activated;
}

QSharedPointer<PlayList> Player::playlist() const
{
    return d->playlist;
}

transition::Transition& Player::transition() const
{
    return d->pool->transition();
}

QSharedPointer<source::Source> Player::currentSource() const
{
    return d->current();
}

bool Player::isCreatingSomething() const
{
    return d->queue.isCreatingSomething();
}

float Player::playbackPosition() const
{
    if (d->queue.isCreatingSomething())
        return 0.0f;
    return d->current()->position();
}

unsigned int Player::activatedSourceDuration() const
{
    return d->current()->duration();
}

float Player::energy() const
{
    return float(d->meter.currentLoudness() * double(d->volume.load()));
}

bool Player::hasAudio() const
{
    if (d->playlist->empty())
        return false;
    if (d->playlist->count() == 1)
        return d->pool->hasAudio();
    return d->playlist->potentialHasAudio();
}

// ---- Commands -------------------------------------------------------------------------------------------------

void Player::activateItem(int itemId)
{
    if (!d->playlist->isItemExist(itemId))
        return;
    if (itemId == d->activated) {
        setPlaybackPosition(0.0f);
    } else {
        d->activated = itemId;
        onItemActivated(itemId);
        d->startSwitch();
    }
    play();
}

void Player::play()
{
    if (d->playlist->empty())
        return;
    int const a = d->activated;
    QSharedPointer<source::Source> const src = d->current();
    // A finished playlist under Off leaves the player playing on its last item at its end; play then starts that
    // item again, as it does after a pause there.
    bool const atEndOfPlaylist = a != -1 && d->loopingMode == Off &&
                                 d->nextItemId(d->loopingMode, d->shuffle, +1) == -1 && src->position() >= 1.0f;
    if (!d->paused) {
        if (atEndOfPlaylist && src->id() == a)
            setPlaybackPosition(0.0f);
        return;
    }
    if (src->id() == a)
        src->play();
    if (a == -1) {
        std::vector<int> const ids = d->playlist->orderedIdentifiers();
        if (!ids.empty()) {
            d->activated = ids.front();
            onItemActivated(d->activated);
            d->startSwitch();
        }
    }
    d->paused = false;
    onPlaybackModeChanged(true);
    if (atEndOfPlaylist)
        setPlaybackPosition(0.0f);
}

void Player::pause()
{
    if (d->paused)
        return;
    d->current()->pause();
    d->paused = true;
    onPlaybackModeChanged(false);
}

void Player::stop()
{
    d->activated = -1;
    onItemActivated(-1);
    // The nothing-source replaces the current one when the switch comes.
    d->startSwitch();
    pause();
    if (d->position != 0.0f) {
        d->position = 0.0f;
        onPlaybackPositionChanged(0.0f);
    }
}

void Player::next()
{
    next(All, d->shuffle);
}

void Player::previous()
{
    previous(All, d->shuffle);
}

void Player::next(LoopingMode mode, bool shuffle)
{
    activateItem(d->nextItemId(mode, shuffle, +1));
}

void Player::previous(LoopingMode mode, bool shuffle)
{
    activateItem(d->nextItemId(mode, shuffle, -1));
}

void Player::setLoopingMode(LoopingMode mode)
{
    if (mode == d->loopingMode)
        return;
    d->loopingMode = mode;
    onLoopingModeChanged(mode);
}

void Player::setNextLoopingMode()
{
    switch (d->loopingMode) {
    case Off:
        setLoopingMode(All);
        break;
    case All:
        setLoopingMode(One);
        break;
    case One:
        setLoopingMode(Off);
        break;
    }
}

void Player::setLoopCurrentItem(bool loop)
{
    d->loopCurrentItem = loop;
}

void Player::enableShuffle()
{
    setShuffleEnabled(true);
}

void Player::disableShuffle()
{
    setShuffleEnabled(false);
}

void Player::setShuffleEnabled(bool enabled)
{
    if (enabled == d->shuffle)
        return;
    d->shuffle = enabled;
    d->playlist->reShuffle();
    onShuffleChanged(enabled);
}

void Player::setPlaybackPosition(float position)
{
    if (d->queue.isCreatingSomething())
        return;
    QSharedPointer<source::Source> const src = d->current();
    if (src->state() == source::Source::Loading)
        return;
    // The source gets the value as given (a movie seeks on its own terms); the player keeps a fraction.
    src->setPosition(position);
    float const stored = clampedPosition(position);
    if (stored == d->position)
        return;
    d->position = stored;
    onPlaybackPositionChanged(stored);
}

void Player::setVolume(float volume)
{
    if (volume == d->volume.load())
        return;
    d->volume.store(volume);
    onVolumeChanged(volume);
}

void Player::mute()
{
    setMute(true);
}

void Player::unmute()
{
    setMute(false);
}

void Player::setMute(bool mute)
{
    if (mute == d->muted.load())
        return;
    d->muted.store(mute);
    onMuteModeChanged(mute);
}

void Player::setActive(bool active)
{
    if (active == d->active)
        return;
    d->active = active;
    d->pool->setActive(active);

    if (!isVideoFile(d->current()->type()))
        return;
    settings::Video const* const video = settings::globalSettings()->video();
    if (active && d->paused && video->isAutoPlayVideoFileWhenSwitchOnEnabled()) {
        if (video->isAutoPlayVideoFileFromBeginEnabled())
            setPlaybackPosition(0.0f);
        play();
    } else if (!active && !d->paused && video->isAutoPauseVideoFileWhenSwitchOffEnabled()) {
        pause();
        // "From the beginning" is part of auto-play: the settings show it unticked while auto-play is off, and a
        // movie paused then keeps its place for the user to play on from.
        if (video->isAutoPlayVideoFileWhenSwitchOnEnabled() && video->isAutoPlayVideoFileFromBeginEnabled())
            setPlaybackPosition(0.0f);
    }
}

void Player::setFocus(bool) {}

void Player::onTimerTick(unsigned int)
{
    if (d->queue.isCreatingSomething() || d->paused)
        return;
    float const p = d->current()->position();
    float const stored = clampedPosition(p);
    if (stored != d->position) {
        d->position = stored;
        onPlaybackPositionChanged(stored);
    }
    if (p >= 1.0f && !d->isSwitchRunning())
        activateItem(d->nextItemId(d->loopingMode, d->shuffle, +1));
}

// ---- Announcements --------------------------------------------------------------------------------------------

void Player::onItemActivated(int itemId)
{
    persist(kActivatedSourceId, itemId);
    emit itemActivated(itemId);
}

void Player::onPlaybackModeChanged(bool played)
{
    persist(kIsPaused, !played);
    emit playbackModeChanged(played);
}

void Player::onLoopingModeChanged(LoopingMode mode)
{
    persist(kLoopingMode, int(mode));
    emit loopingModeChanged(mode);
}

void Player::onShuffleChanged(bool shuffle)
{
    persist(kShuffle, shuffle);
    emit shuffleChanged(shuffle);
}

void Player::onPlaybackPositionChanged(float position)
{
    emit playbackPositionChanged(position);
}

void Player::onVolumeChanged(float volume)
{
    persist(kVolume, volume);
    emit volumeChanged(volume);
}

void Player::onMuteModeChanged(bool mute)
{
    persist(kIsMute, mute);
    emit muteModeChanged(mute);
}

void Player::onTransitionModeChanged(bool) {}

// ---- Drawing and sound ----------------------------------------------------------------------------------------

void Player::draw(std::shared_ptr<media::IVideoSample> const& target, QRectF const& rect,
                  LayerTransform const& transform, render::IContext* context, QSizeF* sourceSize, QRect* paintedRect,
                  helpers::DeferredCanvas* deferred)
{
    d->pool->draw(target, rect, transform, context, sourceSize, paintedRect, deferred);
}

void Player::drawImage(std::shared_ptr<media::IVideoSample> const& sample,
                       std::shared_ptr<media::IVideoSample> const& target, QRectF const& rect,
                       LayerTransform const& transform, render::IContext* context)
{
    d->pool->drawImage(sample, target, rect, transform, context);
}

void Player::drawForUser(QPainter* painter, QRectF const& rect) const
{
    if (d->queue.isCreatingSomething() &&
        d->queue.elapsedTimeAfterSourceCreationBegining() > kLoadingAnimationDelayMs) {
        helpers::draw_loading_animation(painter, rect);
        return;
    }
    d->current()->drawForUser(painter, rect);
}

void Player::readAudio(float* buffer, unsigned int frames)
{
    // Nothing may leave the mixer's call: an empty request is answered with nothing.
    if (!buffer || frames == 0)
        return;
    d->pool->readAudio(buffer, frames);
    // The level of the sources themselves: the meter shows what plays even while the layer is muted.
    d->meter.updateLoudness(buffer, frames, 2);
    if (d->muted.load()) {
        audio::helpers::fill(buffer, frames, 2, 0.0f);
        return;
    }
    audio::helpers::scale(buffer, buffer, frames, 2, d->volume.load());
}

// ---- Persistence ----------------------------------------------------------------------------------------------

bool Player::saveToSettings(bool deep)
{
    // A deep save needs a transaction, or a level of its thread's: while another thread holds the transaction it
    // touches nothing. A child saved in there would get its first store object inside that thread's transaction
    // and keep the identifier of an object that its rollback takes away again.
    if (deep && !TransactionGuard().isOpen())
        return false;

    transition::Transition& transition = d->pool->transition();
    bool const transitionSaved = transition.save(deep);
    bool const transitionLinked = setObjectID(kTransition, transition.ID(), false);
    bool const playlistSaved = d->playlist->save(deep);
    bool const playlistLinked = setObjectID(kPlaylistObject, d->playlist->ID(), false);
    bool const children = transitionSaved && transitionLinked && playlistSaved && playlistLinked;

    // Changes made while the player had no store object were kept for this save: it writes them also when it
    // would otherwise link the children only. Inside another thread's transaction (a shallow save, which goes on
    // without a transaction of its own) they share that transaction's fate.
    bool const ownValues = deep || d->unstoredChanges;
    if (!ownValues)
        return children;

    TransactionGuard guard;
    if (deep && !guard.isOpen())
        return false;
    bool const written = children && setValue(kLoopingMode, int(d->loopingMode)) && setValue(kShuffle, d->shuffle) &&
                         setValue(kIsPaused, d->paused) && setValue(kVolume, d->volume.load()) &&
                         setValue(kIsMute, d->muted.load()) && setValue(kActivatedSourceId, d->activated);
    if (!written || (guard.isOpen() && !guard.commit()))
        return false;
    d->unstoredChanges = false;
    return true;
}

void Player::loadFromSettings()
{
    auto const mode = static_cast<LoopingMode>(getValue(kLoopingMode, 1).toInt());
    bool const shuffled = getValue(kShuffle, false).toBool();
    bool const paused = getValue(kIsPaused, true).toBool();
    float const volume = getValue(kVolume, 0.5f).toFloat();
    bool const muted = getValue(kIsMute, false).toBool();
    int const activated = getValue(kActivatedSourceId, -1).toInt();

    // A player saved without its children keeps the playlist and transition it has.
    int const playlistId = getObjectID(kPlaylistObject);
    if (playlistId != -1)
        d->playlist->load(playlistId);
    int const transitionId = getObjectID(kTransition);
    if (transitionId != -1)
        d->pool->transition().load(transitionId);

    setLoopingMode(mode);
    if (shuffled != d->shuffle) {
        d->shuffle = shuffled;
        d->playlist->reShuffle();
        onShuffleChanged(shuffled);
    }
    setVolume(volume);
    if (muted != d->muted.load()) {
        d->muted.store(muted);
        onMuteModeChanged(muted);
    }
    activateItem(activated);
    if (paused)
        pause();
    // The state is now what the store holds (or, for a player without a store object, what an absent one reads
    // as): nothing is waiting for a save.
    d->unstoredChanges = false;
}

void Player::persist(QString const& key, QVariant const& value)
{
    // A player without a store object of its own would get one with this write, linked from nowhere until the
    // tree above saves it. The change waits in memory instead and the first save writes it.
    if (ID() < 0) {
        d->unstoredChanges = true;
        return;
    }
    setValue(key, value);
}

// ---- Slots ----------------------------------------------------------------------------------------------------

void Player::onSourceCreated(QSharedPointer<source::Source> source)
{
    if (!source)
        return;
    if (d->paused)
        source->pause();
    else
        source->play();
    d->pool->setSource(source);
    if (d->position != 0.0f) {
        d->position = 0.0f;
        onPlaybackPositionChanged(0.0f);
    }
    emit currentSourceChanged();
}

void Player::updateHasAudioState()
{
    bool const now = hasAudio();
    if (now == d->hasAudio)
        return;
    d->hasAudio = now;
    emit hasAudioChanged(now);
}

void Player::onSourceDeleting(int itemId)
{
    if (itemId != d->activated)
        return;
    int const n = d->nextItemId(All, false, +1);
    if (n == itemId) {
        stop();
        return;
    }
    d->activated = n;
    onItemActivated(n);
    d->startSwitch();
}

void Player::onSwitchSource()
{
    d->switchPending = false;
    d->switchTimer.stop();
    int const id = d->activated;
    QSharedPointer<source::info::Info> info;
    if (id == -1)
        info = QSharedPointer<source::info::NoneInfo>::create();
    else
        info = d->playlist->item(id);
    d->queue.pushToCreate(info, id);
}

// ---- Test hooks -----------------------------------------------------------------------------------------------

void Player::setClock(Clock clock)
{
    d->clock = std::move(clock);
    if (d->clock && d->switchTimer.isActive()) {
        // A switch already under way goes on from now by the new clock.
        d->switchTimer.stop();
        d->switchPending = true;
        d->switchStartedAt = d->clock();
    } else if (!d->clock && d->switchPending) {
        d->switchPending = false;
        d->switchTimer.start();
    }
}

void Player::onSwitchTimerTick()
{
    // Without a clock of its own the switch timer is in charge.
    if (!d->clock || !d->switchPending || d->clock() - d->switchStartedAt < kSwitchDelayMs)
        return;
    onSwitchSource();
}

bool Player::isSwitchPending() const
{
    return d->isSwitchRunning();
}

source::FactoryQueue& Player::factoryQueue() const
{
    return d->queue;
}

} // namespace core::video::player

#include "moc_i_player.cpp"
#include "moc_player.cpp"

#pragma once

#include "libcore/audio/effects/equalizer.h"
#include "libcore/audio/i_source_object.h"
#include "libcore/audio/player/source_info.h"

#include <QMetaType>
#include <QObject>
#include <QSharedPointer>

#include <list>

namespace core::audio::player {

class Playlist;

// The background-music player as the audio panel and the preset and project code see it. UI thread only.
class IPlayer : public QObject, public core::audio::ISourceObject
{
    Q_OBJECT

public:
    enum LoopingMode : int
    {
        // Through the list once.
        NoLooping = 0,
        // The whole list again and again.
        LoopList = 1,
        // The current item again and again.
        LoopItem = 2,
    };

    using QObject::QObject;

    virtual void activateItem(int itemId) = 0;
    virtual void play() = 0;
    virtual void pause() = 0;
    virtual bool isPaused() const = 0;
    virtual void next() = 0;
    virtual void previous() = 0;
    virtual void setLoopingMode(LoopingMode mode) = 0;
    virtual LoopingMode loopingMode() const = 0;
    // 0, 1, 2, then 0 again.
    virtual void setNextLoopingMode() = 0;
    virtual void enableShuffle() = 0;
    virtual void disableShuffle() = 0;
    virtual bool shuffle() const = 0;
    // Fractions of the current item's duration, 0 to 1.
    virtual void setPlaybackPosition(float position) = 0;
    virtual float playbackPosition() const = 0;
    virtual void setVolume(float volume) = 0;
    virtual float volume() const = 0;
    virtual void mute() = 0;
    virtual void unmute() = 0;
    virtual bool isMuted() const = 0;
    // The level of what the current item plays, times the volume; muting does not change it.
    virtual float energy() const = 0;
    // -1 when nothing is active.
    virtual int activatedItem() const = 0;
    virtual QSharedPointer<core::audio::source::Info const> activatedItemInfo() const = 0;
    // Null when there is none.
    virtual Playlist* playlist() = 0;
    // False when there is one already.
    virtual bool createPlaylist() = 0;
    virtual void deletePlaylist() = 0;
    virtual void setEqualizerMode(core::audio::effects::EqualizerType mode) = 0;
    virtual core::audio::effects::EqualizerType equalizerMode() const = 0;
    // Kept and stored for the audio panel; the player itself does not use it.
    virtual void setEqualizerModeList(std::list<core::audio::effects::EqualizerType> const& modes) = 0;
    virtual std::list<core::audio::effects::EqualizerType> equalizerModeList() const = 0;

signals:
    void playlistCreated();
    void playlistDeleted();
    void itemActivated(int itemId);
    void playbackModeChanged(bool played);
    void loopingModeChanged(core::audio::player::IPlayer::LoopingMode mode);
    void shuffleChanged(bool shuffle);
    void playbackPositionChanged(float position);
    void volumeChanged(float volume);
    void muteModeChanged(bool muted);
    void equalizerModeChanged(core::audio::effects::EqualizerType mode);
    void activatedItemIsInvalid(int itemId);
};

} // namespace core::audio::player

Q_DECLARE_METATYPE(core::audio::player::IPlayer::LoopingMode)

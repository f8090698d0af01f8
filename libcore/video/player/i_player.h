#pragma once

#include <QObject>
#include <QSharedPointer>

namespace core::video::source {
class Source;
}

namespace core::video::transition {
class Transition;
}

namespace core::video::player {

class PlayList;

// What the user interface and the remote-control API drive of a layer's player. UI thread.
class IPlayer : public QObject
{
    Q_OBJECT

public:
    // Preset and project files write these as "off", "all" and "one".
    enum LoopingMode : std::int32_t
    {
        Off = 0, // the playlist plays once
        All = 1, // after the last item the first follows, before the first the last
        One = 2, // the activated item follows itself
    };
    Q_ENUM(LoopingMode)

    using QObject::QObject;

    virtual void activateItem(int itemId) = 0;
    virtual void play() = 0;
    virtual void pause() = 0;
    virtual bool isPaused() const = 0;
    virtual void stop() = 0;
    virtual void next() = 0;
    virtual void previous() = 0;
    virtual void setLoopingMode(LoopingMode mode) = 0;
    virtual LoopingMode loopingMode() const = 0;
    virtual void setNextLoopingMode() = 0;
    virtual void setLoopCurrentItem(bool loop) = 0;
    virtual bool loopCurrentItem() const = 0;
    virtual void enableShuffle() = 0;
    virtual void disableShuffle() = 0;
    virtual bool shuffle() const = 0;
    virtual void setPlaybackPosition(float position) = 0;
    virtual float playbackPosition() const = 0;
    virtual void setVolume(float volume) = 0;
    virtual float volume() const = 0;
    virtual void mute() = 0;
    virtual void unmute() = 0;
    virtual bool isMuted() const = 0;
    virtual float energy() const = 0;
    virtual int activatedItem() const = 0;
    virtual bool hasAudio() const = 0;
    virtual QSharedPointer<PlayList> playlist() const = 0;
    virtual transition::Transition& transition() const = 0;
    virtual QSharedPointer<source::Source> currentSource() const = 0;
    virtual unsigned int activatedSourceDuration() const = 0;
    virtual bool isCreatingSomething() const = 0;

    // Each persists its value (where it has one) and announces it; callers may invoke them to announce a state
    // again.
    virtual void onItemActivated(int itemId) = 0;
    virtual void onPlaybackModeChanged(bool played) = 0;
    virtual void onLoopingModeChanged(LoopingMode mode) = 0;
    virtual void onShuffleChanged(bool shuffle) = 0;
    virtual void onPlaybackPositionChanged(float position) = 0;
    virtual void onVolumeChanged(float volume) = 0;
    virtual void onMuteModeChanged(bool mute) = 0;
    virtual void onTransitionModeChanged(bool isEnabled) = 0;

    // Interleaved stereo; called by the mixer on its own thread.
    virtual void readAudio(float* buffer, unsigned int frames) = 0;
    virtual void loadFromSettings() = 0;
    virtual bool saveToSettings(bool deep) = 0;

signals:
    void currentSourceChanged();
    void itemActivated(int itemId);
    void playbackModeChanged(bool played);
    void loopingModeChanged(core::video::player::IPlayer::LoopingMode mode);
    void shuffleChanged(bool shuffle);
    void playbackPositionChanged(float position);
    void volumeChanged(float volume);
    void muteModeChanged(bool mute);
    void transitionModeChanged(bool isEnabled);
    void hasAudioChanged(bool hasAudio);
};

} // namespace core::video::player

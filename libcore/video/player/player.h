#pragma once

#include "libcore/audio/i_stream.h"
#include "libcore/data_storing/app_settings_object.h"
#include "libcore/video/player/i_player.h"

#include <QRect>
#include <QRectF>
#include <QSizeF>

#include <cstdint>
#include <functional>
#include <memory>

class QPainter;

namespace core::media {
class IVideoSample;
}

namespace core::video {
class ICore;
struct LayerTransform;
} // namespace core::video

namespace core::video::helpers {
class DeferredCanvas;
}

namespace core::video::render {
class IContext;
}

namespace core::video::source {
class FactoryQueue;
}

namespace core::video::player {

// Plays one layer's playlist an item at a time: the next-item rule, a 500 ms switch delay that collapses quick
// activations into one source creation, the advance at the end of an item on the video core's tick, the layer's
// sound with volume, mute and level, and the player's state in the settings store. Each change is written at once
// once the player has a store object; before that it waits in memory for the first save, so that no record hangs
// from nothing in between.
//
// Threads: commands, slots, the tick and persistence on the UI thread; draw and drawImage on the video thread;
// readAudio on the mixer's thread. Volume and mute are atomics, read by readAudio; the source pool guards the
// current source.
class Player : public IPlayer, public core::audio::IStream, public core::AppSettingsObject
{
    Q_OBJECT

public:
    // How long the player waits after an activation before it asks for the source.
    static constexpr int kSwitchDelayMs = 500;
    // A monotonic count of milliseconds.
    using Clock = std::function<std::int64_t()>;

    explicit Player(ICore* core);
    ~Player() override;

    void activateItem(int itemId) override;
    void play() override;
    void pause() override;
    bool isPaused() const override;
    void stop() override;
    void next() override;
    void previous() override;
    void next(LoopingMode mode, bool shuffle);
    void previous(LoopingMode mode, bool shuffle);
    void setLoopingMode(LoopingMode mode) override;
    LoopingMode loopingMode() const override;
    void setNextLoopingMode() override;
    void setLoopCurrentItem(bool loop) override;
    bool loopCurrentItem() const override;
    void enableShuffle() override;
    void disableShuffle() override;
    void setShuffleEnabled(bool enabled);
    bool shuffle() const override;
    void setPlaybackPosition(float position) override;
    float playbackPosition() const override;
    void setVolume(float volume) override;
    float volume() const override;
    void mute() override;
    void unmute() override;
    void setMute(bool mute);
    bool isMuted() const override;
    float energy() const override;
    int activatedItem() const override;
    bool hasAudio() const override;
    QSharedPointer<PlayList> playlist() const override;
    transition::Transition& transition() const override;
    QSharedPointer<source::Source> currentSource() const override;
    unsigned int activatedSourceDuration() const override;
    bool isCreatingSomething() const override;

    void onItemActivated(int itemId) override;
    void onPlaybackModeChanged(bool played) override;
    void onLoopingModeChanged(LoopingMode mode) override;
    void onShuffleChanged(bool shuffle) override;
    void onPlaybackPositionChanged(float position) override;
    void onVolumeChanged(float volume) override;
    void onMuteModeChanged(bool mute) override;
    void onTransitionModeChanged(bool isEnabled) override;

    // From the layer.
    void setActive(bool active);
    void setFocus(bool focus);
    void onTimerTick(unsigned int milliseconds);

    // Video thread. A deferred target goes to the source pool's draw (see source::Pool::draw).
    void draw(std::shared_ptr<media::IVideoSample> const& target, QRectF const& rect, LayerTransform const& transform,
              render::IContext* context, QSizeF* sourceSize, QRect* paintedRect,
              helpers::DeferredCanvas* deferred = nullptr);
    void drawImage(std::shared_ptr<media::IVideoSample> const& sample,
                   std::shared_ptr<media::IVideoSample> const& target, QRectF const& rect,
                   LayerTransform const& transform, render::IContext* context);
    // UI thread.
    void drawForUser(QPainter* painter, QRectF const& rect) const;

    void readAudio(float* buffer, unsigned int frames) override;
    void loadFromSettings() override;
    bool saveToSettings(bool deep) override;

    // Test hooks, UI thread. With a clock set, the switch delay is measured on it and the switch happens on
    // onSwitchTimerTick() rather than on the switch timer, which is then never started; a null clock gives the
    // timer back. Set it before the first activation, or between commands.
    void setClock(Clock clock);
    // Switches once the delay has passed by the clock, as the switch timer's expiry does.
    void onSwitchTimerTick();
    // Whether an activation is waiting for its switch.
    bool isSwitchPending() const;
    // The creation queue, for its clock, its factory and its ticks.
    source::FactoryQueue& factoryQueue() const;

private slots:
    void onSourceCreated(QSharedPointer<core::video::source::Source> source);
    void updateHasAudioState();
    void onSourceDeleting(int itemId);
    void onSwitchSource();

private:
    // Writes one value of the player's state at once, or keeps it for the next save while the player has no
    // store object.
    void persist(QString const& key, QVariant const& value);

    struct Impl;
    std::unique_ptr<Impl> d;
};

} // namespace core::video::player

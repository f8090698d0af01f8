#pragma once

#include "libcore/audio/i_stream.h"
#include "libcore/audio/sources/i_player.h"
#include "libcore/data_storing/app_settings_object.h"

#include <memory>

namespace core::audio::player {

// Plays the playlist as background music into the mix: one current source, advanced by the looping mode in the
// user's or the shuffled order, items that fail to play skipped, the equaliser, the volume and the mute applied,
// the level measured. Every value is stored under "audio" / "player" as soon as it changes, so that the next start
// resumes the same item in the same state.
//
// Everything but readAudio runs on the UI thread; readAudio runs on the mix thread at the same time.
class Player : public IPlayer, private core::AppSettingsObject, public core::audio::IStream
{
    Q_OBJECT

public:
    explicit Player(QObject* parent = nullptr);
    // Deletes the playlist without clearing it, so the stored list stays.
    ~Player() override;

    // Throws std::out_of_range for an identifier not in the playlist; nothing without a playlist.
    void activateItem(int itemId) override;
    void play() override;
    void pause() override;
    bool isPaused() const override;
    // Always wraps; nothing when no item is active.
    void next() override;
    void previous() override;
    void setLoopingMode(LoopingMode mode) override;
    LoopingMode loopingMode() const override;
    void setNextLoopingMode() override;
    void enableShuffle() override;
    void disableShuffle() override;
    bool shuffle() const override;
    void setPlaybackPosition(float position) override;
    float playbackPosition() const override;
    void setVolume(float volume) override;
    float volume() const override;
    void mute() override;
    void unmute() override;
    bool isMuted() const override;
    float energy() const override;
    int activatedItem() const override;
    QSharedPointer<core::audio::source::Info const> activatedItemInfo() const override;
    Playlist* playlist() override;
    bool createPlaylist() override;
    void deletePlaylist() override;
    void setEqualizerMode(core::audio::effects::EqualizerType mode) override;
    core::audio::effects::EqualizerType equalizerMode() const override;
    void setEqualizerModeList(std::list<core::audio::effects::EqualizerType> const& modes) override;
    std::list<core::audio::effects::EqualizerType> equalizerModeList() const override;

    // The mix thread's read: the current item's frames through the equaliser, measured, then scaled by the volume;
    // silence when muted (measured all the same). Allocates nothing.
    void readAudio(float* buffer, unsigned int frames) override;
    int sourceType() const override;

    // The 100 ms tick runs while an item plays; each change of its running state is signalled once.
    void startTimer();
    void stopTimer();
    // Steps from the current item, skipping items marked invalid; past an end of the list (without wrap) pauses at
    // position 0. Nothing when no item is active or every item is marked.
    void activateNextItem(bool shuffled, int step, bool wrap);
    void markAsInvalid(int itemId);
    bool isMarkedAsInvalid(int itemId) const;

public slots:
    void onItemRemoved(int itemId);
    void onTimerTick();

private:
    void loadFromSettings() override;
    bool saveToSettings(bool full) override;

    void makePlaylist();
    void store(char const* key, QVariant const& value);

    struct Impl;
    std::unique_ptr<Impl> d;
};

} // namespace core::audio::player

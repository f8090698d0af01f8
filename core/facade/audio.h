#pragma once

#include <QMetaType>
#include <QObject>
#include <QString>
#include <QStringList>
#include <QVector>

#include <optional>

namespace core {
class Core;
}

namespace core::facade {

// A microphone of the mix as the interface shows it. The ID is the name the mix knows it by (the system sound's
// fixed ID for the system sound), which stays the same while it is in the mix.
struct MicrophoneInfo
{
    QString id;
    // What the user sees: the capture device's name, or the system sound's.
    QString name;
    bool systemSound = false;
    bool muted = false;
    // The gain the user gave it.
    float volume = 1.0f;
    // How loud it is at the moment of asking, from 0.
    float level = 0.0f;
};

// The interface's way to sound: the microphones, the mix, the playback device.
//
// Interface thread only; what the engine reports from its own threads reaches its signals queued.
class Audio : public QObject
{
    Q_OBJECT

public:
    explicit Audio(core::Core& root, QObject* parent = nullptr);
    ~Audio() override;

    // The ID the system sound has in the mix; it can be chosen whether or not a capture device is present.
    static QString systemSoundId();

    // The microphones in the mix, in the mix's order.
    QVector<MicrophoneInfo> microphones() const;
    // Empty for an ID not in the mix.
    std::optional<MicrophoneInfo> microphone(QString const& id) const;
    bool isInMix(QString const& id) const;
    // The capture devices present now, by the IDs addMicrophone takes; the system sound is not among them.
    QStringList availableMicrophones() const;

    // Choosing: false, with nothing changed, for an empty ID, one already in the mix (adding) or not in it
    // (removing), and a device the system does not offer.
    bool addMicrophone(QString const& id);
    bool removeMicrophone(QString const& id);
    // False for an ID not in the mix.
    bool setMicrophoneMuted(QString const& id, bool muted);

    // The mix's mute: the whole program's sound, kept in the settings.
    bool isMixMuted() const;
    void setMixMuted(bool muted);

    // False when the link to the virtual audio device could not be made (the mix runs all the same).
    bool isDriverAvailable() const;

    // A microphone's own settings (its sync offset and voice effect) and the program's playback and monitoring:
    // the playback device and volume, the microphones' noise suppression and which sounds are played back.
    //
    // The delay added to the microphone's sound, in milliseconds; -1 for an ID not in the mix. Setting it is
    // clamped to 0..maxSyncOffset() and false, with nothing changed, for an ID not in the mix.
    static int maxSyncOffset();
    int microphoneSyncOffset(QString const& id) const;
    bool setMicrophoneSyncOffset(QString const& id, int milliseconds);
    // The voice effects the engine offers, in its order, without its "no effect" entry.
    QStringList voiceEffects() const;
    // The microphone's active voice effect, empty for none (and for an ID not in the mix). Setting an empty name
    // takes the effect off; false, with nothing changed, for an ID not in the mix or a name the engine does not offer.
    QString microphoneEffect(QString const& id) const;
    bool setMicrophoneEffect(QString const& id, QString const& effect);
    // The user's rows of effects kept with the microphone; they may repeat names and name effects no longer offered.
    QStringList microphoneEffectRows(QString const& id) const;
    bool setMicrophoneEffectRows(QString const& id, QStringList const& effects);

    // The playback devices present, by the names users see, in the sound server's order.
    QStringList playbackDevices() const;
    // The chosen playback device, empty for the system's default; a chosen device that is not present is played
    // on the default meanwhile.
    QString playbackDevice() const;
    void setPlaybackDevice(QString const& device);
    // 0 to 1; setting it clamps.
    float playbackVolume() const;
    void setPlaybackVolume(float volume);
    // The microphones' noise suppression in decibels, from 0 (off) down to strongestNoiseSuppression(); setting it
    // clamps, and switches suppression on exactly when the value is not 0.
    static int strongestNoiseSuppression();
    int noiseSuppression() const;
    void setNoiseSuppression(int decibels);
    // Which sounds the playback device plays back to the user: the microphones (and the system sound), the audio
    // playlist, the live scene's video sources.
    bool isMonitoringMicrophones() const;
    void setMonitoringMicrophones(bool on);
    bool isMonitoringAudioPlaylist() const;
    void setMonitoringAudioPlaylist(bool on);
    bool isMonitoringVideoSources() const;
    void setMonitoringVideoSources(bool on);

    // The sound sources panel's rows: a microphone's volume and the level its meter shows, and a row's source made
    // the selected sound, whose properties the properties area shows.
    // Kept to 0 to 1; false for an ID not in the mix.
    bool setMicrophoneVolume(QString const& id, float volume);
    // What the microphone hears, 0 to 1, as its meter shows it: 0 for an ID not in the mix and while its capture
    // delivers nothing (the device or the sound server gone), so that the meter rests.
    float microphoneLevel(QString const& id) const;
    // The microphone becomes the selected sound; with `edit` its properties open too. False for an ID not in the mix.
    bool selectMicrophone(QString const& id, bool edit);
    // The same for the mix's audio player; false while there is no audio engine.
    bool selectAudioPlayer(bool edit);
    // No sound is selected afterwards; with `stopEdit` the properties close as well.
    void clearSoundSelection(bool stopEdit);
    // The audio player's row: whether the player holds a playlist, making and deleting it, and an M3U file loaded
    // in place of its items. False without an audio engine, when making one there is already, or deleting none.
    bool hasAudioPlaylist() const;
    bool createAudioPlaylist();
    bool deleteAudioPlaylist();
    // Empty when the file's entries replaced the playlist's items; else why nothing changed (the file cannot be read,
    // there is no playlist).
    QString loadAudioPlaylist(QString const& path);

signals:
    void microphoneAdded(QString const& id);
    void microphoneRemoved(QString const& id);
    void microphoneMutedChanged(QString const& id, bool muted);
    void mixMutedChanged(bool muted);
    // The playback device stopped without being asked to (another program took it, it was unplugged).
    void playbackStoppedUnexpectedly();

    // A microphone's settings and the program's playback and monitoring, whatever changed them.
    void microphoneSyncOffsetChanged(QString const& id, int milliseconds);
    // Empty for none.
    void microphoneEffectChanged(QString const& id, QString const& effect);
    // The list of playback devices changed (one came or went).
    void playbackDevicesChanged();
    void playbackDeviceChanged(QString const& device);
    void playbackVolumeChanged(float volume);
    void noiseSuppressionChanged(int decibels);
    void monitoringMicrophonesChanged(bool on);
    void monitoringAudioPlaylistChanged(bool on);
    void monitoringVideoSourcesChanged(bool on);

    // The sound sources panel's rows: a microphone's volume changed, by the panel or elsewhere.
    void microphoneVolumeChanged(QString const& id, float volume);
    // The audio player made or deleted its playlist; the deletion is told once the player is done with it.
    void audioPlaylistCreated();
    void audioPlaylistDeleted();

private:
    void followMicrophone(QString const& id);
    // A microphone's settings and the program's playback and monitoring.
    void followDevices();
    void followMicrophoneSettings(QString const& id);
    // The sources panel's reports of the audio player (audio_sources.cpp).
    void followAudioPlayer();

    core::Core& m_root;
};

} // namespace core::facade

Q_DECLARE_METATYPE(core::facade::MicrophoneInfo)

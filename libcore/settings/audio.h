#pragma once

#include <QObject>
#include <QString>

#include <memory>

namespace core::settings {

class AudioImpl;

// The audio options: the microphone noise suppressor, the playback device and volume, which sources are heard on
// the playback device, and the global mute. Kept in the settings store under the root's child "audio".
class Audio : public QObject
{
    Q_OBJECT

public:
    Audio();
    ~Audio() override;

    // The suppressor's attenuation in decibels runs from 0 (weakest) down to -50 (strongest); sliders are built
    // from these two ends.
    static signed char minNoiseSuppressorValue();
    static signed char maxNoiseSuppressorValue();

    bool noiseSuppressorEnabled() const;
    void setNoiseSuppressorEnabled(bool enabled);
    signed char noiseSuppressorValue() const;
    // Clamped into -50..0 before it is compared with the value held.
    void setNoiseSuppressorValue(signed char value);

    // Empty when none is chosen, or when the chosen device was not present at start. A chosen device that goes
    // away while the program runs stays chosen; the output plays on the default until it is back.
    QString playbackDevice() const;
    // Stored as given; whether the device is present is not checked here.
    void setPlaybackDevice(QString const& device);
    float playbackVolume() const;
    // Clamped into 0.0..1.0 before it is compared with the value held; a NaN is refused.
    void setPlaybackVolume(float volume);

    bool isListenMicrophones() const;
    void setListenMicrophones(bool listen);
    bool isListenAudioPlaylist() const;
    void setListenAudioPlaylist(bool listen);
    bool isListenLiveVideoSource() const;
    void setListenLiveVideoSource(bool listen);
    bool isSoundMuted() const;
    void setSoundMuted(bool muted);

signals:
    void noiseSuppressorEnabledChanged(bool isEnabled);
    // Tells only whether the new value is non-zero; receivers ask noiseSuppressorValue() for the value.
    void noiseSuppressorValueChanged(bool newValue);
    void playbackDeviceChanged(QString const& device);
    void playbackVolumeChanged(float volume);
    void listenMicrophonesStateChanged(bool isListen);
    void listenAudioPlaylistStateChanged(bool isListen);
    void listenLiveVideoSourceStateChanged(bool isListen);
    void soundMutedChanged(bool muted);

private:
    std::unique_ptr<AudioImpl> d;
};

} // namespace core::settings

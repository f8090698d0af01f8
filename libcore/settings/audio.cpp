#include "libcore/settings/audio.h"

#include "libcore/settings/audio_p.h"
#include "libcore/settings/detail/value_change.h"
#include "libcore/settings/devices/device_monitor.h"

#include <algorithm>
#include <cmath>

namespace core::settings {

namespace {

QString const kAudioNode = QStringLiteral("audio");
QString const kNoiseSuppressorEnabled = QStringLiteral("noise_suppressor_enabled");
QString const kNoiseSuppressorValue = QStringLiteral("noise_suppressor_value");
QString const kSoundMuted = QStringLiteral("sound_muted");
QString const kPlaybackDevice = QStringLiteral("playback_device");
QString const kPlaybackVolume = QStringLiteral("playback_volume");
QString const kListenMicrophones = QStringLiteral("listen_microphones");
QString const kListenAudioPlaylist = QStringLiteral("listen_audio_playlist");
QString const kListenLiveVideoSource = QStringLiteral("listen_live_video_source");

constexpr int kWeakestSuppression = 0;
constexpr int kStrongestSuppression = -50;

signed char clampNoiseSuppressorValue(int value)
{
    return static_cast<signed char>(std::clamp(value, kStrongestSuppression, kWeakestSuppression));
}

float clampVolume(float volume)
{
    return std::clamp(volume, 0.0f, 1.0f);
}

} // namespace

AudioImpl::AudioImpl(Audio*)
{
    initFromRoot(kAudioNode);
}

AudioImpl::~AudioImpl() = default;

void AudioImpl::loadFromSettings()
{
    noiseSuppressorEnabled = getValue(kNoiseSuppressorEnabled, false).toBool();
    // Older builds kept the value in a byte; only its low 8 bits, read as signed, are the value.
    int const storedSuppression = getValue(kNoiseSuppressorValue, 0).toInt();
    noiseSuppressorValue =
        clampNoiseSuppressorValue(static_cast<signed char>(static_cast<unsigned char>(storedSuppression & 0xFF)));
    soundMuted = getValue(kSoundMuted, false).toBool();

    // A device that is not connected now is forgotten for this run only; the stored name stays, so that it is
    // chosen again on a start where it is present. One that goes away while the program runs stays chosen: the
    // output plays on the default until it is back, and the user's choice is not lost to a cable pulled for a
    // moment.
    playbackDevice = getValue(kPlaybackDevice, QString()).toString();
    if (!playbackDevice.isEmpty() && !core::audio::helpers::isDeviceAvailable(playbackDevice))
        playbackDevice.clear();

    float const volume = getValue(kPlaybackVolume, 1.0f).toFloat();
    playbackVolume = std::isnan(volume) ? 1.0f : clampVolume(volume);

    listenMicrophones = getValue(kListenMicrophones, false).toBool();
    listenAudioPlaylist = getValue(kListenAudioPlaylist, true).toBool();
    listenLiveVideoSource = getValue(kListenLiveVideoSource, true).toBool();
}

bool AudioImpl::saveToSettings(bool)
{
    // Every value is written by its setter when it changes.
    return false;
}

Audio::Audio() : d(std::make_unique<AudioImpl>(this)) {}

Audio::~Audio() = default;

signed char Audio::minNoiseSuppressorValue()
{
    return kWeakestSuppression;
}

signed char Audio::maxNoiseSuppressorValue()
{
    return kStrongestSuppression;
}

bool Audio::noiseSuppressorEnabled() const
{
    return d->noiseSuppressorEnabled;
}

void Audio::setNoiseSuppressorEnabled(bool enabled)
{
    if (detail::changeStoredValue(d->storeObject(), kNoiseSuppressorEnabled, d->noiseSuppressorEnabled, enabled))
        emit noiseSuppressorEnabledChanged(enabled);
}

signed char Audio::noiseSuppressorValue() const
{
    return d->noiseSuppressorValue;
}

void Audio::setNoiseSuppressorValue(signed char value)
{
    signed char const clamped = clampNoiseSuppressorValue(value);
    if (detail::changeStoredValue(d->storeObject(), kNoiseSuppressorValue, d->noiseSuppressorValue, clamped,
                                  int(clamped)))
        emit noiseSuppressorValueChanged(clamped != 0);
}

QString Audio::playbackDevice() const
{
    return d->playbackDevice;
}

void Audio::setPlaybackDevice(QString const& device)
{
    if (detail::changeStoredValue(d->storeObject(), kPlaybackDevice, d->playbackDevice, device))
        emit playbackDeviceChanged(device);
}

float Audio::playbackVolume() const
{
    return d->playbackVolume;
}

void Audio::setPlaybackVolume(float volume)
{
    // A NaN would pass the clamp unchanged and silence or blow up the playback mix.
    if (std::isnan(volume))
        return;
    float const clamped = clampVolume(volume);
    if (detail::changeStoredValue(d->storeObject(), kPlaybackVolume, d->playbackVolume, clamped))
        emit playbackVolumeChanged(clamped);
}

bool Audio::isListenMicrophones() const
{
    return d->listenMicrophones;
}

void Audio::setListenMicrophones(bool listen)
{
    if (detail::changeStoredValue(d->storeObject(), kListenMicrophones, d->listenMicrophones, listen))
        emit listenMicrophonesStateChanged(listen);
}

bool Audio::isListenAudioPlaylist() const
{
    return d->listenAudioPlaylist;
}

void Audio::setListenAudioPlaylist(bool listen)
{
    if (detail::changeStoredValue(d->storeObject(), kListenAudioPlaylist, d->listenAudioPlaylist, listen))
        emit listenAudioPlaylistStateChanged(listen);
}

bool Audio::isListenLiveVideoSource() const
{
    return d->listenLiveVideoSource;
}

void Audio::setListenLiveVideoSource(bool listen)
{
    if (detail::changeStoredValue(d->storeObject(), kListenLiveVideoSource, d->listenLiveVideoSource, listen))
        emit listenLiveVideoSourceStateChanged(listen);
}

bool Audio::isSoundMuted() const
{
    return d->soundMuted;
}

void Audio::setSoundMuted(bool muted)
{
    if (detail::changeStoredValue(d->storeObject(), kSoundMuted, d->soundMuted, muted))
        emit soundMutedChanged(muted);
}

} // namespace core::settings

#include "moc_audio.cpp"
#include "moc_audio_p.cpp"

// The audio facade's microphone settings (sync offset, voice effect and its rows) and the program's playback and
// monitoring settings.

#include "core/facade/audio.h"

#include "core/core/core.h"
#include "libcore/audio/effects/catalogue.h"
#include "libcore/audio/i_core.h"
#include "libcore/audio/microphone/i_microphone.h"
#include "libcore/audio/microphone/i_mixer.h"
#include "libcore/audio/output/output.h"
#include "libcore/log/log_wrapper.h"
#include "libcore/settings/audio.h"
#include "libcore/settings/devices/device_monitor.h"
#include "libcore/settings/settings.h"

#include <QSharedPointer>

#include <algorithm>
#include <chrono>
#include <exception>
#include <list>

namespace core::facade {

namespace {

using core::audio::microphone::IMicrophone;
using core::audio::microphone::IMixer;

// The upper end of the sync offset. maxSyncOffset() and the clamp in setMicrophoneSyncOffset()
// both use it, so the range shown and the range accepted stay the same.
constexpr int kMaxSyncOffsetMs = 10000;
// The catalogue's entry that changes nothing; the interface says "no effect" with an empty name.
QString const kNoEffect = QStringLiteral("None");

// Null when there is no audio engine, no mixer or no such microphone, and for an empty ID, which
// is never passed to the mixer. The callers below test this one result instead of each step. The
// shared pointer keeps the microphone alive during their work even if the mix drops it.
QSharedPointer<IMicrophone> microphoneOf(core::Core& root, QString const& id)
{
    core::audio::ICore* const audio = root.audioCore();
    QSharedPointer<IMixer> const mixer = audio ? audio->microphoneMixer() : QSharedPointer<IMixer>();
    return mixer && !id.isEmpty() ? mixer->microphoneInterface(id) : QSharedPointer<IMicrophone>();
}

// Used by both microphoneEffect() and the effectChanged report, so that the getter and the signal
// name "no effect" alike: "None" becomes empty, and other names pass unchanged.
QString shownEffect(QString const& engineName)
{
    return engineName == kNoEffect ? QString() : engineName;
}

// Null without settings; the getters below then answer with a default and the setters do nothing.
core::settings::Audio* audioSettingsOf(core::Core& root)
{
    core::settings::Settings* const store = root.settings();
    return store ? store->audio() : nullptr;
}

} // namespace

// Called once, from the constructor. The device list is connected before the settings are looked
// up, so it is reported even when there are none.
void Audio::followDevices()
{
    // The device monitor reports from the sound server's notifying thread.
    connect(
        core::audio::DeviceMonitor::instance(), &core::audio::DeviceMonitor::availableDevicesChanged, this,
        [this](bool) { emit playbackDevicesChanged(); }, Qt::QueuedConnection);
    core::settings::Audio* const settings = audioSettingsOf(m_root);
    if (!settings)
        return;
    connect(settings, &core::settings::Audio::playbackDeviceChanged, this, &Audio::playbackDeviceChanged);
    connect(settings, &core::settings::Audio::playbackVolumeChanged, this, &Audio::playbackVolumeChanged);
    // The signal carries only a bool, so the level is read back from the settings when it arrives.
    connect(settings, &core::settings::Audio::noiseSuppressorValueChanged, this,
            [this, settings](bool) { emit noiseSuppressionChanged(int(settings->noiseSuppressorValue())); });
    connect(settings, &core::settings::Audio::listenMicrophonesStateChanged, this,
            &Audio::monitoringMicrophonesChanged);
    connect(settings, &core::settings::Audio::listenAudioPlaylistStateChanged, this,
            &Audio::monitoringAudioPlaylistChanged);
    connect(settings, &core::settings::Audio::listenLiveVideoSourceStateChanged, this,
            &Audio::monitoringVideoSourcesChanged);
}

void Audio::followMicrophoneSettings(QString const& id)
{
    QSharedPointer<IMicrophone> const microphone = microphoneOf(m_root, id);
    if (!microphone)
        return;
    // The microphone's setters run on the interface thread; a report from elsewhere would arrive queued.
    IMicrophone* const raw = microphone.data();
    // The lambda takes the plain pointer on purpose. A shared pointer stored in a connection of
    // the microphone itself would keep that microphone alive for as long as the connection lasts,
    // and the connection would never go with it.
    connect(raw, &IMicrophone::syntheticAudioDelayChanged, this,
            [this, id, raw] { emit microphoneSyncOffsetChanged(id, int(raw->syntheticAudioDelay().count())); });
    connect(raw, &IMicrophone::effectChanged, this,
            [this, id](QString const& name) { emit microphoneEffectChanged(id, shownEffect(name)); });
}

int Audio::maxSyncOffset()
{
    return kMaxSyncOffsetMs;
}

int Audio::microphoneSyncOffset(QString const& id) const
{
    QSharedPointer<IMicrophone> const microphone = microphoneOf(m_root, id);
    // -1 cannot be mistaken for an offset set here, since the setter lets nothing below 0 through.
    return microphone ? int(microphone->syntheticAudioDelay().count()) : -1;
}

bool Audio::setMicrophoneSyncOffset(QString const& id, int milliseconds)
{
    QSharedPointer<IMicrophone> const microphone = microphoneOf(m_root, id);
    if (!microphone)
        return false;
    // An offset out of range is moved to the nearest end and still counts as set: -50 is stored as
    // 0 and 12000 as 10000, both with the answer true.
    microphone->setSyntheticAudioDelay(std::chrono::milliseconds(std::clamp(milliseconds, 0, kMaxSyncOffsetMs)));
    return true;
}

QStringList Audio::voiceEffects() const
{
    QStringList effects = core::audio::effects::enumerateEffects();
    // The interface offers "no effect" by itself, as the empty name, so the catalogue's own entry
    // would show it twice.
    effects.removeAll(kNoEffect);
    return effects;
}

QString Audio::microphoneEffect(QString const& id) const
{
    QSharedPointer<IMicrophone> const microphone = microphoneOf(m_root, id);
    return microphone ? shownEffect(microphone->effectName()) : QString();
}

bool Audio::setMicrophoneEffect(QString const& id, QString const& effect)
{
    QSharedPointer<IMicrophone> const microphone = microphoneOf(m_root, id);
    if (!microphone)
        return false;
    // The engine refuses by throwing. The exception is turned into false here, because it must not
    // travel on through a Qt slot that called this method.
    try {
        microphone->setEffect(effect);
    } catch (std::exception const& e) {
        // An unknown name, or an effect whose sound file could not be read: the microphone keeps its effect.
        VZ_LOG(P7::Warning, vz::log::Channel::Audio) << "The voice effect " << effect << " was refused: " << e.what();
        return false;
    }
    return true;
}

QStringList Audio::microphoneEffectRows(QString const& id) const
{
    QSharedPointer<IMicrophone> const microphone = microphoneOf(m_root, id);
    if (!microphone)
        return QStringList();
    // Taken once into a local, so that both iterators below belong to the same list.
    std::list<QString> const rows = microphone->effectList();
    return QStringList(rows.begin(), rows.end());
}

bool Audio::setMicrophoneEffectRows(QString const& id, QStringList const& effects)
{
    QSharedPointer<IMicrophone> const microphone = microphoneOf(m_root, id);
    if (!microphone)
        return false;
    // The rows are stored as given, with no check against voiceEffects(), and the active effect is
    // not set here.
    microphone->setEffectList(std::list<QString>(effects.begin(), effects.end()));
    return true;
}

QStringList Audio::playbackDevices() const
{
    QStringList names;
    for (QString const& name : core::audio::enumeratePlaybackDevices())
        names << name;
    return names;
}

QString Audio::playbackDevice() const
{
    core::settings::Audio const* const settings = audioSettingsOf(m_root);
    // Empty has two causes: the system default is chosen, or there are no settings.
    return settings ? settings->playbackDevice() : QString();
}

void Audio::setPlaybackDevice(QString const& device)
{
    if (core::settings::Audio* const settings = audioSettingsOf(m_root))
        settings->setPlaybackDevice(device);
}

float Audio::playbackVolume() const
{
    core::settings::Audio const* const settings = audioSettingsOf(m_root);
    // Without settings the volume reads as full.
    return settings ? settings->playbackVolume() : 1.0f;
}

void Audio::setPlaybackVolume(float volume)
{
    if (core::settings::Audio* const settings = audioSettingsOf(m_root))
        settings->setPlaybackVolume(volume);
}

// The strongest suppression is the lowest number, since the scale runs down from 0. What the
// settings call the maximum is therefore the lower bound of the clamp in setNoiseSuppression().
int Audio::strongestNoiseSuppression()
{
    return int(core::settings::Audio::maxNoiseSuppressorValue());
}

int Audio::noiseSuppression() const
{
    core::settings::Audio const* const settings = audioSettingsOf(m_root);
    // Without settings this reads as 0, the same as suppression switched off.
    return settings ? int(settings->noiseSuppressorValue()) : 0;
}

void Audio::setNoiseSuppression(int decibels)
{
    core::settings::Audio* const settings = audioSettingsOf(m_root);
    if (!settings)
        return;
    int const weakest = int(core::settings::Audio::minNoiseSuppressorValue());
    // Clamped as an int, before the narrowing below. With 0 as the weakest value, 200 becomes 0
    // and switches suppression off; cast to signed char first, it would turn into -56.
    int const clamped = std::clamp(decibels, strongestNoiseSuppression(), weakest);
    // The switch is set before the level, so that whoever reacts to the level's change signal
    // finds the switch already matching it.
    settings->setNoiseSuppressorEnabled(clamped != 0);
    settings->setNoiseSuppressorValue(static_cast<signed char>(clamped));
}

bool Audio::isMonitoringMicrophones() const
{
    core::settings::Audio const* const settings = audioSettingsOf(m_root);
    // Without settings the three monitoring getters answer false.
    return settings && settings->isListenMicrophones();
}

void Audio::setMonitoringMicrophones(bool on)
{
    // The three monitoring setters only write the setting; the matching signal comes back through
    // followDevices().
    if (core::settings::Audio* const settings = audioSettingsOf(m_root))
        settings->setListenMicrophones(on);
}

bool Audio::isMonitoringAudioPlaylist() const
{
    core::settings::Audio const* const settings = audioSettingsOf(m_root);
    return settings && settings->isListenAudioPlaylist();
}

void Audio::setMonitoringAudioPlaylist(bool on)
{
    if (core::settings::Audio* const settings = audioSettingsOf(m_root))
        settings->setListenAudioPlaylist(on);
}

bool Audio::isMonitoringVideoSources() const
{
    core::settings::Audio const* const settings = audioSettingsOf(m_root);
    return settings && settings->isListenLiveVideoSource();
}

void Audio::setMonitoringVideoSources(bool on)
{
    if (core::settings::Audio* const settings = audioSettingsOf(m_root))
        settings->setListenLiveVideoSource(on);
}

} // namespace core::facade

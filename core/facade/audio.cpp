/*
 * Gives the interface its view of the microphones and the mix without keeping a copy of them. The
 * methods look up the mixer, the audio engine or the settings from the engine root on every call,
 * and a missing one gives an empty or false answer, or no change. The constructor ties the
 * engine's signals to the facade's own; the methods that change something emit nothing themselves,
 * so a change made elsewhere is reported in the same way. The root is held by reference and has to
 * outlive the facade.
 */
#include "core/facade/audio.h"

#include "core/core/core.h"
#include "libcore/audio/i_core.h"
#include "libcore/audio/microphone/i_microphone.h"
#include "libcore/audio/microphone/i_mixer.h"
#include "libcore/settings/audio.h"
#include "libcore/settings/settings.h"

#include <QSharedPointer>

namespace core::facade {

namespace {

using core::audio::microphone::IMicrophone;
using core::audio::microphone::IMixer;

// Null without an audio engine. The shared pointer keeps the mixer alive while the caller works
// with it.
QSharedPointer<IMixer> mixerOf(core::Core& root)
{
    core::audio::ICore* const audio = root.audioCore();
    return audio ? audio->microphoneMixer() : QSharedPointer<IMixer>();
}

// The mixer knows the system sound by its fixed name, whatever the microphone object calls itself.
QString mixId(IMicrophone const& microphone)
{
    return microphone.isSystemSound() ? IMicrophone::systemSoundName() : microphone.name();
}

// A snapshot: the level and the mute state are those of this moment and do not follow the
// microphone afterwards.
MicrophoneInfo infoOf(IMicrophone const& microphone)
{
    MicrophoneInfo info;
    info.id = mixId(microphone);
    info.name = microphone.name();
    info.systemSound = microphone.isSystemSound();
    info.muted = microphone.isMuted();
    info.volume = microphone.volume();
    info.level = microphone.energy();
    return info;
}

} // namespace

Audio::Audio(core::Core& root, QObject* parent) : QObject(parent), m_root(root)
{
    if (QSharedPointer<IMixer> const mixer = mixerOf(m_root)) {
        // The mixer reports on the interface thread, where it is changed.
        connect(mixer.data(), &IMixer::microphoneAdded, this, [this](QString const& id) {
            // Followed before it is announced, so that a listener that mutes the microphone from
            // its microphoneAdded slot already gets microphoneMutedChanged for it.
            followMicrophone(id);
            emit microphoneAdded(id);
        });
        connect(mixer.data(), &IMixer::microphoneRemoved, this, &Audio::microphoneRemoved);
        // Microphones already in the mix are followed without a microphoneAdded signal; the
        // interface finds them through microphones().
        for (QSharedPointer<IMicrophone> const& microphone : mixer->microphones())
            if (microphone)
                followMicrophone(mixId(*microphone));
    }
    if (core::audio::ICore* const audio = m_root.audioCore())
        // The playback output reports its stop from its own thread.
        connect(audio, &core::audio::ICore::audioOutputUnexpectedStopped, this, &Audio::playbackStoppedUnexpectedly,
                Qt::QueuedConnection);
    if (core::settings::Settings* const store = m_root.settings())
        connect(store->audio(), &core::settings::Audio::soundMutedChanged, this, &Audio::mixMutedChanged);
    // Outside the checks above, so that the devices and the player are followed even when there is
    // no mixer.
    followDevices();
    followAudioPlayer();
}

Audio::~Audio() = default;

QString Audio::systemSoundId()
{
    return IMicrophone::systemSoundName();
}

// Call it once for each microphone object: a second call would connect the lambdas again and every
// change would be reported twice. They capture the mix's ID by value, because the microphone's own
// name can differ from it for the system sound.
void Audio::followMicrophone(QString const& id)
{
    QSharedPointer<IMixer> const mixer = mixerOf(m_root);
    QSharedPointer<IMicrophone> const microphone = mixer ? mixer->microphoneInterface(id) : nullptr;
    if (!microphone)
        return;
    // The connection goes with the microphone object when the mix lets it go.
    connect(microphone.data(), &IMicrophone::muteModeChanged, this,
            [this, id](bool muted) { emit microphoneMutedChanged(id, muted); });
    followMicrophoneSettings(id);
    connect(microphone.data(), &IMicrophone::volumeChanged, this,
            [this, id](float volume) { emit microphoneVolumeChanged(id, volume); });
}

QVector<MicrophoneInfo> Audio::microphones() const
{
    QVector<MicrophoneInfo> infos;
    if (QSharedPointer<IMixer> const mixer = mixerOf(m_root))
        for (QSharedPointer<IMicrophone> const& microphone : mixer->microphones())
            if (microphone)
                infos.append(infoOf(*microphone));
    return infos;
}

std::optional<MicrophoneInfo> Audio::microphone(QString const& id) const
{
    QSharedPointer<IMixer> const mixer = mixerOf(m_root);
    if (!mixer || id.isEmpty())
        return std::nullopt;
    QSharedPointer<IMicrophone> const found = mixer->microphoneInterface(id);
    if (!found)
        return std::nullopt;
    return infoOf(*found);
}

bool Audio::isInMix(QString const& id) const
{
    QSharedPointer<IMixer> const mixer = mixerOf(m_root);
    return mixer && !id.isEmpty() && mixer->exists(id);
}

QStringList Audio::availableMicrophones() const
{
    QSharedPointer<IMixer> const mixer = mixerOf(m_root);
    return mixer ? mixer->enumerateAvailableMicrophones() : QStringList();
}

bool Audio::addMicrophone(QString const& id)
{
    // A second add of the same ID is refused here, so true means that this call brought the
    // microphone in.
    QSharedPointer<IMixer> const mixer = mixerOf(m_root);
    if (!mixer || id.isEmpty() || mixer->exists(id))
        return false;
    // The mixer leaves out a device it cannot open; what it holds afterwards tells.
    mixer->add(id);
    return mixer->exists(id);
}

bool Audio::removeMicrophone(QString const& id)
{
    QSharedPointer<IMixer> const mixer = mixerOf(m_root);
    if (!mixer || id.isEmpty() || !mixer->exists(id))
        return false;
    mixer->remove(id);
    return !mixer->exists(id);
}

bool Audio::setMicrophoneMuted(QString const& id, bool muted)
{
    QSharedPointer<IMixer> const mixer = mixerOf(m_root);
    QSharedPointer<IMicrophone> const microphone = mixer && !id.isEmpty() ? mixer->microphoneInterface(id) : nullptr;
    if (!microphone)
        return false;
    // Asking for the state it already has is no error: the answer is true whenever the microphone
    // is in the mix.
    if (muted)
        microphone->mute();
    else
        microphone->unmute();
    return true;
}

bool Audio::isMixMuted() const
{
    core::settings::Settings* const store = m_root.settings();
    return store && store->audio()->isSoundMuted();
}

void Audio::setMixMuted(bool muted)
{
    // The settings hold the mute; mixMutedChanged comes back through the connection made in the
    // constructor.
    if (core::settings::Settings* const store = m_root.settings())
        store->audio()->setSoundMuted(muted);
}

bool Audio::isDriverAvailable() const
{
    core::audio::ICore* const audio = m_root.audioCore();
    // Also false when there is no audio engine at all.
    return audio && audio->isDriverAvailable();
}

} // namespace core::facade

#include "moc_audio.cpp"

#pragma once

#include "libcore/audio/i_source_object.h"

#include <QObject>
#include <QString>

#include <chrono>
#include <list>

namespace core::audio::microphone {

// One microphone (or the system sound) as the microphone mix hears it, with the settings the user gives it. The
// setters, getters and signals belong to the UI thread; energy() may be read from any thread.
class IMicrophone : public QObject, public core::audio::ISourceObject
{
    Q_OBJECT

public:
    using QObject::QObject;

    // The name the mixer knows the system-sound microphone by.
    static QString systemSoundName();

    virtual QString name() const = 0;
    virtual bool isSystemSound() const = 0;
    virtual void mute() = 0;
    virtual void unmute() = 0;
    virtual bool isMuted() const = 0;
    // Clamped to [0, 1].
    virtual void setVolume(float volume) = 0;
    virtual float volume() const = 0;
    // The level of what the microphone hears, after its effect and with its volume applied, in [0, 1]; it keeps
    // showing the level while muted, so that the user sees the microphone is alive.
    virtual float energy() const = 0;
    // Throws std::invalid_argument for a name the effect catalogue does not know, changing nothing; an empty name
    // is "None".
    virtual void setEffect(QString const& name) = 0;
    virtual QString effectName() const = 0;
    // Names kept for the UI's effect picker; the sound does not depend on them.
    virtual void setEffectList(std::list<QString> const& effects) = 0;
    virtual std::list<QString> effectList() const = 0;
    virtual std::chrono::milliseconds syntheticAudioDelay() const = 0;
    // Clamped to [0, 10000] ms.
    virtual void setSyntheticAudioDelay(std::chrono::milliseconds delay) = 0;
    virtual bool doesMixChannels() const = 0;
    virtual void setMixChannels(bool mix) = 0;
    // Whether the capture behind it is delivering sound.
    virtual bool isActive() const = 0;

signals:
    void muteModeChanged(bool muted);
    void volumeChanged(float volume);
    void effectChanged(QString const& name);
    void syntheticAudioDelayChanged();
    void doesMixChannelsChanged();
    void activeStateChanged();
};

} // namespace core::audio::microphone

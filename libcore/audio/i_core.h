#pragma once

#include "libcore/misc/power_management.h"

#include <QObject>
#include <QSharedPointer>

namespace core::audio {

class IDriver;
class IAudioInput;
class ICustomAudioRender;

namespace microphone {
class IMixer;
}
namespace player {
class IPlayer;
}

// The audio engine as the engine root, the interface and the call hubs see it.
class ICore : public QObject
{
    Q_OBJECT

public:
    using QObject::QObject;

    // False when the link to the virtual audio device could not be made (the mix runs all the same).
    virtual bool isDriverAvailable() const = 0;
    virtual QSharedPointer<microphone::IMixer> microphoneMixer() = 0;
    virtual QSharedPointer<player::IPlayer> player() = 0;
    // The peak of the left channel of the last program block, 0 or more; for level displays.
    virtual float audioSignalEnergy() const = 0;
    // A consumer of every program block; registering twice keeps one entry, removing an unknown one does nothing.
    // Not from inside a render() call.
    virtual void registerRenderer(ICustomAudioRender* renderer) = 0;
    virtual void deleteRenderer(ICustomAudioRender* renderer) = 0;
    // An extra sound added to both mixes (the far side of a call); the same rules. Not from inside its read.
    virtual void registerInput(IAudioInput* input) = 0;
    virtual void deleteInput(IAudioInput* input) = 0;
    // Ends playback, and with it the mixing; called first when the program shuts down.
    virtual void stop() = 0;
    virtual QSharedPointer<IDriver> driver() const = 0;

signals:
    void audioOutputUnexpectedStopped();
    void changedPowerManagement(core::misc::PowerManagement mode);
};

} // namespace core::audio

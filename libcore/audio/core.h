#pragma once

#include "libcore/audio/i_core.h"
#include "libcore/audio/mix_clock.h"

#include <memory>

namespace core {
class IOutputConsumers;
namespace settings {
class Audio;
}
} // namespace core

namespace core::audio {

class IStream;
class LiveSource;

namespace output {
class Output;
}

// The root of the audio engine. It has no timer: the playback output pulls one block of 882 stereo frames (20 ms)
// whenever the device wants sound, and each pull mixes the live scene, the microphones, the registered inputs and
// the player into the program mix, hands that block with its time stamp to the renderers and the output consumers
// (and through them to the recorder, the broadcasters and the virtual devices), and gives the monitor mix back to the
// speakers. The pace of the playback device is thus the clock of all audio.
//
// The mix runs on the output's thread; everything else on the owner's (the UI) thread. Lock order: the renderer
// mutex and the input lock are each taken alone, never one inside the other, and neither is held while the output
// consumers are called.
class Core : public ICore
{
    Q_OBJECT

public:
    // What a test may put in place of the program's own parts.
    struct Environment
    {
        // The steady clock the block clock is held to; the machine's by default.
        MixClock::Now now;
        // The virtual audio device link; by default the one the build features ask for.
        QSharedPointer<IDriver> driver;
        // False: no playback output is made; the test pulls through mixStream() itself.
        bool playback = true;
    };

    // None of the three is owned; all three outlive the core.
    Core(LiveSource* liveSource, core::settings::Audio* settings, core::IOutputConsumers* sender);
    Core(LiveSource* liveSource, core::settings::Audio* settings, core::IOutputConsumers* sender,
         Environment environment);
    ~Core() override;

    bool isDriverAvailable() const override;
    QSharedPointer<microphone::IMixer> microphoneMixer() override;
    QSharedPointer<player::IPlayer> player() override;
    float audioSignalEnergy() const override;
    void registerRenderer(ICustomAudioRender* renderer) override;
    void deleteRenderer(ICustomAudioRender* renderer) override;
    void registerInput(IAudioInput* input) override;
    void deleteInput(IAudioInput* input) override;
    void stop() override;
    QSharedPointer<IDriver> driver() const override;

    // The stream the playback output pulls: one call mixes, sends and returns the monitor mix. For a test without
    // playback; one thread at a time.
    IStream& mixStream();

private:
    class Impl;
    QSharedPointer<Impl> d;
    QSharedPointer<output::Output> m_output;
};

} // namespace core::audio

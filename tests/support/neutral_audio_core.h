#pragma once

// An audio engine that answers every question neutrally: no driver, mixer, player or level, and registries that
// keep nothing. The small audio engines of the tests derive from it and keep what their code under test registers.
// Header only, like NeutralCore; the tests that use it link the audio core themselves.

#include "libcore/audio/i_core.h"

namespace test_support {

class NeutralAudioCore : public core::audio::ICore
{
public:
    bool isDriverAvailable() const override { return false; }
    QSharedPointer<core::audio::microphone::IMixer> microphoneMixer() override { return {}; }
    QSharedPointer<core::audio::player::IPlayer> player() override { return {}; }
    float audioSignalEnergy() const override { return 0.0f; }
    void registerRenderer(core::audio::ICustomAudioRender*) override {}
    void deleteRenderer(core::audio::ICustomAudioRender*) override {}
    void registerInput(core::audio::IAudioInput*) override {}
    void deleteInput(core::audio::IAudioInput*) override {}
    void stop() override {}
    QSharedPointer<core::audio::IDriver> driver() const override { return {}; }
};

} // namespace test_support

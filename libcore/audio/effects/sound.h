#pragma once

#include "libcore/audio/effects/effect.h"

#include <QString>

#include <memory>

namespace core::audio::effects {

// Mixes a sound into the voice, over and over with a pause between: it plays from the first processed frame and
// repeats every sound length + pause + 1 frames.
class Sound : public Effect
{
public:
    // Throws the reader's std::runtime_error when the sound cannot be read.
    Sound(QString const& path, float gain, unsigned int pauseMs);
    ~Sound() override;

    void process(float* dst, float const* src, unsigned int frames) override;

private:
    struct Impl;
    std::unique_ptr<Impl> d;
};

} // namespace core::audio::effects

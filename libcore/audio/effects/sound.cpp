/*
 * Loads a sound once and adds it to the voice frame by frame, with a position that runs on across
 * calls, through the sound and then the pause. An empty sound adds nothing.
 */
#include "libcore/audio/effects/sound.h"

#include "libcore/audio/helpers/wave_reader.h"

#include <algorithm>
#include <vector>

namespace core::audio::effects {

struct Sound::Impl
{
    std::vector<float> sound;
    std::size_t frames;
    std::size_t pauseFrames;
    float gain;
    std::size_t position = 0;
};

Sound::Sound(QString const& path, float gain, unsigned int pauseMs) : d(std::make_unique<Impl>())
{
    d->sound = helpers::readMonoWaveAsStereoFloatData(path);
    d->frames = d->sound.size() / 2;
    d->pauseFrames = pauseMs * 44100 / 1000;
    d->gain = gain;
}

Sound::~Sound() = default;

void Sound::process(float* dst, float const* src, unsigned int frames)
{
    if (dst != src) {
        std::copy(src, src + std::size_t(frames) * 2, dst);
    }
    for (unsigned int i = 0; i < frames; ++i) {
        if (d->position < d->frames) {
            dst[2 * i] += d->gain * d->sound[2 * d->position];
            dst[2 * i + 1] += d->gain * d->sound[2 * d->position + 1];
        }
        ++d->position;
        // With a sound of 1000 frames and a pause of 500, the position takes 0 to 1500 before it
        // starts again.
        if (d->position > d->pauseFrames + d->frames) {
            d->position = 0;
        }
    }
}

} // namespace core::audio::effects

#pragma once

#include "libcore/audio/effects/effect.h"

#include <QMetaType>
#include <QString>

#include <array>
#include <map>
#include <memory>

namespace core::audio::effects {

// The equaliser presets, stored as their integers.
enum class EqualizerType : int
{
    Normal = 0,
    Rock = 1,
    Rap = 2,
    Grunge = 3,
    Metal = 4,
    Dance = 5,
    Techno = 6,
    Country = 7,
    Jazz = 8,
    Acoustics = 9,
    Folk = 10,
    Classical = 11,
    Blues = 12,
    Retro = 13,
    Reggae = 14,
    Opera = 15,
    Swing = 16,
    Speech = 17,
};

// The ten band gains of a preset in dB; bands are bounded by 31, 62, 125, 250, 500, 1000, 2000, 4000 and 8000 Hz.
// A value outside the enumeration throws std::invalid_argument.
std::array<int, 10> bandsByType(EqualizerType type);
// The gain of each of the 512 lower bins of a 1024-point frame at 44100 Hz under a preset, as a factor.
std::array<float, 512> binGainsByType(EqualizerType type);

// The translated display names, in the order of the values.
std::map<EqualizerType, QString> equalizerTypeNames();
int equalizerTypeToInt(EqualizerType type);
// A value outside the enumeration gives Normal.
EqualizerType intToEqualizerType(int value);

// A ten-band graphic equaliser applied in the frequency domain. Under Normal it passes the block through unchanged
// and without delay; under any other preset the output is one 1024-frame frame late.
class Equalizer : public Effect
{
public:
    Equalizer();
    ~Equalizer() override;

    // May be called from another thread than process(); a block is shaped wholly by the old or the new preset.
    void setType(EqualizerType type);
    EqualizerType type() const;

    void process(float* dst, float const* src, unsigned int frames) override;

private:
    struct Impl;
    std::unique_ptr<Impl> d;
};

} // namespace core::audio::effects

Q_DECLARE_METATYPE(core::audio::effects::EqualizerType)

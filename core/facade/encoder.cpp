/*
 * Gives the interface plain-value access to the bit-rate settings of one output's encoder. The
 * per-output getters and setters keep no copy of a value: they ask encoderOf() for the settings
 * object at the moment of the call and then read or write it. When that object cannot be reached,
 * getters answer with a fallback and setters do nothing. Changes travel the other way, through
 * connections made in the constructor from the settings object to the facade's own signals.
 */
#include "core/facade/encoder.h"

#include "core/core/core.h"
#include "libcore/settings/encoder.h"
#include "libcore/settings/recordings.h"
#include "libcore/settings/rtmp.h"
#include "libcore/settings/settings.h"

namespace core::facade {

namespace {

// Walks from the engine root to the settings store and on to the chosen output's section, and
// returns null as soon as a link is missing. Any output but Recording takes the rtmp branch, so a
// value added to the enum would land there too. The pointer is borrowed: callers test it and use
// it at once.
core::settings::Encoder* encoderOf(core::Core& root, Encoder::Output output)
{
    core::settings::Settings* const store = root.settings();
    if (!store)
        return nullptr;
    if (output == Encoder::Output::Recording)
        return store->recordings() ? store->recordings()->getEncoderSettings() : nullptr;
    return store->rtmp() ? store->rtmp()->getEncoderSettings() : nullptr;
}

} // namespace

Encoder::Encoder(core::Core& root, Output output, QObject* parent) : QObject(parent), m_root(root), m_output(output)
{
    // The settings have to exist by now for changes to be forwarded: this is the only place that
    // connects the signals, while the values are looked up anew on each call.
    if (core::settings::Encoder* const encoder = encoderOf(m_root, m_output)) {
        connect(encoder, &core::settings::Encoder::videoBitrateChanged, this, &Encoder::videoBitrateChanged);
        connect(encoder, &core::settings::Encoder::audioBitrateChanged, this, &Encoder::audioBitrateChanged);
    }
}

Encoder::~Encoder() = default;

QList<unsigned int> Encoder::audioBitratesAvailable()
{
    return core::settings::Encoder::audioBitratesAvailable();
}

unsigned int Encoder::minSoundQuality()
{
    return core::settings::Encoder::minValueAudioSoundQuality();
}

unsigned int Encoder::maxSoundQuality()
{
    return core::settings::Encoder::maxValueAudioSoundQuality();
}

unsigned int Encoder::videoBitrate() const
{
    core::settings::Encoder const* const encoder = encoderOf(m_root, m_output);
    // 0 stands for settings that cannot be reached. The two bounds below answer the same way, so
    // the range then reads as 0 to 0.
    return encoder ? encoder->videoBitrate() : 0;
}

void Encoder::setVideoBitrate(unsigned int bitrate)
{
    if (core::settings::Encoder* const encoder = encoderOf(m_root, m_output))
        encoder->setVideoBitrate(bitrate);
}

unsigned int Encoder::minVideoBitrate() const
{
    core::settings::Encoder const* const encoder = encoderOf(m_root, m_output);
    return encoder ? encoder->minValueVideoBitrate() : 0;
}

unsigned int Encoder::maxVideoBitrate() const
{
    core::settings::Encoder const* const encoder = encoderOf(m_root, m_output);
    return encoder ? encoder->maxValueVideoBitrate() : 0;
}

unsigned int Encoder::audioBitrate() const
{
    core::settings::Encoder const* const encoder = encoderOf(m_root, m_output);
    // Falls back to the settings' default rate, not to 0 as the video rate does.
    return encoder ? encoder->audioBitrate() : core::settings::Encoder::defaultAudioBitrate();
}

void Encoder::setAudioBitrate(unsigned int bitrate)
{
    if (core::settings::Encoder* const encoder = encoderOf(m_root, m_output))
        encoder->setAudioBitrate(bitrate);
}

AudioBitrateType Encoder::audioBitrateType() const
{
    core::settings::Encoder const* const encoder = encoderOf(m_root, m_output);
    // The two enums are separate types, so the cast goes through int and relies on their numbers
    // matching.
    return encoder ? AudioBitrateType(int(encoder->audioBitrateType())) : AudioBitrateType::Constant;
}

bool Encoder::setAudioBitrateType(int type)
{
    core::settings::Encoder* const encoder = encoderOf(m_root, m_output);
    // The range is checked before the cast to the engine's enum, so a number without an enumerator
    // does not reach the settings. Type 3 is stored and gives true; -1 or 4 gives false and
    // changes nothing. False can also mean that the settings were not reachable.
    if (!encoder || type < int(AudioBitrateType::Constant) || type > int(AudioBitrateType::Variable))
        return false;
    encoder->setAudioBitrateType(core::media::encoder::AACBitrateType(type));
    return true;
}

unsigned int Encoder::soundQualityForVBR() const
{
    core::settings::Encoder const* const encoder = encoderOf(m_root, m_output);
    return encoder ? encoder->audioSoundQualityForVBR() : core::settings::Encoder::defaultAudioSoundQualityForVBR();
}

void Encoder::setSoundQualityForVBR(unsigned int quality)
{
    if (core::settings::Encoder* const encoder = encoderOf(m_root, m_output))
        encoder->setAudioSoundQualityForVBR(quality);
}

void Encoder::resetToDefaults()
{
    if (core::settings::Encoder* const encoder = encoderOf(m_root, m_output))
        encoder->resetToDefaults();
}

} // namespace core::facade

#include "moc_encoder.cpp"

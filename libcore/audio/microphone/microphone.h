#pragma once

#include "libcore/audio/i_stream.h"
#include "libcore/audio/microphone/i_microphone.h"
#include "libcore/data_storing/app_settings_object.h"

#include <memory>

namespace core::media::microphones {
class IMicrophone;
}

namespace core::audio::microphone {

// A capture microphone turned into what the mix adds: each block read from the capture goes through the synthetic
// delay, the mute, the channel mix, the voice effect, the level meter and the volume, in that order. The settings
// are kept in the microphone's own settings object; setters write their value at once. readAudio runs on the audio
// thread, everything else on the UI thread.
class Microphone : public IMicrophone, public core::AppSettingsObject, public core::audio::IStream
{
    Q_OBJECT

public:
    // Shares the capture, which goes on for as long as this microphone exists.
    explicit Microphone(std::shared_ptr<core::media::microphones::IMicrophone> capture);
    ~Microphone() override;

    QString name() const override;
    bool isSystemSound() const override;
    void mute() override;
    void unmute() override;
    bool isMuted() const override;
    void setVolume(float volume) override;
    float volume() const override;
    float energy() const override;
    void setEffect(QString const& name) override;
    QString effectName() const override;
    void setEffectList(std::list<QString> const& effects) override;
    std::list<QString> effectList() const override;
    std::chrono::milliseconds syntheticAudioDelay() const override;
    void setSyntheticAudioDelay(std::chrono::milliseconds delay) override;
    bool doesMixChannels() const override;
    void setMixChannels(bool mix) override;
    bool isActive() const override;

    // Allocates nothing and takes the lock only to pass the block through the delay line and to copy the effect.
    void readAudio(float* buffer, unsigned int frames) override;
    int sourceType() const override;

    // An unknown stored effect name throws std::invalid_argument out of here (the values before it are applied).
    void loadFromSettings() override;
    // With full false writes nothing and returns true; with true writes all six values in one transaction.
    bool saveToSettings(bool full) override;

private:
    class Impl;
    std::unique_ptr<Impl> d;
};

} // namespace core::audio::microphone

#pragma once

#include "libcore/data_storing/app_settings_object.h"

#include <QList>
#include <QObject>

#include <cstdint>
#include <functional>
#include <memory>

namespace core::media::encoder {

// The AAC bit-rate mode the audio encoders are configured with; the encoders take any other value as constant.
enum class AACBitrateType : unsigned int
{
    Constant = 0,
    LongTermAverage = 1,
    VariableConstrained = 2,
    Variable = 3,
};

// What the AAC encoding of a broadcast is opened with.
struct AACEncoderOptions
{
    AACBitrateType bitrateType = AACBitrateType::Constant;
    // Bits per second (the broadcaster's options take kbit/s), for every type but Variable.
    std::uint32_t bitRate = 0;
    // 0 to 127, for Variable only.
    std::uint32_t vbrQuality = 0;
};

} // namespace core::media::encoder

namespace core::settings {

// The bit rates of one output (recordings or broadcasting). The owning group binds it to its own store object,
// so these values sit next to the owner's keys. Bit rates are in kilobits per second.
class Encoder : public QObject, public core::AppSettingsObject
{
    Q_OBJECT

public:
    // Asked each time a limit is needed, so an owner may change its limits at run time. An empty provider makes
    // the operation that needs it throw std::bad_function_call.
    using BitrateProvider = std::function<unsigned int()>;

    Encoder(BitrateProvider defaultVideoBitrate, BitrateProvider defaultMaxVideoBitrate,
            BitrateProvider minVideoBitrate, BitrateProvider maxVideoBitrate);
    ~Encoder() override;

    static unsigned int defaultAudioBitrate();
    static unsigned int defaultAudioSoundQualityForVBR();
    static unsigned int minValueAudioSoundQuality();
    static unsigned int maxValueAudioSoundQuality();
    static QList<unsigned int> const& audioBitratesAvailable();

    unsigned int videoBitrate() const;
    void setVideoBitrate(unsigned int bitrate);
    unsigned int audioBitrate() const;
    void setAudioBitrate(unsigned int bitrate);
    core::media::encoder::AACBitrateType audioBitrateType() const;
    void setAudioBitrateType(core::media::encoder::AACBitrateType type);
    // Read from the store on every call.
    unsigned int audioSoundQualityForVBR() const;
    void setAudioSoundQualityForVBR(unsigned int quality);

    unsigned int minValueVideoBitrate() const;
    unsigned int maxValueVideoBitrate() const;

    void resetToDefaults();

    void loadFromSettings() override;
    bool saveToSettings(bool full) override;

signals:
    void videoBitrateChanged();
    void audioBitrateChanged();
    // Declared for the encoder code that connects to them; these settings never change those values.
    void workingThreadsChanged();
    void videoEncoderTypeChanged();
    void presetChanged();
    void useRecommendedVideoBitratesChanged();

private:
    struct Impl;
    std::unique_ptr<Impl> d;
};

} // namespace core::settings

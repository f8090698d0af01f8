#pragma once

#include <QList>
#include <QObject>

namespace core {
class Core;
}

namespace core::facade {

// The AAC bit-rate mode of an output's sound; the values are the ones the settings store.
enum class AudioBitrateType : int
{
    Constant = 0,
    LongTermAverage = 1,
    VariableConstrained = 2,
    Variable = 3,
};

// The bit rates of one output's encoder, as plain values: recordings or broadcasts. Bit rates are in kilobits per
// second. The settings correct what they are given: a video rate is clamped into its bounds, an audio rate outside
// audioBitratesAvailable() becomes 128, a sound quality above the maximum becomes the default. The two signals come
// whatever changed a value; audioBitrateChanged also comes for the type and every write of the sound quality.
//
// Interface thread only. The engine root outlives it.
class Encoder : public QObject
{
    Q_OBJECT

public:
    enum class Output
    {
        Recording,
        Broadcast,
    };

    Encoder(core::Core& root, Output output, QObject* parent = nullptr);
    ~Encoder() override;

    static QList<unsigned int> audioBitratesAvailable();
    static unsigned int minSoundQuality();
    static unsigned int maxSoundQuality();

    unsigned int videoBitrate() const;
    void setVideoBitrate(unsigned int bitrate);
    unsigned int minVideoBitrate() const;
    unsigned int maxVideoBitrate() const;
    unsigned int audioBitrate() const;
    void setAudioBitrate(unsigned int bitrate);
    AudioBitrateType audioBitrateType() const;
    // A number outside the four types is refused.
    bool setAudioBitrateType(int type);
    unsigned int soundQualityForVBR() const;
    void setSoundQualityForVBR(unsigned int quality);
    // The rates and the type go back to their defaults; nothing else of the output's settings changes.
    void resetToDefaults();

signals:
    void videoBitrateChanged();
    void audioBitrateChanged();

private:
    core::Core& m_root;
    Output const m_output;
};

} // namespace core::facade

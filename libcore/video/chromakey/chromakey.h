#pragma once

#include "libcore/data_storing/app_settings_object.h"
#include "libcore/video/chromakey/i_chromakey.h"

#include <memory>

class QImage;

namespace core::media {
class ImageSample;
}

namespace core::misc {
class ThreadContext;
}

namespace core::video {
class ICore;
}

namespace core::video::chromakey {

class IGPUEngine;
class Pipette;

// A layer's chroma key: which algorithm and set-up mode are active, the blur of the key source, the pipette of
// the picker set-up, and their persistence. Setters run on the UI thread; isEnabled and isAutosetupRequired are
// read from the render thread without locking.
class Chromakey : public IChromakey, public core::AppSettingsObject
{
    Q_OBJECT

public:
    explicit Chromakey(core::video::ICore* core);
    ~Chromakey() override;

    void setEnabled(bool enabled) override;
    bool isEnabled() const override;
    // Clamped to 5; 0 switches the blur off.
    void setBlurRadius(unsigned int radius) override;
    unsigned int blurRadius() const override;
    void setAlgorithmType(AlgorithmType type) override;
    AlgorithmType currentAlgorithmType() const override;
    std::shared_ptr<IAlgorithmSettings> currentAlgorithmSettings() const override;
    void setSetupMode(SetupMode mode) override;
    SetupMode setupMode() const override;
    void reset() override;
    void resetSetupMode(SetupMode mode) override;
    void setPipetteActivated(bool activated) override;
    bool isPipetteActivated() const override;
    void requestAutosetup() override;

    bool isAutosetupRequired() const;
    // Hands the current algorithm's settings and the blur radius to a GPU painter; nothing for a null engine, a
    // disabled key or a key without a settings object.
    void setCurParams(IGPUEngine* engine) const;
    // Puts a settings object into the slot of its own algorithm, replacing the one there. The algorithms' settings
    // classes fill the slots themselves where they are built; this is the entry for any other settings object.
    void installAlgorithmSettings(std::shared_ptr<IAlgorithmSettings> settings);
    Pipette* pipette() const;

    // Runs the current algorithm's automatic set-up on the picture and clears the set-up request; a null picture
    // does nothing, and outside the autosetup mode only the request is cleared.
    void autosetupByImage(QImage const& image);
    // The frame to show behind the keyed picture; empty while there is none.
    std::shared_ptr<core::media::ImageSample> currentBackgroundSample() const;
    // The virtual background hands its current frame over here (an empty pointer removes it).
    void setBackgroundSample(std::shared_ptr<core::media::ImageSample> sample);
    // Keys a software-drawn frame in place. The keying engines are not part of this build, so the picture is
    // left as it is; an enabled key without a settings object logs that each frame.
    void apply(core::misc::ThreadContext* threadContext, QImage* image);
    // The background picture's sound; the buffer stays untouched while there is no background video.
    void readAudio(float* buffer, unsigned int frames);

    void loadFromSettings() override;
    bool saveToSettings(bool full) override;

private:
    struct Impl;
    std::unique_ptr<Impl> d;
};

} // namespace core::video::chromakey

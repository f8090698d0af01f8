#pragma once

#include "libcore/data_storing/app_settings_object.h"
#include "libcore/video/chromakey/i_chromakey.h"

#include <memory>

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
    // The background picture's sound; the buffer stays untouched while there is no background video.
    void readAudio(float* buffer, unsigned int frames);

    void loadFromSettings() override;
    bool saveToSettings(bool full) override;

private:
    struct Impl;
    std::unique_ptr<Impl> d;
};

} // namespace core::video::chromakey

#pragma once

#include "libcore/data_storing/app_settings_object.h"
#include "libcore/video/chromakey/i_chromakey.h"

#include <memory>

class QImage;

namespace core::media {
class IVideoSample;
}

namespace core::misc {
class ThreadContext;
}

namespace core::video {
class ICore;
}

namespace core::video::virtual_background {
class VideoSource;
}

namespace core::video::chromakey {

class IGPUEngine;
class Pipette;

// A layer's chroma key: which algorithm and set-up mode are active, the settings of both algorithms, the blur of
// the key source, the pipette of the picker set-up, the background shown behind the keyed picture, and their
// persistence. It keys software-drawn frames itself and hands its parameters to the GPU painters.
//
// Threads: the setters, loading, saving and the pipette run on the UI thread; apply on the layer's render thread;
// autosetupByImage, setCurParams and currentBackgroundSample where the layer renders; readAudio on the layer's
// sound thread. One mutex guards the state; isEnabled and isAutosetupRequired read atomics without it. Every
// operation copies the shared pointers it needs (engine, settings, blurrer, scratch picture, background source)
// under the mutex and calls into them after releasing it, so keying, blurring, set-ups, store writes and the
// background's decoding never run under it, and a concurrent change only drops the key's own reference.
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
    // Puts a settings object into the slot of its own algorithm, replacing the one there (and dropping an engine
    // built over the one before). The key makes its own settings objects; this is the entry for any other one.
    void installAlgorithmSettings(std::shared_ptr<IAlgorithmSettings> settings);
    Pipette* pipette() const;

    // Runs the current algorithm's automatic set-up on the picture and clears the set-up request; a null picture
    // does nothing, and outside the autosetup mode only the request is cleared.
    void autosetupByImage(QImage const& image);
    // The background source's current frame (a picture in main memory on the software back-end, a texture on the
    // GPU ones); empty while there is no source or it has no picture.
    std::shared_ptr<core::media::IVideoSample> currentBackgroundSample() const;
    // The layer's virtual background shares its source here (an empty pointer removes it).
    void setBackgroundSource(std::shared_ptr<core::video::virtual_background::VideoSource> source);
    // Keys a software-drawn frame in place with the current algorithm's engine, from a blurred copy when the blur
    // radius is not 0, runs a requested automatic set-up on that frame first, and paints the background source's
    // picture behind it. A disabled key, or one whose algorithm has no settings object or engine, leaves the frame
    // as it is (the latter logs each frame).
    void apply(core::misc::ThreadContext* threadContext, QImage* image);
    // The background source's sound (silence, the movie's sound consumed); the buffer stays untouched while there
    // is no source.
    void readAudio(float* buffer, unsigned int frames);

    void loadFromSettings() override;
    bool saveToSettings(bool full) override;

private:
    struct Impl;
    std::unique_ptr<Impl> d;
};

} // namespace core::video::chromakey

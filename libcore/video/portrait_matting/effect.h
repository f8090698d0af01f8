#pragma once

#include "libcore/data_storing/app_settings_object.h"
#include "libcore/video/portrait_matting/i_effect.h"

#include <memory>

class QRect;

namespace core::media {
class IVideoSample;
}

namespace core::video::render {
class IContext;
}

namespace core::video::virtual_background {
class VideoSource;
}

namespace core::video::portrait_matting {

class IEngineProvider;

// A layer's portrait matting: on or off, blur or replace the background, the blur amount and the edge
// adjustment, and their persistence (the on state and the mode belong to the virtual background). Each enabled
// period asks the shared engine provider for an engine of its own; without a provider none ever comes, so the
// effect reports the failure and switches itself off.
//
// Threads: the setters and the persistence on the UI thread; apply and isReady on the video thread; readAudio on
// the thread that reads the layer's sound. The on state, the mode and the two powers are atomics; one mutex guards
// the current engine context and the background source, and is held only to copy or replace those references,
// never across the source's sound read or a call into the engine.
class Effect : public IEffect, public core::AppSettingsObject
{
    Q_OBJECT

public:
    // The provider is not owned and may be null.
    explicit Effect(IEngineProvider* provider);
    ~Effect() override;

    void setEnabled(bool enabled) override;
    bool isEnabled() const override;
    FilterMode mode() const override;
    void setMode(FilterMode mode) override;
    int blurPower() const override;
    // Clamped to 0..maxBlurPower(): the power becomes the blur's sigma, where a negative one would be huge.
    void setBlurPower(int power) override;
    int alphaDilationPower() const override;
    // Clamped to minAlphaDilationPower()..maxAlphaDilationPower().
    void setAlphaDilationPower(int power) override;
    int maxBlurPower() const override;
    int maxAlphaDilationPower() const override;
    int minAlphaDilationPower() const override;

    // Enabled and an engine has arrived; read on the video thread.
    bool isReady() const;
    // The matted frame for the covered rectangle of the layer's frame, or empty when none comes this frame. No
    // matting engine is part of this build, so the effect never becomes ready and nothing comes. Video thread.
    std::shared_ptr<media::IVideoSample> apply(std::shared_ptr<media::IVideoSample> const& sample, QRect const& rect,
                                               render::IContext* context);
    // The picture the Remove mode puts behind the person; empty for transparency. Shared with the layer's chroma
    // key by the virtual background.
    void setBackgroundSource(std::shared_ptr<virtual_background::VideoSource> const& source);
    // Lets the background source read its movie's sound (which moves the movie on); the buffer stays untouched
    // without a source.
    void readAudio(float* buffer, unsigned int frames);

    void loadFromSettings() override;
    bool saveToSettings(bool full) override;

private:
    struct Impl;
    std::unique_ptr<Impl> d;
};

} // namespace core::video::portrait_matting

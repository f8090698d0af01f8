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

namespace core::video::portrait_matting {

class IEngineProvider;

// A layer's portrait matting: on or off, blur or replace the background, the blur amount and the edge
// adjustment, and their persistence (the on state and the mode belong to the virtual background). Each enabled
// period asks the shared engine provider for an engine of its own; without a provider none ever comes, so the
// effect reports the failure and switches itself off.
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
    // Not clamped: callers keep to 0..maxBlurPower().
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
    // The background picture's sound; the buffer stays untouched while there is no background video.
    void readAudio(float* buffer, unsigned int frames);

    void loadFromSettings() override;
    bool saveToSettings(bool full) override;

private:
    struct Impl;
    std::unique_ptr<Impl> d;
};

} // namespace core::video::portrait_matting

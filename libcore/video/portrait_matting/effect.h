#pragma once

#include "libcore/data_storing/app_settings_object.h"
#include "libcore/video/portrait_matting/i_effect.h"

#include <functional>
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
class IFilter;

// A layer's portrait matting: on or off, blur or replace the background, the blur amount and the edge
// adjustment, and their persistence (the on state and the mode belong to the virtual background). Each enabled
// period asks the shared engine provider for the engine and holds it until it ends; a request that brings no
// engine (or no provider to ask) is reported with initializationFailed() and switches the effect off.
//
// Threads: the setters and the persistence on the UI thread; apply and isReady on the video thread; readAudio on
// the thread that reads the layer's sound. The on state, the mode and the two powers are atomics; one mutex guards
// the current engine context and the background source, and is held only to copy or replace those references,
// never across the source's sound read or a call into the engine.
class Effect : public IEffect, public core::AppSettingsObject
{
    Q_OBJECT

public:
    // Makes the filter of an enabled period for the render context of the first frame; null when none can be made
    // for it (the next frame tries again).
    using FilterMaker = std::function<std::shared_ptr<IFilter>(render::IContext*)>;

    // The provider is not owned and may be null. The filters are createFilter's unless makeFilter is given.
    explicit Effect(IEngineProvider* provider, FilterMaker makeFilter = {});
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
    // The layer's frame with its background blurred or replaced, the person found in the rectangle (frame pixels)
    // of it; empty when none comes this frame: not ready, no filter for the context, no matte for the frame, or a
    // mode that makes nothing. The matte is kept and handed to the engine with the next frame. Video thread.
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

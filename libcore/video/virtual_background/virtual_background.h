#pragma once

#include "libcore/data_storing/app_settings_object.h"
#include "libcore/video/virtual_background/i_virtual_background.h"

#include <memory>

namespace core::video {
class ICore;
}

namespace core::video::chromakey {
class Chromakey;
}

namespace core::video::portrait_matting {
class Effect;
}

namespace core::video::virtual_background {

// A layer's virtual background: on or off, blur or replace, replace by colour keying or by portrait matting,
// the background file and whether it is blurred. It draws nothing: it switches the layer's chroma key and
// matting effect on and off and persists its choices. Runs on the UI thread except readAudio.
class VirtualBackground : public IVirtualBackground, public core::AppSettingsObject
{
    Q_OBJECT

public:
    // The chroma key and the effect are the layer's, not owned, and outlive this object.
    VirtualBackground(core::video::ICore* core, core::video::chromakey::Chromakey* chromakey,
                      core::video::portrait_matting::Effect* effect);
    ~VirtualBackground() override;

    int enable() override;
    void disable() override;
    bool isEnabled() const override;
    int setMode(Mode mode) override;
    Mode mode() const override;
    int setUseChromakey(bool use) override;
    bool isUseChromakey() const override;
    int setBackground(QString const& path) override;
    QString background() const override;
    int setBackgroundImageBlurred(bool blurred) override;
    bool isBackgroundImageBlurred() const override;

    void loadFromSettings() override;
    bool saveToSettings(bool full) override;

    // The background's sound, through the separator in use; the buffer is untouched while disabled or while
    // there is no background video.
    void readAudio(float* buffer, unsigned int frames);

private:
    struct Impl;
    std::unique_ptr<Impl> d;
};

} // namespace core::video::virtual_background

#pragma once

#include "libcore/video/virtual_background/i_virtual_background.h"

namespace background_source_test {

// A virtual background that does nothing: only its address matters to the register, which never calls into it.
class InertVirtualBackground : public core::video::virtual_background::IVirtualBackground
{
public:
    using Mode = core::video::virtual_background::Mode;

    int enable() override { return 0; }
    void disable() override {}
    bool isEnabled() const override { return false; }
    int setMode(Mode) override { return 0; }
    Mode mode() const override { return Mode(); }
    int setUseChromakey(bool) override { return 0; }
    bool isUseChromakey() const override { return false; }
    int setBackground(QString const&) override { return 0; }
    QString background() const override { return {}; }
    int setBackgroundImageBlurred(bool) override { return 0; }
    bool isBackgroundImageBlurred() const override { return false; }
};

} // namespace background_source_test

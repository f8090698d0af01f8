#pragma once

// The chroma key's settings the layer tests and the benches key their green screens with: HSL keying of pure green
// and its neighbouring hues at any saturation and lightness, picked rather than set up automatically, so that every
// frame keys the same. Header-only, for programs without GoogleTest too.

#include "libcore/video/chromakey/hsl/i_settings.h"

namespace test_support {

class GreenKeySettings : public core::video::chromakey::hsl::ISettings
{
public:
    core::video::chromakey::AlgorithmType algorithmType() const override
    {
        return core::video::chromakey::AlgorithmType::hsl_keying;
    }
    void popPickedColor() override {}
    bool hasPickedColors() const override { return false; }
    core::video::chromakey::hsl::Filter hueFilter() const override { return {0.34, 0.1, 0, 0}; }
    core::video::chromakey::hsl::Filter saturationFilter() const override { return {0.5, 1.2, 0, 0}; }
    core::video::chromakey::hsl::Filter luminanceFilter() const override { return {0.5, 1.2, 0, 0}; }
    int shrinkCountours() const override { return 0; }
    bool spillReductionEnabled() const override { return false; }
};

} // namespace test_support

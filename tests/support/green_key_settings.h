#pragma once

// The chroma key's settings the layer tests and the benches key their green screens with: HSL keying of pure green
// and its neighbouring hues at any saturation and lightness, and a YUV ellipsoid round pure green, both picked
// rather than set up automatically, so that every frame keys the same. Header-only, for programs without GoogleTest
// too.

#include "libcore/video/chromakey/hsl/i_settings.h"
#include "libcore/video/chromakey/yuv_ellipsoid/i_settings.h"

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

// The ellipsoid of radius 40 round pure green's own point (149, 44, 22), with a soft edge and no spill reduction:
// colours far from green, the figures of the tests' green screens, stay whole.
class YuvGreenKeySettings : public core::video::chromakey::yuv_ellipsoid::ISettings
{
public:
    core::video::chromakey::AlgorithmType algorithmType() const override
    {
        return core::video::chromakey::AlgorithmType::yuv_ellipsoid;
    }
    void popPickedColor() override {}
    bool hasPickedColors() const override { return false; }
    core::video::chromakey::yuv_ellipsoid::EllipsoidDesc ellipsoidDesc() const override
    {
        return {149, 44, 22, 40, 40, 40};
    }
    double spillReduction() const override { return 0.0; }
    double softness() const override { return 0.05; }
};

} // namespace test_support

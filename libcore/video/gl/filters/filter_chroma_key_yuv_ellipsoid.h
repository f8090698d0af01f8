#pragma once

#include "libcore/video/gl/painter/filter_fragment_func.h"

namespace core::video::chromakey::yuv_ellipsoid {
struct EllipsoidDesc;
}

namespace core::gl {

// Keys out the colours inside an ellipsoid in YUV space, with a cross blur and spill reduction near the key.
class FilterChromaKeyYUVEllipsoid : public FilterFragmentFunc
{
public:
    FilterChromaKeyYUVEllipsoid();

    bool needAlpha() const override { return true; }

    void setEllipsoidDesc(video::chromakey::yuv_ellipsoid::EllipsoidDesc const& desc);
    // Width of the soft edge in units of the ellipsoid's normalised squared distance, a third of it per unit.
    void setSoftness(float softness);
    // Fraction of the spill scale below which kept colours lose the key colour's spill.
    void setSpillReduction(float factor);
    void setBlurRadius(int radius);

private:
    Uniform* m_yCenter = nullptr;
    Uniform* m_uCenter = nullptr;
    Uniform* m_vCenter = nullptr;
    Uniform* m_yInvSquaredRad = nullptr;
    Uniform* m_uInvSquaredRad = nullptr;
    Uniform* m_vInvSquaredRad = nullptr;
    Uniform* m_softness = nullptr;
    Uniform* m_spillReduction = nullptr;
    Uniform* m_blurRadius = nullptr;
    Uniform* m_spillNotRed = nullptr;
    Uniform* m_spillNotGreen = nullptr;
    Uniform* m_spillNotBlue = nullptr;
    float m_spillReductionFactor = 0.0f;
    float m_spillRadius = 0.0f;
};

} // namespace core::gl

/*
 * Passes an ellipsoid in YUV space to a fragment shader as a centre and inverse squared radii, so
 * that the shader can scale squared distances by multiplying. The constructor creates the uniforms
 * and the setters write to them through the kept pointers. The spill uniform is a product of a
 * radius from the ellipsoid and a factor from setSpillReduction; both are stored, so the two
 * setters can be called in either order.
 */
#include "libcore/video/gl/filters/filter_chroma_key_yuv_ellipsoid.h"

#include "libcore/video/chromakey/yuv_ellipsoid/ellipsoid_desc.h"
#include "libcore/video/gl/uniform.h"

#include <algorithm>
#include <cmath>

namespace core::gl {

namespace {

QString const yuvPrefix = QStringLiteral("vz_yuv_chroma_");

// A zero radius would divide by zero; a huge inverse keeps that axis's distance large instead.
float inverseSquare(std::int32_t radius)
{
    // The square fits in 32 bits for radii up to 46340.
    std::int32_t const square = radius * radius;
    // A radius of 20 gives 1/400, or 0.0025.
    return square == 0 ? 1000000.0f : 1.0f / float(square);
}

// Keeps the integer and float forms of a uniform in step.
void setInt(Uniform* uniform, int value)
{
    uniform->intValue = value;
    uniform->value = float(value);
}

} // namespace

FilterChromaKeyYUVEllipsoid::FilterChromaKeyYUVEllipsoid() : FilterFragmentFunc(yuvPrefix + QStringLiteral("blend"))
{
    readSourceFile(QStringLiteral(":shaders/filters/chromakey/yuv_ellipsoid/blend.fsh"));
    auto make = [this](char const* shortName, IUniform::Type type) {
        auto* uniform = new Uniform(yuvPrefix + QLatin1String(shortName), type, 0.0f);
        appendUniform(uniform);
        return uniform;
    };
    m_yCenter = make("yCenter", IUniform::Float);
    m_uCenter = make("uCenter", IUniform::Float);
    m_vCenter = make("vCenter", IUniform::Float);
    m_yInvSquaredRad = make("yInvSquaredRad", IUniform::Float);
    m_uInvSquaredRad = make("uInvSquaredRad", IUniform::Float);
    m_vInvSquaredRad = make("vInvSquaredRad", IUniform::Float);
    m_softness = make("softness", IUniform::Float);
    m_spillReduction = make("spillReduction", IUniform::Float);
    m_blurRadius = make("blurRadius", IUniform::Int);
    m_spillNotRed = make("spillNotRed", IUniform::Int);
    m_spillNotGreen = make("spillNotGreen", IUniform::Int);
    m_spillNotBlue = make("spillNotBlue", IUniform::Int);
}

void FilterChromaKeyYUVEllipsoid::setEllipsoidDesc(video::chromakey::yuv_ellipsoid::EllipsoidDesc const& desc)
{
    namespace yuv = video::chromakey::yuv_ellipsoid;
    namespace hsl = video::chromakey::hsl;
    m_yCenter->value = float(desc.yCenter);
    m_uCenter->value = float(desc.uCenter);
    m_vCenter->value = float(desc.vCenter);
    m_yInvSquaredRad->value = inverseSquare(desc.yRadius);
    m_uInvSquaredRad->value = inverseSquare(desc.uRadius);
    m_vInvSquaredRad->value = inverseSquare(desc.vRadius);

    hsl::HueRegionType const region = yuv::getClosestRegion(desc.center(), {hsl::Green, hsl::Blue, hsl::Red});
    // The channel of the closest region gets 0 and the others 1; a green key gives 1, 0, 1.
    setInt(m_spillNotRed, region == hsl::Red ? 0 : 1);
    setInt(m_spillNotGreen, region == hsl::Green ? 0 : 1);
    setInt(m_spillNotBlue, region == hsl::Blue ? 0 : 1);

    // An ellipsoid that is flat on some axis gets no spill radius, and neither does one whose
    // result is infinite or NaN, so no such value reaches the shader.
    bool const valid = desc.yRadius > 0 && desc.uRadius > 0 && desc.vRadius > 0;
    float const radius = valid ? yuv::calculateSpillReductionMaxRadius(desc) : 0.0f;
    m_spillRadius = std::isfinite(radius) ? radius : 0.0f;
    m_spillReduction->value = m_spillRadius * m_spillReductionFactor;
}

void FilterChromaKeyYUVEllipsoid::setSoftness(float softness)
{
    // The shader gets the inverse of the edge width: 0.5 gives 1/1.5, about 0.667. The lower bound
    // turns a softness of 0 into 100000, a nearly hard edge, instead of a division by zero.
    m_softness->value = 1.0f / std::max(3.0f * softness, 0.00001f);
}

void FilterChromaKeyYUVEllipsoid::setSpillReduction(float factor)
{
    m_spillReductionFactor = factor;
    m_spillReduction->value = factor * m_spillRadius;
}

void FilterChromaKeyYUVEllipsoid::setBlurRadius(int radius)
{
    setInt(m_blurRadius, radius);
}

} // namespace core::gl

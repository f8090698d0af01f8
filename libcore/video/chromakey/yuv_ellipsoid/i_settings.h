#pragma once

#include "libcore/video/chromakey/i_algorithm_settings.h"
#include "libcore/video/chromakey/yuv_ellipsoid/ellipsoid_desc.h"

namespace core::video::chromakey::yuv_ellipsoid {

// What the keying engines read of the YUV ellipsoid settings.
class ISettings : public IAlgorithmSettings
{
public:
    virtual EllipsoidDesc ellipsoidDesc() const = 0;
    virtual double spillReduction() const = 0;
    virtual double softness() const = 0;
};

} // namespace core::video::chromakey::yuv_ellipsoid

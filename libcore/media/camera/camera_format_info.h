#pragma once

#include "libcore/media/pixel_format.h"

#include <QMetaType>
#include <QSet>
#include <QSize>

namespace core::media::camera {

// A format a user asks a camera for, or the one a capture session applied. The default value is invalid: a
// session given an invalid request chooses the format itself.
struct CameraFormatInfo
{
    QSize resolution{-1, -1};
    double fps = -1.0;
    PixelFormat colorSpace = PixelFormat::Unknown;
    // The session holds the device's configuration lock for its whole life, so other programs cannot change the
    // format meanwhile.
    bool forceFormatLock = true;

    // A real pixel format, more than 1 frame a second, and a size of 0 x 0 or more.
    bool isValid() const;
    // Frame rates compare exactly (a NaN is never equal).
    bool operator==(CameraFormatInfo const& other) const;
    bool operator!=(CameraFormatInfo const& other) const;
};

// One format a device offers: a size, a pixel format and the whole frame rates it runs at.
struct CameraCompatibilityInfo
{
    QSize resolution{-1, -1};
    PixelFormat colorSpace = PixelFormat::Unknown;
    QSet<int> fpsSet;

    bool isValid() const;
    // The request is valid, has this offer's size and pixel format, and its frame rate truncated to a whole
    // number is one of this offer's (29.97 looks up 29).
    bool compatibleFormat(CameraFormatInfo const& format) const;
    bool operator==(CameraCompatibilityInfo const& other) const;
    bool operator!=(CameraCompatibilityInfo const& other) const;
};

// Frame-rate comparisons with the tolerance the format matching uses.
class CameraFormatHelpers
{
public:
    CameraFormatHelpers() = delete;

    static double comparisonEpsilon();
    // |a - b| < epsilon.
    static bool sameFps(double a, double b);
    // a - b > -epsilon.
    static bool sameOrGreaterFps(double a, double b);
    // ceil(x) when x lies within 0.01 below it, otherwise x truncated toward zero: 29.995 gives 30, 29.97 gives 29.
    static int doubleFpsToIntFps(double x);
};

} // namespace core::media::camera

Q_DECLARE_METATYPE(core::media::camera::CameraFormatInfo)

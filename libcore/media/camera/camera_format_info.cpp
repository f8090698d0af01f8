/*
 * Decides whether a requested camera format is usable, whether a device's offer covers it, and
 * whether two frame rates count as equal. An offer looks at a request only after it has passed the
 * check behind the request's own isValid. Rates are treated in three ways: compared exactly by the
 * equality operators, truncated by compatibleFormat, and compared with a tolerance by the helpers.
 */
#include "libcore/media/camera/camera_format_info.h"

#include <cmath>

namespace core::media::camera {

namespace {

bool usableRequest(CameraFormatInfo const& format)
{
    // A NaN rate fails the comparison and is refused; so is exactly 1 fps, while a size of 0 x 0
    // passes.
    return format.colorSpace != PixelFormat::Unknown && format.fps > 1.0 && format.resolution.width() >= 0 &&
           format.resolution.height() >= 0;
}

} // namespace

bool CameraFormatInfo::isValid() const
{
    return usableRequest(*this);
}

bool CameraFormatInfo::operator==(CameraFormatInfo const& other) const
{
    // The lock flag counts too, so Hub::setCameraFormatInfo stores a request that differs in
    // nothing else.
    return colorSpace == other.colorSpace && fps == other.fps && resolution.width() == other.resolution.width() &&
           resolution.height() == other.resolution.height() && forceFormatLock == other.forceFormatLock;
}

bool CameraFormatInfo::operator!=(CameraFormatInfo const& other) const
{
    return !(*this == other);
}

bool CameraCompatibilityInfo::isValid() const
{
    return resolution.width() >= 0 && resolution.height() >= 0 && colorSpace != PixelFormat::Unknown &&
           !fpsSet.isEmpty();
}

bool CameraCompatibilityInfo::compatibleFormat(CameraFormatInfo const& format) const
{
    if (!usableRequest(format) || format.colorSpace != colorSpace || format.resolution != resolution)
        return false;
    // Requests are above 1 fps here, so the truncation cannot overflow for any sensible rate; a huge one simply
    // matches nothing.
    if (!(format.fps < 2147483647.0))
        return false;
    return fpsSet.contains(static_cast<int>(format.fps));
}

bool CameraCompatibilityInfo::operator==(CameraCompatibilityInfo const& other) const
{
    return colorSpace == other.colorSpace && resolution.width() == other.resolution.width() &&
           resolution.height() == other.resolution.height() && fpsSet == other.fpsSet;
}

bool CameraCompatibilityInfo::operator!=(CameraCompatibilityInfo const& other) const
{
    return !(*this == other);
}

double CameraFormatHelpers::comparisonEpsilon()
{
    return 0.001;
}

bool CameraFormatHelpers::sameFps(double a, double b)
{
    return std::fabs(a - b) < comparisonEpsilon();
}

bool CameraFormatHelpers::sameOrGreaterFps(double a, double b)
{
    // With the 0.001 tolerance 29.9995 still counts as reaching 30, while 29.99 does not.
    return a - b > -comparisonEpsilon();
}

int CameraFormatHelpers::doubleFpsToIntFps(double x)
{
    double const up = std::ceil(x);
    // A whole number is its own ceiling and stays as it is; 30.004 has the ceiling 31, 0.996 away,
    // and is truncated to 30.
    if (std::fabs(up - x) < 0.01)
        return static_cast<int>(up);
    return static_cast<int>(std::trunc(x));
}

} // namespace core::media::camera

#include "moc_i_camera_callback.cpp"

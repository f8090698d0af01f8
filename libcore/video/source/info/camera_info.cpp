/*
 * Describes a camera whose error flag is signalled only when it flips and has no part in
 * compare().
 */
#include "libcore/video/source/info/camera_info.h"

namespace core::video::source::info {

CameraInfo::CameraInfo(QString const& cameraName) : DurationInfo(Type::Camera, cameraName) {}

CameraInfo::~CameraInfo() = default;

void CameraInfo::setError(bool hasError)
{
    if (hasError == m_hasError)
        return;
    m_hasError = hasError;
    emit hasErrorChanged(hasError);
}

bool CameraInfo::compare(Info const* other) const
{
    // The base runs first, so the other descriptor is dereferenced only after it was accepted.
    return DurationInfo::compare(other) && sameCroppedRect(*this, *other);
}

} // namespace core::video::source::info

#include "moc_camera_info.cpp"

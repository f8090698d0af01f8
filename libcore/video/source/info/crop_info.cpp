/*
 * Stores a layer's crop rectangle and signals its changes.
 */
#include "libcore/video/source/info/crop_info.h"

namespace core::video::source::info {

CropInfo::CropInfo() = default;

CropInfo::~CropInfo() = default;

void CropInfo::setCroppedRect(QRectF const& rect)
{
    if (rect == m_croppedRect)
        return;
    m_croppedRect = rect;
    emit croppedRectChanged();
}

bool CropInfo::cropEnabled() const
{
    // (0, 0, 1, 1) gives false, (0, 0, 0.5, 1) gives true.
    return m_croppedRect != defaultCroppedRect;
}

} // namespace core::video::source::info

#include "moc_crop_info.cpp"

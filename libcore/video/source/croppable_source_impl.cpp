#include "libcore/video/source/croppable_source_impl.h"

#include "libcore/video/source/info/blank_info.h"
#include "libcore/video/source/info/crop_info.h"
#include "libcore/video/source/info/info.h"
#include "libcore/video/source/info/none_info.h"

namespace core::video::source {

CroppableSourceImpl::CroppableSourceImpl(info::CropInfo* cropInfo) : m_cropInfo(cropInfo) {}

CroppableSourceImpl::~CroppableSourceImpl() = default;

QRectF CroppableSourceImpl::croppedRect() const
{
    std::lock_guard<std::mutex> lock(m_lock);
    return m_cropInfo ? info::usableCrop(m_cropInfo->croppedRect()) : info::CropInfo::defaultCroppedRect;
}

void CroppableSourceImpl::setCroppedRect(QRectF const& rect)
{
    std::lock_guard<std::mutex> lock(m_lock);
    if (m_cropInfo)
        m_cropInfo->setCroppedRect(rect);
}

} // namespace core::video::source

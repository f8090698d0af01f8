#include "libcore/video/source/info/ndi_source_info.h"

namespace core::video::source::info {

NDISourceInfo::NDISourceInfo(QString const& ndiSourceName)
    : DurationInfo(Type::NDI, ndiSourceName), m_ndiSourceName(ndiSourceName)
{}

NDISourceInfo::~NDISourceInfo() = default;

void NDISourceInfo::setNdiSourceName(QString const& ndiSourceName)
{
    if (ndiSourceName == m_ndiSourceName)
        return;
    m_ndiSourceName = ndiSourceName;
    setName(ndiSourceName);
}

bool NDISourceInfo::compare(Info const* other) const
{
    return DurationInfo::compare(other) && sameCroppedRect(*this, *other) &&
           static_cast<NDISourceInfo const*>(other)->m_ndiSourceName == m_ndiSourceName;
}

} // namespace core::video::source::info

#include "moc_ndi_source_info.cpp"

/*
 * Holds a desktop rectangle beside the crop and signals when the rectangle changes.
 */
#include "libcore/video/source/info/custom_area_info.h"

#include <QCoreApplication>

namespace core::video::source::info {

CustomAreaInfo::CustomAreaInfo()
    : DurationInfo(Type::CustomArea, QCoreApplication::translate("Mix", "Fixed screen area"))
{}

CustomAreaInfo::~CustomAreaInfo() = default;

void CustomAreaInfo::setArea(QRect const& area)
{
    if (area == m_area)
        return;
    m_area = area;
    emit areaChanged();
}

bool CustomAreaInfo::compare(Info const* other) const
{
    // The order matters: the dereference and the cast to CustomAreaInfo are reached only once the
    // base comparison has returned true.
    return DurationInfo::compare(other) && sameCroppedRect(*this, *other) &&
           static_cast<CustomAreaInfo const*>(other)->m_area == m_area;
}

} // namespace core::video::source::info

#include "moc_custom_area_info.cpp"

#include "libcore/video/source/info/screen_info.h"

namespace core::video::source::info {

ScreenInfo::ScreenInfo(QString const& displayName) : DurationInfo(Type::Screen, displayName), m_monitor(displayName) {}

ScreenInfo::~ScreenInfo() = default;

void ScreenInfo::setMonitor(QString const& monitor)
{
    if (monitor == m_monitor)
        return;
    m_monitor = monitor;
    setName(monitor);
    emit monitorChanged();
}

bool ScreenInfo::compare(Info const* other) const
{
    return DurationInfo::compare(other) && sameCroppedRect(*this, *other) &&
           static_cast<ScreenInfo const*>(other)->m_monitor == m_monitor;
}

} // namespace core::video::source::info

#include "moc_screen_info.cpp"

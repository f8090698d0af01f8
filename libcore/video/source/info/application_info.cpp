/*
 * Keeps which window is captured, in which mode and with what crop. A new window is signalled, and
 * compare() weighs all three after the base's own check.
 */
#include "libcore/video/source/info/application_info.h"

namespace core::video::source::info {

ApplicationInfo::ApplicationInfo(std::uint64_t window, bool capturedByArea, QString const& name)
    : DurationInfo(Type::Application, name), m_window(window), m_capturedByArea(capturedByArea)
{}

ApplicationInfo::~ApplicationInfo() = default;

void ApplicationInfo::setWindow(std::uint64_t window)
{
    // An equal value returns before the signal, so a slot that writes the same window back cannot
    // loop.
    if (window == m_window)
        return;
    m_window = window;
    emit windowChanged();
}

void ApplicationInfo::setCapturedByArea(bool capturedByArea)
{
    m_capturedByArea = capturedByArea;
}

bool ApplicationInfo::compare(Info const* other) const
{
    if (!DurationInfo::compare(other) || !sameCroppedRect(*this, *other))
        return false;
    // The cast is valid only for a descriptor of the same type, so the base comparison must stay
    // ahead of it.
    auto const* const application = static_cast<ApplicationInfo const*>(other);
    return application->m_window == m_window && application->m_capturedByArea == m_capturedByArea;
}

} // namespace core::video::source::info

#include "moc_application_info.cpp"

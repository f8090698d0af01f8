#include "libcore/video/source/info/presentation_info.h"

namespace core::video::source::info {

PresentationInfo::PresentationInfo(QString const& path) : DurationInfo(Type::Presentation, path), m_path(path) {}

PresentationInfo::~PresentationInfo() = default;

void PresentationInfo::setPath(QString const& path)
{
    if (path == m_path)
        return;
    m_path = path;
    setName(path);
}

bool PresentationInfo::compare(Info const* other) const
{
    return DurationInfo::compare(other) && static_cast<PresentationInfo const*>(other)->m_path == m_path;
}

} // namespace core::video::source::info

#include "moc_presentation_info.cpp"

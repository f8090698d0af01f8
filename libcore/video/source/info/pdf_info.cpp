#include "libcore/video/source/info/pdf_info.h"

namespace core::video::source::info {

PdfInfo::PdfInfo(QString const& path) : DurationInfo(Type::Pdf, path), m_path(path) {}

PdfInfo::~PdfInfo() = default;

void PdfInfo::setPath(QString const& path)
{
    if (path == m_path)
        return;
    m_path = path;
    setName(path);
}

bool PdfInfo::compare(Info const* other) const
{
    return DurationInfo::compare(other) && static_cast<PdfInfo const*>(other)->m_path == m_path;
}

} // namespace core::video::source::info

#include "moc_pdf_info.cpp"

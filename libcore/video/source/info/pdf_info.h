#pragma once

#include "libcore/video/source/info/info.h"

namespace core::video::source::info {

// A PDF document, shown page by page; named after its path.
class PdfInfo : public DurationInfo
{
    Q_OBJECT

public:
    explicit PdfInfo(QString const& path);
    ~PdfInfo() override;

    QString path() const { return m_path; }
    // Also renames the descriptor; only nameChanged() tells of it.
    void setPath(QString const& path);

    bool compare(Info const* other) const override;

private:
    QString m_path;
};

} // namespace core::video::source::info

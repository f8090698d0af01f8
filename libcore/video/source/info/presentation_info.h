#pragma once

#include "libcore/video/source/info/info.h"

namespace core::video::source::info {

// A slide presentation, shown as the images of its slides; named after its path.
class PresentationInfo : public DurationInfo
{
    Q_OBJECT

public:
    explicit PresentationInfo(QString const& path);
    ~PresentationInfo() override;

    QString path() const { return m_path; }
    // Also renames the descriptor; only nameChanged() tells of it.
    void setPath(QString const& path);

    bool compare(Info const* other) const override;

private:
    QString m_path;
};

} // namespace core::video::source::info

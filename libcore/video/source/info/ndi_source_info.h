#pragma once

#include "libcore/video/source/info/crop_info.h"
#include "libcore/video/source/info/info.h"

namespace core::video::source::info {

// A source on the NDI network, found by its NDI name, which is also the descriptor's name.
class NDISourceInfo : public DurationInfo
{
    Q_OBJECT

public:
    explicit NDISourceInfo(QString const& ndiSourceName);
    ~NDISourceInfo() override;

    QString ndiSourceName() const { return m_ndiSourceName; }
    // Also renames the descriptor; only nameChanged() tells of it.
    void setNdiSourceName(QString const& ndiSourceName);

    bool compare(Info const* other) const override;
    CropInfo* cropInfo() override { return &m_crop; }
    using Info::cropInfo;

private:
    QString m_ndiSourceName;
    CropInfo m_crop;
};

} // namespace core::video::source::info

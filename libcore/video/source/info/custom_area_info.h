#pragma once

#include "libcore/video/source/info/crop_info.h"
#include "libcore/video/source/info/info.h"

#include <QRect>

namespace core::video::source::info {

// A fixed rectangle of the desktop, in points of the global display space.
class CustomAreaInfo : public DurationInfo
{
    Q_OBJECT

public:
    CustomAreaInfo();
    ~CustomAreaInfo() override;

    // A null rectangle until one is chosen.
    QRect area() const { return m_area; }
    void setArea(QRect const& area);

    bool compare(Info const* other) const override;
    CropInfo* cropInfo() override { return &m_crop; }
    using Info::cropInfo;

signals:
    void areaChanged();

private:
    QRect m_area;
    CropInfo m_crop;
};

} // namespace core::video::source::info

#pragma once

#include "libcore/video/source/info/crop_info.h"
#include "libcore/video/source/info/info.h"

namespace core::video::source::info {

// The whole desktop, over all displays.
class FullScreenInfo : public DurationInfo
{
    Q_OBJECT

public:
    // Named "Fullscreen" with fewer than two displays, else "All displays"; displays attached later do not
    // rename it.
    FullScreenInfo();
    ~FullScreenInfo() override;

    bool compare(Info const* other) const override;
    CropInfo* cropInfo() override { return &m_crop; }
    using Info::cropInfo;

private:
    CropInfo m_crop;
};

} // namespace core::video::source::info

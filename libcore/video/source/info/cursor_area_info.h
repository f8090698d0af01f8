#pragma once

#include "libcore/video/source/info/info.h"

namespace core::video::source::info {

// The part of the desktop round the mouse cursor; it follows the cursor, so it keeps no crop rectangle.
class CursorAreaInfo : public DurationInfo
{
    Q_OBJECT

public:
    CursorAreaInfo();
    ~CursorAreaInfo() override;
};

} // namespace core::video::source::info

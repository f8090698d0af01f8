#pragma once

#include "libcore/video/source/info/info.h"

namespace core::video::source::info {

// No source: the layer shows nothing but keeps its place in the playlist for the duration.
class NoneInfo : public DurationInfo
{
    Q_OBJECT

public:
    NoneInfo();
    ~NoneInfo() override;
};

} // namespace core::video::source::info

#pragma once

#include "libcore/video/source/info/crop_info.h"
#include "libcore/video/source/info/info.h"

namespace core::video::source::info {

// One display, found by its display name, which is also the descriptor's name.
class ScreenInfo : public DurationInfo
{
    Q_OBJECT

public:
    explicit ScreenInfo(QString const& displayName);
    ~ScreenInfo() override;

    QString monitor() const { return m_monitor; }
    // Also renames the descriptor after the display.
    void setMonitor(QString const& monitor);

    bool compare(Info const* other) const override;
    CropInfo* cropInfo() override { return &m_crop; }
    using Info::cropInfo;

signals:
    void monitorChanged();

private:
    QString m_monitor;
    CropInfo m_crop;
};

} // namespace core::video::source::info

#pragma once

#include "libcore/video/source/info/crop_info.h"
#include "libcore/video/source/info/info.h"

#include <cstdint>

namespace core::video::source::info {

// One window of an application, captured by itself or, with capturedByArea, as the desktop area it covers.
class ApplicationInfo : public DurationInfo
{
    Q_OBJECT

public:
    ApplicationInfo(std::uint64_t window, bool capturedByArea, QString const& name = QString());
    ~ApplicationInfo() override;

    std::uint64_t window() const { return m_window; }
    void setWindow(std::uint64_t window);

    bool isCapturedByArea() const { return m_capturedByArea; }
    // Not signalled: the source reads it once, when it is created.
    void setCapturedByArea(bool capturedByArea);

    bool compare(Info const* other) const override;
    CropInfo* cropInfo() override { return &m_crop; }
    using Info::cropInfo;

signals:
    void windowChanged();

private:
    std::uint64_t m_window;
    bool m_capturedByArea;
    CropInfo m_crop;
};

} // namespace core::video::source::info

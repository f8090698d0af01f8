#pragma once

#include "libcore/video/source/info/crop_info.h"
#include "libcore/video/source/info/info.h"

namespace core::video::source::info {

// A camera, found by its display name.
class CameraInfo : public DurationInfo
{
    Q_OBJECT

public:
    explicit CameraInfo(QString const& cameraName);
    ~CameraInfo() override;

    // Set by the source while the camera cannot be opened; not part of the identity.
    bool hasError() const { return m_hasError; }
    void setError(bool hasError);

    bool compare(Info const* other) const override;
    CropInfo* cropInfo() override { return &m_crop; }
    using Info::cropInfo;

signals:
    void hasErrorChanged(bool hasError);

private:
    CropInfo m_crop;
    bool m_hasError = false;
};

} // namespace core::video::source::info

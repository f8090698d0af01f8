#pragma once

#include "libcore/video/source/info/info.h"

namespace core::video::source::info {

// A network camera, found by the name of its entry in the IP-camera settings; its crop lives in the camera's hub.
class IPCameraInfo : public DurationInfo
{
    Q_OBJECT

public:
    explicit IPCameraInfo(QString const& cameraName);
    ~IPCameraInfo() override;
};

} // namespace core::video::source::info

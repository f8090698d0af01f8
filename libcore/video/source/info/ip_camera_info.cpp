#include "libcore/video/source/info/ip_camera_info.h"

namespace core::video::source::info {

IPCameraInfo::IPCameraInfo(QString const& cameraName) : DurationInfo(Type::IpCamera, cameraName) {}

IPCameraInfo::~IPCameraInfo() = default;

} // namespace core::video::source::info

#include "moc_ip_camera_info.cpp"

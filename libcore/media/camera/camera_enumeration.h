#pragma once

#include "libcore/media/pixel_format.h"

#include <QString>
#include <QStringList>

#include <memory>

namespace platform::capture {
class Device;
struct Error;
} // namespace platform::capture

namespace core::media::camera {

// The display names of the cameras that can be opened, in the capture layer's device order, leaving out this
// program's own virtual cameras; the second device of a name is listed as "Name (2)", the third as "Name (3)".
QStringList enumerateCameras();

// The device a name of enumerateCameras stands for, or null. A numbered name beyond the devices of its base name
// gives the last of them.
std::shared_ptr<platform::capture::Device> deviceByName(QString const& name);
// The device's display name; empty for none.
QString deviceName(std::shared_ptr<platform::capture::Device> const& device);
// The capture layer's error code as an engine error (25, unknown, for anything unmapped).
core::media::Error cameraError(platform::capture::Error const& error);

} // namespace core::media::camera

#pragma once

#include <QString>
#include <QStringList>

namespace core::media::camera {

// The display names of the cameras that can be opened, in the capture layer's device order, leaving out this
// program's own virtual cameras; the second device of a name is listed as "Name (2)", the third as "Name (3)".
QStringList enumerateCameras();

} // namespace core::media::camera

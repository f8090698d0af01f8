#pragma once

#include <QString>

namespace core::video::driver {

// The unique ID under which the older virtual camera of this program is listed among the capture devices, so
// that the camera list can leave it out.
QString deviceUniqueID();

} // namespace core::video::driver

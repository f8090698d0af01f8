#pragma once

#include "platform/screen/display.h"
#include "platform/screen/x_connection.h"

// The display list read over a given connection; not part of the layer's interface.
namespace platform::screen::x11 {

std::vector<Display> activeDisplays(Connection const& connection, std::size_t maxCount = 32);

} // namespace platform::screen::x11

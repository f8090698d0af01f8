#pragma once

#include "libcore/log/channel.h"

namespace core::misc {

// The channel the update check and its daily chain write their log records under.
inline constexpr vz::log::Channel kUpdateCheckerLogModule = vz::log::Channel::Update;

} // namespace core::misc

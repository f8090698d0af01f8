#pragma once

namespace core::misc {

// The module the update check and its daily chain write their log records under.
inline constexpr char kUpdateCheckerLogModule[] = "update checker";

} // namespace core::misc

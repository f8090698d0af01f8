#pragma once

namespace ui::misc {

// Whether instant messaging is part of this build: true unless the build's hidden features disable it. The answer
// of the first call is kept for the process.
bool isIMFeatureEnabled();

} // namespace ui::misc

#pragma once

namespace core {
class AppSettingsObject;
}

namespace core::video::time {

class Dial;

// Earlier versions kept a display's on/off switch, rectangle and colour in the display's own settings object,
// with no dial below it. Applies what such an object holds to the dial, in memory; the next full save writes the
// dial's own object. Values that are absent or of an unusable type leave the dial as it is.
void applyLegacyDisplayValues(AppSettingsObject const& display, Dial& dial);

} // namespace core::video::time

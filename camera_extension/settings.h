#pragma once

#include <QString>

namespace camera_extension {

struct Resolution
{
    int width = 0;
    int height = 0;

    bool operator==(Resolution const& other) const { return width == other.width && height == other.height; }
    bool operator!=(Resolution const& other) const { return !(*this == other); }
};

// The extension's bundle identifier: VZ_CAMERA_EXTENSION_ID when set (tests run several extensions side by
// side), else the one the build gives both programs.
QString bundleIdentifier();

// The preferences of the extension: the forced resolution, kept between starts in
// $XDG_CONFIG_HOME/<bundle identifier>/<bundle identifier>.ini (~/.config when XDG_CONFIG_HOME is not set).
class Settings
{
public:
    static QString filePath();

    // Each missing key takes the default's field.
    Resolution loadForcedResolutionWithDefault(Resolution const& defaultResolution) const;
    Resolution loadForcedResolution() const;
    void saveForcedResolution(Resolution const& resolution) const;
};

} // namespace camera_extension

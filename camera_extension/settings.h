#pragma once

#include <QString>

#include <string>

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

// The frame rate the device offers and delivers until the main program says another: the main program's default
// output rate.
constexpr int kDefaultFrameRate = 30;
// The rates the device takes (the main program offers 5 to 60).
constexpr int kMinFrameRate = 1;
constexpr int kMaxFrameRate = 240;

// The name camera applications list the camera by (its node's description) until the main program tells another.
constexpr char kDefaultCameraName[] = "Vezmora Virtual Webcam";
// The longest name taken, in characters: what the main program's name field takes.
constexpr int kMaxCameraNameLength = 30;
// A name is taken whole or not at all: 1 to kMaxCameraNameLength ASCII letters, digits and spaces, with no space
// at either end (the main program's own check of the names it stores).
bool isValidCameraName(std::string const& name);

// The preferences of the extension: the forced resolution and the frame rate, kept between starts in
// $XDG_CONFIG_HOME/<bundle identifier>/<bundle identifier>.ini (~/.config when XDG_CONFIG_HOME is not set).
class Settings
{
public:
    static QString filePath();

    // Each missing key takes the default's field.
    Resolution loadForcedResolutionWithDefault(Resolution const& defaultResolution) const;
    Resolution loadForcedResolution() const;
    void saveForcedResolution(Resolution const& resolution) const;
    // The default when none is kept or the kept one is out of range (a hand-edited file, say).
    int loadFrameRate(int defaultRate) const;
    void saveFrameRate(int rate) const;
    // The default when none is kept or the kept one is not a valid name (a damaged or hand-edited file).
    std::string loadCameraName() const;
    void saveCameraName(std::string const& name) const;
};

} // namespace camera_extension

/*
 * Holds the values this build fixes and the tables that tie entries of the hidden-features file to
 * flags. createFromDefines fills a Config without reading a file; DefinesConfigFactory then
 * matches the file's lines against the two tables and ORs the result in. A table position is the
 * flag's enum value, so tables and enums must change together.
 */
#include "libcore/feature/config.h"

namespace core::feature {

namespace {

// The reverse-domain prefix of the program's system identifiers.
constexpr char identifierPrefix[] = "com.vezmora";

} // namespace

// Entries must be lower case, because each line of the file is lowered before the lookup. A
// nullptr keeps the place of a flag that the file cannot set: index 12 is HideCursorTool, and
// without it "hide-network-settings-tab" would set that flag instead of index 13.
std::array<char const*, UIHiddenFlagCount> const uiHiddenEntries = {
    "hide-audio-panel",
    "hide-audio-settings-tab",
    "disable-microphones",
    "disable-mute-video-layer",
    "disable-mute-video-preset",
    "disable-global-mute",
    "disable-chromakey",
    "hide-clock-panel",
    "hide-color-adjustment",
    "hide-effect-panel",
    "hide-gallery-panel",
    "hide-lower-third-panel",
    nullptr,
    "hide-network-settings-tab",
    "hide-rtmp-streaming-settings-tab",
    "hide-ip-camera-settings-tab",
    "hide-rtmp-button",
    "hide-record-button",
    "hide-screenshot-button",
    "hide-video-playlist",
    nullptr,
    nullptr,
    nullptr,
    "disable-instant-messaging",
    "hide-social-login",
    nullptr,
    nullptr,
    nullptr,
    nullptr,
    "hide-video-quality-settings",
};

// Some strings also stand in uiHiddenEntries, so one line such as "disable-microphones" sets a
// flag in both arrays.
std::array<char const*, DisabledFeatureFlagCount> const disabledFeatureEntries = {
    "disable-telemetry",        "disable-microphones",       "disable-chromakey",
    "disable-effects",          "disable-global-mute",       "disable-mute-video-preset",
    "disable-mute-video-layer", "disable-instant-messaging", nullptr,
};

Config createFromDefines()
{
    Config config;
    config.virtualAudioDriverEnabled = true;
    config.virtualAudioDriverParameter = 1;
    config.textsPerPreset = -1;
    config.virtualMicrophoneName = "Vezmora Virtual Microphone";
    config.uiHidden.fill(false);
    // Must follow the fill, which would clear it. The file can only add flags, so it cannot bring
    // the tool back.
    config.uiHidden[HideCursorTool] = true;

    config.videoDevice.allowKernelspaceStreamClass = true;
    config.videoDevice.allowUserspaceFilter = true;
    config.videoDevice.userspaceFilterId = "vezmora";
    config.videoDevice.userspaceFilterDeviceName = L"Vezmora Video Device";
    // The std::string makes the + a concatenation, as two character arrays cannot be added; the
    // result is "com.vezmora.Vezmora.VideoDevice.agent".
    config.videoDevice.coreMediaIOAgentName = std::string(identifierPrefix) + ".Vezmora.VideoDevice.agent";
    config.videoDevice.cameraExtensionBundleId = std::string(identifierPrefix) + ".Vezmora.cameraExtension";
    config.videoDevice.cameraExtensionDeviceName = "Vezmora Virtual Webcam Extension";

    config.disabled.fill(false);
    config.companyName = L"Vezmora Software";
    // Together with applicationName this selects the shared data folder in which
    // "hidden-features.cfg" is looked for, so changing either moves the file.
    config.companyNameSystem = L"Vezmora";
    config.applicationName = L"Vezmora";
    config.applicationNameSystem = L"Vezmora";
    config.applicationIconNameSuffix = L"_regular";
    config.copyRightYear = 2024;
    config.interfaceLayoutType = definedInterfaceLayoutType();
    config.loginIsMandatory = false;
    config.defaultRepeatPlaylist = true;
    config.restoreSelectedObject = true;
    config.selectObjectByPress = true;
    config.editObjectByPress = true;
    config.appIconOpensMainMenu = true;
    return config;
}

} // namespace core::feature

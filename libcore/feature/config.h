#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <string>

namespace core::feature {

enum class InterfaceLayoutType : std::uint8_t
{
    Regular = 0,
    Lite = 1,
};

// Indices into Config::uiHidden, in the order the hidden-features tables count them.
enum UIHiddenFlag : std::size_t
{
    HideAudioPanel = 0,
    HideAudioSettingsTab,
    DisableMicrophones,
    DisableMuteVideoLayer,
    DisableMuteVideoPreset,
    DisableGlobalMute,
    DisableChromakey,
    HideClockPanel,
    HideColorAdjustment,
    HideEffectPanel,
    HideGalleryPanel,
    HideLowerThirdPanel,
    HideCursorTool,
    HideNetworkSettingsTab,
    HideRtmpStreamingSettingsTab,
    HideIpCameraSettingsTab,
    HideRtmpButton,
    HideRecordButton,
    HideScreenshotButton,
    HideVideoPlaylist,
    HideVirtualWebcamsSection,
    HideFullScreenButton,
    HideVideoOverlay,
    DisableInstantMessaging,
    HideSocialLogin,
    HideAutoStartOption,
    HideSmallerMinimumWindowSizeOption,
    HideHtmlNotificationOption,
    HideUpdateNotificationOption,
    HideVideoQualitySettings,
    UIHiddenFlagCount
};

// Indices into Config::disabled.
enum DisabledFeatureFlag : std::size_t
{
    DisabledTelemetry = 0,
    DisabledMicrophones,
    DisabledChromakey,
    DisabledEffects,
    DisabledGlobalMute,
    DisabledMuteVideoPreset,
    DisabledMuteVideoLayer,
    DisabledInstantMessaging,
    DisabledErrorsNotification,
    DisabledFeatureFlagCount
};

using UIHiddenConfig = std::array<bool, UIHiddenFlagCount>;
using DisabledFeaturesConfig = std::array<bool, DisabledFeatureFlagCount>;

// The entry of "hidden-features.cfg" that sets each flag; nullptr for the flags only the build sets.
extern std::array<char const*, UIHiddenFlagCount> const uiHiddenEntries;
extern std::array<char const*, DisabledFeatureFlagCount> const disabledFeatureEntries;

struct VideoDeviceConfig
{
    bool allowKernelspaceStreamClass = true;
    bool allowUserspaceFilter = true;
    std::string userspaceFilterId;
    std::wstring userspaceFilterDeviceName;
    std::string coreMediaIOAgentName;
    std::string cameraExtensionBundleId;
    std::string cameraExtensionDeviceName;
};

struct Config
{
    bool virtualAudioDriverEnabled = false;
    std::int32_t virtualAudioDriverParameter = 0;
    std::int64_t textsPerPreset = -1;
    std::string virtualMicrophoneName;
    UIHiddenConfig uiHidden{};
    VideoDeviceConfig videoDevice;
    DisabledFeaturesConfig disabled{};
    std::wstring companyName;
    std::wstring companyNameSystem;
    std::wstring applicationName;
    std::wstring applicationNameSystem;
    std::wstring applicationIconNameSuffix;
    std::int32_t copyRightYear = 0;
    InterfaceLayoutType interfaceLayoutType = InterfaceLayoutType::Regular;
    bool loginIsMandatory = false;
    bool defaultRepeatPlaylist = false;
    bool restoreSelectedObject = false;
    bool selectObjectByPress = false;
    bool editObjectByPress = false;
    bool appIconOpensMainMenu = false;
};

// The configuration with the build's own values; no file is read.
Config createFromDefines();

// The layout this build's interface uses. It is defined in a file of its own, compiled once for the library (the
// regular layout unless the build asks for the lite one) and once more with the lite value as the object library
// vz_feature_lite_layout: a program that links that object gets the lite layout, since an object file always links
// and the library's copy is then never pulled.
InterfaceLayoutType definedInterfaceLayoutType();

} // namespace core::feature

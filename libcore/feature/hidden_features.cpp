#include "libcore/feature/hidden_features.h"

namespace core::feature {

HiddenFeatures::HiddenFeatures(Config const& config) : config_(config) {}

bool HiddenFeatures::hideAudioPanel() const
{
    return config_.uiHidden[HideAudioPanel];
}

bool HiddenFeatures::disableChromakey() const
{
    return config_.uiHidden[DisableChromakey];
}

bool HiddenFeatures::hideClockPanel() const
{
    return config_.uiHidden[HideClockPanel];
}

bool HiddenFeatures::hideEffectPanel() const
{
    return config_.uiHidden[HideEffectPanel];
}

bool HiddenFeatures::hideLowerThirdPanel() const
{
    return config_.uiHidden[HideLowerThirdPanel];
}

bool HiddenFeatures::hideGalleryPanel() const
{
    return config_.uiHidden[HideGalleryPanel];
}

bool HiddenFeatures::hideColorAdjustment() const
{
    return config_.uiHidden[HideColorAdjustment];
}

bool HiddenFeatures::hideVideoPlaylist() const
{
    return config_.uiHidden[HideVideoPlaylist];
}

bool HiddenFeatures::disableGlobalMute() const
{
    return config_.uiHidden[DisableGlobalMute];
}

bool HiddenFeatures::disableMuteVideoLayer() const
{
    return config_.uiHidden[DisableMuteVideoLayer];
}

bool HiddenFeatures::disableMuteVideoPreset() const
{
    return config_.uiHidden[DisableMuteVideoPreset];
}

bool HiddenFeatures::hideAudioSettingsTab() const
{
    return config_.uiHidden[HideAudioSettingsTab];
}

bool HiddenFeatures::hideIpCameraSettingsTab() const
{
    return config_.uiHidden[HideIpCameraSettingsTab];
}

bool HiddenFeatures::hideRtmpStreamingSettingsTab() const
{
    return config_.uiHidden[HideRtmpStreamingSettingsTab];
}

bool HiddenFeatures::hideNetworkSettingsTab() const
{
    return config_.uiHidden[HideNetworkSettingsTab];
}

bool HiddenFeatures::hideRtmpButton() const
{
    return config_.uiHidden[HideRtmpButton];
}

bool HiddenFeatures::hideRecordButton() const
{
    return config_.uiHidden[HideRecordButton];
}

bool HiddenFeatures::hideScreenshotButton() const
{
    return config_.uiHidden[HideScreenshotButton];
}

bool HiddenFeatures::disableMicrophones() const
{
    return config_.uiHidden[DisableMicrophones];
}

bool HiddenFeatures::hideVirtualWebcamsSection() const
{
    return config_.uiHidden[HideVirtualWebcamsSection];
}

bool HiddenFeatures::hideFullScreenButton() const
{
    return config_.uiHidden[HideFullScreenButton];
}

bool HiddenFeatures::hideVideoOverlay() const
{
    return config_.uiHidden[HideVideoOverlay];
}

bool HiddenFeatures::hideCursorTool() const
{
    return config_.uiHidden[HideCursorTool];
}

bool HiddenFeatures::disableInstantMessaging() const
{
    return config_.uiHidden[DisableInstantMessaging];
}

bool HiddenFeatures::hideSocialLogin() const
{
    return config_.uiHidden[HideSocialLogin];
}

bool HiddenFeatures::hideAutoStartOption() const
{
    return config_.uiHidden[HideAutoStartOption];
}

bool HiddenFeatures::hideSmallerMinimumWindowSizeOption() const
{
    return config_.uiHidden[HideSmallerMinimumWindowSizeOption];
}

bool HiddenFeatures::hideHtmlNotificationOption() const
{
    return config_.uiHidden[HideHtmlNotificationOption];
}

bool HiddenFeatures::hideUpdateNotificationOption() const
{
    return config_.uiHidden[HideUpdateNotificationOption];
}

bool HiddenFeatures::hideVideoQualitySettings() const
{
    return config_.uiHidden[HideVideoQualitySettings];
}

} // namespace core::feature

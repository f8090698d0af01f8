/*
 * Answers whether a part of the user interface is hidden or switched off, by reading the matching
 * entry of the uiHidden table in a stored Config. The constructor copies the configuration once
 * and the getters only read that copy, so they can be called in any order and keep giving the same
 * answers for the life of the object. Each getter pairs its own name with the enumerator of the
 * same name; the return type is the same throughout, so the compiler would not notice a getter
 * that reads another feature's entry.
 */
#include "libcore/feature/hidden_features.h"

namespace core::feature {

// The member is a Config held by value, so the object passed in may go away after construction,
// and a flag assigned in it later does not show here.
HiddenFeatures::HiddenFeatures(Config const& config) : m_config(config) {}

bool HiddenFeatures::hideAudioPanel() const
{
    // The entry is returned as it stands: true means hidden, so code that decides whether to show
    // the panel has to negate it.
    return m_config.uiHidden[HideAudioPanel];
}

bool HiddenFeatures::disableChromakey() const
{
    // The "disable" getters follow the same polarity as the "hide" ones: true takes the feature
    // away.
    return m_config.uiHidden[DisableChromakey];
}

bool HiddenFeatures::hideClockPanel() const
{
    return m_config.uiHidden[HideClockPanel];
}

bool HiddenFeatures::hideEffectPanel() const
{
    return m_config.uiHidden[HideEffectPanel];
}

bool HiddenFeatures::hideLowerThirdPanel() const
{
    return m_config.uiHidden[HideLowerThirdPanel];
}

bool HiddenFeatures::hideGalleryPanel() const
{
    return m_config.uiHidden[HideGalleryPanel];
}

bool HiddenFeatures::hideColorAdjustment() const
{
    return m_config.uiHidden[HideColorAdjustment];
}

bool HiddenFeatures::hideVideoPlaylist() const
{
    return m_config.uiHidden[HideVideoPlaylist];
}

bool HiddenFeatures::disableGlobalMute() const
{
    return m_config.uiHidden[DisableGlobalMute];
}

bool HiddenFeatures::disableMuteVideoLayer() const
{
    return m_config.uiHidden[DisableMuteVideoLayer];
}

bool HiddenFeatures::disableMuteVideoPreset() const
{
    return m_config.uiHidden[DisableMuteVideoPreset];
}

bool HiddenFeatures::hideAudioSettingsTab() const
{
    return m_config.uiHidden[HideAudioSettingsTab];
}

bool HiddenFeatures::hideIpCameraSettingsTab() const
{
    return m_config.uiHidden[HideIpCameraSettingsTab];
}

bool HiddenFeatures::hideRtmpStreamingSettingsTab() const
{
    return m_config.uiHidden[HideRtmpStreamingSettingsTab];
}

bool HiddenFeatures::hideNetworkSettingsTab() const
{
    return m_config.uiHidden[HideNetworkSettingsTab];
}

bool HiddenFeatures::hideRtmpButton() const
{
    return m_config.uiHidden[HideRtmpButton];
}

bool HiddenFeatures::hideRecordButton() const
{
    return m_config.uiHidden[HideRecordButton];
}

bool HiddenFeatures::hideScreenshotButton() const
{
    return m_config.uiHidden[HideScreenshotButton];
}

bool HiddenFeatures::disableMicrophones() const
{
    return m_config.uiHidden[DisableMicrophones];
}

bool HiddenFeatures::hideVirtualWebcamsSection() const
{
    return m_config.uiHidden[HideVirtualWebcamsSection];
}

bool HiddenFeatures::hideFullScreenButton() const
{
    return m_config.uiHidden[HideFullScreenButton];
}

bool HiddenFeatures::hideVideoOverlay() const
{
    return m_config.uiHidden[HideVideoOverlay];
}

bool HiddenFeatures::hideCursorTool() const
{
    return m_config.uiHidden[HideCursorTool];
}

bool HiddenFeatures::disableInstantMessaging() const
{
    return m_config.uiHidden[DisableInstantMessaging];
}

bool HiddenFeatures::hideSocialLogin() const
{
    return m_config.uiHidden[HideSocialLogin];
}

bool HiddenFeatures::hideAutoStartOption() const
{
    return m_config.uiHidden[HideAutoStartOption];
}

bool HiddenFeatures::hideSmallerMinimumWindowSizeOption() const
{
    return m_config.uiHidden[HideSmallerMinimumWindowSizeOption];
}

bool HiddenFeatures::hideHtmlNotificationOption() const
{
    return m_config.uiHidden[HideHtmlNotificationOption];
}

bool HiddenFeatures::hideUpdateNotificationOption() const
{
    return m_config.uiHidden[HideUpdateNotificationOption];
}

bool HiddenFeatures::hideVideoQualitySettings() const
{
    return m_config.uiHidden[HideVideoQualitySettings];
}

} // namespace core::feature

/*
 * Declares the read-only questions the program asks about hidden or disabled interface parts, and
 * the class that answers them from a configuration. Callers work through the abstract interface,
 * so they depend neither on the table behind the answers nor on where the flags come from. A new
 * flag needs a pure virtual here, an override in the concrete class and a definition that reads
 * its own uiHidden entry; without the override the concrete class becomes abstract and can no
 * longer be created.
 */
#pragma once

#include "libcore/feature/config.h"

namespace core::feature {

class IHiddenFeatures
{
public:
    // Virtual, so that deleting an implementation through a pointer to the interface runs the
    // right destructor.
    virtual ~IHiddenFeatures() = default;
    // The methods from here on are const and take no arguments: true means the part is hidden or
    // disabled, false that it stays available.
    virtual bool hideAudioPanel() const = 0;
    virtual bool disableChromakey() const = 0;
    virtual bool hideClockPanel() const = 0;
    virtual bool hideEffectPanel() const = 0;
    virtual bool hideLowerThirdPanel() const = 0;
    virtual bool hideGalleryPanel() const = 0;
    virtual bool hideColorAdjustment() const = 0;
    virtual bool hideVideoPlaylist() const = 0;
    virtual bool disableGlobalMute() const = 0;
    virtual bool disableMuteVideoLayer() const = 0;
    virtual bool disableMuteVideoPreset() const = 0;
    virtual bool hideAudioSettingsTab() const = 0;
    virtual bool hideIpCameraSettingsTab() const = 0;
    virtual bool hideRtmpStreamingSettingsTab() const = 0;
    virtual bool hideNetworkSettingsTab() const = 0;
    virtual bool hideRtmpButton() const = 0;
    virtual bool hideRecordButton() const = 0;
    virtual bool hideScreenshotButton() const = 0;
    virtual bool disableMicrophones() const = 0;
    virtual bool hideVirtualWebcamsSection() const = 0;
    virtual bool hideFullScreenButton() const = 0;
    virtual bool hideVideoOverlay() const = 0;
    virtual bool hideCursorTool() const = 0;
    virtual bool disableInstantMessaging() const = 0;
    virtual bool hideSocialLogin() const = 0;
    virtual bool hideAutoStartOption() const = 0;
    virtual bool hideSmallerMinimumWindowSizeOption() const = 0;
    virtual bool hideHtmlNotificationOption() const = 0;
    virtual bool hideUpdateNotificationOption() const = 0;
    virtual bool hideVideoQualitySettings() const = 0;
};

// The implementation backed by a configuration. It adds no state beyond its own copy of it and has
// no setter, so other flags need a new object.
class HiddenFeatures : public IHiddenFeatures
{
public:
    // Explicit, so that a Config is not silently turned into a feature object where one is
    // expected.
    explicit HiddenFeatures(Config const& config);

    bool hideAudioPanel() const override;
    bool disableChromakey() const override;
    bool hideClockPanel() const override;
    bool hideEffectPanel() const override;
    bool hideLowerThirdPanel() const override;
    bool hideGalleryPanel() const override;
    bool hideColorAdjustment() const override;
    bool hideVideoPlaylist() const override;
    bool disableGlobalMute() const override;
    bool disableMuteVideoLayer() const override;
    bool disableMuteVideoPreset() const override;
    bool hideAudioSettingsTab() const override;
    bool hideIpCameraSettingsTab() const override;
    bool hideRtmpStreamingSettingsTab() const override;
    bool hideNetworkSettingsTab() const override;
    bool hideRtmpButton() const override;
    bool hideRecordButton() const override;
    bool hideScreenshotButton() const override;
    bool disableMicrophones() const override;
    bool hideVirtualWebcamsSection() const override;
    bool hideFullScreenButton() const override;
    bool hideVideoOverlay() const override;
    bool hideCursorTool() const override;
    bool disableInstantMessaging() const override;
    bool hideSocialLogin() const override;
    bool hideAutoStartOption() const override;
    bool hideSmallerMinimumWindowSizeOption() const override;
    bool hideHtmlNotificationOption() const override;
    bool hideUpdateNotificationOption() const override;
    bool hideVideoQualitySettings() const override;

private:
    // A value and not a reference: the answers do not depend on the lifetime of the constructor's
    // argument.
    Config m_config;
};

} // namespace core::feature

#pragma once

#include "libcore/settings/types/live_renderer_mode.h"
#include "libcore/settings/types/resolution.h"
#include "libcore/settings/types/source_type.h"

#include <QList>
#include <QObject>

#include <cstdint>
#include <memory>

namespace core::settings {

// Options of the video engine, kept in the store object "video". The frame rate, the preview antialiasing and the
// native-size switches (the layers' automatic fit reads them while drawing) may be read on any thread while the UI
// changes them; every other value belongs to the UI thread.
class Video : public QObject
{
    Q_OBJECT

public:
    Video();
    ~Video() override;

    // 1280x720 is always enabled. Setting a type outside the resolution table throws std::invalid_argument;
    // asking for one gives false.
    bool isResolutionEnabled(core::video::resolution::Type type) const;
    void setResolutionEnabled(core::video::resolution::Type type, bool enabled);

    // One of allowedFPSList(); other rates are ignored.
    unsigned char fps() const;
    void setFps(unsigned char fps);
    QList<std::uint8_t> allowedFPSList() const;

    bool isLivePreviewAntialiasingEnabled() const;
    void enableLivePreviewAntialiasing(bool enabled);

    bool isSourceNativeSizeEnabled() const;
    void enableSourceNativeSize(bool enabled);
    // Setting a type outside the enumeration throws std::invalid_argument; asking for one gives false.
    bool isSourceNativeSizeEnabledForType(core::video::source::info::Type type) const;
    void enableSourceNativeSizeForType(core::video::source::info::Type type, bool enabled);

    bool isNativeSizeWarningEnabled() const;
    void enableNativeSizeWarning(bool enabled);
    bool isNativeSizeWarningEnabledForType(core::video::source::info::Type type) const;
    void enableNativeSizeWarningForType(core::video::source::info::Type type, bool enabled);

    // A mode outside core::video::enumLiveRendererModes() throws std::invalid_argument.
    core::video::LiveRendererMode liveRendererMode() const;
    void setLiveRendererMode(core::video::LiveRendererMode mode);

    bool isAutoPlayVideoFileWhenSwitchOnEnabled() const;
    void enableAutoPlayVideoFileWhenSwitchOn(bool enabled);
    bool isAutoPlayVideoFileFromBeginEnabled() const;
    void enableAutoPlayVideoFileFromBegin(bool enabled);
    bool isAutoPauseVideoFileWhenSwitchOffEnabled() const;
    void enableAutoPauseVideoFileWhenSwitchOff(bool enabled);

    bool autoTurnOnTitle() const;
    void setAutoTurnOnTitle(bool allowed);

    bool rotateVerticalVideoWhenDriverIsHorizontal() const;
    void setRotateVerticalVideoWhenDriverIsHorizontal(bool rotate);

signals:
    void resolutionEnabledChanged(core::video::resolution::Type resolutionType, bool enabled);
    void fpsChanged(uint8_t fps);
    void livePreviewAntialiasingChanged(bool enabled);
    void sourceNativeSizeChanged(bool isEnabled);
    void sourceNativeSizeChangedForType(core::video::source::info::Type type, bool enabled);
    void nativeSizeWarningChanged(bool enabled);
    void nativeSizeWarningChangedForType(core::video::source::info::Type type, bool enabled);
    void liveRendererModeChanged();
    void autoPlayVideoFileWhenSwitchOnChanged(bool enabled);
    void autoPlayVideoFileFromBeginChanged(bool enabled);
    void autoPauseVideoFileWhenSwitchOffChanged(bool enabled);
    void autoTurnOnTitleOptionChanged(bool allowed);
    void rotateVerticalVideoWhenDriverIsHorizontalChanged(bool rotate);

private:
    struct Impl;
    std::unique_ptr<Impl> d;
};

} // namespace core::settings

#pragma once

#include "libcore/settings/types/render_type.h"
#include "ui/settings/view/general/view_model.h"

#include <QString>
#include <list>

namespace ui::settings::view::general {

// What the General page shows, as its presenter fills it. Each operation only shows the value: nothing is stored,
// nothing reported back. An operation on a control the page does not have does nothing.
class ISettingsPage
{
public:
    virtual void setLanguage(int language) = 0;
    virtual void setIsRightToLeftTextEnabled(bool enabled) = 0;
    virtual void setUseDarkTheme(bool enabled) = 0;
    // 0 none (no status shown), 1 a hardware back-end was chosen but the engine runs in software, otherwise the
    // render type the engine runs on (2 OpenGL, 5 Vulkan).
    virtual void setAccelerationStatus(int status) = 0;
    virtual void setVideoRenderType(core::video::RenderType type) = 0;
    // The device of that name, the default entry when none has it.
    virtual void setVideoRenderingDevice(QString const& device) = 0;
    virtual void setAutoStartEnabled(bool enabled) = 0;
    virtual void setRenderWhileHidden(bool enabled) = 0;
    virtual void setShowOverlayWhenHiddenEnabled(bool enabled) = 0;
    virtual void setEnableSmallerMinimumWindowSize(bool enabled) = 0;
    virtual void setAsynchronousTransmission(bool enabled) = 0;
    virtual void setGpuBuffersCountEnabled(bool enabled) = 0;
    virtual void setGpuBuffersCount(int count) = 0;
    virtual void setEnableNotificationAboutNewVersion(bool enabled) = 0;
    virtual void setHtmlNotificationsEnabled(bool enabled) = 0;
    virtual void setForceDriverOutputResolution(bool enabled) = 0;
    virtual void setVirtualWebcamList(std::list<viewmodel::VirtualWebcamDesc> const& webcams) = 0;
    // Asks the user to accept a restart of the program; true when accepted.
    virtual bool confirmRestart() = 0;

protected:
    ~ISettingsPage() = default;
};

} // namespace ui::settings::view::general

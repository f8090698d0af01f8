#pragma once

#include "libcore/settings/types/render_type.h"

#include <QString>
#include <memory>

namespace core::facade {
class Facades;
}
namespace core::feature {
class IHiddenFeatures;
}
namespace ui::settings {
class Settings;
}

namespace ui::settings::view::general {

class ISettingsPage;

// The General page's logic: fills the page from the settings, stores what the user chooses, follows changes made
// elsewhere for the values listed in the constructor, and restarts the program when the stored render back-end
// or device changes. A null facade or settings object stores nothing and shows the defaults.
class SettingsPagePresenter
{
public:
    SettingsPagePresenter(ISettingsPage* view, core::facade::Facades* core, ui::settings::Settings* uiSettings,
                          core::feature::IHiddenFeatures const* hidden);
    ~SettingsPagePresenter();

    // Shows every stored value on the page.
    void initValues();

    void setLanguage(int language);
    void setIsRightToLeftTextEnabled(bool enabled);
    // Loads the standard night theme, or the day one.
    void setUseDarkTheme(bool enabled);
    bool haveAutoStartOption() const;
    void setAutoStartEnabled(bool enabled);
    void setRenderWhileHidden(bool enabled);
    bool haveShowOverlayWhenHiddenOption() const;
    void setShowOverlayWhenHiddenEnabled(bool enabled);
    bool haveSmallerMinimumWindowSizeOption() const;
    void setEnableSmallerMinimumWindowSize(bool enabled);
    void setAsynchronousTransmission(bool enabled);
    // Both ask the user to accept a restart, also for the value stored; declined, the page shows the stored one
    // again and nothing is stored.
    void setVideoRenderType(core::video::RenderType type);
    void setVideoRenderingDevice(QString const& device);
    // Not with the software back-end (or OpenGL) stored.
    bool haveVideoRenderingDeviceOption() const;
    void setGpuBuffersCount(int count);
    bool haveAutoUpdateNotificationOption() const;
    void setEnableNotificationAboutNewVersion(bool enabled);
    bool haveHTMLNotificationOption() const;
    void setHtmlNotificationsEnabled(bool enabled);
    bool haveVirtualWebcamsSection() const;
    void setForceDriverOutputResolution(bool enabled);
    // One entry: the stored camera name.
    void reloadVirtualWebcamsList();

private:
    class Impl;
    std::unique_ptr<Impl> d;
};

} // namespace ui::settings::view::general

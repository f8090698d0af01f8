#pragma once

#include "ui/helpers/widget_impl_base.h"

namespace core::facade {
class Settings;
}
namespace ui {
class Application;
}
namespace ui::common {
class ColorTable;
namespace theme {
class Theme;
}
} // namespace ui::common
namespace ui::controls::tabs {
class ComboTabButtonText;
}

namespace ui::video {

// The behaviour of a quality item: the resolution as the major and " • <fps>" as the minor text of a combo tab
// button, following the settings facade, and the drop-down menu of frame rates and resolutions. The item's owner
// keeps this object (it has no Qt parent) and deletes it before the item.
class QualityItem : public WidgetImplBase
{
    Q_OBJECT

public:
    // Connects the facade's outputFrameRateChanged() and resolutionChanged() and the item's showContextContent(),
    // and fills both texts once. Without a facade the item stays empty and offers no menu. "Customize" opens the
    // video settings in the application's main window; without the application (null) or its window it does
    // nothing.
    QualityItem(controls::tabs::ComboTabButtonText* item, core::facade::Settings* settings,
                ui::Application* application);
    ~QualityItem() override;

    controls::tabs::ComboTabButtonText* item() const;

public slots:
    void updateResolution();
    void updateFPS();
    // Builds the menu from the present settings and runs it under the item's right edge until it closes.
    void showQualityMenu();
    void fpsTriggered();
    void resolutionTriggered();
    void resolutionTriggeredCustomize();

private:
    controls::tabs::ComboTabButtonText* owner;
    core::facade::Settings* settings;
    ui::Application* application;
};

// The background colours of the quality and full-screen buttons: the middle background at rest, the controls'
// hover and pressed colours, the dark background when disabled, and the accent for state id 1.
common::ColorTable outputButtonColors(common::theme::Theme const& theme);

} // namespace ui::video

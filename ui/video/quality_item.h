#pragma once

#include "ui/helpers/widget_impl_base.h"

namespace core::video {
class ICore;
}
namespace ui::controls::tabs {
class ComboTabButtonText;
}

namespace ui::video {

// The behaviour of a quality item: the resolution as the major and " • <fps>" as the minor text of a combo tab
// button, following the video core, and the drop-down menu of frame rates and resolutions. The item's owner keeps
// this object (it has no Qt parent) and deletes it before the item.
class QualityItem : public WidgetImplBase
{
    Q_OBJECT

public:
    // Connects the video core's fpsUpdated() and resolutionTypeChanged() and the item's showContextContent(), and
    // fills both texts once.
    QualityItem(controls::tabs::ComboTabButtonText* item, core::video::ICore* videoCore);
    ~QualityItem() override;

    controls::tabs::ComboTabButtonText* item() const;
    core::video::ICore* videoCore() const;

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
    core::video::ICore* core;
};

} // namespace ui::video

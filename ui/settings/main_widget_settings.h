#pragma once

#include "ui/coach_popups/coach_popup_id.h"
#include "ui/common/app_settings/app_settings_object.h"

#include <QObject>

#include <memory>

namespace ui::settings {

// Which panels of the main window are shown, how the live view splits its height, whether the tool strip over the
// live view is out and which hints were seen, kept across runs as a child of the interface's root state. A stored
// value of the wrong type reads as the default, so a damaged store shows every panel rather than hiding one for good.
class MainWidgetSettings : public QObject, public ui::common::AppSettingsObject
{
    Q_OBJECT

public:
    explicit MainWidgetSettings(QObject* parent = nullptr);
    ~MainWidgetSettings() override;

    // A panel setter that changes its value stores it, saves this object and emits the field's signal; the same
    // value again does nothing.
    bool scenePanelShown() const;
    void setScenePanelShown(bool shown);
    bool layerPanelShown() const;
    void setLayerPanelShown(bool shown);
    bool settingsPanelShown() const;
    void setSettingsPanelShown(bool shown);
    bool videoCallsPanelShown() const;
    void setVideoCallsPanelShown(bool shown);

    // The share of the live view's height given to the upper part, 0.7 by default. A new ratio within 0.0001 of a
    // positive current one is ignored, so that dragging does not write on every pixel; others are saved at once.
    double getSplittingManagerSizeRatio() const;
    void setSplittingManagerSizeRatio(double ratio);

    // The tool strip at the right of the live view: out or folded away (the default). A change is saved at once.
    bool isVideoToolBarExpanded() const;
    void setVideoToolBarExpanded(bool expanded);

    // The hints the user has seen; a hint marked seen is saved at once and never shows again.
    bool isCoachPopupViewed(ui::coach_popups::CoachPopupId id) const;
    void markCoachPopupAsViewed(ui::coach_popups::CoachPopupId id);
    // Every hint the program knows, also those never shown.
    void markAllCoachPopupViewed();

    void loadFromSettings() override;
    bool saveToSettings(bool full) override;

signals:
    void scenePanelShownChanged();
    void layerPanelShownChanged();
    void settingsPanelShownChanged();
    void videoCallsPanelShownChanged();
    void videoVideoToolBarExpandedChanged();

private:
    struct Impl;
    std::unique_ptr<Impl> d;
};

} // namespace ui::settings

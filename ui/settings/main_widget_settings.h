#pragma once

#include "ui/common/app_settings/app_settings_object.h"

#include <QObject>

#include <memory>

namespace ui::settings {

// Which panels of the main window are shown and how the live view splits its height, kept across runs as a child
// of the interface's root state. A stored value of the wrong type reads as the default, so a damaged store shows
// every panel rather than hiding one for good.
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

    void loadFromSettings() override;
    bool saveToSettings(bool full) override;

signals:
    void scenePanelShownChanged();
    void layerPanelShownChanged();
    void settingsPanelShownChanged();
    void videoCallsPanelShownChanged();

private:
    struct Impl;
    std::unique_ptr<Impl> d;
};

} // namespace ui::settings

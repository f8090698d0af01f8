#pragma once

#include <QObject>
#include <QString>

#include <memory>

class QWidget;

namespace ui::common::theme {
class Theme;
}
namespace ui::helpers::mac {
class CocoaFlatButton;
class CocoaTooltipedView;
} // namespace ui::helpers::mac

namespace ui::main {

// What the information panel's presenter drives: the alert button with its three states, the strip with the frame
// rate, CPU and memory texts, and the pointer-over flag of the alert button.
class IInfoPanelView : public QObject
{
    Q_OBJECT

public:
    explicit IInfoPanelView(QObject* parent = nullptr) : QObject(parent) {}
    ~IInfoPanelView() override = default;

    virtual void setNormalState() = 0;
    virtual void setAlarmState() = 0;
    virtual void setCriticalState() = 0;
    // The frame rate, CPU and memory texts, without their labels.
    virtual void updateInfo(QString const& fps, QString const& cpu, QString const& ram) = 0;
    virtual bool isShownState() const = 0;
    virtual void showState() = 0;
    virtual void hideState() = 0;
    virtual bool isShownInfoPanel() const = 0;
    virtual void showInfoPanel() = 0;
    virtual void hideInfoPanel() = 0;
    virtual void updateTheme() = 0;
    virtual void retranslateUI() = 0;

signals:
    void hovered(bool isHovered);
    void clicked();
};

class InfoPanelWidget;

// The information panel as the window header shows it: the alert button with the "info" icon of the alert state
// and its balloon, and the strip beside it. The alert button and its balloon live in the balloon view
// (getAlertBalloonWidget()), which the header places; the strip is placed right of it.
class InfoPanelView : public IInfoPanelView
{
    Q_OBJECT

public:
    // The views are made without a parent; the header adopts them. The theme is the header's (normally the dark
    // one); mainWindow is the window the strip belongs to.
    InfoPanelView(std::shared_ptr<ui::common::theme::Theme> theme, QWidget* mainWindow);
    ~InfoPanelView() override;

    void setNormalState() override;
    void setAlarmState() override;
    void setCriticalState() override;
    void updateInfo(QString const& fps, QString const& cpu, QString const& ram) override;
    bool isShownState() const override;
    void showState() override;
    void hideState() override;
    bool isShownInfoPanel() const override;
    void showInfoPanel() override;
    void hideInfoPanel() override;
    void updateTheme() override;
    void retranslateUI() override;

    // 0 normal, 1 alarm (has exceeded), 2 critical (is reaching).
    int getCurrentState() const;
    ui::helpers::mac::CocoaFlatButton* getInfoPanelButton() const;
    InfoPanelWidget* getInfoPanelWidget() const;
    ui::helpers::mac::CocoaTooltipedView* getAlertBalloonWidget() const;
    void updateSvgRasterOptions();

private:
    class Impl;
    Impl* d;
};

} // namespace ui::main

#pragma once

#include "ui/controls/simple_colored_widget.h"

#include <QSize>
#include <QString>

#include <memory>

class QPainter;
class QRect;

namespace ui::common::theme {
class Theme;
}

namespace ui::main {

// The strip of the information panel: "FPS n", "CPU n%" and "RAM n", each after a dot, on the header's lit colour.
class InfoPanelWidget : public ui::controls::SimpleColoredWidget
{
    Q_OBJECT

public:
    // An empty theme follows the application's current theme. height is in points.
    InfoPanelWidget(std::shared_ptr<ui::common::theme::Theme> theme, QWidget* parent, int height);
    ~InfoPanelWidget() override;

    void updateInfo(QString const& fps, QString const& cpu, QString const& ram);
    void showInfoPanel();
    void hideInfoPanel();
    bool isShownInfoPanel() const;
    void updateVisibilityOnCreation();
    // The width of sizeHint() and the larger of its height and the present height.
    QSize recomendedSize() const;
    // Paints the strip into rect, as the widget shows it.
    void draw(QPainter* painter, QRect const& rect);
    void retranslateUI();
    void updateTheme();

private:
    struct Impl;
    std::unique_ptr<Impl> d;
};

} // namespace ui::main

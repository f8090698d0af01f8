#pragma once

#include "ui/controls/base_button.h"

#include <memory>

class QBrush;
class QColor;
class QPainter;

namespace ui::common {
class ColorTable;
class SvgIcon;
} // namespace ui::common

namespace ui::controls::tabs {

// The button tab bars are made of: a fill per button state, an optional icon drawn centred, a small round check
// mark in the top right corner and a balloon tooltip beside the button while the pointer is over it. Being
// selected maps onto one of two button state ids; everything else that tells the states apart is in the owner's
// colour table and in the icon. It has no preferred size of its own: owners give it a fixed size.
class TabButton : public BaseButton
{
public:
    // The icon is a ":" resource path or a theme icon name, drawn with the current theme.
    TabButton(QString const& iconPath, Qt::Edge const& tooltipEdge, QWidget* parent = nullptr);
    // Without an icon, for buttons that show their content with child widgets.
    TabButton(Qt::Edge const& tooltipEdge, QWidget* parent = nullptr);
    ~TabButton() override;

    void select();
    void deselect();
    bool isSelected() const;

    void setChecked(bool checked);
    bool isChecked() const;

    // Both the button's and the icon's state ids for the unselected and the selected look.
    virtual void setStateIDs(int unselectedId, int selectedId);

    void setOnToolTip(QString const& text);
    // Nothing for a button built without an icon.
    void setIconPath(QString const& path);

    virtual void setBackgroundColors(common::ColorTable const& colors);
    virtual common::ColorTable backgroundColors() const;

    void setCheckColor(QColor const& color);
    QBrush checkMarkBrush() const;
    // In design points: the check mark's gap to the top and right edges, and its radius.
    int checkMarkOffset() const;
    int checkMarkRadius() const;
    virtual void drawCheckMark(QPainter& painter, QRect const& rect);

    // Called after every change of the selected flag.
    virtual void selectStatusChanged(bool selected);
    // Null for a button built without an icon.
    virtual common::SvgIcon* getIcon();

protected:
    void onStateChanged(common::State const& state) override;

    void enterEvent(QEvent* event) override;
    void leaveEvent(QEvent* event) override;
    void paintEvent(QPaintEvent* event) override;
    void showEvent(QShowEvent* event) override;
    void hideEvent(QHideEvent* event) override;

private:
    class Impl;
    std::unique_ptr<Impl> d;
};

} // namespace ui::controls::tabs

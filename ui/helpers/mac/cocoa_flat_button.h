#pragma once

#include <QWidget>

#include <functional>
#include <memory>

class QRect;
class QSize;

namespace ui::common {
class ColorTable;
class State;
enum class VisualState : int;
struct SVGRasterOptions;
namespace theme {
class Theme;
}
} // namespace ui::common

namespace ui::helpers::mac {

// A clickable icon button of the window header, drawn from a theme icon with hover and press looks and an
// optional background colour that moves with the state. The state id, chosen by the owner, picks the icon's and
// the background's colour set. A press that is released outside the button is no click.
class CocoaFlatButton : public QWidget
{
    Q_OBJECT

public:
    explicit CocoaFlatButton(QWidget* parent = nullptr);
    ~CocoaFlatButton() override;

    int activatedStateID() const;
    void setActivatedStateID(int id);

    QString iconPath() const;
    // The first path makes the icon, from the kept theme (or the current one), in the button's present state;
    // later paths load into the same icon.
    void setIconPath(QString const& path);

    ui::common::SVGRasterOptions svgRasterOptions() const;
    void setSvgRasterOptions(ui::common::SVGRasterOptions const& options);

    ui::common::ColorTable backgroundColors() const;
    // While the background is on, it jumps to the table's colour for the present state.
    void setBackgroundColors(ui::common::ColorTable const& colors);
    bool backgroundEnabled() const;
    void setBackgroundEnabled(bool enabled);

    // For icons made later; an icon that exists keeps its theme.
    void setTheme(std::shared_ptr<ui::common::theme::Theme> theme);

    bool hovered() const;
    void setHovered(bool hovered);
    bool pressed() const;
    void setPressed(bool pressed);

    ui::common::State currentState() const;
    ui::common::VisualState calculateVisualState() const;
    QColor currentBackgroundColor() const;
    // Where the icon is drawn: its recommended size, centred in the button.
    QRect iconViewFrame() const;
    // The icon's recommended size; empty without an icon.
    QSize recommendedSize() const;
    QSize fittingSize() const;
    QSize sizeHint() const override;

    std::function<void()> clickHandler() const;
    void setClickHandler(std::function<void()> handler);
    // Called after every state change that the icon follows.
    std::function<void()> stateChanged() const;
    void setStateChanged(std::function<void()> handler);

protected:
    void enterEvent(QEvent* event) override;
    void leaveEvent(QEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;
    void paintEvent(QPaintEvent* event) override;

private:
    struct Impl;
    std::unique_ptr<Impl> d;
};

} // namespace ui::helpers::mac

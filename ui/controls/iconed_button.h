#pragma once

#include "ui/controls/base_button.h"

#include <memory>

class QMargins;
class QString;

namespace ui::common {
class ColorTable;
class State;
enum class SVGIconAnimationType;
namespace theme {
class Theme;
}
} // namespace ui::common

namespace ui::controls {

// The icon button: a multi-state icon over an optional rounded background, both following the button's state. The
// background is drawn only once an icon size is set; the icon then sits centred at that size.
class IconedButton : public BaseButton
{
    Q_OBJECT

public:
    // The identifier is a theme icon name or a resource path beginning with ":". Without a theme the icon is made
    // by the current one; without a state id the button starts in id 0.
    IconedButton(QString const& icon, QWidget* parent = nullptr);
    IconedButton(QString const& icon, std::shared_ptr<common::theme::Theme> theme, QWidget* parent = nullptr);
    IconedButton(QString const& icon, int stateId, QWidget* parent = nullptr);
    IconedButton(QString const& icon, int stateId, std::shared_ptr<common::theme::Theme> theme,
                 QWidget* parent = nullptr);
    ~IconedButton() override;

    // State changes glide (on by default) or jump.
    void enableAnimation();
    void disableAnimation();

    int stateCount() const;
    bool hasIcon() const;
    // A new icon with a valid recommended size fixes the button's size to it.
    void setIconPath(QString const& icon);
    void setSVGIconAnimation(common::SVGIconAnimationType type);
    // Takes effect at the next repaint.
    void setIconSize(QSize const& size);
    // The shown background jumps to the table's colour of the present state.
    void setBackgroundColor(common::ColorTable const& colors);
    // In points; takes effect at the next repaint.
    void setBorderRadius(double radius);

    // The themed tool tip replaces Qt's own; it shows while the pointer is over the button. Without an edge the
    // present tool tip keeps its edge (the bottom one for the first).
    void setToolTip(QString const& text);
    void setToolTip(QString const& text, Qt::Edge const& edge);
    void setToolTipMargins(QMargins const& margins);

    QSize sizeHint() const override;
    QSize minimumSizeHint() const override;

protected:
    void paintEvent(QPaintEvent* event) override;
    void showEvent(QShowEvent* event) override;
    void hideEvent(QHideEvent* event) override;
    void onStateChanged(common::State const& state) override;

private:
    class Impl;
    std::unique_ptr<Impl> d;
};

} // namespace ui::controls

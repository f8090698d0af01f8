#pragma once

#include <QWidget>

#include <memory>

namespace ui::common {
class State;
class SvgIcon;
enum class SVGIconAnimationType;
namespace theme {
class Theme;
}
} // namespace ui::common

namespace ui::controls {

// A small widget showing one icon (ui::common::SvgIcon) at its recommended size, in the state set on it. It takes
// no mouse input, so clicks reach the widget beneath it.
class SvgIconWidget : public QWidget
{
public:
    SvgIconWidget(QString const& path, std::shared_ptr<ui::common::theme::Theme> theme, QWidget* parent);
    SvgIconWidget(QString const& path, QWidget* parent);
    explicit SvgIconWidget(QWidget* parent = nullptr);
    ~SvgIconWidget() override;

    // An empty path removes the icon; the animation type carries over to the new icon.
    void setPath(QString const& path);

    ui::common::State state() const;
    void setState(ui::common::State const& state);
    void transToState(ui::common::State const& state);
    int availableStateCount() const;
    void finishAnimation();
    void setRotation(double degrees);
    void setSvgAnimationType(ui::common::SVGIconAnimationType type);
    // The icon shown; null while the widget has none.
    ui::common::SvgIcon* icon() const;

    QSize sizeHint() const override;
    QSize minimumSizeHint() const override;

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    class Impl;
    std::unique_ptr<Impl> d;
};

} // namespace ui::controls

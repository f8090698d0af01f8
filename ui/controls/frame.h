#pragma once

#include <QWidget>

#include <memory>

class QColor;

namespace ui::common {
class ColorTable;
class State;
} // namespace ui::common

namespace ui::controls {

// A plain container that paints a rounded, optionally bordered background whose colours glide with the pointer's
// hover and press. Its children are laid out by whoever fills it.
class Frame : public QWidget
{
    Q_OBJECT
public:
    explicit Frame(QWidget* parent = nullptr);
    ~Frame() override;

    void setBorderColors(ui::common::ColorTable const& colors);
    void setBackgroundColors(ui::common::ColorTable const& colors);
    ui::common::ColorTable borderColors() const;
    ui::common::ColorTable backgroundColors() const;
    QColor currentBorderColor() const;
    QColor currentBackgroundColor() const;

    void setBorderEnabled(bool enabled);
    bool isBorderEnabled() const;
    void setBorderWidth(double width);
    double borderWidth() const;
    void setBorderRadius(double radius);
    double borderRadius() const;

    // Both colours jump to the state.
    void setState(ui::common::State const& state);
    // Both colours glide to the state over the milliseconds.
    void transToState(ui::common::State const& state, int durationMs);
    // The glide used when the frame follows the pointer by itself.
    void setTransitionDuration(int durationMs);
    // The state id shown from now on, with the visual state the pointer gives.
    void activateState(int id);

signals:
    void borderColorChanged();
    void backgroundColorChanged();
    void borderWidthChanged();
    void borderRadiusChanged();
    void borderEnabled(bool isEnabled);

protected:
    void mousePressEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;
    void enterEvent(QEvent* event) override;
    void leaveEvent(QEvent* event) override;
    void changeEvent(QEvent* event) override;
    void paintEvent(QPaintEvent* event) override;

private:
    struct Impl;
    std::unique_ptr<Impl> d;
};

} // namespace ui::controls

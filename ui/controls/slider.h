#pragma once

#include "ui/common/state.h"

#include <QSlider>

#include <memory>

class QSizeF;

namespace ui::common::theme {
class Theme;
}

namespace ui::controls {

// The slider of the whole interface: a thin track with rounded ends, an optional coloured part from a start point
// to the handle, and a round handle (or an icon) that grows on hover and press. A horizontal slider can show the
// four marks "Off", "Low", "Medium" and "High" under its track, and any slider can carry a balloon with its tool
// tip that follows the handle. Range, value, keys and wheel are those of QAbstractSlider.
class Slider : public QSlider
{
    Q_OBJECT

public:
    // Without a theme the slider follows the current one; without an icon it draws a round handle.
    explicit Slider(bool withTooltip = false, bool withLabels = false, QWidget* parent = nullptr);
    Slider(Qt::Orientation orientation, bool withTooltip = false, bool withLabels = false, QWidget* parent = nullptr);
    Slider(QString const& handleIconPath, Qt::Orientation orientation, bool withTooltip = false,
           bool withLabels = false, QWidget* parent = nullptr);
    Slider(std::shared_ptr<ui::common::theme::Theme> theme, bool withTooltip = false, bool withLabels = false,
           QWidget* parent = nullptr);
    Slider(std::shared_ptr<ui::common::theme::Theme> theme, Qt::Orientation orientation, bool withTooltip = false,
           bool withLabels = false, QWidget* parent = nullptr);
    Slider(std::shared_ptr<ui::common::theme::Theme> theme, QString const& handleIconPath, Qt::Orientation orientation,
           bool withTooltip = false, bool withLabels = false, QWidget* parent = nullptr);
    ~Slider() override;

    void setColorizeSubTrack(bool colorize);
    // Where the coloured part of the track begins, as a fraction of the track (0 at its start, 1 at its end).
    void setStartSubTrackPoint(double fraction);
    // In pixels, not scaled by the screen's DPI.
    void setTrackWidth(int width);
    // The handle's size when normal, hovered and pressed.
    void setHandleStatesSize(QSizeF const& normal, QSizeF const& hover, QSizeF const& pressed);

    // The value as a fraction of the range.
    double valueF() const;
    void setValueF(double fraction);

    ui::common::VisualState visualState() const;
    bool hasTooltip() const;

    QSize sizeHint() const override;
    QSize minimumSizeHint() const override;

signals:
    void changedState(ui::common::VisualState state);
    void mouseLeavedSlider(QEvent* event);

protected:
    bool event(QEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;
    void enterEvent(QEvent* event) override;
    void leaveEvent(QEvent* event) override;
    void paintEvent(QPaintEvent* event) override;
    void showEvent(QShowEvent* event) override;
    void hideEvent(QHideEvent* event) override;

private:
    class Impl;
    std::unique_ptr<Impl> d;
};

} // namespace ui::controls

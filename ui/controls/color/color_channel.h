#pragma once

#include <QWidget>

#include <memory>

namespace ui::controls {

enum class ColorChannelType
{
    // The hue, always at full saturation and value.
    Hue = 0,
    Alpha = 1,
};

// A thin slider that edits one channel of a colour. A left press and the release report the colour as final, every
// move in between as intermediate, so that a listener can preview while dragging and commit once.
class ColorChannel : public QWidget
{
    Q_OBJECT

public:
    ColorChannel(ColorChannelType type, QWidget* parent = nullptr);
    ~ColorChannel() override;

    ColorChannelType type() const;

    // Emits nothing.
    void setCurrentColor(QColor const& color);
    QColor currentColor() const;
    // Hue: -1 unless the colour has full saturation and value and a hue; otherwise the hue from 0 to 1. Alpha: the
    // alpha from 0 to 1.
    double currentValue() const;

signals:
    void colorChanged(QColor const& color, bool intermediate);

protected:
    void mousePressEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;
    void paintEvent(QPaintEvent* event) override;

private:
    class Impl;
    std::unique_ptr<Impl> d;
};

} // namespace ui::controls

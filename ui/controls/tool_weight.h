#pragma once

#include <QWidget>

#include <memory>

namespace ui::controls {

// Picks a stroke weight from a range by dragging a round thumb along a wedge: a point at the left and a half-disc
// as high as the track at the right, so the track itself shows thin to thick.
class ToolWeight : public QWidget
{
    Q_OBJECT

public:
    explicit ToolWeight(QWidget* parent = nullptr);
    ~ToolWeight() override;

    // Kept inside the range; ignored while the user drags the thumb.
    void setWeight(double weight);
    double weight() const;
    void setRange(double minimum, double maximum);
    void getRange(double* minimum, double* maximum) const;

    void setBorderEnabled(bool enabled);
    bool isBorderEnabled() const;
    void setBorderColor(QColor const& color);
    QColor borderColor() const;
    void setThumbColor(QColor const& color);
    QColor thumbColor() const;

signals:
    // Only for the user's picks, not for setWeight or setRange.
    void weightPicked(double weight);

protected:
    void mousePressEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;
    void enterEvent(QEvent* event) override;
    void leaveEvent(QEvent* event) override;
    void paintEvent(QPaintEvent* event) override;

private:
    class Impl;
    std::unique_ptr<Impl> d;
};

} // namespace ui::controls

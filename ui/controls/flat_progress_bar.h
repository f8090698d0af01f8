#pragma once

#include <QWidget>

class QColor;

namespace ui::controls {

// A flat horizontal bar that shows a value between a minimum and a maximum as a coloured part on a plain
// background. The user can also drag along it to choose a value, as on a simple seek bar: the value follows the
// pointer while the button is held and is reported when it is released.
class FlatProgressBar : public QWidget
{
    Q_OBJECT

public:
    explicit FlatProgressBar(QWidget* parent = nullptr);
    ~FlatProgressBar() override;

    // Takes effect at the next repaint.
    void setRange(float minimum, float maximum);
    // Stored as given, outside the range too.
    void setValue(float value);
    float value() const;
    // Take effect at the next repaint.
    void setLineColor(QColor const& color);
    void setBackColor(QColor const& color);

signals:
    // isUiTriggered is true when the user chose the value with the mouse, false when setValue() set it.
    void valueChanged(bool isUiTriggered, float value);

protected:
    void mousePressEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;
    void paintEvent(QPaintEvent* event) override;

private:
    struct Impl;
    Impl* d;
};

} // namespace ui::controls

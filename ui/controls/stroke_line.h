#pragma once

#include <QColor>
#include <QWidget>

namespace ui::controls {

// One straight line of a thickness and colour along a side or the middle of the widget, chosen by the alignment:
// a left, right or horizontal-centre alignment makes a vertical line, a top, bottom or vertical-centre one a
// horizontal line; any other alignment fills the whole widget. It lets mouse and input-method events through.
class StrokeLine : public QWidget
{
    Q_OBJECT

public:
    explicit StrokeLine(QWidget* parent = nullptr);
    ~StrokeLine() override;

    void setAlignment(Qt::Alignment alignment);
    Qt::Alignment alignment() const;
    void setColor(QColor const& color);
    QColor color() const;
    // In pixels; shows at the next repaint.
    void setThickness(double thickness);
    double thickness() const;
    // How far, in pixels, the line stops short of its start (left or top) and its end (right or bottom).
    void setPaddings(double start, double end);

    // The thickness across the line, no preference along it.
    QSize sizeHint() const override;
    QSize minimumSizeHint() const override;

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    Qt::Alignment alignment_ = Qt::AlignTop;
    QColor color_ = Qt::black;
    double thickness_ = 1.0;
    double paddingStart = 0.0;
    double paddingEnd = 0.0;
};

} // namespace ui::controls

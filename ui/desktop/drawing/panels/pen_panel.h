#pragma once

#include <QColor>
#include <QWidget>

class QRect;
class QPoint;

namespace ui::desktop::drawing {

class Palette;

// A wedge-shaped slider for the pen's width as a fraction 0..1 of the largest weight. It reports the width when
// the user lets go of it, not while dragging.
//
// Threads: the UI thread only.
class PenWidth : public QWidget
{
    Q_OBJECT

public:
    explicit PenWidth(QWidget* parent);
    ~PenWidth() override;

    // The stored fraction.
    float value() const;
    // Ignored while the user drags and when equal to the stored fraction; otherwise stored, shown and reported.
    void setWidth(float width);

signals:
    void changed(float width);

protected:
    void mousePressEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;
    void paintEvent(QPaintEvent* event) override;

private:
    struct State;
    State* d;
};

// A capsule-shaped slider for the opacity of a colour, drawn over a checkerboard. Every change by the mouse is
// reported at once, so the pen follows the drag.
//
// Threads: the UI thread only.
class PenAlpha : public QWidget
{
    Q_OBJECT

public:
    explicit PenAlpha(QWidget* parent);
    ~PenAlpha() override;

    // The colour's own alpha is not shown: the gradient runs from clear to opaque.
    void setColor(QColor const& color);
    QColor color() const { return m_color; }
    void setValue(float value);
    double value() const { return m_value; }
    // The value a point of the rectangle stands for.
    double calculateValue(QRect const& rect, QPoint const& point) const;

signals:
    void valueChanged(double value);

protected:
    void mousePressEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;
    void paintEvent(QPaintEvent* event) override;

private:
    void follow(QMouseEvent* event);

    QColor m_color = Qt::red;
    double m_value = 1.0;
};

// The pen tool's panel: the palette, the width and the opacity. It reports the chosen colour with the chosen
// opacity as its alpha, and the width fraction; it knows nothing of the tool settings, whose values its owner
// feeds it before each showing.
//
// Threads: the UI thread only.
class PenPanel : public QWidget
{
    Q_OBJECT

public:
    PenPanel();
    ~PenPanel() override;

    QColor color() const { return m_color; }
    // Shows the colour and its opacity; reports nothing.
    void setColor(QColor const& color);
    void setPenWidth(float width);

signals:
    void colorSelected(QColor const& color);
    void penWidthChanged(float width);

public slots:
    void onPaletteColor(QColor const& color);
    void onAlphaSelected(float alpha);

private:
    Palette* m_palette;
    PenWidth* m_width;
    PenAlpha* m_alpha;
    QColor m_color;
};

} // namespace ui::desktop::drawing

#pragma once

#include <QColor>
#include <QPoint>
#include <QRectF>
#include <QString>
#include <QWidget>

#include <memory>

namespace ui::desktop::drawing {

class Painter;
class ToolSettings;

// The widget the user draws on: it shows one drawing model and turns presses and drags into pen, marker, eraser
// and stamp strokes and, with the text tool, into text through the inline editor. Its draw viewport is the model's
// point at the widget's top-left, so several canvases (one per screen) share one model of the whole desktop.
// Neither the tool settings nor the painter are owned; either may be null, and then nothing is drawn or taken.
//
// Threads: the UI thread only.
class Canvas : public QWidget
{
    Q_OBJECT

public:
    Canvas();
    ~Canvas() override;

    ToolSettings* toolSettings() const;
    void setToolSettings(ToolSettings* toolSettings);
    Painter* painter() const;
    void setPainter(Painter* painter);
    // Painted under the drawing unless its alpha is 0; the owner repaints.
    void setBackgroundColor(QColor const& color);
    QPoint drawViewport() const;
    void setDrawViewport(QPoint viewport);

    // Commits an open text entry and the stroke in progress.
    void flush();
    void undo();
    void redo();

protected:
    void paintEvent(QPaintEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;

private:
    class Impl;
    std::unique_ptr<Impl> d;
};

} // namespace ui::desktop::drawing

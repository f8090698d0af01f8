#pragma once

#include "libcore/video/paint/stamp_settings.h"

#include <QColor>
#include <QFont>
#include <QObject>
#include <QPoint>
#include <QPointF>
#include <QRect>
#include <QString>

#include <memory>

class QImage;
class QPainter;

namespace ui::desktop::drawing {

// The model of one drawing: a flattened background picture, the shapes drawn over it (at most maxShapes; the
// oldest is painted into the picture when one more is committed), how many of them are in effect (the rest can be
// redone), the stroke being drawn, and the earlier contents that pictures loaded into it replaced (at most
// maxSnapshots). It renders any part of itself into a QPainter and reports each rectangle that changed, in its own
// coordinates (global desktop pixels for the desktop's drawing, the canvas's for the whiteboard's).
//
// Threads: the UI thread only. Shapes report through direct connections, so contentChanged is emitted while a
// point is being added.
class Painter : public QObject
{
    Q_OBJECT

public:
    static constexpr int maxShapes = 100;
    static constexpr int maxSnapshots = 10;

    Painter();
    ~Painter() override;

    // A stroke still in progress is dropped. A stamp without pictures starts nothing.
    void startPenCurve(QPoint const& point, QColor const& color, double width);
    void startMarkerCurve(QPoint const& point);
    void startStampCurve(QPoint const& point, core::video::paint::StampSettings const& stamp, double weight);
    // Nothing without a stroke in progress.
    void addPoint(QPoint const& point);
    // Commits the stroke in progress; it is on screen already, so nothing is reported.
    void finishCurve();
    void addPlainText(QString const& text, QPointF topLeft, QFont const& font, QColor color);
    // The whole drawing becomes the picture with its top-left at the point; what it was can be had back by undo.
    void replaceContent(QImage const& image, QPoint const& topLeft);
    // Empties the drawing and both histories; a clear cannot be undone.
    void reset();

    // Draws what lies inside the rectangle, which the painter is clipped to.
    void render(QPainter& painter, QRect const& rect) const;
    // Undone shapes still count as content.
    bool isEmpty() const;

    void undo();
    void redo();
    bool hasUndo() const;
    bool hasRedo() const;

    // Yellow at alpha 114.
    QColor markerColor() const;
    // The marker's width and the pen's heaviest weight.
    double maxPenWeight() const;

signals:
    void hasUndoChanged();
    void hasRedoChanged();
    void contentChanged(QRect const& rect);

private:
    class Impl;
    std::unique_ptr<Impl> d;
};

} // namespace ui::desktop::drawing

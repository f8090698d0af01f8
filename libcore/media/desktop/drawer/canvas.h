#pragma once

#include <QColor>
#include <QPoint>
#include <QRect>
#include <QSize>

#include <memory>

class QPainter;

namespace core::media::desktop::drawer {

// A canvas of strokes with undo and redo. It keeps the last 100 strokes as commands that can be undone; older
// ones are painted for good into a base image. Every rectangle it returns is what must be repainted. UI thread.
class Canvas
{
public:
    Canvas();
    ~Canvas();
    Canvas(Canvas const&) = delete;
    Canvas& operator=(Canvas const&) = delete;

    // The strokes this many commits back can still be undone.
    static constexpr int maxCommands = 100;

    // Forgets every stroke and the base image; the base image is made at this size when first needed.
    void reset(QSize const& size);
    // Undone strokes still count: they can come back.
    bool isEmpty() const;

    // A stroke in progress is dropped without being committed.
    QRect startDrawCommand(QPoint const& point, QColor const& color, double width);
    // With constrain, the stroke's last segment is kept horizontal or vertical through the point before it. The
    // null rectangle when no stroke is in progress.
    QRect addPoint(QPoint const& point, bool constrain);
    void endDrawCommand();

    void render(QPainter& painter, QRect const& dirtyRect) const;

    QRect undo();
    QRect redo();

private:
    struct Impl;
    std::unique_ptr<Impl> d;
};

} // namespace core::media::desktop::drawer

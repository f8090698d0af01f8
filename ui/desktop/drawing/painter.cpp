/*
 * Keeps a drawing as a background picture plus a list of shapes and a count of how many of them
 * take effect, so that undo and redo mostly just move that count. A stroke collects its points
 * outside the list until it is finished; committing it drops the shapes that were undone and may
 * paint the oldest shape into the picture. Loading a picture sets the whole content aside as a
 * snapshot, which undo reaches once no shape is left to take back. Rendering draws the picture,
 * the shapes in effect and the current stroke, in that order.
 */
#include "ui/desktop/drawing/painter.h"

#include "ui/desktop/drawing/shapes.h"

#include <QImage>
#include <QList>
#include <QPainter>

#include <deque>

namespace ui::desktop::drawing {

namespace {

// Everything a drawing shows. Copies share the shapes and the picture's data.
struct Content
{
    QImage image;
    QRect imageRect;
    QList<std::shared_ptr<shape::IShape>> shapes;
    // Shapes below this index are in effect and those from it on can be redone, so it stays
    // between 0 and shapes.size().
    int applied = 0;

    QRectF bounds() const
    {
        QRectF all = QRectF(imageRect);
        for (int i = 0; i < applied; ++i)
            all = all.united(shapes.at(i)->boundRect());
        return all;
    }
};

} // namespace

// A QObject so that it can receive the shapes' signals, which lets disconnect(this) detach a
// single shape from it.
class Painter::Impl : public QObject
{
public:
    explicit Impl(Painter* owner) : owner(owner) {}

    void onShapeContentChanged(QRectF const& rect) { emit owner->contentChanged(rect.toRect()); }

    void beginCurve(std::shared_ptr<shape::curve::IDrawer> drawer, QPoint const& point)
    {
        if (currentCurve)
            currentCurve->disconnect(this);
        currentCurve = std::make_shared<shape::Curve>(std::move(drawer));
        // Connected before the first point goes in, so that the change this point makes is
        // reported too.
        connect(currentCurve.get(), &shape::IShape::contentChanged, this, &Impl::onShapeContentChanged,
                Qt::DirectConnection);
        currentCurve->addPoint(point);
    }

    void flatten(shape::IShape& oldest)
    {
        QRect const covered = oldest.boundRect().toAlignedRect();
        if (!content.imageRect.contains(covered)) {
            // With a picture of 100x100 at (0,0) and a shape covering 100x60 at (50,-20), the
            // picture grows to 150x120 at (0,-20), and the old pixels are copied to (0,20) inside
            // it.
            QRect const grown = content.imageRect.isNull() ? covered : content.imageRect.united(covered);
            QImage image(grown.size(), QImage::Format_ARGB32_Premultiplied);
            image.fill(Qt::transparent);
            if (!content.image.isNull()) {
                QPainter copy(&image);
                copy.setCompositionMode(QPainter::CompositionMode_Source);
                copy.drawImage(content.imageRect.topLeft() - grown.topLeft(), content.image);
            }
            content.image = image;
            content.imageRect = grown;
        }
        // The pixels may still be shared with the image given to replaceContent; opening a painter
        // detaches them, so that copy stays as it was.
        QPainter painter(&content.image);
        painter.setRenderHint(QPainter::Antialiasing);
        painter.setCompositionMode(QPainter::CompositionMode_Source);
        // Shapes draw in the drawing's coordinates; the shift puts the top-left of imageRect at
        // pixel (0,0).
        painter.translate(-content.imageRect.topLeft());
        oldest.draw(painter);
    }

    void commitShape(std::shared_ptr<shape::IShape> shape)
    {
        // A new shape ends the redo of undone ones: with five shapes and three in effect, two go
        // and the new one becomes the fourth.
        while (content.shapes.size() > content.applied)
            content.shapes.removeLast();
        content.shapes.append(std::move(shape));
        content.applied = content.shapes.size();
        // The 101st shape pushes the first into the picture, after which undo cannot take that one
        // back. Only the oldest may go there, because the picture lies below all shapes and the
        // stacking must not change.
        if (content.shapes.size() > maxShapes) {
            std::shared_ptr<shape::IShape> const oldest = content.shapes.takeFirst();
            content.applied = content.shapes.size();
            oldest->disconnect(this);
            flatten(*oldest);
        }
        updateFlags();
    }

    // Undo and redo are the same exchange with the stacks swapped: the current content goes onto
    // one, and the newest of the other replaces it together with its own applied count. The caller
    // must make sure that the stack taken from is not empty.
    void swapTo(std::deque<Content>& from, std::deque<Content>& to)
    {
        QRectF const before = content.bounds();
        to.push_back(content);
        content = from.back();
        from.pop_back();
        // Both extents need a repaint, since the old content vanishes and the new one appears.
        QRectF const changed = before.united(content.bounds());
        if (!changed.isEmpty())
            emit owner->contentChanged(changed.toAlignedRect());
    }

    void updateFlags()
    {
        bool const undo = !undoSnapshots.empty() || content.applied > 0;
        bool const redo = !redoSnapshots.empty() || content.applied < content.shapes.size();
        bool const undoChanged = undo != undoAvailable;
        bool const redoChanged = redo != redoAvailable;
        // Both flags are stored before either signal goes out, so a slot that leads back here
        // compares against current values.
        undoAvailable = undo;
        redoAvailable = redo;
        if (undoChanged)
            emit owner->hasUndoChanged();
        if (redoChanged)
            emit owner->hasRedoChanged();
    }

    Painter* owner;
    Content content;
    std::shared_ptr<shape::Curve> currentCurve;
    std::deque<Content> undoSnapshots;
    std::deque<Content> redoSnapshots;
    bool undoAvailable = false;
    bool redoAvailable = false;
};

Painter::Painter() : d(std::make_unique<Impl>(this)) {}

Painter::~Painter() = default;

void Painter::startPenCurve(QPoint const& point, QColor const& color, double width)
{
    d->beginCurve(std::make_shared<shape::curve::PenDrawer>(shape::curve::PenDrawer::Mode::Pen, color, width), point);
}

void Painter::startMarkerCurve(QPoint const& point)
{
    d->beginCurve(
        std::make_shared<shape::curve::PenDrawer>(shape::curve::PenDrawer::Mode::Marker, markerColor(), maxPenWeight()),
        point);
}

void Painter::startStampCurve(QPoint const& point, core::video::paint::StampSettings const& stamp, double weight)
{
    // Returning before beginCurve leaves a stroke in progress untouched.
    if (!stamp.isValid())
        return;
    d->beginCurve(std::make_shared<shape::curve::StampDrawer>(stamp, weight), point);
}

void Painter::addPoint(QPoint const& point)
{
    if (d->currentCurve)
        d->currentCurve->addPoint(point);
}

void Painter::finishCurve()
{
    if (!d->currentCurve)
        return;
    // The stroke leaves currentCurve before it joins the shapes, so that a repaint set off by the
    // commit cannot draw it twice.
    std::shared_ptr<shape::Curve> curve = std::move(d->currentCurve);
    d->currentCurve.reset();
    d->commitShape(std::move(curve));
}

void Painter::addPlainText(QString const& text, QPointF topLeft, QFont const& font, QColor color)
{
    auto text_shape = std::make_shared<shape::PlainText>(text, topLeft, font, color);
    connect(text_shape.get(), &shape::IShape::contentChanged, d.get(), &Impl::onShapeContentChanged,
            Qt::DirectConnection);
    // Read before the move below empties text_shape. Unlike a finished stroke, the text has not
    // been on screen yet, so its area must be reported.
    QRect const bound = text_shape->boundRect().toRect();
    d->commitShape(std::move(text_shape));
    emit contentChanged(bound);
}

void Painter::replaceContent(QImage const& image, QPoint const& topLeft)
{
    d->redoSnapshots.clear();
    while (d->content.shapes.size() > d->content.applied)
        d->content.shapes.removeLast();
    QRectF const before = d->content.bounds();
    // Even an empty drawing is saved, so the very first load can be undone as well.
    d->undoSnapshots.push_back(d->content);
    while (int(d->undoSnapshots.size()) > maxSnapshots)
        d->undoSnapshots.pop_front();
    Content loaded;
    loaded.image = image;
    loaded.imageRect = image.rect().translated(topLeft);
    d->content = loaded;
    d->updateFlags();
    QRectF const changed = before.united(QRectF(d->content.imageRect));
    if (!changed.isEmpty())
        emit contentChanged(changed.toAlignedRect());
}

void Painter::reset()
{
    // Measured before anything is emptied, with the unfinished stroke included because it is
    // visible too.
    QRectF drawn = d->content.bounds();
    if (d->currentCurve) {
        drawn = drawn.united(d->currentCurve->boundRect());
        d->currentCurve->disconnect(d.get());
        d->currentCurve.reset();
    }
    d->content = Content();
    d->undoSnapshots.clear();
    d->redoSnapshots.clear();
    if (drawn.width() > 0 && drawn.height() > 0)
        emit contentChanged(drawn.toAlignedRect());
    d->updateFlags();
}

void Painter::render(QPainter& painter, QRect const& rect) const
{
    painter.save();
    painter.setRenderHint(QPainter::Antialiasing);
    // The shapes draw only what reaches the clip, which keeps a repaint of a long stroke's newest segment cheap.
    painter.setClipRect(rect, Qt::IntersectClip);
    QRectF const area(rect);
    Content const& content = d->content;
    if (!content.image.isNull() && content.imageRect.intersects(rect)) {
        QRectF const part = QRectF(content.imageRect).intersected(area);
        // For a picture at (100,50) and a visible part starting at (120,60), the source starts at
        // pixel (20,10).
        painter.drawImage(part, content.image, part.translated(-content.imageRect.topLeft()));
    }
    for (int i = 0; i < content.applied; ++i) {
        shape::IShape& shape = *content.shapes.at(i);
        if (shape.boundRect().intersects(area))
            shape.draw(painter);
    }
    if (d->currentCurve)
        d->currentCurve->draw(painter);
    painter.restore();
}

bool Painter::isEmpty() const
{
    // The histories are not looked at: after a picture is loaded into an empty drawing and undone,
    // this is true although redo can bring the picture back.
    return d->content.image.isNull() && d->content.shapes.isEmpty() && !d->currentCurve;
}

void Painter::undo()
{
    Content& content = d->content;
    if (content.applied > 0) {
        // With three shapes in effect the count falls to 2, and the shape at index 2 is the one
        // that disappears; redo runs the same step backwards.
        --content.applied;
        d->updateFlags();
        emit contentChanged(content.shapes.at(content.applied)->boundRect().toRect());
        return;
    }
    if (!d->undoSnapshots.empty())
        d->swapTo(d->undoSnapshots, d->redoSnapshots);
    d->updateFlags();
}

void Painter::redo()
{
    Content& content = d->content;
    if (content.applied < content.shapes.size()) {
        ++content.applied;
        d->updateFlags();
        emit contentChanged(content.shapes.at(content.applied - 1)->boundRect().toRect());
        return;
    }
    if (!d->redoSnapshots.empty())
        d->swapTo(d->redoSnapshots, d->undoSnapshots);
    d->updateFlags();
}

bool Painter::hasUndo() const
{
    // Worked out afresh instead of read from undoAvailable, which only serves to detect changes.
    // The condition must stay the same as the one in updateFlags, or the signal and the answer
    // would disagree.
    return !d->undoSnapshots.empty() || d->content.applied > 0;
}

bool Painter::hasRedo() const
{
    return !d->redoSnapshots.empty() || d->content.applied < d->content.shapes.size();
}

QColor Painter::markerColor() const
{
    return QColor(255, 255, 0, 114);
}

double Painter::maxPenWeight() const
{
    return 19.0;
}

} // namespace ui::desktop::drawing

#include "moc_painter.cpp"

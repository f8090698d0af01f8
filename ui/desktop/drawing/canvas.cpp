/*
 * Turns mouse input on a widget into calls on a shared painter and paints that painter's drawing
 * back. A left press starts a curve for the current tool, moves add points while the stroke flag
 * is set, and the release finishes it. The text tool instead opens an inline editor, whose
 * finished signal later hands the text to the painter. Adding the viewport turns widget points
 * into drawing points, and subtracting it turns changed drawing areas into widget areas. The mouse
 * handlers request no repaint themselves: the painter's change signal does that.
 */
#include "ui/desktop/drawing/canvas.h"

#include "ui/common/types/dpi.h"
#include "ui/desktop/drawing/painter.h"
#include "ui/desktop/drawing/text_editor.h"
#include "ui/desktop/drawing/tool_settings.h"

#include <QCursor>
#include <QImage>
#include <QMouseEvent>
#include <QPaintEvent>
#include <QPainter>
#include <QPainterPath>
#include <QPixmap>
#include <QPointer>
#include <QSvgRenderer>

#include <cmath>
#include <cstdlib>

namespace ui::desktop::drawing {

namespace {

using common::types::DPIX;
using common::types::DPIY;

// From this weight on the cursor is a ring of the pen's size rather than the brush picture.
constexpr double ringCursorWeight = 10.0;

// A ring of the thickness inside the ellipse of the rectangle: the ellipse filled through a clip to the band
// between it and the ellipse shrunk by the thickness on every side.
void fillRing(QPainter& painter, QRectF const& rect, double thickness, QColor const& color)
{
    // A path fills by the odd-even rule unless told otherwise, so the area inside both ellipses
    // counts as outside and only the band between them is left.
    QPainterPath band;
    band.addEllipse(rect);
    band.addEllipse(rect.adjusted(thickness, thickness, -thickness, -thickness));
    // The clip replaces that of an earlier call and stays set on the painter after the return.
    painter.setClipPath(band, Qt::ReplaceClip);
    painter.setPen(Qt::NoPen);
    painter.setBrush(color);
    painter.drawEllipse(rect);
}

// The white ring goes down first, two pixels thick, and the black one covers its outer pixel, so a
// light edge remains inside the dark one and shows on dark content. The image side is the weight
// rounded up: 10.5 gives 11 by 11 pixels with the hot spot at (5, 5).
QCursor ringCursor(double weight)
{
    int const side = int(std::ceil(weight));
    QImage image(side, side, QImage::Format_ARGB32_Premultiplied);
    image.fill(Qt::transparent);
    {
        // The inner block ends the painter before the image is turned into a pixmap.
        QPainter painter(&image);
        painter.setRenderHint(QPainter::Antialiasing);
        QRectF const rect(0, 0, weight, weight);
        fillRing(painter, rect, 2.0, QColor(255, 255, 255, 200));
        fillRing(painter, rect, 1.0, QColor(0, 0, 0, 255));
    }
    return QCursor(QPixmap::fromImage(image), side / 2, side / 2);
}

// The hot spot is the middle of the picture's top edge, so the picture hangs below the mouse
// point.
QCursor textCursor()
{
    QSvgRenderer renderer(QStringLiteral(":/images/tools/paint/type_cursor"));
    QSize const natural = renderer.defaultSize();
    QSize const size(int(DPIX(natural.width())), int(DPIY(natural.height())));
    // A picture that fails to load, or a size cut down to zero by the conversion to int, leaves
    // nothing to paint on; the system's text cursor stands in.
    if (!renderer.isValid() || size.isEmpty())
        return QCursor(Qt::IBeamCursor);
    QImage image(size, QImage::Format_ARGB32);
    image.fill(Qt::transparent);
    {
        QPainter painter(&image);
        painter.setRenderHint(QPainter::Antialiasing);
        renderer.render(&painter, QRectF(QPointF(0, 0), QSizeF(size)));
    }
    return QCursor(QPixmap::fromImage(image), size.width() / 2, 0);
}

// A flat block of colour at 70 percent opacity with its centre as the hot spot: a 7 by 18 image
// has it at (3, 9).
QCursor markerCursor()
{
    QImage image(int(DPIX(7)), int(DPIY(18)), QImage::Format_ARGB32_Premultiplied);
    QColor color(QStringLiteral("#FFE600"));
    color.setAlphaF(0.7);
    image.fill(color);
    return QCursor(QPixmap::fromImage(image), image.width() / 2, image.height() / 2);
}

} // namespace

// Being a QObject, it serves as the receiver of the connections, so one disconnect call naming it
// cuts all those from an old painter or old settings. The guarded pointers turn null when their
// objects die, which is why they are tested before use.
class Canvas::Impl : public QObject
{
public:
    explicit Impl(Canvas* owner) : owner(owner) {}

    // Tells whether moves may extend a stroke. It reads the tool settings without a test, so the
    // caller has to check them first.
    bool strokeTool() const
    {
        switch (toolSettings->tool()) {
        case Tool::Pen:
        case Tool::Marker:
        case Tool::Eraser:
            return true;
        case Tool::Stamp:
            return toolSettings->stamp().isValid();
        default:
            return false;
        }
    }

    // Takes a point in drawing coordinates and needs both the tool settings and the painter to be
    // set.
    void startCurve(QPoint const& point)
    {
        switch (toolSettings->tool()) {
        case Tool::Marker:
            painter->startMarkerCurve(point);
            break;
        case Tool::Stamp: {
            // The stamp's scatter is a share of the canvas's width; its copy carries it in pixels.
            core::video::paint::StampSettings stamp = toolSettings->stamp();
            // A scatter range of 0.1 on a canvas 800 pixels wide becomes 80.
            double const width = owner->width();
            stamp.setScatterRange(stamp.scatterRange() * width, width);
            painter->startStampCurve(point, stamp, toolSettings->weight());
            break;
        }
        case Tool::Pen:
        case Tool::Eraser: {
            QColor color = toolSettings->color();
            // Erasing is an ordinary pen stroke of the same weight whose colour has alpha 0.
            if (toolSettings->tool() == Tool::Eraser)
                color.setAlpha(0);
            painter->startPenCurve(point, color, toolSettings->weight());
            break;
        }
        default:
            break;
        }
    }

    // Each click moves the editor one stage on: from idle to typing, from typing to placing, and
    // from placing to the end. The editor must exist.
    void advanceEditor()
    {
        switch (editor->stage()) {
        case TextEditor::Stage::Idle:
            editor->setStage(TextEditor::Stage::Typing);
            break;
        case TextEditor::Stage::Typing:
            editor->setStage(TextEditor::Stage::Placing);
            break;
        case TextEditor::Stage::Placing:
            editor->finish();
            break;
        }
    }

    // Takes the point in widget coordinates, unlike startCurve; the viewport is added only when
    // the finished text is handed over.
    void pressText(QPoint const& widgetPoint)
    {
        if (editor) {
            advanceEditor();
            return;
        }
        if (!toolSettings)
            return;
        editor = new TextEditor(toolSettings, owner, widgetPoint);
        // Queued, so the handler that clears and deletes the editor runs from the event loop and
        // not inside the editor's own call.
        connect(editor, &TextEditor::finished, this, &Impl::onTextCommandFinished, Qt::QueuedConnection);
        editor->show();
        advanceEditor();
        updateCursor();
    }

    void updateCursor()
    {
        if (!toolSettings || !painter || toolSettings->tool() == Tool::Arrow || editor) {
            owner->unsetCursor();
            return;
        }
        switch (toolSettings->tool()) {
        case Tool::Text:
            owner->setCursor(textCursor());
            return;
        case Tool::Marker:
            owner->setCursor(markerCursor());
            return;
        default:
            break;
        }
        double const weight = toolSettings->weight();
        // The upper bound and the finite test keep the ring image to a sensible size. A weight of
        // 9.9 gets the brush picture, 10 gets a ring, and 4096 gets the brush again.
        if (weight >= ringCursorWeight && std::isfinite(weight) && weight < 4096)
            owner->setCursor(ringCursor(weight));
        else
            owner->setCursor(QCursor(QPixmap(QStringLiteral(":/images/common/cursor/brush.png")), 10, 10));
    }

    void onToolChanged()
    {
        if (editor)
            editor->finish();
    }

    // With the viewport at (1920, 0), a change at x 2000 in the drawing repaints the widget at x
    // 80.
    void onContentChanged(QRectF const& rect) { owner->update(rect.translated(-viewport).toRect()); }

    void onTextCommandFinished(QPoint point, QString const& text)
    {
        // The font and colour are read now, so changes made while the editor was open apply to the
        // text.
        if (!text.isEmpty() && painter && toolSettings)
            painter->addPlainText(text, QPointF(point + viewport), toolSettings->font(), toolSettings->color());
        QObject* const from = sender();
        if (from && from == editor.data()) {
            // Cleared before the cursor is recomputed, because an open editor makes updateCursor
            // unset it.
            editor = nullptr;
            updateCursor();
        }
        if (from)
            from->deleteLater();
    }

    Canvas* owner;
    QPointer<ToolSettings> toolSettings;
    QPointer<Painter> painter;
    QPoint viewport;
    QColor backgroundColor = Qt::transparent;
    QPointer<TextEditor> editor;
    // In drawing coordinates; it stays the fixed end of the straight line drawn with Shift.
    QPoint pressPoint;
    // A stroke this canvas's press began, so that moves after a press of another button or tool do nothing.
    bool stroking = false;
};

Canvas::Canvas() : d(std::make_unique<Impl>(this)) {}

Canvas::~Canvas() = default;

ToolSettings* Canvas::toolSettings() const
{
    return d->toolSettings;
}

void Canvas::setToolSettings(ToolSettings* toolSettings)
{
    if (d->toolSettings)
        d->toolSettings->disconnect(d.get());
    d->toolSettings = toolSettings;
    if (!toolSettings) {
        d->updateCursor();
        return;
    }
    connect(toolSettings, &ToolSettings::toolChanged, d.get(), &Impl::onToolChanged, Qt::QueuedConnection);
    // Queued after onToolChanged, so an open editor is told to finish first. If it is still set
    // when this runs, the cursor stays unset until onTextCommandFinished updates it again.
    connect(toolSettings, &ToolSettings::toolChanged, d.get(), &Impl::updateCursor, Qt::QueuedConnection);
    connect(toolSettings, &ToolSettings::weightChanged, d.get(), &Impl::updateCursor, Qt::QueuedConnection);
    d->updateCursor();
}

Painter* Canvas::painter() const
{
    return d->painter;
}

void Canvas::setPainter(Painter* painter)
{
    if (d->painter == painter)
        return;
    if (d->painter)
        d->painter->disconnect(d.get());
    d->painter = painter;
    // A button still held down must not add points to the new painter, which has had no curve
    // started by this canvas.
    d->stroking = false;
    if (painter)
        connect(painter, &Painter::contentChanged, d.get(), &Impl::onContentChanged, Qt::DirectConnection);
    update();
    d->updateCursor();
}

void Canvas::setBackgroundColor(QColor const& color)
{
    if (d->backgroundColor != color)
        d->backgroundColor = color;
}

QPoint Canvas::drawViewport() const
{
    return d->viewport;
}

void Canvas::setDrawViewport(QPoint viewport)
{
    d->viewport = viewport;
    update();
}

// The stroke is finished before the return, while the text reaches the painter only when the
// editor's queued signal is delivered.
void Canvas::flush()
{
    if (d->editor)
        d->editor->finish();
    if (d->painter)
        d->painter->finishCurve();
    d->stroking = false;
}

void Canvas::undo()
{
    if (d->painter)
        d->painter->undo();
}

void Canvas::redo()
{
    if (d->painter)
        d->painter->redo();
}

void Canvas::paintEvent(QPaintEvent* event)
{
    if (!d->painter)
        return;
    QPainter painter(this);
    painter.save();
    // The shift and the translated rectangle belong together: with the viewport at (1920, 0), the
    // widget area from x 0 to 99 asks for the drawing from x 1920 to 2019.
    painter.translate(-d->viewport);
    d->painter->render(painter, event->rect().translated(d->viewport));
    painter.restore();
    if (d->backgroundColor.alpha() != 0) {
        // This mode paints behind what is already there, so the background can follow the drawing
        // and fills where the drawing is transparent. The restore above has put the coordinates
        // back to the widget's, which the clip and fill use.
        painter.setCompositionMode(QPainter::CompositionMode_DestinationOver);
        painter.setClipRect(event->rect(), Qt::ReplaceClip);
        painter.fillRect(event->rect(), d->backgroundColor);
    }
}

void Canvas::mousePressEvent(QMouseEvent* event)
{
    if (!d->toolSettings || !d->painter || event->button() != Qt::LeftButton ||
        d->toolSettings->tool() == Tool::Arrow) {
        QWidget::mousePressEvent(event);
        return;
    }
    if (d->toolSettings->tool() == Tool::Text) {
        event->accept();
        d->pressText(event->pos());
        return;
    }
    event->accept();
    d->pressPoint = event->pos() + d->viewport;
    d->stroking = true;
    d->startCurve(d->pressPoint);
}

void Canvas::mouseMoveEvent(QMouseEvent* event)
{
    // The settings are tested before strokeTool, which dereferences them.
    if (!d->stroking || !(event->buttons() & Qt::LeftButton) || !d->toolSettings || !d->painter || !d->strokeTool()) {
        QWidget::mouseMoveEvent(event);
        return;
    }
    event->accept();
    QPoint const point = event->pos() + d->viewport;
    if (event->modifiers() & Qt::ShiftModifier) {
        // Each move with Shift replaces the stroke by a straight line from the press point along the axis it has
        // moved farther on.
        d->painter->finishCurve();
        d->painter->undo();
        d->startCurve(d->pressPoint);
        // A press at (100, 100) and a move to (160, 120) give a delta of (60, 20), so the line
        // ends at (160, 100). Equal distances give a horizontal line.
        QPoint const delta = point - d->pressPoint;
        if (std::abs(delta.x()) < std::abs(delta.y()))
            d->painter->addPoint(QPoint(d->pressPoint.x(), point.y()));
        else
            d->painter->addPoint(QPoint(point.x(), d->pressPoint.y()));
        return;
    }
    d->painter->addPoint(point);
}

// Any left release finishes the curve, even after a text press that started none, so the painter
// has to accept the call with no curve open.
void Canvas::mouseReleaseEvent(QMouseEvent* event)
{
    if (event->button() != Qt::LeftButton) {
        QWidget::mouseReleaseEvent(event);
        return;
    }
    event->accept();
    d->stroking = false;
    if (d->painter)
        d->painter->finishCurve();
}

} // namespace ui::desktop::drawing

#include "moc_canvas.cpp"

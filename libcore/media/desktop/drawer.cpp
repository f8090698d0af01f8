/*
 * Lays a transparent window over each screen and turns left-button drags on it into strokes on
 * that window's canvas. The drawer holds the tool, colour and weight, hands a change to its
 * windows and then signals it; the windows keep copies, so an event handler needs nothing from the
 * drawer. Presses, moves and the undo and redo keys change the canvas, which answers with the
 * rectangle to repaint, and the paint event later has the canvas draw that part. With the tool
 * None the windows stay up but let input through.
 */
#include "libcore/media/desktop/drawer.h"

#include "libcore/media/desktop/drawer/canvas.h"

#include <QCursor>
#include <QEnterEvent>
#include <QGuiApplication>
#include <QImage>
#include <QKeySequence>
#include <QMouseEvent>
#include <QPaintEvent>
#include <QPainter>
#include <QPainterPath>
#include <QPixmap>
#include <QScreen>
#include <QShortcut>
#include <QVector>
#include <QWidget>

#include <cmath>

namespace core::media::desktop {

namespace {

// A ring of thickness t inside the square: the square's ellipse minus the ellipse of the square inset by t.
void drawRing(QPainter& painter, QRectF const& square, double thickness, QColor const& color)
{
    QPainterPath ring;
    ring.addEllipse(square);
    QPainterPath inner;
    // For a square 19 wide and a thickness of 2, the inner ellipse is 15 wide.
    inner.addEllipse(square.adjusted(thickness, thickness, -thickness, -thickness));
    painter.setPen(Qt::NoPen);
    painter.setBrush(color);
    painter.drawPath(ring.subtracted(inner));
}

} // namespace

class DrawWindow : public QWidget
{
public:
    DrawWindow(DrawerTool tool, QColor const& color, double weight, QScreen* screen)
        : m_tool(tool), m_color(color), m_weight(weight)
    {
        setWindowFlags(Qt::Window | Qt::FramelessWindowHint | Qt::NoDropShadowWindowHint | Qt::WindowStaysOnTopHint);
        setAttribute(Qt::WA_TranslucentBackground);
        // Must follow setWindowFlags, which replaces the whole set of flags and would drop this
        // one.
        setWindowFlag(Qt::WindowTransparentForInput, m_tool == DrawerTool::None);
        QRect const geometry = screen->geometry();
        setGeometry(geometry);
        refreshCursor();
        m_canvas.reset(geometry.size());

        m_undo = new QShortcut(QKeySequence::Undo, this);
        m_undo->setContext(Qt::WindowShortcut);
        // When there is nothing to undo the canvas returns the null rectangle, and update then
        // schedules no repaint.
        connect(m_undo, &QShortcut::activated, this, [this] { update(m_canvas.undo()); });
        m_redo = new QShortcut(QKeySequence::Redo, this);
        m_redo->setContext(Qt::WindowShortcut);
        connect(m_redo, &QShortcut::activated, this, [this] { update(m_canvas.redo()); });
        // Needs both shortcuts to exist. They start disabled, because no enter event has come yet.
        updateShortcuts();
    }

    drawer::Canvas& canvas() { return m_canvas; }

    void setTool(DrawerTool tool)
    {
        m_tool = tool;
        refreshCursor();
        // Read before the flag changes, since afterwards the window reports itself hidden and
        // would stay so.
        bool const wasVisible = isVisible();
        // Changing the flag recreates the native window, which hides it.
        setWindowFlag(Qt::WindowTransparentForInput, tool == DrawerTool::None);
        if (wasVisible)
            show();
        updateShortcuts();
    }

    // Affects the next stroke only: a stroke in progress copied its colour when the button went
    // down.
    void setPenColor(QColor const& color)
    {
        m_color = color;
        refreshCursor();
    }

    void setWeight(double weight)
    {
        m_weight = weight;
        refreshCursor();
    }

    void clearCanvas()
    {
        if (m_canvas.isEmpty())
            return;
        // The reset returns no rectangle, so the whole window is repainted below.
        m_canvas.reset(size());
        update();
    }

protected:
    void mousePressEvent(QMouseEvent* event) override
    {
        if (event->button() != Qt::LeftButton || m_tool == DrawerTool::None)
            return;
        event->accept();
        QColor color = m_color;
        // Full transparency erases because the canvas paints in source mode, replacing pixels
        // instead of blending over them.
        if (m_tool == DrawerTool::Eraser)
            color.setAlpha(0);
        update(m_canvas.startDrawCommand(event->pos(), color, m_weight));
    }

    // Without mouse tracking, moves arrive only while a button is held. If no stroke was started,
    // for instance with the right button, the canvas ignores the point. Shift must be the only
    // modifier to constrain the stroke.
    void mouseMoveEvent(QMouseEvent* event) override
    {
        event->accept();
        update(m_canvas.addPoint(event->pos(), event->modifiers() == Qt::ShiftModifier));
    }

    void mouseReleaseEvent(QMouseEvent* event) override
    {
        if (event->button() != Qt::LeftButton)
            return;
        event->accept();
        // No repaint is needed: the stroke is already on screen and looks the same once committed.
        m_canvas.endDrawCommand();
    }

    void enterEvent(QEvent* event) override
    {
        event->accept();
        m_mouseInside = true;
        updateShortcuts();
    }

    void leaveEvent(QEvent* event) override
    {
        event->accept();
        m_mouseInside = false;
        updateShortcuts();
    }

    void paintEvent(QPaintEvent* event) override
    {
        QPainter painter(this);
        m_canvas.render(painter, event->rect());
    }

private:
    void updateShortcuts()
    {
        // Each window undoes only its own strokes, so the keys work just for the one under the
        // pointer, and only while a drawing tool is chosen.
        bool const enabled = m_mouseInside && m_tool != DrawerTool::None;
        m_undo->setEnabled(enabled);
        m_redo->setEnabled(enabled);
    }

    void refreshCursor()
    {
        switch (m_tool) {
        case DrawerTool::None:
            unsetCursor();
            break;
        case DrawerTool::Pen:
            setCursor(penCursor());
            break;
        case DrawerTool::Eraser:
            // The eraser keeps whatever cursor the window had.
            break;
        }
    }

    QCursor penCursor() const
    {
        if (m_weight < 10)
            return QCursor(QPixmap(QStringLiteral(":/images/common/cursor/brush.png")), 10, 10);
        // Rounded up so that a fractional ring fits: a weight of 19.5 gives a 20 pixel image with
        // its hot spot at 10.
        int const side = int(std::ceil(m_weight));
        QImage image(side, side, QImage::Format_ARGB32_Premultiplied);
        image.fill(Qt::transparent);
        {
            // The inner block ends this painter before the image is turned into a pixmap.
            QPainter painter(&image);
            painter.setRenderHint(QPainter::Antialiasing);
            QRectF const square(0, 0, m_weight, m_weight);
            drawRing(painter, square, 2, QColor(255, 255, 255, 200));
            // Covers the outer half of the white ring, leaving a black line with a white one
            // inside it, visible on dark and light backgrounds.
            drawRing(painter, square, 1, QColor(0, 0, 0));
        }
        return QCursor(QPixmap::fromImage(image), side / 2, side / 2);
    }

    DrawerTool m_tool;
    QColor m_color;
    double m_weight;
    drawer::Canvas m_canvas;
    QShortcut* m_undo = nullptr;
    QShortcut* m_redo = nullptr;
    bool m_mouseInside = false;
};

class Drawer::Impl : public QObject
{
public:
    DrawerTool tool = DrawerTool::None;
    QColor penColor = QColor(235, 135, 134);
    double weight = 19.0;
    // Owned here: the windows have no parent widget, so the destructor deletes them.
    QVector<DrawWindow*> windows;

    ~Impl() override { qDeleteAll(windows); }
};

Drawer::Drawer(QObject* parent) : QObject(parent), d(std::make_unique<Impl>())
{
    for (QScreen* screen : QGuiApplication::screens()) {
        auto* window = new DrawWindow(d->tool, d->penColor, d->weight, screen);
        d->windows.append(window);
        window->show();
    }
}

Drawer::~Drawer() = default;

void Drawer::setTool(DrawerTool tool)
{
    if (tool == d->tool)
        return;
    d->tool = tool;
    for (DrawWindow* window : d->windows)
        window->setTool(tool);
    // Sent once all windows have switched, so a slot finds them in step with the drawer. Setting
    // the current tool again returns early, without recreating windows or signalling.
    emit toolChanged();
}

DrawerTool Drawer::tool() const
{
    return d->tool;
}

void Drawer::setPenColor(QColor const& color)
{
    if (color == d->penColor)
        return;
    d->penColor = color;
    for (DrawWindow* window : d->windows)
        window->setPenColor(color);
    emit penColorChanged();
}

QColor Drawer::penColor() const
{
    return d->penColor;
}

void Drawer::setToolWeight(double weight)
{
    if (weight == d->weight)
        return;
    d->weight = weight;
    for (DrawWindow* window : d->windows)
        window->setWeight(weight);
    emit toolWeightChanged();
}

double Drawer::toolWeight() const
{
    return d->weight;
}

// Cannot be undone, as the canvases forget their commands. The tool, colour and weight stay.
void Drawer::clear()
{
    for (DrawWindow* window : d->windows)
        window->clearCanvas();
}

} // namespace core::media::desktop

#include "moc_drawer.cpp"

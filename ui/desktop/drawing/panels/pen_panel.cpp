/*
 * Two hand-painted sliders and a palette together edit a pen's colour, opacity and width. A
 * palette click takes its opacity from the alpha slider, and a move of that slider is applied to
 * the last known colour, so a complete colour is sent either way. The width slider reports a drag
 * when the button is released, the alpha slider while the drag goes on. The setters ignore a value
 * that is already set, which keeps values from circling between the panel and its user.
 */
#include "ui/desktop/drawing/panels/pen_panel.h"

#include "ui/common/transparency_drawer.h"
#include "ui/common/types/dpi.h"
#include "ui/desktop/drawing/panels/palette.h"

#include <QMouseEvent>
#include <QPainter>
#include <QPainterPath>
#include <QVBoxLayout>

#include <algorithm>
#include <cmath>

namespace ui::desktop::drawing {

using common::types::DPIX;
using common::types::DPIY;

// ---- PenWidth

struct PenWidth::State
{
    explicit State(PenWidth* owner) : owner(owner) {}

    // The fraction a point of the widget stands for: 0 left of the handle's first centre, 1 right of its last.
    float widthAt(QPointF const& position) const
    {
        // The handle's centre travels from half the height to the width less half the height. In a
        // widget of 142 by 12 that is 6 to 136, so x = 71 gives 65 / 130 = 0.5.
        int const x = int(std::lround(position.x()));
        double const h2 = owner->height() / 2.0;
        float const span = float(owner->width() - owner->height());
        if (x > h2 + span)
            return 1.f;
        if (x < h2)
            return 0.f;
        return float((x - h2) / span);
    }

    // Moves the handle without a signal; mouseReleaseEvent sends the final value.
    void follow(QMouseEvent* event)
    {
        width = widthAt(event->localPos());
        owner->update();
        event->accept();
    }

    PenWidth* owner;
    float width = 1.f;
    // While this is set, setWidth does nothing, so an update from outside cannot pull the handle
    // away from the mouse.
    bool dragging = false;
};

PenWidth::PenWidth(QWidget* parent) : QWidget(parent), d(new State(this)) {}

PenWidth::~PenWidth()
{
    delete d;
}

float PenWidth::value() const
{
    return d->width;
}

// A width set by code is reported just like one set by the mouse; the equality test ends the round
// when a listener hands the same width back. The value is stored as given, even outside 0..1.
void PenWidth::setWidth(float width)
{
    if (d->dragging || width == d->width)
        return;
    d->width = width;
    update();
    emit changed(width);
}

void PenWidth::mousePressEvent(QMouseEvent* event)
{
    if (event->button() != Qt::LeftButton)
        return;
    d->dragging = true;
    setAttribute(Qt::WA_MouseTracking, true);
    d->follow(event);
}

void PenWidth::mouseMoveEvent(QMouseEvent* event)
{
    if (d->dragging)
        d->follow(event);
}

void PenWidth::mouseReleaseEvent(QMouseEvent* event)
{
    if (event->button() != Qt::LeftButton)
        return;
    // Cleared before changed is emitted, so that a listener can answer with setWidth and be heard.
    d->dragging = false;
    setAttribute(Qt::WA_MouseTracking, false);
    d->follow(event);
    emit changed(d->width);
}

void PenWidth::paintEvent(QPaintEvent*)
{
    int const w = width();
    int const h = height();
    double const h2 = h / 2.0;
    // A whole-number radius beside the exact middle h2: at height 13 these are 6 and 6.5, which
    // gives a centred circle 12 across.
    int const g = h / 2;

    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setPen(Qt::NoPen);
    QColor wedge("#8FA7B0");
    wedge.setAlphaF(0.7);
    painter.setBrush(wedge);
    QRectF const end(w - h2 - g, h2 - g, 2 * g, 2 * g);
    painter.drawEllipse(end);

    // The wedge may not darken the end circle where the two translucent shapes overlap.
    QPainterPath outside;
    outside.setFillRule(Qt::OddEvenFill);
    outside.addRect(rect());
    outside.addEllipse(end);
    painter.setClipPath(outside);
    QPainterPath shape;
    shape.moveTo(0, h2);
    shape.lineTo(w - h2, 0);
    shape.lineTo(w - h2, h);
    shape.closeSubpath();
    painter.drawPath(shape);
    // The handle overlaps the end circle at large widths and would be cut there if the clip stayed
    // on.
    painter.setClipping(false);

    painter.setBrush(QColor("#17C0FF"));
    // A fraction outside 0..1 (the weight above the largest) draws the handle at the nearer end.
    float const along = float(w - h) * std::clamp(d->width, 0.f, 1.f);
    // The reverse of widthAt: at 142 by 12 and a width of 0.5, the centre is at 6 + 65 = 71.
    painter.drawEllipse(QRectF(h2 + along - g, h2 - g, 2 * g, 2 * g));
}

// ---- PenAlpha

PenAlpha::PenAlpha(QWidget* parent) : QWidget(parent) {}

PenAlpha::~PenAlpha() = default;

void PenAlpha::setColor(QColor const& color)
{
    m_color = color;
    update();
}

void PenAlpha::setValue(float value)
{
    // The value has float precision here and in follow, so the same fraction compares equal
    // whichever way it came. A double 0.1 and a float 0.1 differ and would cause a needless
    // signal.
    double const stored = value;
    if (stored == m_value)
        return;
    m_value = stored;
    update();
    emit valueChanged(m_value);
}

double PenAlpha::calculateValue(QRect const& rect, QPoint const& point) const
{
    int const r = height() / 2;
    // For a rectangle of 142 by 12 starting at 0, start is 6 and end is 136, so x = 71 gives 0.5.
    // QRect::right() is one less than left plus width, hence the 1 added to end.
    int const start = rect.left() + r;
    int const end = rect.right() - r + 1;
    if (point.x() < start)
        return 0.0;
    if (point.x() > end)
        return 1.0;
    // When the ends coincide the handle has no room to move, and the division below would be by
    // zero. If end lies before start, one of the two tests above has already returned.
    if (end == start)
        return 0.0;
    return double(point.x() - start) / double(end - start);
}

void PenAlpha::follow(QMouseEvent* event)
{
    QPoint const point(int(std::lround(event->localPos().x())), int(std::lround(event->localPos().y())));
    double const value = float(calculateValue(rect(), point));
    // Mouse moves that leave the value as it is, such as those beyond either end, cause neither a
    // repaint nor a signal.
    if (value != m_value) {
        m_value = value;
        update();
        emit valueChanged(m_value);
    }
    event->accept();
}

void PenAlpha::mousePressEvent(QMouseEvent* event)
{
    if (event->button() == Qt::LeftButton)
        follow(event);
}

void PenAlpha::mouseMoveEvent(QMouseEvent* event)
{
    follow(event);
}

void PenAlpha::mouseReleaseEvent(QMouseEvent* event)
{
    if (event->button() == Qt::LeftButton)
        follow(event);
}

void PenAlpha::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setPen(Qt::NoPen);
    QRectF const whole(0, 0, width(), height());
    QPainterPath rim;
    rim.addRoundedRect(whole, height() * 0.5, height() * 0.5);
    painter.fillPath(rim, QColor("#94A2A8"));

    // The inset leaves a thin line of the rim visible around the track.
    double const dx = DPIX(0.5);
    double const dy = DPIY(0.5);
    QRectF const inner = whole.adjusted(dx, dy, -dx, -dy);
    QPainterPath track;
    track.addRoundedRect(inner, inner.height() * 0.5, inner.height() * 0.5);
    painter.setClipPath(track);
    common::TransparencyDrawer().draw(&painter, inner);
    QLinearGradient ramp(inner.topLeft(), QPointF(inner.left() + inner.width(), inner.top()));
    QColor clear = m_color;
    // The colour's own alpha is replaced at both ends, so the ramp shows the full range whatever
    // opacity is set.
    clear.setAlpha(0);
    QColor opaque = m_color;
    opaque.setAlpha(255);
    ramp.setColorAt(0, clear);
    ramp.setColorAt(1, opaque);
    painter.fillRect(inner, ramp);
    // The ring below uses the full height, more than the inset track, and would lose its edge to
    // the clip.
    painter.setClipping(false);

    int const d = height();
    QRectF const outer((width() - d) * m_value, 0, d, d);
    QPainterPath ring;
    ring.setFillRule(Qt::OddEvenFill);
    ring.addEllipse(outer);
    // Under odd-even filling the smaller circle is a hole, so only the band between the two is
    // white and the ramp shows through the middle.
    ring.addEllipse(outer.adjusted(DPIX(2), DPIY(2), -double(DPIX(2)), -double(DPIY(2))));
    painter.fillPath(ring, Qt::white);
}

// ---- PenPanel

PenPanel::PenPanel() : m_palette(new Palette()), m_width(new PenWidth(nullptr)), m_alpha(new PenAlpha(nullptr))
{
    auto* const layout = new QVBoxLayout(this);
    layout->setContentsMargins(int(DPIX(16)), int(DPIY(15)), int(DPIX(16)), int(DPIY(15)));
    layout->setSpacing(int(DPIY(16)));
    m_palette->setMinimumWidth(int(DPIX(142)));
    m_width->setFixedHeight(int(DPIY(12)));
    m_alpha->setFixedHeight(int(DPIY(12)));
    layout->addWidget(m_palette);
    layout->addWidget(m_width);
    layout->addWidget(m_alpha);

    connect(m_palette, &Palette::colorClicked, this, &PenPanel::onPaletteColor);
    connect(m_width, &PenWidth::changed, this, &PenPanel::penWidthChanged);
    connect(m_alpha, &PenAlpha::valueChanged, this, [this](double value) { onAlphaSelected(float(value)); });
}

PenPanel::~PenPanel() = default;

void PenPanel::setColor(QColor const& color)
{
    if (color == m_color)
        return;
    // Stored before the slider is moved, because valueChanged leads straight into onAlphaSelected.
    // That finds the opacity already in place and returns, so a colour fed in here is not sent
    // back as a choice.
    m_color = color;
    m_alpha->setColor(color);
    m_alpha->setValue(float(color.alphaF()));
}

void PenPanel::setPenWidth(float width)
{
    m_width->setWidth(width);
}

void PenPanel::onPaletteColor(QColor const& color)
{
    if (color == m_color)
        return;
    m_color = color;
    m_alpha->setColor(color);
    // The palette's colours come in opaque, and the opacity already chosen is kept: with the
    // slider at 0.5, a click on red sends red at half opacity.
    m_color.setAlphaF(m_alpha->value());
    emit colorSelected(m_color);
}

void PenPanel::onAlphaSelected(float alpha)
{
    // Before the first colour is fed there is no colour to give an opacity to.
    if (!m_color.isValid())
        return;
    QColor changed = m_color;
    changed.setAlphaF(alpha);
    if (changed == m_color)
        return;
    m_color = changed;
    emit colorSelected(m_color);
}

} // namespace ui::desktop::drawing

#include "moc_pen_panel.cpp"

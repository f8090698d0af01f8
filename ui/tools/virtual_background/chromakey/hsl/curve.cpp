/*
 * Keeps the four values of a trapezoid key curve, turns them into point boxes and turns mouse
 * positions back into values. The boxes are the shared geometry: hit testing, the balloon's
 * anchor, the discs and the curve line all start from them, so what is drawn and what can be
 * grabbed agree. A press picks the active point, moves then rewrite its value and announce the
 * change, and the release ends the drag. The curve widget lies under the control, draws the line
 * from the control's boxes and forwards its setters and its signal.
 */
#include "ui/tools/virtual_background/chromakey/hsl/curve.h"

#include "ui/common/types/dpi.h"
#include "ui/helpers/dpi.h"
#include "ui/pointing_tool_tip.h"

#include <QHBoxLayout>
#include <QMouseEvent>
#include <QPainter>
#include <QPainterPath>

#include <algorithm>
#include <cmath>

namespace ui::tools::virtual_background::chromakey::hsl {

namespace {

// The side of a point's square box and its radius.
double boxSize()
{
    // Has to stay twice pointRadius(): boxes() places left edges by the box size, while dragTo()
    // subtracts the radius to get back from a centre to a value.
    return 10_dpx;
}

double pointRadius()
{
    return 5_dpx;
}

bool isTolerancePoint(int index)
{
    return index == 1 || index == 2;
}

} // namespace

class CurveControl::Impl
{
public:
    explicit Impl(CurveControl* owner) : owner(owner) {}

    // Maps values to box left edges over the width less one box, so that a point at 0.0 or 1.0
    // still lies wholly inside. With a width of 210 and a box of 10, usable is 200: a lower bound
    // of 0.4 gives the left edge 80 and the centre 85.
    std::array<QRectF, 4> boxes() const
    {
        double const width = owner->width();
        double const height = owner->height();
        double const box = boxSize();
        double const radius = pointRadius();
        double const usable = width - box;

        // The limits leave room for the other tolerance point: the lower box ends at least one box
        // before the right limit, the upper one starts at least one box after the left.
        double lowerX = std::min(std::max(lower * usable, 0.0), usable - box);
        double upperX = std::min(std::max(upper * usable, box), usable);
        // Keeps both points grabbable when the bounds are close or equal. Both bounds at 0.5 with
        // usable 200 give 100 and 100, which become 95 and 105; only the drawing moves.
        if (upperX - lowerX < box) {
            double const middle = (lowerX + upperX) / 2.0;
            lowerX = middle - radius;
            upperX = middle + radius;
        }
        // The foot is measured from the stored bound, not from the drawn box, and then limited so
        // that it lies neither left of the strip nor right of the drawn lower point.
        double leftX = (lower - leftSoftness) * usable;
        if (leftX < 0.0)
            leftX = 0.0;
        leftX = std::min(leftX, std::max(0.0, lowerX));
        double rightX = (upper + rightSoftness) * usable;
        if (rightX < upperX)
            rightX = upperX;
        // A softness may reach past the end of the strip, since setSoft() sets no upper limit. An
        // upper bound of 0.5 with a softness of 0.8 asks for 260 of 200 and is drawn at 200, while
        // the stored 0.8 stays.
        rightX = std::min(rightX, std::max(upperX, usable));

        return {QRectF(leftX, height - box, box, box), QRectF(lowerX, 0.0, box, box), QRectF(upperX, 0.0, box, box),
                QRectF(rightX, height - box, box, box)};
    }

    // The lowest index wins where boxes overlap or share an edge, so on the common edge of two
    // touching tolerance boxes the lower bound is taken.
    int hitTest(QPoint const& position) const
    {
        std::array<QRectF, 4> const all = boxes();
        for (int index = 0; index < 4; ++index)
            if (all[static_cast<std::size_t>(index)].contains(position))
                return index;
        return -1;
    }

    // Moves the active point to the mouse; true when a value changed.
    bool dragTo(int mouseX)
    {
        // The inverse of boxes() for a box centre: with a width of 210, the mouse at 85 gives (85
        // - 5) / 200 = 0.4.
        double const x = (mouseX - pointRadius()) / (owner->width() - boxSize());
        switch (active) {
        case 0:
            // A softness is a distance from its bound: with lower at 0.4, x = 0.25 stores 0.15.
            // Dragging past the bound stores 0, and the cap at lower keeps the foot from going
            // below 0.0.
            return change(leftSoftness, std::clamp(lower - x, 0.0, lower));
        case 1:
            // The bounds may meet but not cross. The softness keeps its width, so the foot travels
            // along with its bound.
            return change(lower, std::clamp(x, 0.0, upper));
        case 2:
            return change(upper, std::clamp(x, lower, 1.0));
        case 3:
            return change(rightSoftness, std::clamp(x - upper, 0.0, std::max(0.0, 1.0 - upper)));
        default:
            return false;
        }
    }

    // The result decides whether mouseMoveEvent() emits, so a drag held against a limit stays
    // silent.
    static bool change(double& stored, double value)
    {
        if (stored == value)
            return false;
        stored = value;
        return true;
    }

    void updateToolTip()
    {
        if (active < 0 || !handler)
            return;
        QRectF const box = boxes()[static_cast<std::size_t>(active)];
        QPointF const shift = ui::helpers::considerDpi(QPointF(0.0, 7.0));
        // Tolerance points lie at the top edge and get the balloon above them, softness points lie
        // at the bottom and get it below; the arrow points back at the point in both cases.
        bool const above = isTolerancePoint(active);
        QPointF const anchor = above ? box.center() - shift : box.center() + shift;
        toolTip.setText(handler(active));
        toolTip.setArrorOrientation(above ? ui::ArrowDown : ui::ArrowUp);
        toolTip.setPosition(owner->mapToGlobal(anchor.toPoint()));
    }

    void setCursorFor(int index)
    {
        if (index >= 0)
            owner->setCursor(Qt::PointingHandCursor);
        else
            // The strip's own cursor: the arrow, or none while it pans.
            owner->unsetCursor();
    }

    CurveControl* const owner;
    double lower = 0.4;
    double upper = 0.5;
    double leftSoftness = 0.1;
    double rightSoftness = 0.1;
    // Index of the hovered or dragged point. It outlives the release, so the point stays enlarged
    // until the next move or leave changes it.
    int active = -1;
    bool dragging = false;
    bool hovering = false;
    ui::PointingToolTip toolTip;
    TooltipHandler handler;
};

CurveControl::CurveControl(QWidget* parent) : QWidget(parent), d(std::make_unique<Impl>(this))
{
    // Without tracking, moves would arrive only while a button is held, and the point under the
    // pointer could not be highlighted.
    setAttribute(Qt::WA_MouseTracking);
}

CurveControl::~CurveControl() = default;

void CurveControl::setTolerance(double lower, double upper)
{
    // The upper bound is capped first because the lower one is limited by the result: 1.2 and 1.4
    // become 1.0 and 1.0. Nothing is emitted here, so a caller that sets values from a
    // curveModified() handler starts no loop.
    double const newUpper = std::min(upper, 1.0);
    double const newLower = std::max(0.0, std::min(lower, newUpper));
    if (newLower == d->lower && newUpper == d->upper)
        return;
    d->lower = newLower;
    d->upper = newUpper;
    update();
}

void CurveControl::getTolerance(double* lower, double* upper) const
{
    if (lower)
        *lower = d->lower;
    if (upper)
        *upper = d->upper;
}

void CurveControl::setSoft(double left, double right)
{
    double const newLeft = std::max(left, 0.0);
    double const newRight = std::max(right, 0.0);
    if (newLeft == d->leftSoftness && newRight == d->rightSoftness)
        return;
    d->leftSoftness = newLeft;
    d->rightSoftness = newRight;
    update();
}

void CurveControl::getSoft(double* left, double* right) const
{
    if (left)
        *left = d->leftSoftness;
    if (right)
        *right = d->rightSoftness;
}

void CurveControl::setTooltipHandler(TooltipHandler handler)
{
    d->handler = std::move(handler);
    if (!d->handler)
        d->toolTip.hide();
}

std::array<QRectF, 4> CurveControl::pointBoxes() const
{
    return d->boxes();
}

int CurveControl::activePoint() const
{
    return d->active;
}

bool CurveControl::isDragging() const
{
    return d->dragging;
}

bool CurveControl::isHovering() const
{
    return d->hovering;
}

QString CurveControl::toolTipText() const
{
    return d->toolTip.text();
}

bool CurveControl::isToolTipVisible() const
{
    return d->toolTip.isVisible();
}

void CurveControl::mousePressEvent(QMouseEvent* event)
{
    // Any other button counts as a miss. The ignored event goes on to the parent widget, which
    // lets the strip react to it.
    int const hit = event->button() == Qt::LeftButton ? d->hitTest(event->pos()) : -1;
    if (hit < 0) {
        event->ignore();
        return;
    }
    d->active = hit;
    d->dragging = true;
    setCursor(Qt::BlankCursor);
    // Text and position are set before the balloon is shown, so it does not appear with those of
    // the point dragged before.
    d->updateToolTip();
    if (d->handler)
        d->toolTip.show();
    update();
    event->accept();
}

void CurveControl::mouseReleaseEvent(QMouseEvent* event)
{
    // Releasing another button during a drag does not end it.
    if (!d->dragging || event->button() != Qt::LeftButton) {
        event->ignore();
        return;
    }
    d->dragging = false;
    // Replaces the blank cursor of the drag, according to what lies under the pointer now.
    d->setCursorFor(d->hitTest(event->pos()));
    d->toolTip.hide();
    event->accept();
}

void CurveControl::mouseMoveEvent(QMouseEvent* event)
{
    if (d->dragging) {
        if (d->dragTo(event->pos().x())) {
            // The new value is already stored here, so receivers read it through the getters; the
            // balloon text below is asked for afterwards.
            emit curveModified();
            update();
        }
        d->updateToolTip();
        event->accept();
        return;
    }
    int const hit = d->hitTest(event->pos());
    if (hit != d->active) {
        d->active = hit;
        d->setCursorFor(hit);
        update();
    }
    event->ignore();
}

void CurveControl::enterEvent(QEvent* event)
{
    // A disabled control does not start hovering, and paintEvent() draws no points without it.
    if (isEnabled()) {
        d->hovering = true;
        update();
    }
    event->ignore();
}

void CurveControl::leaveEvent(QEvent* event)
{
    if (d->hovering) {
        d->active = -1;
        d->hovering = false;
        update();
        d->setCursorFor(-1);
    }
    event->ignore();
}

void CurveControl::paintEvent(QPaintEvent*)
{
    if (!d->hovering || !isEnabled())
        return;
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setPen(Qt::NoPen);
    std::array<QRectF, 4> const boxes = d->boxes();
    for (int index = 0; index < 4; ++index) {
        double const diameter = index == d->active ? double(10_dpx) : double(6_dpx);
        QPointF const centre = boxes[static_cast<std::size_t>(index)].center();
        QRectF const disc(centre.x() - diameter / 2.0, centre.y() - diameter / 2.0, diameter, diameter);
        painter.setBrush(QColor(0, 0, 0, 50));
        painter.drawEllipse(disc);
        painter.setBrush(Qt::white);
        // The white disc is inset by one pixel on each side, which leaves the translucent black
        // one visible as a thin rim.
        painter.drawEllipse(disc.adjusted(1.0, 1.0, -1.0, -1.0));
    }
}

Curve::Curve(QWidget* parent) : QWidget(parent), m_control(new CurveControl(this))
{
    setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Expanding);
    auto* const layout = new QHBoxLayout(this);
    // With no margins the control covers the curve exactly, so paintEvent() can use the control's
    // boxes without converting coordinates.
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(m_control);
    connect(m_control, &CurveControl::curveModified, this, &Curve::curveModified);
    // The line follows every change of the points, made by a drag or a setter.
    connect(m_control, &CurveControl::curveModified, this, qOverload<>(&QWidget::update));
}

Curve::~Curve() = default;

void Curve::setTolerance(double lower, double upper)
{
    m_control->setTolerance(lower, upper);
    // The control's setters emit no signal, so the repaint of the line is requested here.
    update();
}

void Curve::getTolerance(double* lower, double* upper) const
{
    m_control->getTolerance(lower, upper);
}

void Curve::setSoft(double left, double right)
{
    m_control->setSoft(left, right);
    update();
}

void Curve::getSoft(double* left, double* right) const
{
    m_control->getSoft(left, right);
}

void Curve::setTooltipHandler(TooltipHandler handler)
{
    m_control->setTooltipHandler(std::move(handler));
}

double Curve::hotpointRadius() const
{
    return pointRadius();
}

CurveControl* Curve::control() const
{
    return m_control;
}

void Curve::paintEvent(QPaintEvent*)
{
    std::array<QRectF, 4> const boxes = m_control->pointBoxes();
    QPointF const c0 = boxes[0].center();
    QPointF const c1 = boxes[1].center();
    QPointF const c2 = boxes[2].center();
    QPointF const c3 = boxes[3].center();
    double const bottom = c0.y() + double(0.5_dpy);
    double const top = c1.y() - double(0.5_dpy);
    double const radius = pointRadius();

    // The rounding of a slope's corner: at most half the slope, at most the radius.
    auto const rounding = [radius](double dx, double dy) {
        double const length = std::hypot(dx, dy);
        if (length <= 0.0)
            return QPointF();
        // A slope 30 wide and 40 high has length 50, so with radius 5 the corner starts (3, 4)
        // along it. On a slope of length 6 the limit is 3, and the two roundings meet in the
        // middle instead of overlapping.
        double const k = std::min(length / 2.0, radius);
        return QPointF(k * dx / length, k * dy / length);
    };

    QPainterPath path;
    path.moveTo(std::min(0.0, c0.x() - radius), bottom);
    path.lineTo(c0.x() - radius, bottom);
    QPointF const left = rounding(c1.x() - c0.x(), bottom - top);
    path.quadTo(QPointF(c0.x(), bottom), QPointF(c0.x() + left.x(), bottom - left.y()));
    path.lineTo(c1.x() - left.x(), top + left.y());
    path.quadTo(QPointF(c1.x(), top), QPointF(c1.x() + radius, top));
    // Does not run backwards, because boxes() keeps the tolerance points at least two radii apart.
    path.lineTo(c2.x() - radius, top);
    QPointF const right = rounding(c3.x() - c2.x(), bottom - top);
    path.quadTo(QPointF(c2.x(), top), QPointF(c2.x() + right.x(), top + right.y()));
    path.lineTo(c3.x() - right.x(), bottom - right.y());
    path.quadTo(QPointF(c3.x(), bottom), QPointF(c3.x() + radius, bottom));
    path.lineTo(std::max(c3.x() + radius, double(width())), bottom);

    QPainter painter(this);
    painter.save();
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setBrush(Qt::NoBrush);
    painter.setPen(QPen(QColor(0, 0, 0, 50), double(2_dpx), Qt::SolidLine, Qt::SquareCap, Qt::BevelJoin));
    painter.drawPath(path);
    painter.restore();
}

} // namespace ui::tools::virtual_background::chromakey::hsl

#include "moc_curve.cpp"

/*
 * Draws a light ring with a coloured arc over it and turns the arc by a timer. The show event
 * resets the angle and starts the timer, each tick advances the angle and asks for a repaint, and
 * the hide event stops the timer, so a hidden indicator causes no wake-ups.
 */
#include "ui/im/widgets/load_animation.h"

#include "ui/helpers/dpi.h"

#include <QPainter>

namespace ui::im {

namespace {

QColor const loadAnimationRingColor(0xDE, 0xEA, 0xF0);
// A turn takes 360 / 20 = 18 ticks of 50 ms, which is 900 ms.
constexpr int loadAnimationStepDegrees = 20;
constexpr int loadAnimationFrameMs = 50;

} // namespace

LoadAnimation::LoadAnimation(QColor const& color, QWidget* parent) : QWidget(parent), m_color(color)
{
    setFixedSize(ui::helpers::considerDpiX(22), ui::helpers::considerDpiY(22));
    connect(&m_timer, &QTimer::timeout, this, &LoadAnimation::onTimeout);
}

LoadAnimation::~LoadAnimation() = default;

int LoadAnimation::angle() const
{
    return m_angle;
}

bool LoadAnimation::isTurning() const
{
    return m_timer.isActive();
}

void LoadAnimation::showEvent(QShowEvent* event)
{
    m_angle = 0;
    m_timer.start(loadAnimationFrameMs);
    QWidget::showEvent(event);
}

void LoadAnimation::hideEvent(QHideEvent* event)
{
    m_timer.stop();
    QWidget::hideEvent(event);
}

void LoadAnimation::onTimeout()
{
    // The remainder keeps the angle within 0 to 340: after 340 comes 0.
    m_angle = (m_angle + loadAnimationStepDegrees) % 360;
    update();
}

void LoadAnimation::paintEvent(QPaintEvent*)
{
    // The margin equals the pen width; the stroke reaches half a pen beyond the rectangle, so it
    // is not cut off at the widget's edge.
    double const marginX = ui::helpers::considerDpiX(3.0);
    double const marginY = ui::helpers::considerDpiY(3.0);
    QRectF const rect = QRectF(this->rect()).adjusted(marginX, marginY, -marginX, -marginY);
    QPointF const centre = rect.topLeft() + QPointF(rect.width() / 2.0, rect.height() / 2.0);

    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    QPen pen(loadAnimationRingColor, ui::helpers::considerDpiX(3.0), Qt::SolidLine, Qt::RoundCap, Qt::BevelJoin);
    painter.setPen(pen);
    painter.drawEllipse(rect);

    // Moves the origin to the centre and back around the rotation; otherwise the arc would swing
    // about the widget's top left corner.
    painter.translate(centre);
    painter.rotate(m_angle);
    painter.translate(-centre);
    pen.setColor(m_color);
    painter.setPen(pen);
    // A quarter turn, in sixteenths of a degree.
    painter.drawArc(rect, 0, 90 * 16);
}

} // namespace ui::im

#include "moc_load_animation.cpp"

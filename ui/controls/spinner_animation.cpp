#include "ui/controls/spinner_animation.h"

#include "ui/common/types/dpi.h"

#include <QConicalGradient>
#include <QElapsedTimer>
#include <QPainter>
#include <QPen>

namespace ui::controls {

namespace {

qint64 spinnerMonotonicClock()
{
    static QElapsedTimer const clock = [] {
        QElapsedTimer started;
        started.start();
        return started;
    }();
    return clock.elapsed();
}

} // namespace

int spinnerSweepAngle(qint64 elapsedMs, double rotationsPerMinute)
{
    // Rotations per minute times 6 are degrees per second.
    auto const degrees = static_cast<qint64>(static_cast<double>(elapsedMs) / 1000.0 * rotationsPerMinute * 6.0);
    return -static_cast<int>(degrees % 360);
}

SpinnerAnimation::SpinnerAnimation()
    : m_lineThickness(static_cast<double>(2_dpx)), m_timer(this), m_clock(spinnerMonotonicClock)
{
    m_timer.setObjectName(QStringLiteral("frameTimer"));
    m_timer.setTimerType(Qt::PreciseTimer);
    connect(&m_timer, &QTimer::timeout, this, [this] { update(); });
}

SpinnerAnimation::~SpinnerAnimation() = default;

void SpinnerAnimation::setRotationsPerMinute(double rotationsPerMinute)
{
    m_rotationsPerMinute = rotationsPerMinute;
}

double SpinnerAnimation::rotationsPerMinute() const
{
    return m_rotationsPerMinute;
}

void SpinnerAnimation::setLineThickness(double thickness)
{
    m_lineThickness = thickness;
}

void SpinnerAnimation::setClock(std::function<qint64()> clock)
{
    m_clock = clock ? std::move(clock) : std::function<qint64()>(spinnerMonotonicClock);
    if (m_shownAt >= 0)
        m_shownAt = m_clock();
}

void SpinnerAnimation::showEvent(QShowEvent* event)
{
    QWidget::showEvent(event);
    m_timer.start(1000 / m_framesPerSecond);
    m_shownAt = m_clock();
}

void SpinnerAnimation::hideEvent(QHideEvent* event)
{
    QWidget::hideEvent(event);
    m_timer.stop();
    m_shownAt = -1;
}

void SpinnerAnimation::paintEvent(QPaintEvent*)
{
    QRectF const contents(contentsRect());
    double const t = m_lineThickness;
    QRectF const ring(contents.x() + t / 2, contents.y() + t / 2, contents.width() - t, contents.height() - t);

    // A ring painted while hidden (into a picture, say) stands at the angle of a showing's start.
    qint64 const elapsed = m_shownAt >= 0 ? m_clock() - m_shownAt : 0;
    QConicalGradient gradient(ring.center(), spinnerSweepAngle(elapsed, m_rotationsPerMinute));
    QColor faded = m_color;
    faded.setAlpha(0);
    gradient.setColorAt(0, m_color);
    gradient.setColorAt(1, faded);

    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setBrush(Qt::NoBrush);
    painter.setPen(QPen(QBrush(gradient), t, Qt::SolidLine, Qt::SquareCap, Qt::BevelJoin));
    painter.drawEllipse(ring);
}

} // namespace ui::controls

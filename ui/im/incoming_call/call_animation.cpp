/*
 * Draws the ringing from one clock: every 20 ms tick() advances elapsed and asks for a repaint,
 * and paint() works out the size of each ring from that clock alone. The icon's shake works
 * differently, since nextShift() keeps a countdown and a direction that change as the widget
 * paints. Showing the widget sets the clock to 0 and starts the timer; hiding it stops the timer.
 */
#include "ui/im/incoming_call/call_animation.h"

#include "ui/common/svg_icon/svg_icon.h"
#include "ui/common/types/dpi.h"
#include "ui/im/incoming_call/call_images.h"

#include <QEasingCurve>
#include <QPainter>
#include <QTimer>

#include <array>

namespace ui::im {

namespace {

using common::types::DPIX;
using common::types::DPIY;

// Times are milliseconds within the cycle, and growth is in points beyond the base radius. A ring
// is drawn from start on and is back on the base circle after end. Keep start < peak < end,
// because ringRadius() divides by the differences.
struct CallRing
{
    int start;
    int peak;
    int end;
    int growth;
    QColor color;
};

} // namespace

class CallAnimation::Impl : public QObject
{
public:
    explicit Impl(CallAnimation* owner) : owner(owner)
    {
        registerCallImages();
        frameTimer.setInterval(20);
        connect(&frameTimer, &QTimer::timeout, this, &Impl::tick);
        connect(&phone, &common::SvgIcon::repaintNeeded, owner, qOverload<>(&QWidget::update));
    }

    void tick()
    {
        // Runs 0, 20, ... 2980, 3000 and then back to 0, so 3000 is still a value that can be
        // painted.
        elapsed = elapsed > 2980 ? 0 : elapsed + 20;
        owner->update();
    }

    // The ring's radius in points at the elapsed time: the base radius plus a growth that eases out up to the
    // ring's peak and falls back in a straight line to its end.
    double ringRadius(CallRing const& ring) const
    {
        double share = 0;
        if (elapsed <= ring.peak) {
            // For the first ring at 1000 ms the progress is 0.5, which OutCubic turns into 0.875:
            // 52.5 points of growth and a radius of 112.5.
            share = easing.valueForProgress(double(elapsed) / double(ring.peak - ring.start)) * ring.growth;
        } else {
            // At 2200 ms the first ring has 50 of its 250 ms of fall left, so 0.2 of 60 gives 12
            // and a radius of 72. Past the end the fraction is negative and the share stays 0.
            double const fraction = double(ring.end - elapsed) / double(ring.end - ring.peak);
            if (fraction >= 0)
                share = fraction * ring.growth;
        }
        return int(baseRadius) + share;
    }

    // The sideways step of the phone icon at this paint: quick shakes at first, slower towards the end of the
    // ringing, still from 1980 ms on.
    int nextShift()
    {
        if (elapsed >= 1980)
            return 0;
        if (shakeCountdown <= 0) {
            if (elapsed <= 760)
                shakeCountdown = 1;
            else if (elapsed <= 860)
                shakeCountdown = 2;
            else if (elapsed <= 1020)
                shakeCountdown = 4;
            else if (elapsed <= 1580)
                shakeCountdown = 7;
            else
                shakeCountdown = 10;
            shakeRight = !shakeRight;
        }
        // Integer division keeps the icon centred until the countdown is down to 2: from 7 the
        // steps are 0, 0, 0, 0, 0, 1, 2, and then the side changes.
        int const step = shakeAmplitude / shakeCountdown;
        --shakeCountdown;
        return shakeRight ? step : -step;
    }

    void paint()
    {
        QPainter painter(owner);
        painter.setRenderHint(QPainter::Antialiasing);
        for (CallRing const& ring : rings) {
            if (ring.start > elapsed)
                continue;
            double const radius = ringRadius(ring);
            painter.setPen(ring.color);
            painter.drawEllipse(centre, DPIX(radius), DPIY(radius));
        }
        painter.setPen(QColor(255, 255, 255, 63));
        painter.drawEllipse(centre, DPIX(baseRadius), DPIY(baseRadius));

        lastShift = nextShift();
        QRect iconRect(QPoint(), iconSize);
        iconRect.moveCenter(centre.toPoint());
        phone.draw(&painter, iconRect.translated(lastShift, 0));
    }

    CallAnimation* const owner;
    QTimer frameTimer;
    // Must be declared before centre, which is computed from it. The widest ring has a radius of
    // 60 + 60 = 120, so 242 leaves one point on each side.
    QSize const widgetSize{DPIX(242), DPIY(242)};
    QPointF const centre{widgetSize.width() / 2.0, widgetSize.height() / 2.0};
    double const baseRadius = 60;
    int elapsed = 0;
    std::array<CallRing, 3> const rings{{{0, 2000, 2250, 60, QColor(255, 255, 255, 17)},
                                         {50, 2100, 2250, 40, QColor(255, 255, 255, 38)},
                                         {100, 2200, 2250, 20, QColor(255, 255, 255, 51)}}};
    QSize const iconSize{DPIX(56), DPIY(56)};
    int const shakeAmplitude = 2;
    int shakeCountdown = 0;
    bool shakeRight = true;
    int lastShift = 0;
    // Initialised before the constructor's body runs, so it relies on callImage() registering the
    // resources itself.
    common::SvgIcon phone{callImage("call_icon")};
    QEasingCurve const easing{QEasingCurve::OutCubic};
};

CallAnimation::CallAnimation(QWidget* parent) : QWidget(parent), d(std::make_unique<Impl>(this))
{
    setFixedSize(d->widgetSize);
}

CallAnimation::~CallAnimation() = default;

int CallAnimation::elapsed() const
{
    return d->elapsed;
}

int CallAnimation::iconShift() const
{
    return d->lastShift;
}

void CallAnimation::paintEvent(QPaintEvent*)
{
    d->paint();
}

void CallAnimation::showEvent(QShowEvent* event)
{
    QWidget::showEvent(event);
    d->elapsed = 0;
    d->shakeRight = true;
    d->frameTimer.start();
}

void CallAnimation::hideEvent(QHideEvent* event)
{
    QWidget::hideEvent(event);
    d->frameTimer.stop();
}

} // namespace ui::im

#include "moc_call_animation.cpp"

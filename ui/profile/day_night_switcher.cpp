/*
 * Draws a two-state switch as a small sky scene, all of it driven by one number, the base
 * Switcher's position(). paintEvent takes the track colour, the thumb's place and the moon's
 * shadow from that number, so they stay in step as the thumb travels. The size is fixed at
 * construction, and the shapes are worked out from the width and height.
 */
#include "ui/profile/day_night_switcher.h"

#include "ui/common/types/dpi.h"

#include <QPainter>
#include <QPainterPath>

#include <algorithm>
#include <cmath>

namespace ui::profile {

namespace {

// Linear per channel; t has to lie within 0 to 1, which paintEvent ensures by clamping.
QColor mix(QColor const& from, QColor const& to, double t)
{
    return QColor::fromRgbF(from.redF() + (to.redF() - from.redF()) * t,
                            from.greenF() + (to.greenF() - from.greenF()) * t,
                            from.blueF() + (to.blueF() - from.blueF()) * t);
}

} // namespace

DayNightSwitcher::DayNightSwitcher(QWidget* parent) : ui::controls::Switcher(parent)
{
    setFixedSize(int(ui::common::types::DPIX(40)), int(ui::common::types::DPIY(22)));
}

void DayNightSwitcher::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing, true);
    painter.setPen(Qt::NoPen);
    if (!isEnabled())
        painter.setOpacity(0.5);

    double const t = std::clamp(position(), 0.0, 1.0);
    double const w = width();
    double const h = height();
    double const radius = h / 2.0;

    QPainterPath track;
    track.addRoundedRect(QRectF(0, 0, w, h), radius, radius);
    painter.fillPath(track, mix(QColor(0x8E, 0xC8, 0xF0), QColor(0x23, 0x2F, 0x5C), t));

    // The thumb: a sun by day, which the shadow of a second disc turns into a crescent moon by night.
    double const inset = h * 0.12;
    double const r = radius - inset;
    // At 40 by 22 pixels the radius is 11, so the centre goes from x 11 at t 0 to x 29 at t 1.
    QPointF const centre(radius + t * (w - 2 * radius), radius);
    QPainterPath disc;
    disc.addEllipse(centre, r, r);
    if (t < 0.5) {
        painter.setBrush(QColor(0xFF, 0xC8, 0x3D));
        painter.drawPath(disc);
        return;
    }
    QPainterPath shadow;
    // Grows from 0 at t 0.5 to 0.9 r at t 1; the shadow slides left and up, which leaves the
    // crescent at the lower right.
    double const offset = r * 0.9 * (t - 0.5) * 2.0;
    shadow.addEllipse(QPointF(centre.x() - offset, centre.y() - offset * 0.6), r * 0.8, r * 0.8);
    painter.setBrush(QColor(0xEC, 0xEF, 0xF6));
    painter.drawPath(disc.subtracted(shadow));
}

} // namespace ui::profile

#include "moc_day_night_switcher.cpp"

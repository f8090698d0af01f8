/*
 * Paints a horizontal track for the hue or the alpha of a colour and turns mouse positions on it
 * into a new colour. The whole colour is the only value kept: currentValue derives the position
 * from it, and the handle is drawn from that. A press or a move goes through follow, which writes
 * the value under the pointer into the colour, and then emits colorChanged, with true for moves
 * and false for press and release. setCurrentColor repaints but emits nothing, so a listener may
 * set a colour back without a loop.
 */
#include "ui/controls/color/color_channel.h"

#include "ui/common/types/dpi.h"
#include "ui/controls/color/checkerboard.h"

#include <QLinearGradient>
#include <QMouseEvent>
#include <QPainter>
#include <QPen>
#include <QPixmap>

#include <algorithm>
#include <cmath>

namespace ui::controls {

namespace {

// The track keeps this many device pixels free at each end, so that the handle at 0 and at 1 stays inside.
constexpr int trackEnd = 6;

QPixmap hueStrip(int saturation)
{
    QPixmap strip(720, 40);
    QLinearGradient gradient(0, 0, 720, 0);
    // There are 72 stops, one every 5 degrees, each at its share of the circle: hue 90 sits at
    // 0.25, pixel 180 of 720. Beyond the last stop, hue 355, the gradient goes on in that colour.
    for (int hue = 0; hue < 360; hue += 5)
        gradient.setColorAt(hue / 360.0, QColor::fromHsl(hue, saturation, 125, 255));
    strip.fill(Qt::transparent);
    QPainter painter(&strip);
    painter.fillRect(strip.rect(), gradient);
    return strip;
}

} // namespace

class ColorChannel::Impl : public QObject
{
public:
    Impl(ColorChannel* owner, ColorChannelType type) : owner(owner), type(type), colour(Qt::black)
    {
        // Each type prepares only what its own track needs. The strips are drawn once here and
        // merely scaled at each paint; vivid serves the enabled control, pale the disabled one.
        if (type == ColorChannelType::Hue) {
            vivid = hueStrip(255);
            pale = hueStrip(51);
        } else {
            checkerboard = createGridBrush();
        }
    }

    static QBrush createGridBrush()
    {
        static int const cell = 4_dpx;
        return color::checkerboardBrush(cell);
    }

    static bool hasFullHue(QColor const& colour)
    {
        // The hue track holds only colours of full saturation and full value. Qt reports a hue of
        // -1 for colours without one, such as greys.
        return colour.hsvSaturationF() >= 1.0 && colour.valueF() >= 1.0 && colour.hsvHueF() >= 0.0;
    }

    double valueAt(QMouseEvent* event) const
    {
        int const x = static_cast<int>(std::lround(event->localPos().x()));
        int const span = owner->width() - 2 * trackEnd;
        // A widget no wider than its two ends has no range to divide by, so the pointer picks one
        // of the two extremes.
        if (span <= 0)
            return x > trackEnd ? 1.0 : 0.0;
        // At a width of 212 the span is 200, so x = 56 gives 50 / 200 = 0.25, while x = 0 gives
        // -0.03 and is clamped to 0.
        return std::clamp(double(x - trackEnd) / span, 0.0, 1.0);
    }

    // Takes the channel's value at the pointer into the current colour.
    void follow(QMouseEvent* event)
    {
        double const value = valueAt(event);
        // On the hue track saturation and value become full whatever they were, and only the alpha
        // is kept; on the alpha track everything but the alpha is kept.
        QColor next = colour;
        if (type == ColorChannelType::Hue)
            next.setHsvF(value, 1.0, 1.0, colour.alphaF());
        else
            next.setAlphaF(value);
        // Spares the repaint when nothing changed. Emitting is left to the callers, which report
        // in either case.
        if (next != colour) {
            colour = next;
            owner->update();
        }
    }

    void paintTrack(QPainter& painter)
    {
        QRectF const track(0, 0, owner->width(), owner->height());
        double const rx = 7_dpx;
        double const ry = 7_dpy;
        if (type == ColorChannelType::Hue) {
            QPixmap const& strip = owner->isEnabled() ? vivid : pale;
            QBrush brush(strip.scaled(owner->size(), Qt::IgnoreAspectRatio, Qt::FastTransformation));
            painter.setBrush(brush);
            painter.setPen(QPen(QColor(0, 0, 0, 51), double(1_dpy), Qt::SolidLine, Qt::SquareCap, Qt::BevelJoin));
            painter.drawRoundedRect(track, rx, ry);
            return;
        }
        painter.setPen(Qt::NoPen);
        painter.setBrush(checkerboard);
        painter.drawRoundedRect(track, rx, ry);

        QLinearGradient gradient(0, 0, owner->width() - 1, 0);
        // Both ends override the alpha of the current colour, so the track shows the full range
        // and only the handle tells the present alpha.
        QColor clear = colour;
        clear.setAlphaF(0.0);
        QColor full = colour;
        full.setAlphaF(1.0);
        gradient.setColorAt(0.0, clear);
        gradient.setColorAt(1.0, full);
        painter.setPen(
            QPen(QColor(QStringLiteral("#94A2A8")), double(1_dpy), Qt::SolidLine, Qt::SquareCap, Qt::BevelJoin));
        painter.setBrush(gradient);
        painter.drawRoundedRect(track, rx, ry);
    }

    void paintHandle(QPainter& painter)
    {
        // currentValue is -1 for such a colour, which would put the handle far left of the widget,
        // so none is drawn. This holds for the initial black too.
        if (type == ColorChannelType::Hue && !hasFullHue(colour))
            return;
        double const value = owner->currentValue();
        // The inverse of valueAt: at a width of 212, the value 0.25 lands on 6 + 0.25 * 200 = 56.
        QPointF const centre(trackEnd + value * (owner->width() - 2 * trackEnd), owner->height() / 2.0);
        painter.setBrush(Qt::NoBrush);
        painter.setPen(QPen(Qt::black, double(1_dpx), Qt::SolidLine, Qt::SquareCap, Qt::BevelJoin));
        painter.drawEllipse(centre, double(5.5_dpx), double(5.5_dpy));
        painter.setPen(QPen(Qt::white, double(2_dpx), Qt::SolidLine, Qt::SquareCap, Qt::BevelJoin));
        painter.drawEllipse(centre, double(5_dpx), double(5_dpy));
    }

    ColorChannel* owner;
    ColorChannelType type;
    QColor colour;
    QPixmap vivid;
    QPixmap pale;
    QBrush checkerboard;
};

ColorChannel::ColorChannel(ColorChannelType type, QWidget* parent)
    : QWidget(parent), d(std::make_unique<Impl>(this, type))
{
    setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
    setFixedHeight(12_dpy);
}

ColorChannel::~ColorChannel() = default;

ColorChannelType ColorChannel::type() const
{
    return d->type;
}

void ColorChannel::setCurrentColor(QColor const& color)
{
    if (color == d->colour)
        return;
    d->colour = color;
    update();
}

QColor ColorChannel::currentColor() const
{
    return d->colour;
}

double ColorChannel::currentValue() const
{
    if (d->type == ColorChannelType::Alpha)
        return d->colour.alphaF();
    // Tells the caller that the colour has no place on the hue track; real positions run from 0 to
    // 1.
    if (d->colour.hsvSaturationF() < 1.0 || d->colour.valueF() < 1.0)
        return -1.0;
    return d->colour.hsvHueF();
}

void ColorChannel::mousePressEvent(QMouseEvent* event)
{
    if (event->button() != Qt::LeftButton) {
        QWidget::mousePressEvent(event);
        return;
    }
    setMouseTracking(true);
    // The value jumps to the pointer at the press itself, without waiting for a drag.
    d->follow(event);
    emit colorChanged(d->colour, false);
}

void ColorChannel::mouseReleaseEvent(QMouseEvent* event)
{
    if (event->button() != Qt::LeftButton) {
        QWidget::mouseReleaseEvent(event);
        return;
    }
    setMouseTracking(false);
    // The release does not read its own position; it reports the colour left by the last press or
    // move, now as no longer being dragged.
    emit colorChanged(d->colour, false);
}

void ColorChannel::mouseMoveEvent(QMouseEvent* event)
{
    // Every move reports, also one beyond an end of the track where the colour no longer changes: a listener that
    // previews sees the drag go on.
    d->follow(event);
    emit colorChanged(d->colour, true);
}

void ColorChannel::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    // Saving and restoring around each part keeps the track's pen and brush from reaching the
    // handle.
    painter.save();
    d->paintTrack(painter);
    painter.restore();
    painter.save();
    d->paintHandle(painter);
    painter.restore();
}

} // namespace ui::controls

#include "moc_color_channel.cpp"

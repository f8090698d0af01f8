/*
 * Draws a horizontal slider with a wedge-shaped track that thickens to the right, and turns the
 * pointer's position on it into a weight. Picking and painting share one track rectangle and one
 * thumb inset, so the thumb's centre lands under the pointer. A weight or range set by the caller
 * is bounded and stored silently, while one picked with the mouse is also signalled. The widget's
 * own mouse tracking doubles as the drag flag, and while it is on, setWeight does nothing.
 * Hovering fades the track's colour, and the thumb follows the theme until the caller gives it a
 * colour.
 */
#include "ui/controls/tool_weight.h"

#include "ui/common/theme/theme.h"
#include "ui/common/theme/theme_manager.h"
#include "ui/common/theme_access.h"
#include "ui/common/types/dpi.h"
#include "ui/helpers/animation/color.h"

#include <QMouseEvent>
#include <QPainter>
#include <QPainterPath>

#include <cmath>

namespace ui::controls {

namespace {

using ui::common::types::DPIX;
using ui::common::types::DPIY;

constexpr int toolWeightHoverMs = 200;
// A disabled control keeps its shape and colours, faded as far as a disabled slider is, so that it never reads as
// one to drag.
constexpr double toolWeightDisabledOpacity = 0.4;

QColor toolWeightTrackColor(char const* name)
{
    QColor color(name);
    // The named colour is opaque, so the alpha goes on afterwards. On a disabled control it
    // multiplies with the painter's opacity: 0.7 * 0.4 = 0.28.
    color.setAlphaF(0.7);
    return color;
}

} // namespace

// A QObject so that it can be the context of the theme connection, which then ends together with
// it.
class ToolWeight::Impl : public QObject
{
public:
    explicit Impl(ToolWeight* owner) : owner(owner), trackColor(trackNormalColor) {}

    // At a scale of 1 a widget of 106 by 20 has a track of 100 by 12 at (4, 4). That leaves 2 free
    // on the right, and a thumb of radius 6 just fills the height.
    QRectF trackRect() const
    {
        int const left = DPIX(4);
        int const top = DPIY(4);
        int const width = owner->width() - DPIX(6);
        int const height = owner->height() - DPIY(8);
        return QRectF(left, top, width, height);
    }

    template <class T> void assignAndRepaint(T& field, T const& value)
    {
        if (field == value)
            return;
        field = value;
        owner->update();
    }

    // Turning on the widget's mouse tracking for any other purpose would read as a drag and block
    // setWeight.
    bool dragging() const { return owner->hasMouseTracking(); }

    // Raised to the minimum first, then lowered to the maximum, so that a range turned round ends on its maximum.
    double bounded(double value) const
    {
        if (value < minimum)
            value = minimum;
        if (value > maximum)
            value = maximum;
        return value;
    }

    // Emits nothing, so a caller that sets the weight does not hear its own change back.
    void storeBounded(double value)
    {
        double const next = bounded(value);
        if (next == weight)
            return;
        weight = next;
        owner->update();
    }

    // The thumb's centre travels the track less one radius at each end. With a track of 100 at x 4
    // and a radius of 6 the run is 88, so x 54 gives t = (54 - 10) / 88 = 0.5, and in the range 3
    // to 19 a weight of 11. Positions beyond the ends clamp to them, and a track with no run gives
    // the minimum.
    void pick(QPoint const& position)
    {
        QRectF const track = trackRect();
        double const run = track.width() - 2 * thumbRadiusX;
        double t = run > 0 ? (position.x() - (track.x() + thumbRadiusX)) / run : 0.0;
        t = std::min(1.0, std::max(0.0, t));
        double const value = minimum + (maximum - minimum) * t;
        if (value == weight)
            return;
        // Stored before the signal, so that a slot asking for weight() gets the new value.
        weight = value;
        emit owner->weightPicked(value);
        owner->update();
    }

    void paintTrack(QPainter& painter) const
    {
        QRectF track = trackRect();
        if (borderEnabled)
            track.adjust(static_cast<double>(DPIX(0.5)), static_cast<double>(DPIY(0.5)),
                         -static_cast<double>(DPIX(0.5)), -static_cast<double>(DPIY(0.5)));
        double const x = track.x();
        double const y = track.y();
        double const w = track.width();
        double const h = track.height();
        // Also keeps the division by the width below from meeting zero.
        if (w <= 0 || h <= 0)
            return;
        // The angle at which the wedge's straight sides meet the half-disc; a track narrower than a quarter of
        // its height has no such angle and meets the disc at its top and bottom.
        double const sine = std::max(-1.0, h / 4 / (x - (x + w)));
        double const a = std::asin(sine) * 180.0 / M_PI;

        QPainterPath path;
        path.moveTo(x, y + (h + 1) / 2);
        // For w 100 and h 12 the sine is -0.03 and a about -1.72 degrees. The arc starts at
        // -88.28, near the bottom, and sweeps 176.56 counterclockwise round the right end to
        // 88.28, near the top. The line leading to it from the tip and the closing line form the
        // straight sides.
        path.arcTo(QRectF(x + w - h, y, h, h), -90 - a, 180 + 2 * a);
        path.closeSubpath();

        painter.save();
        if (borderEnabled)
            painter.setPen(
                QPen(QBrush(borderColor), static_cast<double>(DPIX(1.0)), Qt::SolidLine, Qt::SquareCap, Qt::BevelJoin));
        else
            painter.setPen(Qt::NoPen);
        painter.setBrush(trackColor.currentColor());
        painter.drawPath(path);
        painter.restore();
    }

    void paintThumb(QPainter& painter) const
    {
        QRectF const track = trackRect();
        double const span = maximum - minimum;
        // The inverse of the mapping in pick. A range of zero length puts the thumb at the left
        // end instead of dividing by zero.
        double const t = span != 0 ? (weight - minimum) / span : 0.0;
        QPointF const centre(track.x() + thumbRadiusX + t * (track.width() - 2 * thumbRadiusX),
                             track.y() + track.height() / 2);
        painter.setPen(Qt::NoPen);
        painter.setBrush(thumbColor);
        painter.drawEllipse(centre, thumbRadiusX, thumbRadiusY);
    }

    void updateTheme()
    {
        if (customThumb)
            return;
        std::shared_ptr<ui::common::theme::Theme> const theme = ui::common::currentTheme();
        thumbColor = theme ? theme->accent().normal(0) : QColor("#4094F7");
        owner->update();
    }

    ToolWeight* owner;
    double weight = 10;
    double minimum = 3;
    double maximum = 19;
    double thumbRadiusX = DPIX(6.0);
    double thumbRadiusY = DPIY(6.0);
    // The theme's accent until the caller picks a colour of its own.
    QColor thumbColor;
    bool customThumb = false;
    QColor borderColor;
    bool borderEnabled = false;
    QColor trackNormalColor = toolWeightTrackColor("#D0E2EA");
    QColor trackHoverColor = toolWeightTrackColor("#B1C1C7");
    // Must stay declared after trackNormalColor, since the constructor starts it from that member
    // and members are initialised in declaration order.
    ui::helpers::animation::Color trackColor;
};

ToolWeight::ToolWeight(QWidget* parent) : QWidget(parent), d(std::make_unique<Impl>(this))
{
    setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
    setFixedHeight(DPIY(20));
    setMinimumWidth(DPIX(18));
    // Repaints the widget as the hover fade changes the track's colour.
    connect(&d->trackColor, &ui::helpers::animation::Color::changed, this, qOverload<>(&QWidget::update));
    if (ui::common::theme::ThemeManager* const manager = ui::common::themeManager())
        connect(manager, &ui::common::theme::ThemeManager::themeChanged, d.get(), [this] { d->updateTheme(); });
    d->updateTheme();
}

ToolWeight::~ToolWeight() = default;

void ToolWeight::setWeight(double weight)
{
    if (d->dragging())
        return;
    d->storeBounded(weight);
}

double ToolWeight::weight() const
{
    return d->weight;
}

void ToolWeight::setRange(double minimum, double maximum)
{
    d->minimum = minimum;
    d->maximum = maximum;
    // Outside a drag the weight is moved into the new range: 10 becomes 12 when the range is set
    // to 12 to 20.
    if (!d->dragging())
        d->storeBounded(d->weight);
    // The thumb's place depends on the range too, so this repaints even when the weight stayed the
    // same.
    update();
}

void ToolWeight::getRange(double* minimum, double* maximum) const
{
    if (minimum)
        *minimum = d->minimum;
    if (maximum)
        *maximum = d->maximum;
}

void ToolWeight::setBorderEnabled(bool enabled)
{
    d->assignAndRepaint(d->borderEnabled, enabled);
}

bool ToolWeight::isBorderEnabled() const
{
    return d->borderEnabled;
}

void ToolWeight::setBorderColor(QColor const& color)
{
    d->assignAndRepaint(d->borderColor, color);
}

QColor ToolWeight::borderColor() const
{
    return d->borderColor;
}

void ToolWeight::setThumbColor(QColor const& color)
{
    // Set even if the colour equals the present one, so that the next theme change leaves it
    // alone.
    d->customThumb = true;
    d->assignAndRepaint(d->thumbColor, color);
}

QColor ToolWeight::thumbColor() const
{
    return d->thumbColor;
}

void ToolWeight::mousePressEvent(QMouseEvent* event)
{
    if (event->button() != Qt::LeftButton)
        return;
    // Tracking on is also what marks the drag.
    setMouseTracking(true);
    // With the drag already marked, a setWeight called from a slot of weightPicked is ignored and
    // cannot pull the thumb from the pointer.
    d->pick(event->pos());
}

void ToolWeight::mouseReleaseEvent(QMouseEvent* event)
{
    if (event->button() == Qt::LeftButton)
        setMouseTracking(false);
}

void ToolWeight::mouseMoveEvent(QMouseEvent* event)
{
    d->pick(event->pos());
}

void ToolWeight::enterEvent(QEvent*)
{
    d->trackColor.transToColor(d->trackHoverColor, toolWeightHoverMs);
}

void ToolWeight::leaveEvent(QEvent*)
{
    d->trackColor.transToColor(d->trackNormalColor, toolWeightHoverMs);
}

void ToolWeight::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing, true);
    if (!isEnabled())
        painter.setOpacity(toolWeightDisabledOpacity);
    // The track goes first because the thumb lies over it.
    d->paintTrack(painter);
    d->paintThumb(painter);
}

} // namespace ui::controls

#include "moc_tool_weight.cpp"

/*
 * Draws an on/off switch as a rounded track with a sliding thumb, on top of a button that holds
 * the state. A click activates the other state, and onStateChanged turns a state into targets for
 * three animations: thumb position, track colour and thumb colour. Each animation step repaints
 * the widget, and paintEvent reads only the animated values and the thumb width. Colours come from
 * two tables, refilled when the theme changes unless the caller has set its own.
 */
#include "ui/controls/switcher.h"

#include "ui/common/color_table.h"
#include "ui/common/state.h"
#include "ui/common/theme/theme.h"
#include "ui/common/theme/theme_manager.h"
#include "ui/common/theme_access.h"
#include "ui/common/types/dpi.h"
#include "ui/helpers/animation/color.h"
#include "ui/helpers/animation/number.h"

#include <QPainter>
#include <QPainterPath>

namespace ui::controls {

namespace {

constexpr int switchTransitionMs = 80;
// Out of 255, so disabled colours are 60 percent opaque.
constexpr int disabledAlpha = 153;

// Averages each channel in whole numbers, so 100 and 201 give 150; the alpha of both colours is
// ignored and the result is opaque.
QColor halfway(QColor const& from, QColor const& to)
{
    return QColor((from.red() + to.red()) / 2, (from.green() + to.green()) / 2, (from.blue() + to.blue()) / 2);
}

QColor withAlpha(QColor color, int alpha)
{
    color.setAlpha(alpha);
    return color;
}

} // namespace

// A QObject so that it can be the context of the theme connection, which then ends together with
// the data it updates.
class Switcher::Impl : public QObject
{
public:
    // Asks the owner for its state, which works because the button base is complete before d is
    // built. The colours set here stay in use when there is no theme, and the thumb starts at its
    // place without sliding.
    explicit Impl(Switcher* owner) : owner(owner), shownId(owner->activatedStateId())
    {
        trackTable.setStateColors(0, QColor("#B1C1C7"));
        thumbTable.setStateColors(0, QColor("#FFFFFF"));
        trackColor.setColor(trackTable.color(owner->currentState()));
        thumbColor.setColor(thumbTable.color(owner->currentState()));
        position.setValue(shownId != 0 ? 1.0 : 0.0);
    }

    void updateTheme()
    {
        std::shared_ptr<ui::common::theme::Theme> const theme = ui::common::currentTheme();
        if (!theme)
            return;
        // Track and thumb are tested separately, so a caller's table for one leaves the other
        // following the theme. The colours jump here instead of fading.
        if (!customTrack) {
            trackTable = Switcher::themeBackgroundColors(*theme);
            trackColor.setColor(trackTable.color(owner->currentState()));
        }
        if (!customThumb) {
            thumbTable = Switcher::themeThumbColors(*theme);
            thumbColor.setColor(thumbTable.color(owner->currentState()));
        }
        owner->update();
    }

    Switcher* owner;
    // The state id the thumb rests at or is moving to; onStateChanged compares with it to tell a
    // switch from a mere hover or press.
    int shownId;
    double thumbWidth = 0.0;
    ui::helpers::animation::Number position{0.0};
    ui::helpers::animation::Color trackColor{QColor()};
    ui::helpers::animation::Color thumbColor{QColor()};
    ui::common::ColorTable trackTable;
    ui::common::ColorTable thumbTable;
    bool customTrack = false;
    bool customThumb = false;
};

Switcher::Switcher(QWidget* parent) : BaseButton(parent), d(std::make_unique<Impl>(this))
{
    setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Expanding);
    connect(&d->position, &ui::helpers::animation::Number::valueChanged, this, qOverload<>(&QWidget::update));
    connect(&d->trackColor, &ui::helpers::animation::Color::changed, this, qOverload<>(&QWidget::update));
    // A thumb colour set on its own must show too, not only when the track fades with it.
    connect(&d->thumbColor, &ui::helpers::animation::Color::changed, this, qOverload<>(&QWidget::update));
    // State 1 goes to 0, and any other state goes to 1.
    connect(this, &BaseButton::clicked, this, [this] { activateState(activatedStateId() == 1 ? 0 : 1); });
    if (ui::common::theme::ThemeManager* const manager = ui::common::themeManager())
        connect(manager, &ui::common::theme::ThemeManager::themeChanged, d.get(), [this] { d->updateTheme(); });
    d->updateTheme();
}

ui::common::ColorTable Switcher::themeBackgroundColors(ui::common::theme::Theme const& theme)
{
    // The disabled on track is the theme's own disabled accent: the accent itself faded would still read as on
    // and enabled on a dark ground.
    ui::common::ColorTable const icon = theme.icon();
    ui::common::ColorTable const accent = theme.accent();
    ui::common::ColorTable track;
    QColor const off = icon.disabled(0);
    // Under the pointer the off track goes halfway to the icons' colour, not all the way: the knob is the icons'
    // strongest shade, and the night theme's light grey track left its white knob hard to see.
    QColor const hover = halfway(off, icon.normal(0));
    // The colours run normal, hover, pressed, disabled, as in the next call; hover and pressed
    // look the same while off.
    track.setStateColors(0, off, hover, hover, withAlpha(off, disabledAlpha));
    track.setStateColors(1, accent.normal(0), accent.hover(0), accent.pressed(0), accent.disabled(0));
    return track;
}

ui::common::ColorTable Switcher::themeThumbColors(ui::common::theme::Theme const& theme)
{
    QColor const thumb = theme.icon().pressed(0);
    ui::common::ColorTable thumbs;
    thumbs.setStateColors(0, thumb, thumb, thumb, withAlpha(thumb, disabledAlpha));
    // The thumb has the same colours on and off, so only its place and the track tell the states
    // apart.
    thumbs.setStateColorsFromTable(1, thumbs, 0);
    return thumbs;
}

Switcher::~Switcher() = default;

void Switcher::setThumbWidth(double width)
{
    d->thumbWidth = width;
    update();
}

ui::common::ColorTable Switcher::backgroundColor() const
{
    return d->trackTable;
}

ui::common::ColorTable Switcher::thumbColor() const
{
    return d->thumbTable;
}

// From here on updateTheme leaves the track alone. The new colour applies at once, without a fade.
void Switcher::setBackgroundColor(ui::common::ColorTable const& table)
{
    d->customTrack = true;
    d->trackTable = table;
    d->trackColor.setColor(table.color(currentState()));
}

void Switcher::setThumbColor(ui::common::ColorTable const& table)
{
    d->customThumb = true;
    d->thumbTable = table;
    d->thumbColor.setColor(table.color(currentState()));
}

double Switcher::position() const
{
    return d->position.currentValue();
}

void Switcher::onStateChanged(ui::common::State const& state)
{
    // Hovering or pressing keeps the id, so it only fades the colours below and does not restart a
    // slide in progress.
    if (state.id() != d->shownId) {
        d->position.transToValue(state.id() != 0 ? 1.0 : 0.0, switchTransitionMs);
        d->shownId = state.id();
    }
    d->trackColor.transToColor(d->trackTable.color(state), switchTransitionMs);
    d->thumbColor.transToColor(d->thumbTable.color(state), switchTransitionMs);
}

void Switcher::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing, true);
    painter.setPen(Qt::NoPen);

    double const w = width();
    double const h = height();
    double const radius = h / 2.0;
    double const px = static_cast<double>(ui::common::types::DPIX(2));
    double const py = static_cast<double>(ui::common::types::DPIY(2));

    QPainterPath track;
    track.addRoundedRect(QRectF(0, 0, w, h), radius, radius);
    painter.fillPath(track, d->trackColor.currentColor());

    double const rx = radius - px;
    double const dx = 2 * rx;
    // What a wide thumb adds between its two round ends; a width below the plain round thumb, such
    // as the default 0, adds nothing.
    double const extra = d->thumbWidth >= dx ? d->thumbWidth - dx : 0.0;
    // The centre of the left end. In a 40 by 20 switch with insets of 2 the radius is 10 and dx
    // 16; a thumb width of 24 makes extra 8, so cx runs from 10 to 22 and the thumb covers 2 to 26
    // when off and 14 to 38 when on, the same inset at both sides.
    double const cx = radius + d->position.currentValue() * (w - extra - 2 * radius);
    painter.setBrush(d->thumbColor.currentColor());
    painter.drawEllipse(QRectF(cx - rx, py, dx, h - 2 * py));
    painter.drawRect(QRectF(cx, py, extra, h - 2 * py));
    painter.drawEllipse(QRectF(cx + extra - rx, py, dx, h - 2 * py));
}

} // namespace ui::controls

#include "moc_switcher.cpp"

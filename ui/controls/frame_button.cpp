#include "ui/controls/frame_button.h"

#include "ui/common/color_table.h"
#include "ui/common/state.h"
#include "ui/common/theme_access.h"
#include "ui/common/types/dpi.h"
#include "ui/controls/button_look.h"
#include "ui/helpers/animation/color.h"
#include "ui/helpers/dpi.h"

#include <QPainter>
#include <QPainterPath>

#include <optional>

namespace ui::controls {

class FrameButton::Impl : public QObject
{
public:
    explicit Impl(FrameButton* button) : button(button)
    {
        borderColors =
            ui::common::ColorTable(QColor("#CFD2D2"), QColor("#9DD6EB"), QColor("#9DD6EB"), QColor("#E7E8E8"));
        backgroundColors =
            ui::common::ColorTable(QColor("#EDEDED"), QColor("#DDF3FB"), QColor("#C8EDFA"), QColor("#F6F6F6"));
        ui::common::State const rest;
        borderColor.setColor(borderColors.color(rest));
        backgroundColor.setColor(backgroundColors.color(rest));
    }

    FrameButton* button;
    std::chrono::milliseconds transitionDuration{300};
    double cornerRadius = 2.0;
    RoundingType roundingType = All;
    ui::helpers::animation::Color backgroundColor{QColor()};
    ui::helpers::animation::Color borderColor{QColor()};
    ui::common::ColorTable borderColors;
    ui::common::ColorTable backgroundColors;
    ui::common::VisualState lastVisualState = ui::common::VisualState::normal;
    bool borderEnabled = true;
    bool backgroundEnabled = true;
};

FrameButton::FrameButton() : BaseButton(nullptr), d(std::make_unique<Impl>(this))
{
    connect(&d->borderColor, &ui::helpers::animation::Color::changed, this, qOverload<>(&QWidget::update));
    connect(&d->backgroundColor, &ui::helpers::animation::Color::changed, this, qOverload<>(&QWidget::update));
}

FrameButton::~FrameButton() = default;

void FrameButton::setEnabledBorder(bool enabled)
{
    if (d->borderEnabled == enabled)
        return;
    d->borderEnabled = enabled;
    update();
}

void FrameButton::setEnabledBackground(bool enabled)
{
    if (d->backgroundEnabled == enabled)
        return;
    d->backgroundEnabled = enabled;
    update();
}

void FrameButton::setBorderColors(ui::common::ColorTable const& colors)
{
    d->borderColors = colors;
    d->borderColor.setColor(colors.color(currentState()));
}

void FrameButton::setBackgroundColors(ui::common::ColorTable const& colors)
{
    d->backgroundColors = colors;
    d->backgroundColor.setColor(colors.color(currentState()));
}

ui::common::ColorTable FrameButton::borderColors() const
{
    return d->borderColors;
}

ui::common::ColorTable FrameButton::backgroundColors() const
{
    return d->backgroundColors;
}

void FrameButton::setCornerRadius(double radius, RoundingType type)
{
    d->cornerRadius = radius;
    d->roundingType = type;
    update();
}

void FrameButton::setTransitionDuration(std::chrono::milliseconds duration)
{
    d->transitionDuration = duration;
}

// The two accent sets take the accent of the theme in use, so that they carry its colour beside the theme's other
// controls; without a theme they keep their fixed green.
void FrameButton::applyColorSet(ColorSet set, int stateId)
{
    std::shared_ptr<ui::common::theme::Theme> const theme = ui::common::currentTheme();
    std::optional<ui::common::ColorTable> const accent =
        theme ? std::optional<ui::common::ColorTable>(theme->accent()) : std::nullopt;
    button_look::FrameColorSet colors;
    if (!button_look::frameColorSet(set, accent ? &*accent : nullptr, &colors))
        return;
    ui::common::ColorTable border = d->borderColors;
    border.setStateColors(stateId, colors.border[0], colors.border[1], colors.border[2], colors.border[3]);
    setBorderColors(border);
    ui::common::ColorTable background = d->backgroundColors;
    background.setStateColors(stateId, colors.background[0], colors.background[1], colors.background[2],
                              colors.background[3]);
    setBackgroundColors(background);
}

void FrameButton::onStateChanged(ui::common::State const& state)
{
    using ui::common::VisualState;
    int duration = static_cast<int>(d->transitionDuration.count());
    // A press and its release answer the hand faster than a hover does.
    if (state.visualState() == VisualState::pressed || d->lastVisualState == VisualState::pressed)
        duration /= 2;
    d->lastVisualState = state.visualState();
    d->borderColor.transToColor(d->borderColors.color(state), duration);
    d->backgroundColor.transToColor(d->backgroundColors.color(state), duration);
}

void FrameButton::paintEvent(QPaintEvent*)
{
    if (!d->borderEnabled && !d->backgroundEnabled)
        return;
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing, true);
    QRectF area(0, 0, width(), height());
    if (d->borderEnabled) {
        painter.setPen(QPen(d->borderColor.currentColor(), ui::helpers::considerDpiX(1)));
        double const dx = static_cast<double>(ui::common::types::DPIX(0.5));
        double const dy = static_cast<double>(ui::common::types::DPIY(0.5));
        area.adjust(dx, dy, -dx, -dy);
    } else {
        painter.setPen(Qt::NoPen);
    }
    painter.setBrush(d->backgroundEnabled ? QBrush(d->backgroundColor.currentColor()) : QBrush(Qt::transparent));
    painter.drawPath(button_look::framePath(area, d->cornerRadius, d->roundingType).simplified());
}

} // namespace ui::controls

/*
 * Pairs a colour table with a current state and hands the resulting colour to an animated colour
 * object, whose changes are passed on as currentColorChanged. What is shown may lag behind the
 * state while a glide runs.
 */
#include "ui/common/colored_state.h"

#include "ui/common/color_table.h"
#include "ui/common/state.h"
#include "ui/helpers/animation/color.h"

namespace ui::common {

struct ColoredState::Impl
{
    explicit Impl(ColoredState* owner) : owner(owner) {}

    ColoredState* owner;
    ColorTable table;
    State state;
    // Starts out invalid, the same colour the default table gives for any state.
    helpers::animation::Color color{QColor()};
};

ColoredState::ColoredState() : d(std::make_unique<Impl>(this))
{
    connect(&d->color, &helpers::animation::Color::changed, this, &ColoredState::currentColorChanged,
            Qt::DirectConnection);
}

ColoredState::~ColoredState() = default;

void ColoredState::setTable(ColorTable const& table)
{
    d->table = table;
    d->color.setColor(d->table.color(d->state));
}

ColorTable ColoredState::table() const
{
    return d->table;
}

void ColoredState::setState(State const& state)
{
    if (state == d->state)
        return;
    d->state = state;
    d->color.setColor(d->table.color(state));
}

void ColoredState::transToState(State const& state, int durationMs)
{
    // Repeating the current state does not restart a glide already under way.
    if (state == d->state)
        return;
    // Stored before the colour moves, so a currentColorChanged listener that reads state() gets
    // the new one.
    d->state = state;
    d->color.transToColor(d->table.color(state), durationMs);
}

State ColoredState::state() const
{
    return d->state;
}

QColor ColoredState::currentColor() const
{
    return d->color.currentColor();
}

} // namespace ui::common

#include "moc_colored_state.cpp"

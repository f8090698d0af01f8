/*
 * Keeps colours as a short list of state and colour pairs, searched from the front on reads and
 * writes. The setters all end in setColor, which overwrites a matching entry or appends one, so no
 * state is listed twice. The getters all go through color(), which supplies the fallbacks. The
 * list has at least one entry in every table that was not moved from, and the last fallback
 * depends on that.
 */
#include "ui/common/color_table.h"

#include "ui/common/state.h"

#include <QColor>
#include <QVector>

namespace ui::common {

namespace {

struct ColorEntry
{
    State state;
    QColor color;
};

} // namespace

struct ColorTable::Impl
{
    QVector<ColorEntry> entries;

    explicit Impl(QColor const& normal) { entries.append({State(), normal}); }
};

ColorTable::ColorTable() : d(std::make_unique<Impl>(QColor())) {}

ColorTable::ColorTable(QColor const& normal) : d(std::make_unique<Impl>(normal)) {}

ColorTable::ColorTable(QColor const& normal, QColor const& hover, QColor const& pressed, QColor const& disabled)
    : d(std::make_unique<Impl>(QColor()))
{
    // The normal colour overwrites the placeholder entry made above and the other three are
    // appended, which leaves four entries with normal first.
    setStateColors(0, normal, hover, pressed, disabled);
}

ColorTable::ColorTable(ColorTable const& other) : d(std::make_unique<Impl>(*other.d)) {}

ColorTable::ColorTable(ColorTable&& other) noexcept = default;

ColorTable::~ColorTable() = default;

ColorTable& ColorTable::operator=(ColorTable const& other)
{
    if (this != &other) {
        // d is null if this table was moved from; it then needs a new Impl.
        if (d)
            d->entries = other.d->entries;
        else
            d = std::make_unique<Impl>(*other.d);
    }
    return *this;
}

ColorTable& ColorTable::operator=(ColorTable&& other) noexcept = default;

void ColorTable::reset()
{
    d->entries.clear();
    // A valid colour with zero alpha, unlike the invalid QColor() that a default table holds.
    d->entries.append({State(), QColor(0, 0, 0, 0)});
}

void ColorTable::setColor(State const& state, QColor const& color)
{
    // Look before writing: a table that is only read through a copy stays shared.
    for (int i = 0; i < d->entries.size(); ++i) {
        // at() reads without detaching the shared vector; the non-const operator[] below detaches
        // it, which copies the entries if they are shared.
        if (d->entries.at(i).state == state) {
            d->entries[i].color = color;
            return;
        }
    }
    d->entries.append({state, color});
}

void ColorTable::setStateColors(int id, QColor const& normal, QColor const& hover, QColor const& pressed,
                                QColor const& disabled)
{
    setColor(State(id, VisualState::normal), normal);
    setColor(State(id, VisualState::hover), hover);
    setColor(State(id, VisualState::pressed), pressed);
    setColor(State(id, VisualState::disabled), disabled);
}

void ColorTable::setStateColors(int id, QColor const& color)
{
    setStateColors(id, color, color, color, color);
}

void ColorTable::setStateColorsFromTable(int id, ColorTable const& other, int otherId)
{
    // Read all four first: other may be this table.
    QColor const normal = other.normal(otherId);
    QColor const hover = other.hover(otherId);
    QColor const pressed = other.pressed(otherId);
    QColor const disabled = other.disabled(otherId);
    // Colours that came from a fallback become entries of their own here, so a later change to the
    // normal colour no longer reaches them.
    setStateColors(id, normal, hover, pressed, disabled);
}

// With entries for State(0, normal) and State(3, normal), asking for hover of id 3 gives the
// second colour, and hover of id 5 gives the first. An exact match wins even if its colour is
// invalid.
QColor ColorTable::color(State const& state) const
{
    QVector<ColorEntry> const& entries = d->entries;
    for (ColorEntry const& entry : entries) {
        if (entry.state == state)
            return entry.color;
    }
    State const idNormal(state.id(), VisualState::normal);
    for (ColorEntry const& entry : entries) {
        if (entry.state == idNormal)
            return entry.color;
    }
    return entries.first().color;
}

QColor ColorTable::normal(int id) const
{
    return color(State(id, VisualState::normal));
}

QColor ColorTable::hover(int id) const
{
    return color(State(id, VisualState::hover));
}

QColor ColorTable::pressed(int id) const
{
    return color(State(id, VisualState::pressed));
}

QColor ColorTable::disabled(int id) const
{
    return color(State(id, VisualState::disabled));
}

} // namespace ui::common

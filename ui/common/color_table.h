#pragma once

#include <memory>

class QColor;

namespace ui::common {

class State;

// The colours of a control per state. Entry 0 is always State(0, normal), the answer of last resort; further
// states are appended in the order they are first set. Copies share their entries until one of them changes.
class ColorTable
{
public:
    // One entry, State(0, normal), with an invalid colour.
    ColorTable();
    // One entry, State(0, normal), with the colour.
    explicit ColorTable(QColor const& normal);
    // The four states of id 0.
    ColorTable(QColor const& normal, QColor const& hover, QColor const& pressed, QColor const& disabled);
    ColorTable(ColorTable const& other);
    // Leaves other empty: it may then only be destroyed or assigned to.
    ColorTable(ColorTable&& other) noexcept;
    ~ColorTable();
    ColorTable& operator=(ColorTable const& other);
    ColorTable& operator=(ColorTable&& other) noexcept;

    // Back to the single entry State(0, normal), in transparent black.
    void reset();
    void setColor(State const& state, QColor const& color);
    void setStateColors(int id, QColor const& normal, QColor const& hover, QColor const& pressed,
                        QColor const& disabled);
    void setStateColors(int id, QColor const& color);
    // The other table's four colours of otherId, fallbacks included, as the colours of id.
    void setStateColorsFromTable(int id, ColorTable const& other, int otherId);

    // The state's colour; else the colour of the id's normal state; else the colour of State(0, normal).
    QColor color(State const& state) const;
    QColor normal(int id) const;
    QColor hover(int id) const;
    QColor pressed(int id) const;
    QColor disabled(int id) const;

private:
    struct Impl;
    std::unique_ptr<Impl> d;
};

} // namespace ui::common

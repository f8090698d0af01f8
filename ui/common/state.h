#pragma once

class QDebug;

namespace ui::common {

// How a control is being interacted with.
enum class VisualState : int
{
    normal = 0,
    hover = 1,
    pressed = 2,
    disabled = 3,
};

// How a control looks at a moment: its logical state (unchecked or checked, offline or online; 0 for a control
// with one logical state) and its interaction state.
class State
{
public:
    State() = default;
    State(int id, VisualState visualState) : m_id(id), m_visualState(visualState) {}

    int id() const { return m_id; }
    VisualState visualState() const { return m_visualState; }

    bool operator==(State const& other) const { return m_id == other.m_id && m_visualState == other.m_visualState; }
    bool operator!=(State const& other) const { return !(*this == other); }

private:
    int m_id = 0;
    VisualState m_visualState = VisualState::normal;
};

QDebug operator<<(QDebug debug, State const& state);

} // namespace ui::common

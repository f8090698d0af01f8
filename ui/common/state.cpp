/*
 * Writes a State to a debug stream as its id and the name of its visual state.
 */
#include "ui/common/state.h"

#include <QDebug>

namespace ui::common {

namespace {

char const* visualStateName(VisualState state)
{
    switch (state) {
    case VisualState::normal:
        return "normal";
    case VisualState::hover:
        return "hover";
    case VisualState::pressed:
        return "pressed";
    case VisualState::disabled:
        return "disabled";
    }
    return nullptr;
}

} // namespace

QDebug operator<<(QDebug debug, State const& state)
{
    debug << "State(" << state.id() << ", ";
    // A value outside the enumeration has no name and leaves this place empty; the id is still
    // written.
    if (char const* const name = visualStateName(state.visualState()))
        debug << name;
    debug << ")";
    return debug;
}

} // namespace ui::common

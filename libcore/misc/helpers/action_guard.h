#pragma once

#include <functional>
#include <list>

namespace core::misc::helpers {

// Runs the actions it holds when its scope is left, unless clear() forgot them first: an undo registered at the
// start of a change and cleared once the change is committed, or signals that must go out only after a lock
// declared after the guard has been released.
class ActionGuard
{
public:
    ActionGuard() = default;
    // Runs the actions still held, in the order appended. An action that throws ends the program: the destructor
    // lets no exception out.
    ~ActionGuard();

    ActionGuard(ActionGuard const&) = delete;
    ActionGuard& operator=(ActionGuard const&) = delete;

    // Forgets every action without running it.
    void clear() { actions.clear(); }

    // The owner appends to the list directly, in the order the actions are to run.
    std::list<std::function<void()>> actions;
};

} // namespace core::misc::helpers

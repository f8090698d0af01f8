/*
 * Destroying a guard calls its held actions, passing over empty std::function entries, whose call
 * would throw and end the program.
 */
#include "libcore/misc/helpers/action_guard.h"

namespace core::misc::helpers {

ActionGuard::~ActionGuard()
{
    for (auto const& action : actions) {
        if (action) {
            action();
        }
    }
    actions.clear();
}

} // namespace core::misc::helpers

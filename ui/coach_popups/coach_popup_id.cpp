/*
 * Both lists are kept by hand: a new hint appears in neither until it is added here.
 */
#include "ui/coach_popups/coach_popup_id.h"

namespace ui::coach_popups {

std::set<CoachPopupId> knownIds()
{
    return {QuickstartTemplate};
}

std::vector<CoachPopupId> tutorialPopupsChain(TutorialId tutorial)
{
    switch (tutorial) {
    case MainWindowTutorial:
        return {QuickstartTemplate};
    }
    return {};
}

} // namespace ui::coach_popups

#pragma once

#include <set>
#include <vector>

namespace ui::coach_popups {

// The hints the program knows, by the number it stores for a hint seen. Numbers are never reused.
enum CoachPopupId : int
{
    // The "Quickstart Template" button of the empty scene's prompt.
    QuickstartTemplate = 1,
};

// A chain of hints shown one after another.
enum TutorialId : int
{
    MainWindowTutorial = 0,
};

// Every hint of the table.
std::set<CoachPopupId> knownIds();
// The tutorial's hints in the order they show; empty for a tutorial the program does not have.
std::vector<CoachPopupId> tutorialPopupsChain(TutorialId tutorial);

} // namespace ui::coach_popups

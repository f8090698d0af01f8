#pragma once

#include "ui/coach_popups/coach_popup_id.h"
#include "ui/coach_popups/coach_popup_info.h"

#include <memory>

namespace ui::settings {
class MainWidgetSettings;
}

namespace ui::coach_popups {

class CoachPopupPresenter;

// The program's hints: the widgets that can be pointed at register here while they exist, and a tutorial shows
// their hints one after another, each until the user dismisses it. Which hints were seen is kept in the settings
// given (not owned; they outlive the manager); a hint seen is never shown again. Without settings (null) nothing is
// stored and every hint counts as unseen.
class CoachPopupManager
{
public:
    explicit CoachPopupManager(ui::settings::MainWidgetSettings* settings);
    ~CoachPopupManager();

    CoachPopupManager(CoachPopupManager const&) = delete;
    CoachPopupManager& operator=(CoachPopupManager const&) = delete;

    // Refused (false) for an id registered already, which keeps its first info.
    bool registerInfo(CoachPopupInfo const& info);
    // Whether the id was registered.
    bool unregisterInfo(CoachPopupId id);

    // Shows the first unseen registered hint of the tutorial whose target is in sight; the rest follow one by one.
    void startTutorial(TutorialId tutorial);
    void startTutorialForMainWindow();
    // Closes the hint on screen, which counts as seen.
    void stopCurrentTutorial();
    // Every hint of the tutorial seen; a tutorial without hints counts as seen.
    bool isTutorialViewed(TutorialId tutorial) const;

    // What shows now, for tests and pictures.
    CoachPopupPresenter* presenter() const;

private:
    struct Impl;
    std::unique_ptr<Impl> d;
};

} // namespace ui::coach_popups

#pragma once

#include "ui/coach_popups/coach_popup_info.h"

#include <QPointer>

namespace ui {
class Application;
}

namespace ui::coach_popups {

// What a widget keeps for as long as it can be pointed at by a hint: made, it registers the hint with the
// application's hint manager; destroyed, it unregisters it there. Without an application (null) or while the
// application has no manager it does nothing.
class CoachPopupRegistrator
{
public:
    CoachPopupRegistrator(ui::Application* application, CoachPopupInfo info);
    // The table's hint for the id, pointing at the target.
    CoachPopupRegistrator(ui::Application* application, CoachPopupId id, QWidget* target);
    ~CoachPopupRegistrator();

    CoachPopupRegistrator(CoachPopupRegistrator const&) = delete;
    CoachPopupRegistrator& operator=(CoachPopupRegistrator const&) = delete;

    CoachPopupInfo info() const;
    // Whether the manager took the hint: false when another registrator holds its id.
    bool isRegistered() const;

private:
    QPointer<ui::Application> application;
    CoachPopupInfo registeredInfo;
    bool registered = false;
};

} // namespace ui::coach_popups

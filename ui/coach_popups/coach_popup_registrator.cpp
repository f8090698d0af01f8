/*
 * Ties a hint's registration to the lifetime of an object. The manager is looked up through the
 * application both times rather than kept.
 */
#include "ui/coach_popups/coach_popup_registrator.h"

#include "ui/application.h"
#include "ui/coach_popups/coach_popup_manager.h"

#include <utility>

namespace ui::coach_popups {

CoachPopupRegistrator::CoachPopupRegistrator(ui::Application* application, CoachPopupInfo info)
    : application(application), registeredInfo(std::move(info))
{
    // Tried once: of two registrators for the same id, the second stays unregistered even after
    // the first is gone. The member is passed because the parameter has been moved from.
    if (CoachPopupManager* const manager = application ? application->coachPopupManager() : nullptr)
        registered = manager->registerInfo(registeredInfo);
}

CoachPopupRegistrator::CoachPopupRegistrator(ui::Application* application, CoachPopupId id, QWidget* target)
    : CoachPopupRegistrator(application, popupInfoById(id, target))
{}

CoachPopupRegistrator::~CoachPopupRegistrator()
{
    // Only the registrator that holds the id takes it back: a refused second one leaves the first's hint alone.
    if (!registered)
        return;
    // The QPointer turns null once the application is destroyed, so a registrator that outlives it
    // unregisters nothing.
    if (CoachPopupManager* const manager = application ? application->coachPopupManager() : nullptr)
        manager->unregisterInfo(registeredInfo.id);
}

CoachPopupInfo CoachPopupRegistrator::info() const
{
    return registeredInfo;
}

bool CoachPopupRegistrator::isRegistered() const
{
    return registered;
}

} // namespace ui::coach_popups

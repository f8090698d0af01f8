/*
 * Runs a tutorial as a queue of hint ids: startTutorial fills it, and showNext takes ids off until
 * the presenter accepts one. The presenter's signals drive the rest: a closed hint is marked as
 * seen at once, and the next is fetched from the event loop. An id is looked up among the
 * registered infos when its turn comes, so a later hint's target may register after the tutorial
 * has started.
 */
#include "ui/coach_popups/coach_popup_manager.h"

#include "ui/coach_popups/coach_popup_presenter.h"
#include "ui/settings/main_widget_settings.h"

#include <QPointer>

#include <algorithm>
#include <deque>
#include <map>

namespace ui::coach_popups {

struct CoachPopupManager::Impl : public QObject
{
    explicit Impl(ui::settings::MainWidgetSettings* settings) : settings(settings)
    {
        // Directly: the hint counts as seen as it goes, whatever comes next.
        connect(&presenter, &CoachPopupPresenter::currentPopupClosed, this,
                [this](CoachPopupInfo const& info) { markViewed(info.id); });
        // Queued, so that the next popup is made after the handler that emitted this has returned;
        // the dismissed hint is already marked by then.
        connect(&presenter, &CoachPopupPresenter::nextPopupRequested, this, &Impl::showNext, Qt::QueuedConnection);
        connect(&presenter, &CoachPopupPresenter::skipAllRequested, this, &Impl::skipAll, Qt::QueuedConnection);
    }

    bool isViewed(CoachPopupId id) const { return settings && settings->isCoachPopupViewed(id); }

    void markViewed(CoachPopupId id)
    {
        // Id 0 is what a default CoachPopupInfo carries and stands for no hint, so it is not
        // stored.
        if (settings && id != CoachPopupId(0))
            settings->markCoachPopupAsViewed(id);
    }

    // Takes hints off the front of the queue until one shows.
    void showNext()
    {
        while (!queue.empty()) {
            CoachPopupId const id = queue.front();
            // Taken off before it is tried: a hint that is unregistered, seen or out of sight is
            // passed over until the tutorial is started again.
            queue.pop_front();
            auto const found = infos.find(id);
            if (found == infos.end() || isViewed(id))
                continue;
            if (presenter.activatePopup(found->second))
                return;
        }
    }

    void skipAll()
    {
        // Emptied first, so that a showNext still waiting in the event loop finds nothing to show.
        queue.clear();
        presenter.closeCurrentPopup();
        if (settings)
            settings->markAllCoachPopupViewed();
    }

    QPointer<ui::settings::MainWidgetSettings> settings;
    std::map<CoachPopupId, CoachPopupInfo> infos;
    CoachPopupPresenter presenter;
    std::deque<CoachPopupId> queue;
};

CoachPopupManager::CoachPopupManager(ui::settings::MainWidgetSettings* settings) : d(std::make_unique<Impl>(settings))
{}

CoachPopupManager::~CoachPopupManager() = default;

bool CoachPopupManager::registerInfo(CoachPopupInfo const& info)
{
    return d->infos.emplace(info.id, info).second;
}

bool CoachPopupManager::unregisterInfo(CoachPopupId id)
{
    // The presenter holds its own copy of the info, so a hint already on screen stays there.
    return d->infos.erase(id) > 0;
}

void CoachPopupManager::startTutorial(TutorialId tutorial)
{
    if (isTutorialViewed(tutorial))
        return;
    std::vector<CoachPopupId> const chain = tutorialPopupsChain(tutorial);
    d->queue.assign(chain.begin(), chain.end());
    d->showNext();
}

void CoachPopupManager::startTutorialForMainWindow()
{
    startTutorial(MainWindowTutorial);
}

void CoachPopupManager::stopCurrentTutorial()
{
    // Closing emits currentPopupClosed but not nextPopupRequested, so it does not itself bring up
    // the next hint.
    d->presenter.closeCurrentPopup();
}

bool CoachPopupManager::isTutorialViewed(TutorialId tutorial) const
{
    std::vector<CoachPopupId> const chain = tutorialPopupsChain(tutorial);
    return std::all_of(chain.begin(), chain.end(), [this](CoachPopupId id) { return d->isViewed(id); });
}

CoachPopupPresenter* CoachPopupManager::presenter() const
{
    return &d->presenter;
}

} // namespace ui::coach_popups

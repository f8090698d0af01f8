/*
 * Stands between one title object in the Objects facade and the panel that lists its titles.
 * Facade signals become calls on the view, and the panel's requests become calls on the facade.
 * The object's ID is the gate for both: it is 0 without facades and is set to 0 when the object
 * goes, after which title reports and title requests stop here.
 */
#include "ui/tools/titles/lower_third_presenter.h"

#include "core/facade/facades.h"
#include "core/facade/objects.h"
#include "ui/tools/titles/i_lower_third_view.h"

#include <QObject>

namespace ui::tools::lower_third {

class LowerThirdPresenter::Impl : public QObject
{
public:
    Impl(ILowerThirdView* view, core::facade::Facades* core, int objectId)
        : view(view), objects(core ? &core->objects() : nullptr), objectId(objects ? objectId : 0)
    {}

    void start()
    {
        if (!objects || started)
            return;
        // Set before the existence check, so a second init() does nothing even when the object was
        // missing at the first.
        started = true;
        if (!objects->object(objectId)) {
            leave();
            return;
        }
        using core::facade::Objects;
        // Connected before the present titles are listed, so none added in between is missed; the
        // view must therefore accept the same title twice.
        connect(objects, &Objects::titleAdded, this, [this](int id, int titleId) {
            if (id == objectId && objectId > 0)
                view->addLowerThird(titleId);
        });
        connect(objects, &Objects::titleRemoved, this, [this](int id, int titleId) {
            if (id == objectId && objectId > 0)
                view->removeLowerThird(titleId);
        });
        connect(objects, &Objects::titleObjectRemoved, this, [this](int id) {
            if (id == objectId && objectId > 0)
                leave();
        });
        for (int const titleId : objects->titleIds(objectId))
            view->addLowerThird(titleId);
    }

    void leave()
    {
        // Cleared before the view is told, so a title request made from inside objectRemoved()
        // already finds the gate closed.
        objectId = 0;
        view->objectRemoved();
    }

    ILowerThirdView* const view;
    core::facade::Objects* const objects;
    int objectId;
    bool started = false;
};

LowerThirdPresenter::LowerThirdPresenter(ILowerThirdView* view, core::facade::Facades* core, int objectId)
    : d(std::make_unique<Impl>(view, core, objectId))
{}

LowerThirdPresenter::~LowerThirdPresenter() = default;

void LowerThirdPresenter::init()
{
    d->start();
}

void LowerThirdPresenter::stopEdit()
{
    // Does not look at the object's ID, so it still reaches the facade after leave().
    if (d->objects)
        d->objects->stopEditingObject();
}

void LowerThirdPresenter::createLowerThird()
{
    // The new title's editor comes with the facade's report.
    if (d->objects && d->objectId > 0)
        d->objects->addTitle(d->objectId);
}

void LowerThirdPresenter::showHideNextLowerThird()
{
    if (d->objects && d->objectId > 0)
        d->objects->showHideNextTitle(d->objectId);
}

int LowerThirdPresenter::stateScene() const
{
    return d->objects ? d->objects->timePanelScene() : -1;
}

} // namespace ui::tools::lower_third

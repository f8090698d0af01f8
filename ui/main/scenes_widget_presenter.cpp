#include "ui/main/scenes_widget_presenter.h"

#include "core/facade/facades.h"
#include "core/facade/scenes.h"
#include "libcore/video/box/i_box.h"
#include "libcore/video/box/i_collection.h"
#include "libcore/video/interfaces/i_core.h"
#include "libcore/video/object_controller.h"
#include "ui/main/empty_state_detector.h"
#include "ui/main/scenes_view.h"

namespace ui::main {

class ScenesWidgetPresenter::Impl : public QObject
{
public:
    Impl(IScenesView* view, core::facade::Facades* core) : view(view), scenes(core ? &core->scenes() : nullptr)
    {
        // The view's state and the emptiness detector still take the engine's scene; the selection is the layers'.
        collection = core && core->videoCore() ? core->videoCore()->boxCollection() : nullptr;
        controller = collection ? collection->objectController() : nullptr;
        if (scenes) {
            connect(scenes, &core::facade::Scenes::liveChanged, this, &Impl::updateVideoBox);
            connect(scenes, &core::facade::Scenes::previewChanged, this, &Impl::updateVideoBox);
        }
        connect(detector.get(), &IEmptyStateDetector::changed, this, &Impl::updateVideoBox);
        if (controller)
            connect(controller, &core::video::ObjectController::modeChanged, this, &Impl::onModeChanged,
                    Qt::QueuedConnection);
        updateVideoBox();
        onModeChanged();
        view->showAudioSources(core);
    }

    ~Impl() override
    {
        // The detector's connections end before anything else of the presenter goes.
        detector.reset();
    }

    void updateVideoBox()
    {
        if (!collection || !scenes)
            return;
        int const previewed = scenes->previewID();
        core::video::box::IBox* const box = scenes->exists(previewed) ? collection->boxByID(previewed) : nullptr;
        if (!box)
            return;
        detector->setBox(box);
        VideoBoxState state;
        state.collection = collection;
        state.box = box;
        state.isLive = scenes->liveID() == previewed;
        state.isEmpty = detector->isEmpty();
        if (state == last)
            return;
        last = state;
        view->showVideoBox(last);
    }

    void onModeChanged()
    {
        if (controller && controller->mode() == core::video::ObjectController::ObjectEditing)
            view->showProperties();
        else
            view->showScenes();
    }

    IScenesView* const view;
    core::facade::Scenes* const scenes;
    core::video::box::ICollection* collection = nullptr;
    core::video::ObjectController* controller = nullptr;
    VideoBoxState last;
    std::unique_ptr<EmptyVideoBoxDetector> detector = std::make_unique<EmptyVideoBoxDetector>();
};

ScenesWidgetPresenter::ScenesWidgetPresenter(IScenesView* view, core::facade::Facades* core)
    : d(std::make_unique<Impl>(view, core))
{}

ScenesWidgetPresenter::~ScenesWidgetPresenter() = default;

void ScenesWidgetPresenter::stopEditing()
{
    if (d->controller)
        d->controller->stopEdit();
}

void ScenesWidgetPresenter::removeSelectedLayer()
{
    if (!d->controller)
        return;
    core::video::box::IBox* const box = d->controller->selectedBox();
    if (!box)
        return;
    if (auto const layer = d->controller->selectedLayer())
        box->removeLayer(layer);
}

VideoBoxState const& ScenesWidgetPresenter::lastState() const
{
    return d->last;
}

} // namespace ui::main

#include "moc_scenes_widget_presenter.cpp"

/*
 * Turns changes of the previewed scene, the live scene and the scene's emptiness into one
 * VideoBoxState for the view, and the layers' edit mode into a choice of page. Three signals meet
 * in updateVideoBox(), which compares the new state with the last one handed out, so repeated
 * signals do not reach the view. Without a core there is no scene state to follow, and the view is
 * only told to show the scenes page and the audio sources.
 */
#include "ui/main/scenes_widget_presenter.h"

#include "core/facade/facades.h"
#include "core/facade/layers.h"
#include "core/facade/scenes.h"
#include "ui/main/empty_state_detector.h"
#include "ui/main/scenes_view.h"

namespace ui::main {

class ScenesWidgetPresenter::Impl : public QObject
{
public:
    Impl(IScenesView* view, core::facade::Facades* core)
        : view(view), scenes(core ? &core->scenes() : nullptr), layers(core ? &core->layers() : nullptr),
          detector(std::make_unique<EmptyVideoBoxDetector>(core))
    {
        if (scenes) {
            connect(scenes, &core::facade::Scenes::liveChanged, this, &Impl::updateVideoBox);
            connect(scenes, &core::facade::Scenes::previewChanged, this, &Impl::updateVideoBox);
        }
        connect(detector.get(), &IEmptyStateDetector::changed, this, &Impl::updateVideoBox);
        // Queued, so the page changes after the code that switched the mode has returned; the
        // handler reads the mode at that moment rather than the one at the signal.
        if (layers)
            connect(layers, &core::facade::Layers::editingObjectsChanged, this, &Impl::onModeChanged,
                    Qt::QueuedConnection);
        // The signals only report later changes, so the starting state and page are fetched here.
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
        if (!scenes)
            return;
        int const previewed = scenes->previewID();
        // A preview ID without a scene leaves the last state standing.
        if (!scenes->exists(previewed))
            return;
        detector->setScene(previewed);
        VideoBoxState state;
        state.scene = previewed;
        state.isLive = scenes->liveID() == previewed;
        state.isEmpty = detector->isEmpty();
        if (state == last)
            return;
        // Stored before the view is called, so lastState() is already current inside
        // showVideoBox().
        last = state;
        view->showVideoBox(last);
    }

    void onModeChanged()
    {
        if (layers && layers->editingObjects())
            view->showProperties();
        else
            view->showScenes();
    }

    IScenesView* const view;
    core::facade::Scenes* const scenes;
    core::facade::Layers* const layers;
    VideoBoxState last;
    std::unique_ptr<EmptyVideoBoxDetector> detector;
};

ScenesWidgetPresenter::ScenesWidgetPresenter(IScenesView* view, core::facade::Facades* core)
    : d(std::make_unique<Impl>(view, core))
{}

ScenesWidgetPresenter::~ScenesWidgetPresenter() = default;

void ScenesWidgetPresenter::stopEditing()
{
    if (d->layers)
        d->layers->stopEditingObjects();
}

void ScenesWidgetPresenter::removeSelectedLayer()
{
    if (!d->layers)
        return;
    // 0 stands for no selected layer.
    if (int const layer = d->layers->selectedLayer())
        d->layers->removeLayer(layer);
}

VideoBoxState const& ScenesWidgetPresenter::lastState() const
{
    return d->last;
}

} // namespace ui::main

#include "moc_scenes_widget_presenter.cpp"

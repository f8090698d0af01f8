/*
 * Translates the transport buttons into calls on the layers facade and the facade's reports into
 * button states. Both directions hang on one stored layer ID: commands are sent for it, and
 * reports for other layers are dropped. setLayer changes the ID and reads the current modes at
 * once; later changes arrive through queued signals. A missing facade leaves a null pointer that
 * the operations check before use.
 */
#include "ui/tools/player_settings/control_panel_presenter.h"

#include "core/facade/facades.h"
#include "core/facade/layers.h"
#include "ui/tools/player_settings/i_control_panel_view.h"

#include <QObject>

#include <optional>

namespace ui::tools::player_settings {

class ControlPanelPresenter::Impl : public QObject
{
public:
    Impl(IControlPanelView* view, core::facade::Facades* core) : view(view), layers(core ? &core->layers() : nullptr)
    {
        if (!layers)
            return;
        using core::facade::Layers;
        // The facade reports every layer's player; only the bound layer's reach the buttons, after the report.
        connect(
            layers, &Layers::pausedChanged, this,
            [this](int id, bool paused) {
                // The ID is compared on delivery, so a report queued for a layer that the panel
                // has since left is dropped. The view is reached through this-> because the
                // constructor's parameter of the same name hides the member and is not captured.
                if (id == layerId)
                    this->view->setPlaybackMode(!paused);
            },
            Qt::QueuedConnection);
        connect(
            layers, &Layers::shuffleChanged, this,
            [this](int id, bool shuffled) {
                if (id == layerId)
                    this->view->setShuffleMode(shuffled);
            },
            Qt::QueuedConnection);
        connect(
            layers, &Layers::loopingModeChanged, this,
            [this](int id, int mode) {
                if (id == layerId)
                    this->view->setLoopingMode(mode);
            },
            Qt::QueuedConnection);
    }

    bool paused() const
    {
        std::optional<core::facade::LayerInfo> const info = layers ? layers->layer(layerId) : std::nullopt;
        // A layer the facade does not know counts as paused: the button then shows not playing,
        // and a press asks for play.
        return !info || info->paused;
    }

    IControlPanelView* const view;
    core::facade::Layers* const layers;
    int layerId = 0;
};

ControlPanelPresenter::ControlPanelPresenter(IControlPanelView* view, core::facade::Facades* core)
    : d(std::make_unique<Impl>(view, core))
{}

ControlPanelPresenter::~ControlPanelPresenter() = default;

void ControlPanelPresenter::previous()
{
    if (d->layers)
        d->layers->playPreviousItem(d->layerId);
}

void ControlPanelPresenter::playPause()
{
    if (!d->layers)
        return;
    if (d->paused())
        d->layers->play(d->layerId);
    else
        d->layers->pause(d->layerId);
}

void ControlPanelPresenter::next()
{
    if (d->layers)
        d->layers->playNextItem(d->layerId);
}

void ControlPanelPresenter::setNextLoopingMode()
{
    // A refused step leaves the button as it was. After a successful one the mode is read back
    // from the facade rather than computed here, so the order of modes is decided in one place.
    if (!d->layers || !d->layers->stepLoopingMode(d->layerId))
        return;
    if (std::optional<int> const mode = d->layers->loopingMode(d->layerId))
        d->view->setLoopingMode(*mode);
}

void ControlPanelPresenter::switchShuffle()
{
    // The button follows the player's report.
    if (d->layers)
        d->layers->setShuffled(d->layerId, !d->layers->isShuffled(d->layerId));
}

void ControlPanelPresenter::setLayer(int layerId)
{
    // The ID starts at 0, so setting 0 first is no change and leaves the view untouched.
    if (layerId == d->layerId)
        return;
    // Set before the reads below, because paused() looks up the stored ID. It is kept even without
    // a facade, so layer() still answers.
    d->layerId = layerId;
    if (!d->layers)
        return;
    d->view->setPlaybackMode(!d->paused());
    d->view->setShuffleMode(d->layers->isShuffled(layerId));
    // A layer without a looping mode is shown as mode 0, no repeat.
    d->view->setLoopingMode(d->layers->loopingMode(layerId).value_or(0));
}

int ControlPanelPresenter::layer() const
{
    return d->layerId;
}

} // namespace ui::tools::player_settings

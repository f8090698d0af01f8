/*
 * Keeps an on/off view in step with the selected layer's background replacement and carries out
 * requests to switch it. The layer comes from a watcher; each change of layer, report of the
 * effects facade or change of the engine's initializing state makes it read the facades again and
 * repaint the view. Requests go the other way, straight to the effects facade or through an
 * activator that is given a list of modes to try.
 */
#include "ui/tools/virtual_background/replace_background_enabled_presenter.h"

#include "core/facade/effects.h"
#include "core/facade/facades.h"
#include "core/facade/keying.h"
#include "ui/helpers/video_layer_watcher.h"
#include "ui/tools/virtual_background/i_enabled_view.h"
#include "ui/tools/virtual_background/virtual_background_activator.h"

namespace ui::tools::virtual_background {

using core::facade::BackgroundMode;
using core::facade::VirtualBackgroundState;

struct ReplaceBackgroundEnabledPresenter::Impl
{
    Impl(ReplaceBackgroundEnabledPresenter& owner, IErrorRouter* router, core::facade::Facades* facades,
         IEnabledView* view)
        : owner(owner), router(router), facades(facades), view(view), watcher(facades)
    {}

    // With no facades or no layer this gives a default state, so the callers need no tests of
    // their own.
    VirtualBackgroundState state() const
    {
        return facades && layerId ? facades->effects().virtualBackground(layerId) : VirtualBackgroundState();
    }

    // Both modes the facade names are ones the panels know.
    static bool enabledIn(VirtualBackgroundState const& state) { return state.valid && state.enabled; }

    // The keying facade is asked about its engine as a whole, not about a layer; the layer test
    // only makes the answer false when none is followed.
    bool loading() const { return layerId && facades && facades->keying().isInitializing(); }

    // Leaves the on/off state alone, as only the engine's progress has changed. An engine being
    // made is shown only while the layer's replacement is on.
    void showLoading()
    {
        if (view)
            view->changeLoadingVisible(enabledIn(state()) && loading());
    }

    void show()
    {
        if (!view)
            return;
        // One copy serves both calls, so the switch and the loading sign are drawn from the same
        // state.
        VirtualBackgroundState const now = state();
        view->changeEnabled(enabledIn(now));
        view->changeLoadingVisible(enabledIn(now) && loading());
    }

    void onLayerChanged()
    {
        layerId = watcher.activeLayer();
        // A layer of 0 is stored, so requests are refused from then on, but the view is not
        // repainted.
        if (layerId)
            show();
    }

    ReplaceBackgroundEnabledPresenter& owner;
    IErrorRouter* const router;
    core::facade::Facades* const facades;
    IEnabledView* const view;
    ui::helpers::VideoLayerWatcher watcher;
    int layerId = 0;
};

ReplaceBackgroundEnabledPresenter::ReplaceBackgroundEnabledPresenter(IErrorRouter* router,
                                                                     core::facade::Facades* facades, IEnabledView* view)
    : d(std::make_unique<Impl>(*this, router, facades, view))
{
    connect(&d->watcher, &ui::helpers::VideoLayerWatcher::activeLayerChanged, this, [this] { d->onLayerChanged(); });
    if (facades) {
        // The facades report queued: the view follows an engine change on a later turn of the event loop.
        connect(&facades->effects(), &core::facade::Effects::virtualBackgroundChanged, this,
                [this](int layerId, VirtualBackgroundState const&) {
                    // The report names its layer and others are skipped. show() reads the state
                    // anew instead of using the reported one.
                    if (layerId == d->layerId)
                        d->show();
                });
        connect(&facades->keying(), &core::facade::Keying::initializingChanged, this, [this] { d->showLoading(); });
    }
    // Shows the layer that was already selected, for which the watcher sends no signal.
    d->onLayerChanged();
}

ReplaceBackgroundEnabledPresenter::~ReplaceBackgroundEnabledPresenter() = default;

void ReplaceBackgroundEnabledPresenter::setEnabled(bool enabled)
{
    if (!d->facades || !d->layerId)
        return;
    VirtualBackgroundState const now = d->state();
    // Nothing is sent for a layer without a valid state or one that is already as wanted.
    if (!now.valid || enabled == Impl::enabledIn(now))
        return;
    core::facade::Effects& effects = d->facades->effects();
    if (!enabled) {
        effects.setVirtualBackgroundEnabled(d->layerId, false);
        return;
    }
    // The layer's present mode comes first. A layer in Replace without chroma key gives
    // Replace/false, Blur/false, Replace/true, Replace/false, so the last entry then repeats the
    // first.
    ActivateConfigs const candidates{{now.mode, now.useChromaKey},
                                     {BackgroundMode::Blur, now.useChromaKey},
                                     {BackgroundMode::Replace, true},
                                     {BackgroundMode::Replace, false}};
    // A local object that the activator uses by pointer, so it has to stay alive until
    // activeOneOf() returns.
    LayerBackgroundSteps steps(effects, d->layerId);
    VirtualBackgroundActivator(&steps, d->router).activeOneOf(candidates);
}

bool ReplaceBackgroundEnabledPresenter::isEnabled() const
{
    return Impl::enabledIn(d->state());
}

// True for a valid state even while the replacement is switched off.
bool ReplaceBackgroundEnabledPresenter::isAcceptableMode() const
{
    return d->state().valid;
}

bool ReplaceBackgroundEnabledPresenter::isLoading() const
{
    return d->loading();
}

int ReplaceBackgroundEnabledPresenter::layer() const
{
    return d->layerId;
}

} // namespace ui::tools::virtual_background

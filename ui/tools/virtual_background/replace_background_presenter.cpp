/*
 * Mediates between the keying and effects facades and the panel's view for one followed layer.
 * Following a layer reads its whole state and fills the view; after that, queued reports are
 * compared with the last known state and only the parts that changed are passed on. User requests
 * are written to the facades and not to the view, which changes when the report comes back. The
 * matting engine is shared, so its model is shown and switched without regard to the layer.
 */
#include "ui/tools/virtual_background/replace_background_presenter.h"

#include "core/facade/effects.h"
#include "core/facade/facades.h"
#include "libcore/misc/file_kinds.h"
#include "ui/tools/virtual_background/i_error_router.h"
#include "ui/tools/virtual_background/i_replace_background_view.h"
#include "ui/tools/virtual_background/shown_background.h"

#include <algorithm>

namespace ui::tools::virtual_background {

using core::facade::BackgroundMode;

namespace {

// The values go in by position, so their order has to stay that of the view's struct, whose names
// differ a little: spillReduction here is spillSuppression there. The valid flag is lost, so
// callers test it first.
chromakey::hsl::Settings toView(core::facade::HslKeySettings const& settings)
{
    return {settings.spillReduction, settings.shrinkContours, settings.hue, settings.saturation, settings.luminance};
}

chromakey::yuv::Settings toView(core::facade::YuvKeySettings const& settings)
{
    return {settings.softness, settings.spillReduction};
}

} // namespace

class ReplaceBackgroundPresenter::Impl : public QObject
{
public:
    Impl(IReplaceBackgroundView* view, IErrorRouter* router, core::facade::Facades* facades)
        : view(view), router(router), facades(facades)
    {
        // Done before the test for facades, so the blur slider starts hidden even when there is
        // nothing to follow.
        view->setPortraitMattingBlurPowerVisible(false);
        if (!facades)
            return;
        // The sinks let ShownBackground write the name and the picture into the view and ask it
        // for the picture's size; they hold the view by plain pointer.
        shown = std::make_unique<ShownBackground>(
            facades->backgrounds(),
            ShownBackground::Sinks{[view](QString const& name) { view->setBackgroundName(name); },
                                   [view](QPixmap const& picture) { view->setThumbnail(picture); },
                                   [view] { return view->thumbnailSize(); }},
            ShownBackground::UnknownFile::KeepName);
        core::facade::Effects* const effects = &facades->effects();
        core::facade::Keying* const keying = &facades->keying();
        // Every report names its layer: those of other layers than the followed one are not for this panel.
        connect(
            effects, &core::facade::Effects::virtualBackgroundChanged, this,
            [this](int id, core::facade::VirtualBackgroundState const& state) {
                // Tested on delivery: a queued report can arrive after the panel has moved to
                // another layer.
                if (id == layerId && state.valid)
                    onBackgroundChanged(state);
            },
            Qt::QueuedConnection);
        connect(
            keying, &core::facade::Keying::chromaKeyChanged, this,
            [this](int id, core::facade::ChromaKeyState const& state) {
                if (id == layerId && state.valid)
                    onChromaKeyChanged(state);
            },
            Qt::QueuedConnection);
        connect(
            keying, &core::facade::Keying::hslSettingsChanged, this,
            [this](int id, core::facade::HslKeySettings const& settings) {
                // Until the HSL settings have been shown for this layer a report is skipped.
                // Nothing is lost, since onAlgorithmChanged() reads all of them when it first
                // shows them.
                if (id == layerId && hslHeld && settings.valid)
                    this->view->setChromakeyHSLSettings(toView(settings));
            },
            Qt::QueuedConnection);
        connect(
            keying, &core::facade::Keying::yuvSettingsChanged, this,
            [this](int id, core::facade::YuvKeySettings const& settings) {
                if (id == layerId && yuvHeld && settings.valid)
                    this->view->setChromakeyYUVSettings(toView(settings));
            },
            Qt::QueuedConnection);
        connect(
            keying, &core::facade::Keying::mattingEffectChanged, this,
            [this](int id, core::facade::MattingEffectState const& state) {
                if (id != layerId || !state.valid)
                    return;
                // Compared with the last known value, so each slider is set only for its own
                // change. If the blur goes from 20 to 30 and the dilation stays, the foreground
                // slider is not touched.
                if (state.blurPower != matting.blurPower)
                    this->view->setPortraitMattingBlurPower(state.blurPower);
                if (state.alphaDilation != matting.alphaDilation)
                    this->view->setPortraitMattingForegroundArea(state.alphaDilation);
                // Stored last, because both comparisons above need the old values.
                matting = state;
            },
            Qt::QueuedConnection);
        // Sent with no layer. The parameters are read again, so the chooser shows the model in use
        // once the engine is no longer initializing.
        connect(
            keying, &core::facade::Keying::initializingChanged, this,
            [this] { this->view->setPortraitMattingQuality(engineParams().model); }, Qt::QueuedConnection);
        view->setPortraitMattingQuality(engineParams().model);
    }

    // An engine being made wins over the current one, so the chooser shows the picked model while
    // it is still loading.
    core::facade::MattingEngineParams engineParams() const
    {
        if (!facades)
            return {};
        core::facade::MattingEngineParams const initializing = facades->keying().initializingParams();
        return initializing.valid ? initializing : facades->keying().currentParams();
    }

    void follow(int id)
    {
        // Has to come before layerId changes: it switches the colour picker off on the layer being
        // left.
        if (layerId && visible)
            facades->keying().setPipetteActivated(layerId, false);
        // Nothing has been shown of the new layer yet. Were these kept, onAlgorithmChanged() would
        // skip its settings and the view would keep those of the previous layer.
        hslHeld = yuvHeld = false;
        layerId = id;
        // With no layer the view keeps what it showed, and the setters below refuse to write.
        if (!layerId)
            return;

        background = facades->effects().virtualBackground(layerId);
        // Refreshes every part that depends on the background, without comparing: the view still
        // shows the previous layer.
        if (background.valid)
            onModeChanged();

        core::facade::Keying& keying = facades->keying();
        matting = keying.mattingEffect(layerId);
        if (matting.valid) {
            // The range goes before the value, since the slider has none of its own and the value
            // has to fall within the layer's limits. The foreground area below follows the same
            // order.
            view->setPortraitMattingBlurPowerRange(0, core::facade::MattingEffectState::maxBlurPower);
            view->setPortraitMattingBlurPower(matting.blurPower);
            view->setPortraitMattingForegroundAreaRange(core::facade::MattingEffectState::minAlphaDilation,
                                                        core::facade::MattingEffectState::maxAlphaDilation);
            view->setPortraitMattingForegroundArea(matting.alphaDilation);
        }

        key = keying.chromaKey(layerId);
        if (key.valid) {
            view->setChromakeySetup(key.setupMode);
            // While the panel is hidden the picker stays off; setViewIsVisible() turns it on
            // later.
            if (visible)
                keying.setPipetteActivated(layerId, true);
            // Reads key and layerId, so both have to be set by now.
            onAlgorithmChanged();
            view->setChromakeyBlurContour(double(key.blurRadius));
        }
    }

    // The engine reports the whole state at once: each part of the view follows the parts that changed, as it
    // would follow the engine's own signal of each.
    void onBackgroundChanged(core::facade::VirtualBackgroundState const& state)
    {
        // The old state is copied first and the member replaced at once, because the functions
        // called below read the member, not the parameter.
        core::facade::VirtualBackgroundState const before = background;
        background = state;
        if (state.mode != before.mode) {
            onModeChanged();
            // onModeChanged() has already refreshed everything the comparisons below would.
            return;
        }
        if (state.backgroundPath != before.backgroundPath) {
            shown->show(state);
            // A new file can change whether blurring applies at all, so this runs even if the blur
            // flag is the same.
            updateBlurSelectedImageControls();
        } else if (state.backgroundBlurred != before.backgroundBlurred) {
            updateBlurSelectedImageControls();
        }
        if (state.useChromaKey != before.useChromaKey)
            onUseChromakeyChanged();
    }

    // Refreshes all background controls at once; also used by follow() for the first display.
    void onModeChanged()
    {
        view->setPortraitMattingBlurPowerVisible(background.mode == BackgroundMode::Blur);
        onUseChromakeyChanged();
        shown->show(background);
        updateBlurSelectedImageControls();
    }

    // The blur check box can be used in the blur mode and on a still picture; on a movie or on nothing it shows
    // unchecked.
    void updateBlurSelectedImageControls()
    {
        bool const usable = background.mode == BackgroundMode::Blur || core::misc::isImage(background.backgroundPath);
        view->setBlurSelectedImageVisible(usable);
        // In Replace mode, going from a picture to a movie unchecks and hides the box even if
        // backgroundBlurred stays true; going back to a picture checks it again.
        view->setBlurSelectedImageEnabled(usable && background.backgroundBlurred);
    }

    // The green screen matters only in the replace mode.
    void onUseChromakeyChanged()
    {
        bool const replace = background.mode == BackgroundMode::Replace;
        // With useChromaKey set in Blur mode the box is shown unchecked and hidden; the engine's
        // flag is not altered.
        view->setIHaveGreenScreen(background.useChromaKey && replace);
        view->setIHaveGreenScreenVisible(replace);
    }

    void onChromaKeyChanged(core::facade::ChromaKeyState const& state)
    {
        core::facade::ChromaKeyState const before = key;
        // Replaced before onAlgorithmChanged() is called, which takes the algorithm from this
        // member.
        key = state;
        if (state.setupMode != before.setupMode)
            view->setChromakeySetup(state.setupMode);
        if (state.algorithm != before.algorithm)
            onAlgorithmChanged();
        if (state.blurRadius != before.blurRadius)
            view->setChromakeyBlurContour(double(state.blurRadius));
    }

    // Shows the algorithm and, the first time after the layer was followed, its settings; the settings of the
    // other algorithm, once shown, keep following the engine.
    void onAlgorithmChanged()
    {
        view->setChromakeyAlgorithm(key.algorithm);
        core::facade::Keying& keying = facades->keying();
        // Yuv is handled here and returns; any other algorithm is treated as HSL below.
        if (key.algorithm == core::facade::KeyAlgorithm::Yuv) {
            core::facade::YuvKeySettings const settings = keying.yuvSettings(layerId);
            if (settings.valid && !yuvHeld) {
                yuvHeld = true;
                view->setChromakeyYUVSettings(toView(settings));
            }
            return;
        }
        core::facade::HslKeySettings const settings = keying.hslSettings(layerId);
        if (settings.valid && !hslHeld) {
            // Also opens the way back: setChromakeyHSLSettings() writes nothing until this is set,
            // so values the view held before cannot overwrite the layer's settings.
            hslHeld = true;
            view->setChromakeyHSLSettings(toView(settings));
        }
    }

    IReplaceBackgroundView* const view;
    IErrorRouter* const router;
    core::facade::Facades* const facades;
    // Null without facades. It is used only after follow() or from reports, and neither happens
    // without them.
    std::unique_ptr<ShownBackground> shown;
    bool visible = false;
    // Leaves 0 only through setLayer(), which refuses to work without facades. A layer other than
    // 0 therefore implies facades, and the setters rely on that by testing the layer alone.
    int layerId = 0;
    // What the engine last reported of the followed layer.
    core::facade::VirtualBackgroundState background;
    // The states reported last, kept for comparison with the next report; follow() replaces them
    // for each new layer.
    core::facade::ChromaKeyState key;
    core::facade::MattingEffectState matting;
    // Whether the settings of each algorithm were shown for the followed layer and are followed since.
    bool hslHeld = false;
    bool yuvHeld = false;
};

ReplaceBackgroundPresenter::ReplaceBackgroundPresenter(IReplaceBackgroundView* view, IErrorRouter* router,
                                                       core::facade::Facades* facades)
    : d(std::make_unique<Impl>(view, router, facades))
{}

ReplaceBackgroundPresenter::~ReplaceBackgroundPresenter() = default;

void ReplaceBackgroundPresenter::setLayer(int layerId)
{
    // Following the same layer again would reset the held flags and refill the view, so it is
    // skipped.
    if (layerId == d->layerId || !d->facades)
        return;
    d->follow(layerId);
}

int ReplaceBackgroundPresenter::layer() const
{
    return d->layerId;
}

void ReplaceBackgroundPresenter::setViewIsVisible(bool visible)
{
    if (visible == d->visible)
        return;
    // Kept even with no layer: if the panel is shown first and a layer selected afterwards,
    // follow() turns the picker on.
    d->visible = visible;
    if (d->layerId)
        d->facades->keying().setPipetteActivated(d->layerId, visible);
}

core::facade::MattingEngineParams ReplaceBackgroundPresenter::engineParams() const
{
    return d->engineParams();
}

void ReplaceBackgroundPresenter::setBlurSelectedImageEnabled(bool enabled)
{
    if (d->layerId)
        d->facades->effects().setVirtualBackgroundImageBlurred(d->layerId, enabled);
}

// Switching on takes three steps, each depending on the one before: the chroma-key flag, the
// Replace mode, then the replacement itself. Switching off changes only the flag and leaves the
// mode to the facade.
void ReplaceBackgroundPresenter::setIHaveGreenScreen(bool enabled)
{
    if (!d->layerId)
        return;
    core::facade::Effects& effects = d->facades->effects();
    core::facade::BackgroundChange change = effects.setVirtualBackgroundUseChromaKey(d->layerId, enabled);
    if (!change)
        return;
    // The result of the second step takes the place of the first, so the tests below look at the
    // last step that ran.
    if (change.done() && enabled)
        change = effects.setVirtualBackgroundMode(d->layerId, BackgroundMode::Replace);
    if (change.componentsMissing()) {
        if (d->router)
            d->router->onReplaceDependenciesMissing();
        // Missing components are reported to the router, if there is one, and the replacement is
        // not switched on.
        return;
    }
    if (change.done() && enabled)
        effects.setVirtualBackgroundEnabled(d->layerId, true);
}

void ReplaceBackgroundPresenter::setChromakeySetup(chromakey::SetupMode mode)
{
    if (!d->layerId)
        return;
    core::facade::Keying& keying = d->facades->keying();
    keying.setSetupMode(d->layerId, mode);
    core::facade::VirtualBackgroundState const state = d->facades->effects().virtualBackground(d->layerId);
    // Whether the green screen is in use on this layer. If so, picking a setup also switches the
    // replacement on; if not, only the setup is stored.
    bool const active = state.valid && state.useChromaKey && state.mode == BackgroundMode::Replace;
    // Auto is also reset after being chosen, so picking it again starts it afresh.
    if (mode == chromakey::SetupMode::Auto)
        keying.resetSetupMode(d->layerId, chromakey::SetupMode::Auto);
    if (active)
        d->facades->effects().setVirtualBackgroundEnabled(d->layerId, true);
}

void ReplaceBackgroundPresenter::resetChromakey()
{
    if (!d->layerId)
        return;
    // Asks the facade for the setup mode instead of using key, which may lag behind by a queued
    // report.
    core::facade::ChromaKeyState const state = d->facades->keying().chromaKey(d->layerId);
    if (state.valid)
        d->facades->keying().resetSetupMode(d->layerId, state.setupMode);
}

void ReplaceBackgroundPresenter::setChromakeyBlurContour(int radius)
{
    // A negative radius becomes 0; converted directly, -1 would turn into the largest unsigned
    // value.
    if (d->layerId)
        d->facades->keying().setBlurRadius(d->layerId, unsigned(std::max(0, radius)));
}

void ReplaceBackgroundPresenter::setChromakeyAlgorithm(chromakey::AlgorithmType algorithm)
{
    if (d->layerId)
        d->facades->keying().setAlgorithm(d->layerId, algorithm);
}

void ReplaceBackgroundPresenter::setChromakeyHSLSettings(chromakey::hsl::Settings const& settings)
{
    // Refused until the layer's own HSL settings have been shown. After that all five values are
    // written, whichever of them the user moved.
    if (!d->layerId || !d->hslHeld)
        return;
    core::facade::Keying& keying = d->facades->keying();
    keying.setHslSpillReduction(d->layerId, settings.spillSuppression);
    keying.setHslShrinkContours(d->layerId, settings.shrinkContour);
    keying.setHslHueFilter(d->layerId, settings.hue);
    keying.setHslSaturationFilter(d->layerId, settings.saturation);
    keying.setHslLuminanceFilter(d->layerId, settings.luminance);
}

void ReplaceBackgroundPresenter::setChromakeyYUVSettings(chromakey::yuv::Settings const& settings)
{
    // The same rule for the YUV settings, with a flag of its own: having shown one algorithm does
    // not open the other.
    if (!d->layerId || !d->yuvHeld)
        return;
    core::facade::Keying& keying = d->facades->keying();
    keying.setYuvSoftness(d->layerId, settings.softness);
    keying.setYuvSpillReduction(d->layerId, settings.spillReduction);
}

void ReplaceBackgroundPresenter::setPortraitMattingQuality(portrait_matting::ModelType quality)
{
    // None names no model to switch to. No layer is needed, as the engine serves all of them.
    if (quality != portrait_matting::ModelType::None && d->facades)
        d->facades->keying().switchEngine(quality);
}

void ReplaceBackgroundPresenter::setPortraitMattingBlurPower(int power)
{
    if (d->layerId)
        d->facades->keying().setMattingBlurPower(d->layerId, power);
}

void ReplaceBackgroundPresenter::setPortraitMattingForegroundArea(int area)
{
    // What the panel calls the foreground area is the engine's alpha dilation. The value is passed
    // as it is; its limits come from the slider range set in follow().
    if (d->layerId)
        d->facades->keying().setMattingAlphaDilation(d->layerId, area);
}

} // namespace ui::tools::virtual_background

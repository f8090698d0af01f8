/*
 * Shows one layer's virtual background on a preview view by handing the facade's state to a
 * ShownBackground, which reaches the view through three callbacks. setLayer picks the layer and
 * refreshes at once, and later changes arrive through a queued signal. Without facades nothing is
 * connected and both public methods leave the engine and the view alone.
 */
#include "ui/tools/virtual_background/background_preview_presenter.h"

#include "core/facade/effects.h"
#include "core/facade/facades.h"
#include "core/facade/objects.h"
#include "ui/tools/virtual_background/i_background_preview_view.h"
#include "ui/tools/virtual_background/shown_background.h"

#include <QPixmap>

namespace ui::tools::virtual_background {

class BackgroundPreviewPresenter::Impl : public QObject
{
public:
    Impl(core::facade::Facades* core, IBackgroundPreviewView* view) : core(core), view(view)
    {
        if (!core)
            return;
        shown = std::make_unique<ShownBackground>(
            core->backgrounds(),
            ShownBackground::Sinks{[view](QString const& name) { view->setBackgroundName(name); },
                                   [view](QPixmap const& picture) { view->setBackgroundThumbnail(picture); },
                                   [view] { return view->thumbnailSize(); }},
            ShownBackground::UnknownFile::Transparent);
        connect(
            &core->effects(), &core::facade::Effects::virtualBackgroundChanged, this,
            [this](int changed, core::facade::VirtualBackgroundState const&) {
                // The call is queued, so another layer may be followed by the time it runs. The
                // comparison therefore uses the current ID, and refresh reads the state anew
                // instead of taking the one the signal carried.
                if (changed == layerId)
                    refresh();
            },
            Qt::QueuedConnection);
    }

    void refresh()
    {
        core::facade::VirtualBackgroundState const state = core->effects().virtualBackground(layerId);
        // An invalid state leaves the card as it was last shown.
        if (state.valid)
            shown->show(state);
    }

    core::facade::Facades* const core;
    IBackgroundPreviewView* const view;
    int layerId = 0;
    // Stays null without facades, so callers check core before they call refresh.
    std::unique_ptr<ShownBackground> shown;
};

BackgroundPreviewPresenter::BackgroundPreviewPresenter(core::facade::Facades* core, IBackgroundPreviewView* view)
    : d(std::make_unique<Impl>(core, view))
{}

BackgroundPreviewPresenter::~BackgroundPreviewPresenter() = default;

void BackgroundPreviewPresenter::setLayer(int layerId)
{
    if (layerId == d->layerId)
        return;
    d->layerId = layerId;
    if (layerId != 0 && d->core)
        d->refresh();
}

void BackgroundPreviewPresenter::selectVirtualBackgroundTool()
{
    if (d->core)
        d->core->objects().setLayerTool(core::facade::LayerTool::VirtualBackground);
}

} // namespace ui::tools::virtual_background

#include "moc_background_preview_presenter.cpp"

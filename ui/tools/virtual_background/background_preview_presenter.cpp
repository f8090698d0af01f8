#include "ui/tools/virtual_background/background_preview_presenter.h"

#include "core/facade/backgrounds.h"
#include "core/facade/effects.h"
#include "core/facade/facades.h"
#include "core/facade/objects.h"
#include "ui/tools/virtual_background/i_background_preview_view.h"

#include <QCoreApplication>
#include <QPixmap>

namespace ui::tools::virtual_background {

class BackgroundPreviewPresenter::Impl : public QObject
{
public:
    Impl(core::facade::Facades* core, IBackgroundPreviewView* view) : core(core), view(view)
    {
        if (!core)
            return;
        connect(
            &core->effects(), &core::facade::Effects::virtualBackgroundChanged, this,
            [this](int changed, core::facade::VirtualBackgroundState const&) {
                if (changed == layerId)
                    refresh();
            },
            Qt::QueuedConnection);
    }

    void refresh()
    {
        core::facade::VirtualBackgroundState const state = core->effects().virtualBackground(layerId);
        if (!state.valid)
            return;
        if (state.mode == core::facade::BackgroundMode::Blur) {
            setThumbnail(nullptr);
            view->setBackgroundName(QCoreApplication::translate("VirtualBackground", "No Background"));
            view->setBackgroundThumbnail(QPixmap(QStringLiteral(":images/tools/virtual_background/NoBackground.png")));
            return;
        }
        core::facade::Backgrounds& library = core->backgrounds();
        QString const id = library.findIdByPath(state.backgroundPath);
        view->setBackgroundName(id.isEmpty() ? QCoreApplication::translate("Chromakey", "Transparent")
                                             : library.localBackground(id).name);
        setThumbnail(library.thumbnailOfFile(state.backgroundPath, view->thumbnailSize()));
    }

    // The card shows the thumbnail's picture now and again once it is made.
    void setThumbnail(std::shared_ptr<core::facade::BackgroundThumbnail> next)
    {
        if (thumbnail)
            disconnect(thumbnail.get(), nullptr, this, nullptr);
        thumbnail = std::move(next);
        if (!thumbnail)
            return;
        connect(
            thumbnail.get(), &core::facade::BackgroundThumbnail::pixmapChanged, this,
            [this] { view->setBackgroundThumbnail(thumbnail->pixmap()); }, Qt::QueuedConnection);
        view->setBackgroundThumbnail(thumbnail->pixmap());
    }

    core::facade::Facades* const core;
    IBackgroundPreviewView* const view;
    int layerId = 0;
    std::shared_ptr<core::facade::BackgroundThumbnail> thumbnail;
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

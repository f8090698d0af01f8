/*
 * Translates what the user does to an entry into calls on the core facades. The entry's type
 * selects the background or the download path, and a background's kind then selects the mode to
 * apply. Favourite, download and removal requests go to the library by id, and nothing here writes
 * to the record. A pick goes to the layer the watcher names as active and ends in picked(), in a
 * call to the error router, or silently.
 */
#include "ui/tools/virtual_background/backgrounds/list_controller.h"

#include "core/facade/backgrounds.h"
#include "core/facade/effects.h"
#include "core/facade/facades.h"
#include "ui/helpers/video_layer_watcher.h"
#include "ui/tools/virtual_background/backgrounds/i_background_info.h"
#include "ui/tools/virtual_background/backgrounds/i_download_info.h"
#include "ui/tools/virtual_background/backgrounds/i_list_item.h"
#include "ui/tools/virtual_background/i_error_router.h"

namespace ui::tools::virtual_background::backgrounds {

ListController::ListController(IErrorRouter* router, core::facade::Facades* facades, QObject* parent)
    : QObject(parent), m_router(router), m_facades(facades),
      m_layers(std::make_unique<ui::helpers::VideoLayerWatcher>(facades))
{}

ListController::~ListController() = default;

void ListController::clicked(std::shared_ptr<IListItem> const& item)
{
    if (!item)
        return;
    // Whatever is not a background takes the download path. An entry without its record ends at
    // the null test of the method called.
    if (item->type() == ItemType::Background)
        backgroundClicked(item->backgroundInfo());
    else
        downloadInfoClicked(item->downloadInfo());
}

void ListController::switchFavourite(std::shared_ptr<IListItem> const& item)
{
    if (item && item->type() == ItemType::Background)
        switchFavourite(item->backgroundInfo());
}

void ListController::remove(std::shared_ptr<IListItem> const& item)
{
    if (item && item->type() == ItemType::Background)
        remove(item->backgroundInfo());
}

void ListController::backgroundClicked(std::shared_ptr<IBackgroundInfo> const& info)
{
    if (!info)
        return;
    switch (info->kind()) {
    case BackgroundKind::NoBackground:
        pickNoBackground();
        break;
    case BackgroundKind::Transparent:
        pickBackground(QString());
        break;
    case BackgroundKind::File:
        pickBackground(info->id());
        break;
    }
}

void ListController::downloadInfoClicked(std::shared_ptr<IDownloadInfo> const& info)
{
    if (!info || !m_facades)
        return;
    // The library itself is asked by id whether the download runs, not the record's own
    // isDownloading().
    core::facade::Backgrounds& backgrounds = m_facades->backgrounds();
    // A second click cancels the running download; the record learns of a start from the library.
    if (backgrounds.isDownloading(info->id()))
        backgrounds.cancelDownload(info->id());
    else
        backgrounds.startDownload(info->id());
}

void ListController::switchFavourite(std::shared_ptr<IBackgroundInfo> const& info)
{
    if (!info || !m_facades || !info->canBeFavourite())
        return;
    // The record's mark follows when the library reports the change.
    if (info->isFavourite())
        m_facades->backgrounds().removeFavourite(info->id());
    else
        m_facades->backgrounds().addFavourite(info->id());
}

void ListController::remove(std::shared_ptr<IBackgroundInfo> const& info)
{
    // The library refuses the fixed entries (no id) and built-in backgrounds; its removal takes the entry out.
    if (info && m_facades)
        m_facades->backgrounds().removeBackgroundAsUser(info->id());
}

void ListController::pickNoBackground()
{
    // 0 stands for no layer here, and the click then has no effect.
    int const layer = m_layers->activeLayer();
    if (layer == 0)
        return;
    core::facade::BackgroundChange const change =
        m_facades->effects().setVirtualBackgroundMode(layer, core::facade::BackgroundMode::Blur);
    // A failure for another reason than missing components passes without a signal or a message.
    if (change.done())
        emit picked();
    else if (change.componentsMissing() && m_router)
        m_router->onBlurDependenciesMissing();
}

void ListController::pickBackground(QString const& id)
{
    int const layer = m_layers->activeLayer();
    if (layer == 0)
        return;
    QString const path = m_facades->backgrounds().localBackground(id).filePath;
    core::facade::Effects& effects = m_facades->effects();
    // The mode comes first, and the file is set only once the mode was accepted. The second answer
    // overwrites the first, so the tests below judge the last call made: a mode refused for
    // missing components reaches the router with no file set, and an accepted mode followed by a
    // refused file gives no picked().
    core::facade::BackgroundChange change =
        effects.setVirtualBackgroundMode(layer, core::facade::BackgroundMode::Replace);
    if (change.done())
        change = effects.setVirtualBackgroundImage(layer, path);
    if (change.done())
        emit picked();
    else if (change.componentsMissing() && m_router)
        m_router->onReplaceDependenciesMissing();
}

} // namespace ui::tools::virtual_background::backgrounds

#include "moc_list_controller.cpp"

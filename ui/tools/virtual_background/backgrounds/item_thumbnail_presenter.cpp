/*
 * Holds the widget pointer the thumbnail presenters share and picks the presenter class for an
 * entry type.
 */
#include "ui/tools/virtual_background/backgrounds/item_thumbnail_presenter.h"

#include "ui/tools/virtual_background/backgrounds/background_item_thumbnail_presenter.h"
#include "ui/tools/virtual_background/backgrounds/download_item_thumbnail_presenter.h"

#include <QWidget>

namespace ui::tools::virtual_background::backgrounds {

ItemThumbnailPresenter::ItemThumbnailPresenter(QObject* parent) : QObject(parent) {}

ItemThumbnailPresenter::~ItemThumbnailPresenter()
{
    // The guarded pointer reads null when a parent has already deleted the widget. deleteLater()
    // leaves the deletion to the event loop, so an event the widget is still handling can finish.
    if (m_widget && !m_widget->parent())
        m_widget->deleteLater();
}

QWidget* ItemThumbnailPresenter::widget() const
{
    return m_widget;
}

void ItemThumbnailPresenter::setWidget(QWidget* widget)
{
    m_widget = widget;
}

std::shared_ptr<ItemThumbnailPresenter> createItemThumbnailPresenter(ItemType type,
                                                                     std::shared_ptr<IListController> controller)
{
    switch (type) {
    case ItemType::Background:
        return std::make_shared<BackgroundItemThumbnailPresenter>(std::move(controller));
    case ItemType::Download:
        return std::make_shared<DownloadItemThumbnailPresenter>(std::move(controller));
    }
    // Reached by a value outside the cases above, so a caller has to be ready for an empty result.
    return nullptr;
}

} // namespace ui::tools::virtual_background::backgrounds

#include "moc_item_thumbnail_presenter.cpp"

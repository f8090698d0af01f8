/*
 * Lays out entry views in a two-column grid and reuses them from list to list. setItems() first
 * brings the number of views to the length of the list, then hands entry i to view i, so the
 * vector order, the layout order and the list order agree.
 */
#include "ui/tools/virtual_background/backgrounds/list_view.h"

#include "ui/common/types/dpi.h"
#include "ui/layouts/preview_layout.h"
#include "ui/tools/virtual_background/backgrounds/list_item_view.h"

#include <algorithm>

namespace ui::tools::virtual_background::backgrounds {

ListView::ListView(std::shared_ptr<IListController> controller, QWidget* parent)
    : QWidget(parent), m_controller(std::move(controller)), m_layout(new ui::controls::layouts::PreviewLayout())
{
    m_layout->setContentsMargins(0, 0, 0, 0);
    m_layout->setHorizontalSpacing(8_dpx);
    m_layout->setVerticalSpacing(16_dpy);
    m_layout->setItemsPerLine(2);
    setLayout(m_layout);
}

ListView::~ListView() = default;

void ListView::setItems(ListItems const& items)
{
    // Must come before the loop, which advances through the views without checking for their end.
    setWidgetCount(static_cast<int>(items.size()));
    auto view = m_views.begin();
    for (auto const& item : items)
        (*view++)->setItem(item);
}

void ListView::setWidgetCount(int count)
{
    std::size_t const wanted = static_cast<std::size_t>(std::max(count, 0));
    // Views are taken from the end, so the leading ones keep their positions and thumbnails.
    while (m_views.size() > wanted) {
        ListItemView* const last = m_views.back();
        m_views.pop_back();
        m_layout->removeWidget(last);
        // Deletion is deferred to the event loop; hiding takes the view off the screen at once.
        last->hide();
        last->deleteLater();
    }
    while (m_views.size() < wanted) {
        auto* const view = new ListItemView(m_controller, this);
        m_views.push_back(view);
        m_layout->addWidget(view);
    }
    m_views.shrink_to_fit();
}

int ListView::count() const
{
    return static_cast<int>(m_views.size());
}

ListItemView* ListView::itemView(int index) const
{
    if (index < 0 || index >= count())
        return nullptr;
    return m_views[static_cast<std::size_t>(index)];
}

} // namespace ui::tools::virtual_background::backgrounds

#include "moc_list_view.cpp"

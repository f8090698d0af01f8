#pragma once

#include "ui/tools/virtual_background/backgrounds/i_list_item.h"

#include <QWidget>

#include <memory>
#include <vector>

namespace ui::controls::layouts {
class PreviewLayout;
}

namespace ui::tools::virtual_background::backgrounds {

class IListController;
class ListItemView;

// A background list as a grid of entries, two to a line, the last line starting at the left. A new list re-binds
// the entry views in place: the view at a position keeps its thumbnail while the entry there has the same type, and
// only the views beyond the new length are made or deleted.
class ListView : public QWidget
{
    Q_OBJECT

public:
    explicit ListView(std::shared_ptr<IListController> controller, QWidget* parent = nullptr);
    ~ListView() override;

    // Shows exactly these entries, in this order.
    void setItems(ListItems const& items);
    // Makes the view hold exactly that many entry views (fewer than 0 counts as 0).
    void setWidgetCount(int count);

    int count() const;
    // Null outside the range.
    ListItemView* itemView(int index) const;

private:
    std::shared_ptr<IListController> const m_controller;
    std::vector<ListItemView*> m_views;
    ui::controls::layouts::PreviewLayout* const m_layout;
};

} // namespace ui::tools::virtual_background::backgrounds

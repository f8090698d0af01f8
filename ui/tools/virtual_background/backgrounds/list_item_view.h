#pragma once

#include <QWidget>

#include <memory>

namespace ui::tools::virtual_background::backgrounds {

class IListController;
class IListItem;
class ItemThumbnailPresenter;

// One entry of a background list: its thumbnail (130 by 80 points) with its name under it. The view keeps its
// thumbnail and presenter from entry to entry and makes new ones only when an entry of the other type comes; a name
// too long for the width is cut short and shown whole as the tool tip.
class ListItemView : public QWidget
{
    Q_OBJECT

public:
    explicit ListItemView(std::shared_ptr<IListController> controller, QWidget* parent = nullptr);
    ~ListItemView() override;

    // An empty item is ignored.
    void setItem(std::shared_ptr<IListItem> const& item);

    // The entry's thumbnail widget; null before the first entry and for an entry of an unknown type.
    QWidget* thumbnail() const;
    std::shared_ptr<ItemThumbnailPresenter> presenter() const;
    QString name() const;

private:
    class Impl;
    std::unique_ptr<Impl> d;
};

} // namespace ui::tools::virtual_background::backgrounds

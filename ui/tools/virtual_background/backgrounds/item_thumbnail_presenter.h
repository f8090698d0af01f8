#pragma once

#include "ui/tools/virtual_background/backgrounds/types.h"

#include <QObject>
#include <QPointer>

#include <memory>

class QWidget;

namespace ui::tools::virtual_background::backgrounds {

class IListController;
class IListItem;

// Binds one entry of the background lists to a thumbnail widget: shows the entry's picture and state in it and
// hands the user's clicks on it to the list controller. A list item view keeps one presenter and gives it item
// after item of the same type. Interface thread only.
class ItemThumbnailPresenter : public QObject
{
    Q_OBJECT

public:
    // A widget that was never placed anywhere (it has no parent) goes with its presenter; a placed one belongs to
    // where it was placed.
    ~ItemThumbnailPresenter() override;

    QWidget* widget() const;
    // True when the presenter now shows the item (or already did); false when it cannot show an entry of that
    // kind, and then it keeps the one it had.
    virtual bool setItem(std::shared_ptr<IListItem> const& item) = 0;
    virtual std::shared_ptr<IListItem> item() const = 0;

protected:
    explicit ItemThumbnailPresenter(QObject* parent = nullptr);
    void setWidget(QWidget* widget);

private:
    QPointer<QWidget> m_widget;
};

// The presenter for entries of that type with a new widget of its own; empty for a type it does not know.
std::shared_ptr<ItemThumbnailPresenter> createItemThumbnailPresenter(ItemType type,
                                                                     std::shared_ptr<IListController> controller);

} // namespace ui::tools::virtual_background::backgrounds

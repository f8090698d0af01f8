#pragma once

#include <QWidget>
#include <memory>

namespace ui::settings::view::common {

class IListItem;

// A column of editable rows with an optional item below them. At most one row is in its edit form after an edit
// request, the requester's; the gap above the bottom item follows the last row's form. Rows the list removes are
// deleted later.
class ItemList : public QWidget
{
    Q_OBJECT

public:
    ItemList();
    ~ItemList() override;

    void setElementSpacing(int spacing);
    void addItem(IListItem* item);
    // A null item, or a row already in the list, is ignored; a position outside 0 to count() appends.
    void insertItem(IListItem* item, int position);
    // Replaces (and deletes later) the bottom item; null only removes it.
    void setBottomItem(IListItem* item);
    IListItem* bottomItem() const;
    // The rows, not the bottom item.
    int count() const;
    IListItem* item(int index) const;
    // Removes and deletes later a row; anything else (the bottom item too) is left alone.
    void deleteItem(IListItem* item);
    // Every row; the bottom item stays.
    void clear();
    // The gap above the bottom item while the last row is in its normal form, and in its edit form.
    void setBottomWidgetSpacings(int normalForm, int editForm);
    // The gap above the bottom item now.
    int bottomGap() const;
    void transItemsToNormalForm();

signals:
    void needShowWidgetToUser(QWidget* widget);
    void itemTransformedToEditForm();

private:
    class Impl;
    std::unique_ptr<Impl> d;
};

} // namespace ui::settings::view::common

#pragma once

#include <QLayout>

#include <memory>

namespace ui::controls::layouts {

// A grid of a given number of items per line, filled row by row or column by column. Items whose widget has been
// hidden take no place. Rows and columns take the size of their largest member along the fill direction; the items
// keep their own sizes.
//
// With Qt::Vertical there are items-per-line columns; with Qt::Horizontal items-per-line rows.
class PreviewLayout : public QLayout
{
public:
    enum DeployDirection
    {
        RowsFirst = 0,
        ColumnsFirst = 1,
    };

    PreviewLayout();
    ~PreviewLayout() override;

    QRect geometry() const override;
    void addItem(QLayoutItem* item) override;
    Qt::Orientations expandingDirections() const override;
    QSize minimumSize() const override;
    QSize maximumSize() const override;
    void setGeometry(QRect const& rect) override;
    QLayoutItem* itemAt(int index) const override;
    QLayoutItem* takeAt(int index) override;
    int count() const override;
    bool isEmpty() const override;
    QSize sizeHint() const override;

    // index may be the count (append); other indexes out of range and null items are ignored.
    void insertItem(QLayoutItem* item, int index);
    // Deletes every item.
    void clear();
    // Swaps the items at the two indexes.
    void replaceItems(int first, int second);

    void setVerticalSpacing(int spacing);
    void setHorizontalSpacing(int spacing);
    // 0 or fewer is taken as 1.
    void setItemsPerLine(int count);
    void setOrientation(Qt::Orientation orientation);
    void setDeployDirection(DeployDirection direction);

private:
    struct Impl;
    std::unique_ptr<Impl> d;
};

} // namespace ui::controls::layouts

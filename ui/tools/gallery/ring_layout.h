#pragma once

#include <QLayout>
#include <QRect>
#include <QSize>

#include <memory>

namespace ui::tools::gallery {

// The layout of a gallery file panel: a virtual grid with one cell per file, as large as all of them so that the
// panel's scroll area scrolls over every file, of which only a window of consecutive cells, from an offset, is
// backed by the real tiles (MediaPreview, nothing else is taken). The tile at position i always shows a cell
// congruent to i modulo the number of tiles, so moving the window by k cells moves only k tiles.
//
// Interface thread only.
class RingLayout : public QLayout
{
public:
    RingLayout();
    ~RingLayout() override;

    QRect geometry() const override;
    // Takes only items whose widget is a MediaPreview; any other item is deleted at once.
    void addItem(QLayoutItem* item) override;
    Qt::Orientations expandingDirections() const override;
    QSize minimumSize() const override;
    QSize maximumSize() const override;
    void setGeometry(QRect const& rect) override;
    QLayoutItem* itemAt(int index) const override;
    QLayoutItem* takeAt(int index) override;
    int count() const override;
    bool isEmpty() const override;
    // The whole grid.
    QSize sizeHint() const override;

    // Negative counts are 0.
    void setVirtualElementCount(int count);
    int virtualElementCount() const;
    void setIndexedSize(QSize const& size);
    // 0 or less is one column.
    void setColumnCount(int count);
    int columnCount() const;
    // Clamped so that the window stays inside the grid.
    void setOffset(int offset);
    int offset() const;

    // The first and last cell of the row at a height measured from the top of the layout's widget; the last is
    // never past the last cell (-1 with none).
    int firstPreviewIndexInRowByY(int y) const;
    int lastPreviewIndexInRowByY(int y) const;

    // The cell the tile at a position shows for the offset, with `tiles` tiles.
    static int cellOfPosition(int position, int offset, int tiles);

private:
    class Impl;
    std::unique_ptr<Impl> d;
};

} // namespace ui::tools::gallery

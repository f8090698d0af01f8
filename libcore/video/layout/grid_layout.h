#pragma once

#include "libcore/video/layout/layout.h"

#include <memory>

namespace core::video::layout {

// Tiles the box frame with rows × columns cells, one item per cell, filled row by row in list order. The cells
// are divided by splitters that the user drags; their positions are kept in the layout's settings object.
class GridLayout : public Layout
{
    Q_OBJECT

public:
    // Rows and columns from 1 to 5; any other count throws std::runtime_error.
    GridLayout(unsigned long rows, unsigned long columns);
    ~GridLayout() override;

    void addItem(QSharedPointer<ILayoutItem> const& item) override;
    void removeItem(QSharedPointer<ILayoutItem> const& item) override;
    std::size_t itemCount() const override;
    LayoutItems items() const override;
    void setItems(LayoutItems items) override;
    // Only the items that do not already lie exactly on their cells are moved.
    void restoreItems(LayoutItems items) override;

    // True while a splitter is being dragged.
    bool hasMouseFocus() const override;
    // Drags the grabbed splitters, or else works out the cursor; always handled.
    bool mouseMoveEvent(QPointF const& point, Qt::KeyboardModifiers modifiers, bool moveAllowed) override;
    // Grabs the splitters under the point, both at a crossing; handled when an item or a splitter is there.
    bool mouseLeftButtonPressEvent(QPointF const& point) override;
    // Lets the splitters go and stores their positions.
    void mouseLeftButtonReleaseEvent(QPointF const& point) override;
    void drawForUser(QPainter* painter, QRectF const& view) const override;
    misc::CursorShape cursorShape() const override;

    // Splitters back to even spacing, stored at once.
    void resetItemPositions() override;
    std::size_t requiredItemCount() const override;
    void setResolution(QSize const& resolution) override;

    // The splitter positions, below the child objects "horizontal" and "vertical". Stored values outside a
    // splitter's bounds are bounded; missing ones leave the splitter where it is.
    void loadFromSettings() override;
    bool saveToSettings(bool full) override;

private:
    struct Impl;
    std::unique_ptr<Impl> d;
};

} // namespace core::video::layout

#pragma once

#include "libcore/video/layout/layout.h"

#include <memory>

namespace core::video::layout {

// The free picture-in-picture arrangement: every item is a rectangle that the user drags and resizes by its edges
// and corners, snapping to the frame and to the other items. Shift keeps the item's aspect ratio while resizing,
// Control makes it square in output pixels. New items land on a fixed sequence of default places; items already in
// the list and items restored from the store keep their geometry. Nothing is kept in the store.

// The layout of ordinary boxes: the first item fills the frame, extents run from 0.2 to 1 of the frame.
class CustomableLayout final : public Layout
{
    Q_OBJECT

public:
    CustomableLayout();
    ~CustomableLayout() override;

    void addItem(QSharedPointer<ILayoutItem> const& item) override;
    void removeItem(QSharedPointer<ILayoutItem> const& item) override;
    std::size_t itemCount() const override;
    LayoutItems items() const override;
    void setItems(LayoutItems items) override;
    void restoreItems(LayoutItems items) override;

    bool hasMouseFocus() const override;
    bool mouseMoveEvent(QPointF const& point, Qt::KeyboardModifiers modifiers, bool moveAllowed) override;
    bool mouseLeftButtonPressEvent(QPointF const& point) override;
    void mouseLeftButtonReleaseEvent(QPointF const& point) override;
    void drawForUser(QPainter* painter, QRectF const& view) const override;
    misc::CursorShape cursorShape() const override;

    void resetItemPositions() override;
    std::size_t requiredItemCount() const override;
    void setResolution(QSize const& resolution) override;

private:
    struct Impl;
    std::unique_ptr<Impl> d;
};

// The layout of the global box, whose items are drawn over every scene: every item starts on a default place,
// none is required, and items may grow to three times the frame with as little as 5/72 of it left in view.
class GlobalLayout final : public Layout
{
    Q_OBJECT

public:
    GlobalLayout();
    ~GlobalLayout() override;

    void addItem(QSharedPointer<ILayoutItem> const& item) override;
    void removeItem(QSharedPointer<ILayoutItem> const& item) override;
    std::size_t itemCount() const override;
    LayoutItems items() const override;
    void setItems(LayoutItems items) override;
    void restoreItems(LayoutItems items) override;

    bool hasMouseFocus() const override;
    bool mouseMoveEvent(QPointF const& point, Qt::KeyboardModifiers modifiers, bool moveAllowed) override;
    bool mouseLeftButtonPressEvent(QPointF const& point) override;
    void mouseLeftButtonReleaseEvent(QPointF const& point) override;
    void drawForUser(QPainter* painter, QRectF const& view) const override;
    misc::CursorShape cursorShape() const override;

    void resetItemPositions() override;
    std::size_t requiredItemCount() const override;
    void setResolution(QSize const& resolution) override;

private:
    struct Impl;
    std::unique_ptr<Impl> d;
};

} // namespace core::video::layout

#pragma once

#include "libcore/data_storing/app_settings_object.h"
#include "libcore/video/layout/i_layout_item.h"

#include <QObject>
#include <QSharedPointer>

#include <cstddef>
#include <list>

class QPainter;
class QPointF;
class QSize;

namespace core::misc {
enum class CursorShape : int;
}

namespace core::video::layout {

using LayoutItems = std::list<QSharedPointer<ILayoutItem>>;

// Arranges the layers of a box for one picture-in-picture mode: keeps its own list of items (bottom first, the
// last one topmost), places them, takes the preview's mouse to move and resize them and paints its editing
// decorations over the preview. Points are in normalised box coordinates. No locks: one thread at a time.
class Layout : public QObject, public AppSettingsObject
{
    Q_OBJECT

public:
    Layout();
    ~Layout() override;

    // Appends the item on top and places it by the layout's rule.
    virtual void addItem(QSharedPointer<ILayoutItem> const& item) = 0;
    // Removes the first entry holding the same pointer; an item not in the list is ignored, without a signal.
    virtual void removeItem(QSharedPointer<ILayoutItem> const& item) = 0;
    virtual std::size_t itemCount() const = 0;
    // A copy of the list, bottom first.
    virtual LayoutItems items() const = 0;
    // Replaces the whole list and places the items by the layout's rule (a free layout places only the items that
    // were not in its list before; a grid lays every item out on its cell).
    virtual void setItems(LayoutItems items) = 0;
    // Replaces the whole list with items read back from the store. What the user saved is what comes back: an item
    // keeps the geometry it was stored with, since the rules of placing are there for edits, and moving an item
    // here would also write the moved geometry back over the saved one. Later edits follow the rules as usual.
    virtual void restoreItems(LayoutItems items) = 0;

    // True while a drag that the layout started is in progress.
    virtual bool hasMouseFocus() const = 0;
    // With moveAllowed false a whole item is not moved (such a drag belongs to the item's content instead).
    virtual bool mouseMoveEvent(QPointF const& point, Qt::KeyboardModifiers modifiers, bool moveAllowed) = 0;
    virtual bool mouseLeftButtonPressEvent(QPointF const& point) = 0;
    virtual void mouseLeftButtonReleaseEvent(QPointF const& point) = 0;
    // view is the pixel rectangle of the box frame in the painter.
    virtual void drawForUser(QPainter* painter, QRectF const& view) const = 0;
    virtual misc::CursorShape cursorShape() const = 0;

    virtual void resetItemPositions() = 0;
    // The owner keeps at least this many items in the layout.
    virtual std::size_t requiredItemCount() const = 0;
    // The box's output frame size in pixels, where pixel proportions matter.
    virtual void setResolution(QSize const& resolution) = 0;

    // A layout keeps nothing in the store unless it says otherwise: loading changes nothing, saving writes nothing.
    void loadFromSettings() override;
    bool saveToSettings(bool full) override;

signals:
    // After every change of the item list: addItem, a removeItem that found its item, setItems, restoreItems.
    void itemsChanged();
};

} // namespace core::video::layout

#pragma once

#include "ui/services.h"

#include <QWidget>

class QDragEnterEvent;
class QDragLeaveEvent;
class QDragMoveEvent;
class QDropEvent;

namespace core::facade {
class Facades;
}

namespace ui::shortcuts {
class AppShortcutManager;
}

namespace ui::video {

// The scrolling grid of scene tiles: one `Box` per slot of the collection, the trailing empty slot included, in
// slot order. A tile dragged to another cell reorders the scenes in the collection; the other tiles slide aside
// while the drag moves and the view scrolls when the pointer nears a side edge.
class BoxCollection : public QWidget
{
    Q_OBJECT

public:
    // The facades are not owned and outlive the strip. The services go to the tiles; their scene shortcuts register
    // with the services' shortcut manager (none without one).
    BoxCollection(core::facade::Facades* core, Services const& services);
    ~BoxCollection() override;

    QSize sizeHint() const override;
    QSize minimumSizeHint() const override;

protected:
    void dragEnterEvent(QDragEnterEvent* event) override;
    void dragMoveEvent(QDragMoveEvent* event) override;
    void dragLeaveEvent(QDragLeaveEvent* event) override;
    void dropEvent(QDropEvent* event) override;

private:
    class Impl;
    Impl* d;
};

} // namespace ui::video

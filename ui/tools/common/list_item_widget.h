#pragma once

#include "ui/containers/drag_and_drop/dragable_abstract.h"
#include "ui/controls/frame_button.h"

#include <memory>

namespace ui::common {
class State;
}

namespace ui::tools::common {

class ListItemWidgetHeader;

// An entry of a tool panel's list that can be dragged within its container: its whole face is one header button,
// on which subclasses lay out their content. A selected entry shows a stripe along its left edge; a "global" entry
// (one that belongs to every scene) is drawn in the notification colour and marked with a dot.
//
// The entry is selected exactly when its header's state id is 1. UI thread only.
class ListItemWidget : public ui::containers::drag_and_drop::DragableAbstract
{
    Q_OBJECT

public:
    ListItemWidget(bool global, QWidget* parent);
    ~ListItemWidget() override;

    void setGlobal(bool global);
    bool isGlobal() const;
    void setSelected(bool selected);
    bool isSelected() const;

    ListItemWidgetHeader* header() const;

    void enableDragWish() override;
    void disableDragWish() override;

    // Every change of the header's state (its id, hover, press, release) comes here with the header's state.
    virtual void onStateChanged(ui::common::State const& state);

signals:
    void clicked();
    void doubleClicked();

private:
    class Impl;
    std::unique_ptr<Impl> d;
};

// The header button of a list entry: paints the selection stripe and the global dot, and, while the entry may be
// dragged, lets presses and moves go on to the entry so that a long enough move starts the drag.
//
// Its state changes are announced by the button's own stateChanged().
class ListItemWidgetHeader : public ui::controls::FrameButton
{
public:
    explicit ListItemWidgetHeader(ListItemWidget* item);
    ~ListItemWidgetHeader() override;

    void setDraggable(bool draggable);
    bool isDraggable() const;
    // The marker's colour for a global or an ordinary entry; repaints.
    void updateColors(bool global);
    QColor markerColor() const;

protected:
    void mousePressEvent(QMouseEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;
    void paintEvent(QPaintEvent* event) override;
    void onStateChanged(ui::common::State const& state) override;

private:
    class Impl;
    std::unique_ptr<Impl> d;
};

} // namespace ui::tools::common

#pragma once

#include "ui/containers/drag_and_drop/dragable_abstract.h"

class QVBoxLayout;

namespace ui::containers::drag_and_drop {

// Puts any widget into a drag-and-drop container. The content says when a drag begins, through needDrag(); the
// wrapper ends with its content.
class DragableSimpleWrapper : public DragableAbstract
{
public:
    explicit DragableSimpleWrapper(QWidget* content = nullptr, QWidget* parent = nullptr);
    ~DragableSimpleWrapper() override;

    // The current content is deleted at once; null leaves the wrapper empty.
    void setWidget(QWidget* content);

    // The content went away: the wrapper goes too (later), which takes it out of its container.
    void widgetDestroyed();
    // Asks the container for a drag, when it allows one.
    void needDrag();

    void enableDragWish() override;
    void disableDragWish() override;

private:
    QWidget* m_content = nullptr;
    QVBoxLayout* m_layout;
    bool m_dragWish = false;
};

} // namespace ui::containers::drag_and_drop

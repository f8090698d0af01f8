#pragma once

#include <QWidget>

#include <memory>

namespace ui::controls {

// An empty area that moves its top-level window when dragged, as a title bar does, for frameless windows. The
// caller gives it its size and look. A press asks the window manager to move the window; where the window
// manager cannot (no window manager, or one without the move request), the handle moves the window itself by
// the pointer's travel until the button that pressed is released.
class WindowDragHandle : public QWidget
{
    Q_OBJECT

public:
    // With handCursor the pointer shows an open hand over the handle.
    explicit WindowDragHandle(bool handCursor);
    ~WindowDragHandle() override;

protected:
    void mousePressEvent(QMouseEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;

private:
    struct Data;
    std::unique_ptr<Data> d;
};

} // namespace ui::controls

#pragma once

#include <QWidget>

namespace ui::controls {

// A bare handle for resizing vertically: while it is dragged it asks its owner to move it to a y in its parent's
// coordinates, unlimited; the owner moves it, resizes the neighbours and draws it as it likes.
class MovingSplitter : public QWidget
{
    Q_OBJECT

public:
    explicit MovingSplitter(QWidget* parent = nullptr);
    ~MovingSplitter() override;

signals:
    void requestMoveTo(int y);
    void mouseReleased();

protected:
    void mouseReleaseEvent(QMouseEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;
};

} // namespace ui::controls

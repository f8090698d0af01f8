#pragma once

#include <QPointF>
#include <QRect>
#include <QWidget>

class QEvent;
class QMouseEvent;
class QWheelEvent;

namespace core::misc {
enum class CursorShape : int;
}

namespace core::facade {
class Preview;
}

namespace ui::video {

// A transparent widget laid over a scene picture that hands the user's mouse input, in positions relative to the
// picture, to the preview facade (the engine's mouse manager) and shows the cursor the engine asks for. The same
// input comes out of its signals, for whoever else follows the pointer over the picture.
//
// The owner places it on the picture grown by 16 points on every side, so that a band round the picture belongs
// to the area too; rect() gives back the picture itself, where the owner puts the drop area.
class MouseArea : public QWidget
{
    Q_OBJECT

public:
    // A null facade leaves the input to the signals alone.
    MouseArea(core::facade::Preview* preview, QWidget* parent);
    ~MouseArea() override;

    // The picture inside the 16-point band. Hides QWidget::rect() on purpose.
    QRect rect() const;
    // (0, 0) at the picture's top-left corner, (1, 1) at its bottom-right; the band lies outside that range.
    QPointF mapToFloat(QPoint const& point) const;

public slots:
    void onCursorShapeChanged(core::misc::CursorShape shape);

signals:
    // Positions as mapToFloat gives them; the left and the right button only.
    void entered();
    void left();
    void moved(QPointF position, Qt::KeyboardModifiers modifiers);
    void pressed(QPointF position, Qt::MouseButton button);
    void released(QPointF position, Qt::MouseButton button);
    // Degrees of turn.
    void wheelTurned(QPointF position, int steps, Qt::KeyboardModifiers modifiers);

protected:
    void enterEvent(QEvent* event) override;
    void leaveEvent(QEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;
    void wheelEvent(QWheelEvent* event) override;
};

} // namespace ui::video

#pragma once

#include <QPointF>
#include <QRect>
#include <QWidget>

#include <memory>

class QEvent;
class QMouseEvent;
class QWheelEvent;

namespace core::misc {
enum class CursorShape : int;
}

namespace core::video::mouse {
class IMouseManager;
}

namespace ui::video {

// A transparent widget laid over a scene picture that hands the user's mouse input, in positions relative to the
// picture, to the collection's mouse manager and shows the cursor the manager asks for.
//
// The owner places it on the picture grown by 16 points on every side, so that a band round the picture belongs
// to the area too; rect() gives back the picture itself, where the owner puts the drop area.
class MouseArea : public QWidget
{
    Q_OBJECT

public:
    // The manager is taken from the application's engine.
    explicit MouseArea(QWidget* parent);
    // Tests and views that have their own manager at hand.
    MouseArea(core::video::mouse::IMouseManager* manager, QWidget* parent);
    ~MouseArea() override;

    // The picture inside the 16-point band. Hides QWidget::rect() on purpose.
    QRect rect() const;
    // (0, 0) at the picture's top-left corner, (1, 1) at its bottom-right; the band lies outside that range.
    QPointF mapToFloat(QPoint const& point) const;

public slots:
    void onCursorShapeChanged(core::misc::CursorShape shape);

protected:
    void enterEvent(QEvent* event) override;
    void leaveEvent(QEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;
    void wheelEvent(QWheelEvent* event) override;

private:
    struct Impl;
    std::unique_ptr<Impl> d;
};

} // namespace ui::video

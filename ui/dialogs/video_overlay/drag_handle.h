#pragma once

#include <QPoint>
#include <QWidget>

#include <memory>

namespace ui::common {
class SvgIcon;
}

namespace ui::dialogs::video_overlay {

// The grip at the top of the Overlay Mode tab strip: the user drags the strip by it. It moves nothing itself; while
// the left button is held it reports how far the pointer has gone from where the button went down, and the strip
// window moves so that the grip follows the pointer.
//
// UI thread only.
class DragHandle : public QWidget
{
    Q_OBJECT

public:
    DragHandle();
    ~DragHandle() override;

    // The icon's recommended size plus the contents margins.
    QSize minimumSizeHint() const override;
    QSize sizeHint() const override;

signals:
    // The pointer's offset from the press point, in this widget's coordinates.
    void moveRequested(QPoint const& offset);
    void released();

protected:
    void mousePressEvent(QMouseEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;
    void paintEvent(QPaintEvent* event) override;

private:
    void reloadIcon();

    std::unique_ptr<ui::common::SvgIcon> m_icon;
    QPoint m_pressPoint;
};

} // namespace ui::dialogs::video_overlay

#pragma once

#include <QWidget>

namespace ui::im {

// A thin handle at the contact list's edge, with the horizontal resize cursor: while the left button drags it,
// it reports where the pointer is; the receiver decides what to resize.
class ContactListResizeWidget : public QWidget
{
    Q_OBJECT

public:
    ContactListResizeWidget();

signals:
    void mouseMoved(QPoint const& globalPos);

protected:
    void mousePressEvent(QMouseEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;
};

} // namespace ui::im

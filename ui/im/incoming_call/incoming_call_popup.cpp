#include "ui/im/incoming_call/incoming_call_popup.h"

#include "ui/common/types/dpi.h"
#include "ui/helpers/translucency.h"
#include "ui/im/incoming_call/incoming_call_widget.h"

#include <QCursor>
#include <QMouseEvent>
#include <QVBoxLayout>

namespace ui::im {

IncomingCallPopup::IncomingCallPopup(QWidget* parent) : QDialog(parent), m_content(new IncomingCallWidget(this))
{
    // No window type: a plain frameless window that stays on top, not a dialog the window manager decorates.
    setWindowFlags(Qt::FramelessWindowHint | Qt::WindowStaysOnTopHint);
    // See-through outside the content's rounded corners where the desktop composites; without a compositor the X
    // server would show those corners black, and the content fills the whole window instead.
    helpers::makeTranslucent(this);
    createWinId();

    auto* const layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(common::types::DPIY(2));
    layout->addWidget(m_content);

    connect(m_content, &IncomingCallWidget::callAccepted, this, &IncomingCallPopup::callAccepted);
    connect(m_content, &IncomingCallWidget::callRejected, this, &IncomingCallPopup::callRejected);
}

IncomingCallPopup::~IncomingCallPopup() = default;

void IncomingCallPopup::showPopup()
{
    show();
}

void IncomingCallPopup::showPopup(QPoint const& topLeft)
{
    move(topLeft);
    show();
}

void IncomingCallPopup::hidePopup()
{
    hide();
}

void IncomingCallPopup::setCallerName(QString const& name)
{
    m_content->setCallerName(name);
}

IncomingCallWidget* IncomingCallPopup::content() const
{
    return m_content;
}

void IncomingCallPopup::mousePressEvent(QMouseEvent* event)
{
    if (event->button() != Qt::LeftButton)
        return;
    m_dragOffset = event->localPos().toPoint();
    m_dragging = true;
    event->accept();
}

void IncomingCallPopup::mouseReleaseEvent(QMouseEvent* event)
{
    if (event->button() != Qt::LeftButton) {
        QDialog::mouseReleaseEvent(event);
        return;
    }
    event->accept();
    m_dragging = false;
}

void IncomingCallPopup::mouseMoveEvent(QMouseEvent* event)
{
    if (m_dragging)
        setGeometry(QRect(QCursor::pos() - m_dragOffset, size()));
    event->accept();
}

bool IncomingCallPopup::nativeEvent(QByteArray const&, void*, long*)
{
    return false;
}

} // namespace ui::im

#include "moc_incoming_call_popup.cpp"

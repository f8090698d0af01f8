#include "ui/containers/drag_and_drop/dragable_simple_wrapper.h"

#include <QVBoxLayout>

namespace ui::containers::drag_and_drop {

DragableSimpleWrapper::DragableSimpleWrapper(QWidget* content, QWidget* parent)
    : DragableAbstract(parent), m_layout(new QVBoxLayout(this))
{
    m_layout->setContentsMargins(0, 0, 0, 0);
    setWidget(content);
}

DragableSimpleWrapper::~DragableSimpleWrapper()
{
    // The content goes with the wrapper as its child; that is no reason to release the wrapper a second time.
    if (m_content)
        disconnect(m_content, nullptr, this, nullptr);
}

void DragableSimpleWrapper::setWidget(QWidget* content)
{
    // The content it already holds is kept: deleting it first would leave the wrapper holding a deleted widget.
    if (content && content == m_content) {
        update();
        return;
    }
    if (m_content) {
        QWidget* const old = m_content;
        m_content = nullptr;
        disconnect(old, nullptr, this, nullptr);
        delete old;
    }
    m_content = content;
    if (m_content) {
        connect(m_content, &QObject::destroyed, this, &DragableSimpleWrapper::widgetDestroyed);
        m_layout->addWidget(m_content);
        m_content->show();
    }
    update();
}

void DragableSimpleWrapper::widgetDestroyed()
{
    m_content = nullptr;
    update();
    deleteLater();
}

void DragableSimpleWrapper::needDrag()
{
    if (m_dragWish)
        emit wantToBeDragged(this);
}

void DragableSimpleWrapper::enableDragWish()
{
    m_dragWish = true;
}

void DragableSimpleWrapper::disableDragWish()
{
    m_dragWish = false;
}

} // namespace ui::containers::drag_and_drop

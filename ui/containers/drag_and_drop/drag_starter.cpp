#include "ui/containers/drag_and_drop/drag_starter.h"

#include "ui/common/svg_icon/svg_icon.h"
#include "ui/containers/drag_and_drop/icons.h"

#include <QPainter>
#include <QResizeEvent>

namespace ui::containers::drag_and_drop {

namespace {

// The grip's picture. It takes no mouse events, so a press on it reaches the grip and the item around it.
class GripIcon : public QWidget
{
public:
    explicit GripIcon(QWidget* parent) : QWidget(parent), icon(dragStarterIconPath())
    {
        setAttribute(Qt::WA_TransparentForMouseEvents);
        connect(&icon, &ui::common::SvgIcon::repaintNeeded, this, qOverload<>(&QWidget::update));
    }

    QSize sizeHint() const override { return icon.recomendedSize(); }
    QSize minimumSizeHint() const override { return icon.recomendedSize(); }

protected:
    void paintEvent(QPaintEvent*) override
    {
        QPainter painter(this);
        painter.setRenderHint(QPainter::Antialiasing);
        icon.draw(&painter, rect());
    }

private:
    ui::common::SvgIcon icon;
};

} // namespace

DragStarter::DragStarter(QWidget* parent) : QWidget(parent)
{
    registerDragAndDropIcons();
    m_icon = new GripIcon(this);
    setCursor(Qt::OpenHandCursor);
}

DragStarter::~DragStarter() = default;

void DragStarter::setClosedCursor(bool closed)
{
    setCursor(closed ? Qt::ClosedHandCursor : Qt::OpenHandCursor);
}

QSize DragStarter::sizeHint() const
{
    return m_icon->sizeHint();
}

QSize DragStarter::minimumSizeHint() const
{
    return m_icon->minimumSizeHint();
}

void DragStarter::resizeEvent(QResizeEvent* event)
{
    m_icon->setGeometry(QRect(QPoint(0, 0), event->size()));
    QWidget::resizeEvent(event);
}

} // namespace ui::containers::drag_and_drop

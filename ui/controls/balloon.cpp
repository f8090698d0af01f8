#include "ui/controls/balloon.h"

#include "ui/common/types/dpi.h"

#include <QBrush>
#include <QPainter>
#include <QPainterPath>
#include <QPointer>
#include <QRect>
#include <QVBoxLayout>
#include <QWidget>

namespace ui::controls {

namespace {

class Popup : public QWidget
{
public:
    explicit Popup(bool activates)
        : QWidget(nullptr, Qt::ToolTip | Qt::FramelessWindowHint |
                               (activates ? Qt::WindowFlags() : Qt::WindowFlags(Qt::WindowDoesNotAcceptFocus)))
    {
        setAttribute(Qt::WA_TranslucentBackground);
        setAttribute(Qt::WA_ShowWithoutActivating, !activates);
        auto* const layout = new QVBoxLayout(this);
        layout->setContentsMargins(0, 0, 0, 0);
    }

    QBrush brush = QBrush(Qt::black);
    bool shadow = false;

protected:
    void paintEvent(QPaintEvent*) override
    {
        QPainter painter(this);
        painter.setRenderHint(QPainter::Antialiasing);
        QPainterPath path;
        path.addRoundedRect(QRectF(rect()), static_cast<double>(4_dpx), static_cast<double>(4_dpy));
        if (shadow)
            painter.fillPath(path.translated(0, 1), QColor(0, 0, 0, 40));
        painter.fillPath(path, brush);
    }
};

} // namespace

class Balloon::Impl
{
public:
    explicit Impl(bool activates) : popup(new Popup(activates)) {}
    ~Impl() { delete popup.data(); }

    QPointer<Popup> popup;
    QPointer<QWidget> content;
};

Balloon::Balloon(bool popupActivates) : d(std::make_unique<Impl>(popupActivates)) {}

Balloon::~Balloon() = default;

void Balloon::setContentWidget(QWidget* content)
{
    if (d->content && d->content != content) {
        d->popup->layout()->removeWidget(d->content);
        d->content->hide();
    }
    d->content = content;
    if (!content) {
        hide();
        return;
    }
    content->setParent(d->popup);
    d->popup->layout()->addWidget(content);
    content->show();
}

QWidget* Balloon::contentWidget() const
{
    return d->content;
}

void Balloon::setBackground(QBrush const& brush)
{
    d->popup->brush = brush;
    d->popup->update();
}

QBrush Balloon::background() const
{
    return d->popup->brush;
}

void Balloon::setShadowEnabled(bool enabled)
{
    d->popup->shadow = enabled;
    d->popup->update();
}

void Balloon::setTransparentForInput(bool transparent)
{
    d->popup->setAttribute(Qt::WA_TransparentForMouseEvents, transparent);
    d->popup->setWindowFlag(Qt::WindowTransparentForInput, transparent);
}

void Balloon::show(QWidget* anchor, Qt::Edge edge, QRect const& anchorRect, bool trackMouse)
{
    if (!d->content)
        return;
    d->popup->setMouseTracking(trackMouse);
    d->popup->adjustSize();
    QSize const size = d->popup->size();
    QRect const target = anchor ? QRect(anchor->mapToGlobal(anchorRect.topLeft()), anchorRect.size()) : anchorRect;
    QPoint const centre = target.center();
    QPoint position;
    switch (edge) {
    case Qt::TopEdge:
        position = QPoint(centre.x() - size.width() / 2, target.top() - size.height());
        break;
    case Qt::BottomEdge:
        position = QPoint(centre.x() - size.width() / 2, target.bottom() + 1);
        break;
    case Qt::LeftEdge:
        position = QPoint(target.left() - size.width(), centre.y() - size.height() / 2);
        break;
    case Qt::RightEdge:
        position = QPoint(target.right() + 1, centre.y() - size.height() / 2);
        break;
    }
    d->popup->move(position);
    d->popup->show();
}

void Balloon::hide()
{
    d->popup->hide();
}

bool Balloon::isVisible() const
{
    return d->popup->isVisible();
}

QWidget* Balloon::window() const
{
    return d->popup;
}

} // namespace ui::controls

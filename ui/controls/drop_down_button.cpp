#include "ui/controls/drop_down_button.h"

#include "ui/common/svg_icon/svg_icon.h"
#include "ui/common/types/dpi.h"

#include <QCursor>
#include <QPainter>

#include <algorithm>

namespace ui::controls {

struct DropDownButton::Fields
{
    explicit Fields(QString const& iconPath)
        : icon(iconPath), arrowIcon(QStringLiteral(":images/controls/drop_down_button/arrow"))
    {}

    bool dropped = false;
    ui::common::SvgIcon icon;
    ui::common::SvgIcon arrowIcon;
};

DropDownButton::DropDownButton(QString const& iconPath) : FrameButton(), d(std::make_unique<Fields>(iconPath))
{
    setEnabledBorder(false);
    setContentsMargins(ui::common::types::DPIX(8), ui::common::types::DPIY(7), ui::common::types::DPIX(6),
                       ui::common::types::DPIY(7));
    connect(&d->icon, &ui::common::SvgIcon::repaintNeeded, this, qOverload<>(&QWidget::update));
    connect(&d->arrowIcon, &ui::common::SvgIcon::repaintNeeded, this, qOverload<>(&QWidget::update));
}

DropDownButton::~DropDownButton() = default;

void DropDownButton::setDropped(bool dropped)
{
    if (d->dropped == dropped)
        return;
    d->dropped = dropped;
    update();
}

QSize DropDownButton::getIconsSize() const
{
    QSize const icon = d->icon.recomendedSize();
    QSize const arrow = d->arrowIcon.recomendedSize();
    return QSize(icon.width() + arrow.width() + ui::common::types::DPIX(2), std::max(icon.height(), arrow.height()));
}

void DropDownButton::getIconsGeometries(QRect const& area, bool dropped, QRect& iconRect, QRect& arrowRect) const
{
    QSize const icon = d->icon.recomendedSize();
    QSize const arrow = d->arrowIcon.recomendedSize();
    iconRect = QRect(QPoint(area.left(), area.top() + (area.height() - icon.height()) / 2), icon);
    arrowRect =
        QRect(QPoint(area.right() - arrow.width() + 1, area.top() + (area.height() - arrow.height()) / 2), arrow);
    if (dropped)
        arrowRect.translate(0, ui::common::types::DPIY(3));
}

QSize DropDownButton::minimumSizeHint() const
{
    QMargins const margins = contentsMargins();
    return getIconsSize().grownBy(margins);
}

QSize DropDownButton::sizeHint() const
{
    return minimumSizeHint();
}

void DropDownButton::paintEvent(QPaintEvent* event)
{
    FrameButton::paintEvent(event);
    QRect iconRect;
    QRect arrowRect;
    getIconsGeometries(contentsRect(), d->dropped, iconRect, arrowRect);
    QPainter painter(this);
    d->icon.draw(&painter, iconRect);
    d->arrowIcon.draw(&painter, arrowRect);
}

void DropDownButton::onStateChanged(ui::common::State const& state)
{
    FrameButton::onStateChanged(state);
    d->icon.transToState(state);
    d->arrowIcon.transToState(state);
}

void DropDownButton::clickEvent()
{
    QRect iconRect;
    QRect arrowRect;
    getIconsGeometries(contentsRect(), d->dropped, iconRect, arrowRect);
    if (arrowRect.contains(mapFromGlobal(QCursor::pos())))
        emit dropClicked();
}

} // namespace ui::controls

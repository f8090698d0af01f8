/*
 * Lays out one menu row and paints its ground according to two flags, selected and hovered.
 * onSelected, enterEvent and leaveEvent set a flag and ask for a repaint; paintEvent then picks
 * the colour from both. The text is held by the label alone, so setText and text go straight to
 * it.
 */
#include "ui/profile/left_menu_item.h"

#include "ui/common/types/dpi.h"
#include "ui/controls/plain_text.h"
#include "ui/controls/svg_icon_widget.h"
#include "ui/fonts.h"

#include <QGridLayout>
#include <QHBoxLayout>
#include <QPainter>
#include <QVBoxLayout>

namespace ui::profile {

struct LeftMenuItem::Private
{
    LeftMenuItem* widget = nullptr;
    bool selected = false;
    bool hovered = false;
    ui::controls::SvgIconWidget* icon = nullptr;
    ui::controls::PlainText* label = nullptr;
};

LeftMenuItem::LeftMenuItem(QString const& iconPath, QString const& text, QWidget* parent)
    : ui::controls::ListItem(parent), d(std::make_unique<Private>())
{
    using ui::common::types::DPIX;
    using ui::common::types::DPIY;

    d->widget = this;
    setFixedHeight(int(DPIY(40)));
    setContentsMargins(0, 0, 0, 0);

    d->label = new ui::controls::PlainText(text, this);
    d->label->setAlignment(Qt::AlignVCenter);
    d->label->setTextColor(Qt::white);
    d->label->setFont(ui::fonts::mediumPx(int(DPIY(12))));
    d->label->setSizePolicy(QSizePolicy::Minimum, QSizePolicy::Minimum);

    auto* const iconBox = new QWidget(this);
    // A box of fixed size around the icon keeps the labels of all rows in one line: each starts at
    // 13 + 22 + 13 = 48 pixels before scaling, however wide its icon is.
    iconBox->setFixedSize(int(DPIX(22)), int(DPIY(22)));
    auto* const iconLayout = new QGridLayout(iconBox);
    iconLayout->setContentsMargins(0, 0, 0, 0);
    d->icon = new ui::controls::SvgIconWidget(iconPath, iconBox);
    iconLayout->addWidget(d->icon, 0, 0, Qt::AlignCenter);

    auto* const row = new QHBoxLayout();
    row->setContentsMargins(0, 0, 0, 0);
    row->setSpacing(0);
    row->addSpacing(int(DPIX(13)));
    row->addWidget(iconBox, 0, Qt::AlignVCenter);
    row->addSpacing(int(DPIX(13)));
    row->addWidget(d->label, 1, Qt::AlignVCenter);

    auto* const column = new QVBoxLayout(this);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(0);
    // The row layout was made without a parent; this hands it to the column, which owns it from
    // here on.
    column->addLayout(row);
}

// Defined here because the unique_ptr needs the complete Private to delete it, and the header only
// declares it.
LeftMenuItem::~LeftMenuItem() = default;

void LeftMenuItem::setText(QString const& text)
{
    d->label->setText(text);
}

QString LeftMenuItem::text() const
{
    return d->label->text();
}

bool LeftMenuItem::isHovered() const
{
    return d->hovered;
}

void LeftMenuItem::onSelected(bool selected)
{
    ui::controls::ListItem::onSelected(selected);
    d->selected = selected;
    update();
}

void LeftMenuItem::enterEvent(QEvent* event)
{
    d->hovered = true;
    update();
    ui::controls::ListItem::enterEvent(event);
}

void LeftMenuItem::leaveEvent(QEvent* event)
{
    d->hovered = false;
    update();
    ui::controls::ListItem::leaveEvent(event);
}

void LeftMenuItem::paintEvent(QPaintEvent*)
{
    // Nothing is painted for an idle or a disabled row, so the menu's own ground shows through.
    if ((!d->selected && !d->hovered) || !isEnabled())
        return;
    QPainter painter(this);
    // Selection wins over hovering: a selected row keeps its colour under the pointer.
    painter.fillRect(rect(), QColor(d->selected ? QStringLiteral("#202324") : QStringLiteral("#3E4345")));
}

} // namespace ui::profile

#include "moc_left_menu_item.cpp"

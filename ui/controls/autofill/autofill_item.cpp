#include "ui/controls/autofill/autofill_item.h"

#include "ui/common/types/dpi.h"
#include "ui/controls/plain_text.h"
#include "ui/helpers/animation/color.h"

#include <QHBoxLayout>
#include <QPaintEvent>
#include <QPainter>

namespace ui::controls {

namespace {

constexpr int hoverTransitionMs = 60;

QColor withoutAlpha(QColor color)
{
    color.setAlpha(0);
    return color;
}

} // namespace

struct AutofillItem::Impl
{
    PlainText* label = nullptr;
    QColor hoverColor = Qt::black;
    QColor textColor = Qt::black;
    QColor hoverTextColor = Qt::black;
    ui::helpers::animation::Color background{QColor()};
    bool hovered = false;
};

AutofillItem::AutofillItem() : d(std::make_unique<Impl>())
{
    d->label = new PlainText(this);
    d->label->setElidedText(true);
    // A long string is elided at the list's width rather than widening the list.
    d->label->setSizePolicy(QSizePolicy::Ignored, QSizePolicy::Preferred);
    auto* const layout = new QHBoxLayout(this);
    layout->setContentsMargins(ui::common::types::DPIX(9), ui::common::types::DPIY(5), ui::common::types::DPIX(9),
                               ui::common::types::DPIY(5));
    layout->addWidget(d->label);
    d->background.setColor(Qt::transparent);
    connect(&d->background, &ui::helpers::animation::Color::changed, this, [this] { update(); });
}

AutofillItem::~AutofillItem() = default;

void AutofillItem::setText(QString const& text)
{
    d->label->setText(text);
    setToolTip(text);
}

QString AutofillItem::text() const
{
    return d->label->text();
}

void AutofillItem::setTextFont(QFont const& font)
{
    d->label->setFont(font);
}

void AutofillItem::setHoverColor(QColor const& color)
{
    d->hoverColor = color;
    // A lit entry stays lit when the theme gives it a new colour.
    d->background.setColor(d->hovered ? color : withoutAlpha(color));
}

void AutofillItem::setTextColor(QColor const& color)
{
    d->textColor = color;
    if (!d->hovered)
        d->label->setTextColor(color);
}

void AutofillItem::setHoverTextColor(QColor const& color)
{
    d->hoverTextColor = color;
    if (d->hovered)
        d->label->setTextColor(color);
}

void AutofillItem::setHover(bool hover)
{
    setAttribute(Qt::WA_UnderMouse, hover);
    updateHover();
}

bool AutofillItem::isHover() const
{
    return d->hovered;
}

// Qt has already set or cleared the under-mouse flag; the button's own hover handling is not wanted here.
void AutofillItem::enterEvent(QEvent*)
{
    updateHover();
}

void AutofillItem::leaveEvent(QEvent*)
{
    updateHover();
}

void AutofillItem::paintEvent(QPaintEvent* event)
{
    QPainter painter(this);
    painter.fillRect(event->rect(), d->background.currentColor());
}

void AutofillItem::updateHover()
{
    bool const hovered = testAttribute(Qt::WA_UnderMouse);
    if (hovered != d->hovered) {
        emit hoverStateChanged(hovered);
        d->hovered = hovered;
        d->label->setTextColor(hovered ? d->hoverTextColor : d->textColor);
    }
    d->background.transToColor(hovered ? d->hoverColor : withoutAlpha(d->hoverColor), hoverTransitionMs);
}

} // namespace ui::controls

#include "moc_autofill_item.cpp"

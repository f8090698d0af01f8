/*
 * Fits the edit card into the widget on each resize and paints the gradient and shadow behind it.
 * EditBox hands its paint and resize events to Impl, where the sizes are worked out. The shadow is
 * drawn round the geometry that the last resize gave the card, so painting depends on that step.
 * Impl starts without a card and gets it from the EditBox constructor, before events can use it.
 */
#include "ui/video/edit_box.h"

#include "core/facade/facades.h"
#include "core/facade/preview.h"
#include "ui/common/types/dpi.h"
#include "ui/helpers/dpi.h"
#include "ui/video/edit_box_controls.h"
#include "ui/video/edit_box_p.h"

#include <QLinearGradient>
#include <QPainter>
#include <QPainterPath>
#include <algorithm>

namespace ui::video {

using ui::common::types::DPIX;

EditBox::Impl::Impl(EditBox* widget, core::facade::Facades* core)
    : widget(widget), core(core), preview(core ? &core->preview() : nullptr),
      margins(ui::helpers::considerDpi(QMargins(3, 31, 3, 37))), spacing(DPIX(15)), cornerRadius(DPIX(4.0))
{
    shadow.setBlurStrength(DPIX(2));
    shadow.setColor(QColor(0, 0, 0, 50));
    shadow.setCorners(DPIX(4.0));
}

// Takes the margins off, scales by the frame's aspect and puts the side margins back. With margins
// 3, 31, 3, 37 and a 1920x1080 frame, height 428 leaves 360 for the picture, which makes it 640
// wide and the card 646. Without a preview or a frame height the result is 0, which also avoids
// dividing by zero.
int EditBox::Impl::controlsWidthByHeight(int height) const
{
    QSize const frame = preview ? preview->frameSize() : QSize();
    if (frame.height() <= 0)
        return 0;
    return (height - margins.top() - margins.bottom()) * frame.width() / frame.height() + margins.left() +
           margins.right();
}

int EditBox::Impl::controlsHeightByWidth(int width) const
{
    QSize const frame = preview ? preview->frameSize() : QSize();
    if (frame.width() <= 0)
        return 0;
    return frame.height() * (width - margins.right() - margins.left()) / frame.width() + margins.top() +
           margins.bottom();
}

void EditBox::Impl::resizeEvent()
{
    int const availableHeight = widget->height() - 2 * spacing;
    int const availableWidth = widget->width() - 2 * spacing;
    int cardWidth = controlsWidthByHeight(availableHeight);
    int cardHeight = availableHeight;
    // The full height is tried first, and only a card too wide for the backdrop is sized from its
    // width instead.
    if (cardWidth > availableWidth) {
        cardWidth = availableWidth;
        cardHeight = controlsHeightByWidth(availableWidth);
    }
    // A backdrop smaller than its spacing leaves the card no room rather than a negative size.
    cardWidth = std::max(cardWidth, 0);
    cardHeight = std::max(cardHeight, 0);
    int const left = (widget->width() - 1) / 2 - (cardWidth - 1) / 2;
    int const top = (widget->height() - 1) / 2 - (cardHeight - 1) / 2;
    controls->setGeometry(left, top, cardWidth, cardHeight);
}

void EditBox::Impl::drawControlsShadow(QPainter& painter)
{
    painter.save();
    painter.setRenderHint(QPainter::Antialiasing);
    QPainterPath outside;
    // With the odd-even rule the card's area, covered by both shapes, falls outside the clip, so
    // the shadow is painted only round the card.
    outside.setFillRule(Qt::OddEvenFill);
    outside.addRect(QRectF(widget->rect()));
    outside.addRoundedRect(QRectF(controls->geometry()), cornerRadius, cornerRadius);
    painter.setClipPath(outside, Qt::ReplaceClip);
    shadow.drawShadow(&painter, shadow.calcShadowRect(controls->geometry()));
    painter.restore();
}

void EditBox::Impl::paintEvent()
{
    QPainter painter(widget);
    QLinearGradient gradient(QPointF(0, 0), QPointF(0, widget->height() - 1));
    gradient.setColorAt(0, QColor(QStringLiteral("#99e2e5e5")));
    gradient.setColorAt(1, QColor(QStringLiteral("#FFe2e5e5")));
    painter.fillRect(widget->rect(), gradient);
    drawControlsShadow(painter);
}

EditBox::EditBox(core::facade::Facades* core, Services const& services, QWidget* parent)
    : QWidget(parent)
{
    d = new Impl(this, core);
    d->controls = new EditBoxControls(core, services, this);
}

EditBox::~EditBox()
{
    // The card is not deleted here: it is a child widget, and QWidget's destructor removes it.
    delete d;
}

EditBox::Impl* EditBox::impl() const
{
    return d;
}

EditBoxControls* EditBox::controls() const
{
    return d->controls;
}

void EditBox::paintEvent(QPaintEvent*)
{
    d->paintEvent();
}

void EditBox::resizeEvent(QResizeEvent*)
{
    d->resizeEvent();
}

} // namespace ui::video

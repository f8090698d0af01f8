#include "ui/controls/plain_text.h"

#include "ui/common/text_renderers/plain_text_renderer.h"

#include <QPainter>

#include <algorithm>

namespace ui::controls {

struct PlainText::Impl
{
    ui::common::PlainTextRenderer renderer;
    double disabledOpacity = 1.0;
};

PlainText::PlainText(QWidget* parent) : QWidget(parent), d(std::make_unique<Impl>())
{
    d->renderer.setFont(font());
    d->renderer.setColor(Qt::white);
    d->renderer.setAlignment(Qt::AlignLeft | Qt::AlignVCenter);
}

PlainText::~PlainText() = default;

void PlainText::setText(QString const& text)
{
    if (d->renderer.text() == text)
        return;
    d->renderer.setText(text);
    updateGeometry();
    update();
}

QString PlainText::text() const
{
    return d->renderer.text();
}

void PlainText::setFont(QFont const& font)
{
    if (font == QWidget::font())
        return;
    QWidget::setFont(font);
    d->renderer.setFont(font);
    updateGeometry();
    update();
}

void PlainText::setTextColor(QColor const& color)
{
    if (d->renderer.color() == color)
        return;
    d->renderer.setColor(color);
    update();
}

QColor PlainText::textColor() const
{
    return d->renderer.color();
}

void PlainText::setAlignment(Qt::Alignment alignment)
{
    if (d->renderer.alignment() == alignment)
        return;
    d->renderer.setAlignment(alignment);
    update();
}

Qt::Alignment PlainText::alignment() const
{
    return d->renderer.alignment();
}

void PlainText::setWordWrap(bool wordWrap)
{
    if (d->renderer.wordWrap() == wordWrap)
        return;
    d->renderer.setWordWrap(wordWrap);
    updateGeometry();
    update();
}

bool PlainText::wordWrap() const
{
    return d->renderer.wordWrap();
}

void PlainText::setDisabledOpacity(double opacity)
{
    d->disabledOpacity = opacity;
    update();
}

void PlainText::setElidedText(bool elided)
{
    d->renderer.setHUnboundMode(elided ? ui::common::PlainTextRenderer::Elide : ui::common::PlainTextRenderer::Fade);
    update();
}

QSize PlainText::sizeHint() const
{
    QMargins const margins = contentsMargins();
    // A wrapped label that was given a width wraps at it, so its hint is the height that width takes.
    int const maxWidth = d->renderer.wordWrap() && minimumWidth() == maximumWidth()
                             ? minimumWidth() - margins.left() - margins.right()
                             : -1;
    return d->renderer.boundingSize(maxWidth).grownBy(margins);
}

bool PlainText::hasHeightForWidth() const
{
    return d->renderer.wordWrap();
}

int PlainText::heightForWidth(int width) const
{
    QMargins const margins = contentsMargins();
    if (!d->renderer.wordWrap())
        return sizeHint().height();
    int const room = std::max(1, width - margins.left() - margins.right());
    return d->renderer.boundingSize(room).height() + margins.top() + margins.bottom();
}

QSize PlainText::minimumSizeHint() const
{
    return sizeHint();
}

void PlainText::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    if (!isEnabled())
        painter.setOpacity(d->disabledOpacity);
    d->renderer.render(&painter, contentsRect());
}

} // namespace ui::controls

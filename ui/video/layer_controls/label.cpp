/*
 * Paints a line of text over a rounded, slightly see-through box and reports a size hint that
 * follows the text. Measuring and drawing take the same font from Impl::font(), so the hint fits
 * what paintEvent draws; setText starts both the layout pass and the repaint.
 */
#include "ui/video/layer_controls/label.h"

#include "ui/common/types/dpi.h"
#include "ui/fonts.h"

#include <QFontMetrics>
#include <QPainter>

namespace ui::video {

struct Label::Impl
{
    explicit Impl(Label* label) : label(label) {}

    QFont font() const { return ui::fonts::boldPx(fontPixels); }

    QSize textSize() const
    {
        QFontMetrics const metrics(font());
        return QSize(metrics.horizontalAdvance(text), metrics.height());
    }

    // Centred in the whole widget, margins or not.
    QRect textRect() const
    {
        QSize const size = textSize();
        // Halves the extents less one, in integers: a label 60 wide with text 41 wide gives 59 / 2
        // - 40 / 2 = 29 - 20 = 9, with 10 pixels left on the right.
        int const left = (label->width() - 1) / 2 - (size.width() - 1) / 2;
        int const top = (label->height() - 1) / 2 - (size.height() - 1) / 2;
        return QRect(QPoint(left, top), size);
    }

    Label* const label;
    int const fontPixels = ui::common::types::DPIY(12);
    QColor const background{43, 55, 60, 229};
    QString text;
};

Label::Label(QWidget* parent) : QWidget(parent), d(std::make_unique<Impl>(this))
{
    setContentsMargins(ui::common::types::DPIX(8), ui::common::types::DPIY(5), ui::common::types::DPIX(8),
                       ui::common::types::DPIY(5));
}

Label::~Label() = default;

void Label::setText(QString const& text)
{
    if (text == d->text)
        return;
    d->text = text;
    // sizeHint depends on the text, so the layout has to ask for it again.
    updateGeometry();
    // A text of the same width keeps the label's size, and a resize would be the only repaint otherwise.
    update();
}

QString Label::text() const
{
    return d->text;
}

QSize Label::sizeHint() const
{
    QMargins const margins = contentsMargins();
    return d->textSize() + QSize(margins.left() + margins.right(), margins.top() + margins.bottom());
}

QSize Label::minimumSizeHint() const
{
    // The same as the hint, so that a layout does not squeeze the label below its text and
    // margins.
    return sizeHint();
}

void Label::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    painter.setRenderHints(QPainter::Antialiasing | QPainter::TextAntialiasing);
    painter.setPen(Qt::NoPen);
    painter.setBrush(d->background);
    painter.drawRoundedRect(QRectF(0, 0, width(), height()), double(ui::common::types::DPIX(4)),
                            double(ui::common::types::DPIY(4)));
    // Without text the box is still painted.
    if (d->text.isEmpty())
        return;
    painter.setFont(d->font());
    painter.setPen(Qt::white);
    painter.drawText(d->textRect(), Qt::TextSingleLine, d->text);
}

} // namespace ui::video

#include "moc_label.cpp"

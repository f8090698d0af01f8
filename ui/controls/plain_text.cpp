#include "ui/controls/plain_text.h"

#include <QFontMetrics>
#include <QPainter>

namespace ui::controls {

struct PlainText::Impl
{
    QString text;
    QColor color = Qt::white;
    Qt::Alignment alignment = Qt::AlignLeft | Qt::AlignVCenter;
};

PlainText::PlainText(QWidget* parent) : QWidget(parent), d(std::make_unique<Impl>()) {}

PlainText::~PlainText() = default;

void PlainText::setText(QString const& text)
{
    if (d->text == text)
        return;
    d->text = text;
    updateGeometry();
    update();
}

QString PlainText::text() const
{
    return d->text;
}

void PlainText::setFont(QFont const& font)
{
    if (font == QWidget::font())
        return;
    QWidget::setFont(font);
    updateGeometry();
    update();
}

void PlainText::setTextColor(QColor const& color)
{
    if (d->color == color)
        return;
    d->color = color;
    update();
}

QColor PlainText::textColor() const
{
    return d->color;
}

void PlainText::setAlignment(Qt::Alignment alignment)
{
    if (d->alignment == alignment)
        return;
    d->alignment = alignment;
    update();
}

Qt::Alignment PlainText::alignment() const
{
    return d->alignment;
}

QSize PlainText::sizeHint() const
{
    QFontMetrics const metrics(font());
    return QSize(metrics.horizontalAdvance(d->text), metrics.height());
}

QSize PlainText::minimumSizeHint() const
{
    return sizeHint();
}

void PlainText::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    painter.setFont(font());
    painter.setPen(d->color);
    painter.drawText(rect(), static_cast<int>(d->alignment), d->text);
}

} // namespace ui::controls

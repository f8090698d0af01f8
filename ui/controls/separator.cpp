/*
 * Paints a line as two fills, the background over the whole widget and the fill colour over the
 * contents rectangle, so that contents margins of 4 above and below leave a line of 1 in a widget
 * 9 high.
 */
#include "ui/controls/separator.h"

#include "ui/controls/palette.h"

#include <QPainter>

namespace ui::controls {

struct Separator::Impl
{
    // Both colours are read once, at construction; a setter only stores another, which the next
    // paint event uses.
    QColor backgroundColor = separatorBackgroundColor();
    QColor fillColor = separatorFillColor();
};

Separator::Separator(QWidget* parent) : QWidget(parent), d(std::make_unique<Impl>()) {}

Separator::~Separator() = default;

QColor Separator::backgroundColor() const
{
    return d->backgroundColor;
}

void Separator::setBackgroundColor(QColor const& color)
{
    d->backgroundColor = color;
}

QColor Separator::fillColor() const
{
    return d->fillColor;
}

void Separator::setFillColor(QColor const& color)
{
    d->fillColor = color;
}

void Separator::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    painter.fillRect(rect(), d->backgroundColor);
    // Margins that meet or cross leave an empty contents rectangle, which would otherwise fill backwards.
    QRect const line = contentsRect();
    if (!line.isEmpty())
        painter.fillRect(line, d->fillColor);
}

} // namespace ui::controls

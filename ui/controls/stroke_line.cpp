/*
 * Paints a line as one filled rectangle and reports its thickness to the layout. The alignment
 * drives both: minimumSizeHint tests its flags to ask for a width or a height, and paintEvent
 * picks the rectangle from it, so a change to one usually needs the same change in the other.
 */
#include "ui/controls/stroke_line.h"

#include <QPainter>

#include <algorithm>
#include <cmath>

namespace ui::controls {

StrokeLine::StrokeLine(QWidget* parent) : QWidget(parent)
{
    setAttribute(Qt::WA_TransparentForMouseEvents);
    setAttribute(Qt::WA_InputMethodTransparent);
}

StrokeLine::~StrokeLine() = default;

void StrokeLine::setAlignment(Qt::Alignment alignment)
{
    alignment_ = alignment;
    update();
    // A new alignment can swap the direction in which the thickness is asked for, so the layout
    // has to ask again.
    updateGeometry();
}

Qt::Alignment StrokeLine::alignment() const
{
    return alignment_;
}

void StrokeLine::setColor(QColor const& color)
{
    color_ = color;
    update();
}

QColor StrokeLine::color() const
{
    return color_;
}

void StrokeLine::setThickness(double thickness)
{
    thickness_ = thickness;
}

double StrokeLine::thickness() const
{
    return thickness_;
}

void StrokeLine::setPaddings(double start, double end)
{
    paddingStart = start;
    paddingEnd = end;
    update();
}

QSize StrokeLine::sizeHint() const
{
    return minimumSizeHint();
}

QSize StrokeLine::minimumSizeHint() const
{
    // Rounded up so that a fractional line fits: a thickness of 1.5 asks for 2 pixels. In the
    // other direction -1 tells the layout there is no preference.
    int const across = int(std::ceil(thickness_));
    bool const horizontalFlag = alignment_ & (Qt::AlignLeft | Qt::AlignRight | Qt::AlignHCenter);
    bool const verticalFlag = alignment_ & (Qt::AlignTop | Qt::AlignBottom | Qt::AlignVCenter);
    return QSize(horizontalFlag ? across : -1, verticalFlag ? across : -1);
}

void StrokeLine::paintEvent(QPaintEvent*)
{
    double const w = width();
    double const h = height();
    double const t = thickness_;
    // Paddings that use up the whole length leave no line; a negative length would draw back over the start.
    double const along = std::max(0.0, h - paddingStart - paddingEnd);
    double const across = std::max(0.0, w - paddingStart - paddingEnd);
    // For example, a bottom line of thickness 2 with paddings 10 and 20 in a widget of 100 by 40
    // becomes a rectangle at 10, 38 that is 70 wide and 2 high.
    QRectF line(0, 0, w, h);
    // Only a single flag places a line; a combination such as top and left fills the widget.
    if (alignment_ == Qt::AlignLeft)
        line = QRectF(0, paddingStart, t, along);
    else if (alignment_ == Qt::AlignRight)
        line = QRectF(w - t, paddingStart, t, along);
    else if (alignment_ == Qt::AlignHCenter)
        line = QRectF((w - t) / 2, paddingStart, t, along);
    else if (alignment_ == Qt::AlignTop)
        line = QRectF(paddingStart, 0, across, t);
    else if (alignment_ == Qt::AlignBottom)
        line = QRectF(paddingStart, h - t, across, t);
    else if (alignment_ == Qt::AlignVCenter)
        line = QRectF(paddingStart, (h - t) / 2, across, t);
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.fillRect(line, color_);
}

} // namespace ui::controls

#include "moc_stroke_line.cpp"

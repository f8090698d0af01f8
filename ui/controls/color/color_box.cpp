#include "ui/controls/color/color_box.h"

#include "ui/common/types/dpi.h"
#include "ui/controls/color/checkerboard.h"

#include <QMouseEvent>
#include <QPainter>
#include <QPen>

namespace ui::controls {

struct ColorBox::Impl
{
    explicit Impl(ColorBox* owner) : owner(owner), checkerboard(createBGBrush()) {}

    static QBrush createBGBrush()
    {
        static int const cell = 6_dpx;
        return color::checkerboardBrush(cell);
    }

    void paintEvent()
    {
        static int const border = 1_dpx;
        static int const radius = 3_dpy;

        QPainter painter(owner);
        painter.setRenderHint(QPainter::Antialiasing);
        QRect const box(border, border, owner->width() - 2 * border, owner->height() - 2 * border);

        painter.setPen(Qt::NoPen);
        painter.setBrush(checkerboard);
        painter.drawRoundedRect(box, radius, radius);

        painter.setPen(QPen(QColor(QStringLiteral("#CFD2D2")), border, Qt::SolidLine, Qt::SquareCap, Qt::BevelJoin));
        painter.setBrush(colour);
        painter.drawRoundedRect(box, radius, radius);
    }

    ColorBox* owner;
    QColor colour;
    QBrush checkerboard;
};

ColorBox::ColorBox(QWidget* parent) : QWidget(parent), d(std::make_unique<Impl>(this)) {}

ColorBox::~ColorBox() = default;

void ColorBox::setColor(QColor const& color)
{
    d->colour = color;
    update();
}

QColor ColorBox::color() const
{
    return d->colour;
}

void ColorBox::mouseReleaseEvent(QMouseEvent* event)
{
    // Whichever button: the box is a plain target, a right click opens the same chooser as a left one. A press
    // dragged off the box and released elsewhere is no click.
    event->accept();
    if (rect().contains(event->pos()))
        emit clicked();
}

void ColorBox::paintEvent(QPaintEvent*)
{
    d->paintEvent();
}

} // namespace ui::controls

#include "moc_color_box.cpp"

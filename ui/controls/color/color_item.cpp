/*
 * Draws a swatch that grows inside a widget of constant size and reports clicks and removal
 * requests by signal. Entering and leaving start the size animation, and each new value triggers a
 * repaint that centres the square afresh. The swatch never removes itself: it sends its id, and
 * the receiver decides.
 */
#include "ui/controls/color/color_item.h"

#include "ui/common/color_table.h"
#include "ui/common/types/dpi.h"
#include "ui/controls/color/checkerboard.h"
#include "ui/controls/iconed_button.h"
#include "ui/helpers/animation/size.h"

#include <QHBoxLayout>
#include <QMouseEvent>
#include <QPainter>
#include <QPen>

namespace ui::controls {

namespace {

QSizeF restingSize()
{
    return QSizeF(double(16_dpx), double(16_dpy));
}

// Equals the widget's fixed size. Anything larger would be clipped, and because the widget itself
// keeps its size, neighbouring swatches stay put during the growth.
QSizeF hoveredSize()
{
    return QSizeF(double(20_dpx), double(20_dpy));
}

constexpr int sizeTransitionMs = 150;

} // namespace

class ColorItem::Impl : public QObject
{
public:
    Impl(ColorItem* owner, int id, QColor const& colour, bool removable)
        : owner(owner), id(id), colour(colour), checkerboard(createBGBrush()), size(restingSize())
    {
        owner->setFixedSize(20_dpx, 20_dpy);
        owner->setCursor(Qt::PointingHandCursor);
        connect(&size, &helpers::animation::Size::valueChanged, owner, qOverload<>(&QWidget::update));
        if (!removable)
            return;

        removeButton = new IconedButton(QStringLiteral("draw_tools/remove_item"), owner);
        removeButton->setFixedSize(12_dpx, 12_dpy);
        removeButton->setIconSize(QSize(12_dpx, 12_dpy));
        removeButton->setBackgroundColor(common::ColorTable(QColor(Qt::transparent)));
        // An explicit hide keeps the button from appearing together with the swatch when that is
        // first shown; enterEvent brings it up.
        removeButton->hide();
        auto* layout = new QHBoxLayout(owner);
        layout->setContentsMargins(0, 0, 0, 0);
        layout->setSpacing(0);
        layout->addWidget(removeButton, 0, Qt::AlignRight | Qt::AlignTop);
        // Emitted from within the button's own click, so a receiver must delete the swatch later,
        // through deleteLater, and not at once.
        connect(removeButton, &BaseButton::clicked, owner, [this] { emit this->owner->needRemoveItem(this->id); });
    }

    static QBrush createBGBrush()
    {
        static int const cell = 6_dpx;
        return color::checkerboardBrush(cell);
    }

    void paintEvent()
    {
        QPainter painter(owner);
        painter.setRenderHint(QPainter::Antialiasing);

        QSizeF const current = size.currentValue();
        QRectF square((owner->width() - current.width()) * 0.5, (owner->height() - current.height()) * 0.5,
                      current.width(), current.height());
        double const dx = 0.5_dpx;
        double const dy = 0.5_dpy;
        // Leaves room for the outline. At a scale of 1 the resting square starts at (20 - 16) / 2
        // = 2 and is drawn from 2.5 to 17.5; the hovered one runs from 0.5 to 19.5.
        square.adjust(dx, dy, -dx, -dy);
        double const radius = 2_dpy;

        // Only an alpha of 255 hides the checkerboard completely, so it is skipped for opaque
        // colours.
        if (colour.alpha() <= 254) {
            painter.setPen(Qt::NoPen);
            painter.setBrush(checkerboard);
            painter.drawRoundedRect(square, radius, radius);
        }
        QColor frame(Qt::white);
        frame.setAlphaF(0.3);
        painter.setPen(QPen(frame, double(0.5_dpx), Qt::SolidLine, Qt::SquareCap, Qt::BevelJoin));
        painter.setBrush(colour);
        painter.drawRoundedRect(square, radius, radius);
    }

    ColorItem* owner;
    int id;
    QColor colour;
    QBrush checkerboard;
    helpers::animation::Size size;
    IconedButton* removeButton = nullptr;
};

ColorItem::ColorItem(int id, QColor const& color, bool removable, QWidget* parent)
    : QWidget(parent), d(std::make_unique<Impl>(this, id, color, removable))
{}

ColorItem::~ColorItem() = default;

int ColorItem::id() const
{
    return d->id;
}

QColor ColorItem::color() const
{
    return d->colour;
}

bool ColorItem::isRemovable() const
{
    // The button is created for removable swatches alone, so its pointer doubles as the flag.
    return d->removeButton != nullptr;
}

void ColorItem::mousePressEvent(QMouseEvent* event)
{
    if (event->button() == Qt::LeftButton)
        emit colorClicked(d->colour);
}

void ColorItem::enterEvent(QEvent*)
{
    d->size.transToValue(hoveredSize(), sizeTransitionMs);
    if (d->removeButton)
        d->removeButton->show();
}

void ColorItem::leaveEvent(QEvent*)
{
    d->size.transToValue(restingSize(), sizeTransitionMs);
    // Moving on to the button does not lead here, since Qt sends a widget no leave event when the
    // pointer enters its child.
    if (d->removeButton)
        d->removeButton->hide();
}

void ColorItem::paintEvent(QPaintEvent*)
{
    d->paintEvent();
}

} // namespace ui::controls

#include "moc_color_item.cpp"

/*
 * Draws a button with a flat background, a centred plus icon and rounded corners. A state change
 * animates the icon, whose repaint requests update the widget, and paintEvent looks up the
 * background for the state current at that moment.
 */
#include "ui/video/plus_button.h"

#include "ui/common/color_table.h"
#include "ui/common/state.h"
#include "ui/common/svg_icon/svg_icon.h"
#include "ui/helpers/dpi.h"
#include "ui/video/borderer.h"

#include <QPainter>

namespace ui::video {

class PlusButton::Impl
{
public:
    explicit Impl(PlusButton* owner) : owner(owner), icon(QStringLiteral("common_add_plus")) {}

    PlusButton* owner;
    ui::common::SvgIcon icon;
    ui::common::ColorTable background;
    Borderer borderer;
};

PlusButton::PlusButton(bool flag, QWidget* parent) : ui::controls::BaseButton(parent), d(new Impl(this))
{
    Q_UNUSED(flag)
    setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Expanding);
    setCursor(Qt::PointingHandCursor);
    // Without this the icon's transition would advance with nothing drawn between its steps.
    connect(&d->icon, &ui::common::SvgIcon::repaintNeeded, this, qOverload<>(&QWidget::update));
}

PlusButton::~PlusButton()
{
    // d is a plain pointer owned by the button, so it has to be deleted here.
    delete d;
}

QSize PlusButton::sizeHint() const
{
    // Hints at the size it already has; the expanding policy leaves the real size to the layout.
    return size();
}

ui::common::ColorTable PlusButton::backgroundColors() const
{
    return d->background;
}

void PlusButton::setBackgroundColors(ui::common::ColorTable const& colors)
{
    d->background = colors;
    update();
}

void PlusButton::onStateChanged(ui::common::State const& state)
{
    d->icon.transToState(state);
}

// For a width of 100 and an icon of 16, x is 99 / 2 - 15 / 2 = 49 - 7 = 42, which leaves 42 on
// both sides.
QRect PlusButton::iconRect() const
{
    QSize iconSize = d->icon.recomendedSize();
    if (iconSize.width() < 0 || iconSize.height() < 0)
        iconSize = QSize(ui::helpers::considerDpiX(16), ui::helpers::considerDpiY(16));
    return QRect((width() - 1) / 2 - (iconSize.width() - 1) / 2, (height() - 1) / 2 - (iconSize.height() - 1) / 2,
                 iconSize.width(), iconSize.height());
}

void PlusButton::paintEvent(QPaintEvent*)
{
    QRect const area(0, 0, width(), height());
    QPainter painter(this);
    // The order matters: the background covers the whole area, so the icon must follow it.
    painter.fillRect(area, d->background.color(currentState()));
    d->icon.draw(&painter, iconRect());
    // The corners of a scene box over the background, so an empty slot looks like the tiles beside it.
    d->borderer.apply(&painter, area, QColor(Qt::transparent));
}

} // namespace ui::video

#include "moc_plus_button.cpp"

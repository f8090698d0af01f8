/*
 * Draws a scroll bar as a lone rounded handle whose colour fades as the pointer comes and goes.
 * Enter, leave and theme updates each start a transition of one animated colour; its changes
 * repaint the bar, and the painting takes the colour it has at that moment. The handle's place
 * comes from the style, so the drawing follows QScrollBar's own geometry.
 */
#include "ui/controls/scroll.h"

#include "ui/common/color_table.h"
#include "ui/common/theme/theme.h"
#include "ui/helpers/animation/color.h"
#include "ui/helpers/widget_impl_base.h"

#include <QPainter>
#include <QStyle>
#include <QStyleOptionSlider>

#include <algorithm>

namespace ui::controls {

namespace {

int const scrollHoverMs = 150;

} // namespace

class Scroll::Impl : public WidgetImplBase
{
public:
    // handleColor is initialised before hovered, so colorFor() must get the state as an argument
    // here instead of reading the member.
    explicit Impl(Scroll* owner) : owner(owner), handleColor(colorFor(false))
    {
        connect(&handleColor, &helpers::animation::Color::changed, owner, [owner] { owner->update(); });
    }

    QColor colorFor(bool hover) const
    {
        auto const theme = currentTheme();
        QColor color = theme ? theme->icon().hover(0) : QColor(Qt::gray);
        color.setAlphaF(hover ? 0.4 : 0.2);
        return color;
    }

    void setHovered(bool hover)
    {
        hovered = hover;
        handleColor.transToColor(colorFor(hovered), scrollHoverMs);
    }

    void updateTheme() override { handleColor.transToColor(colorFor(hovered), scrollHoverMs); }

    Scroll* owner;
    helpers::animation::Color handleColor;
    bool hovered = false;
};

Scroll::Scroll(Qt::Orientation orientation, QWidget* parent) : QScrollBar(orientation, parent), d(new Impl(this))
{
    setAttribute(Qt::WA_MouseTracking);
    // The painting leaves everything outside the handle untouched, so Qt must first paint what
    // lies beneath; a bar declared opaque would keep stale pixels there.
    setAttribute(Qt::WA_OpaquePaintEvent, false);
}

Scroll::~Scroll()
{
    delete d;
}

void Scroll::enterEvent(QEvent* event)
{
    d->setHovered(true);
    QScrollBar::enterEvent(event);
}

void Scroll::leaveEvent(QEvent* event)
{
    d->setHovered(false);
    QScrollBar::leaveEvent(event);
}

void Scroll::paintEvent(QPaintEvent*)
{
    QStyleOptionSlider option;
    initStyleOption(&option);
    QMargins const margins = contentsMargins();
    QRect const handle = style()
                             ->subControlRect(QStyle::CC_ScrollBar, &option, QStyle::SC_ScrollBarSlider, this)
                             .adjusted(margins.left(), margins.top(), -margins.right(), -margins.bottom());
    if (handle.isEmpty())
        return;
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setPen(Qt::NoPen);
    painter.setBrush(d->handleColor.currentColor());
    // Half the shorter side makes the ends semicircles: a handle 4 wide and 30 high gets a radius
    // of 2.
    double const radius = std::min(handle.width(), handle.height()) / 2.0;
    painter.drawRoundedRect(QRectF(handle), radius, radius);
}

} // namespace ui::controls

#include "moc_scroll.cpp"

/*
 * Draws the tab and reports hovering and clicks, but never moves itself. The widget keeps one
 * fixed size, and preferredButtonSize() tells the host how much of it to bring into sight, which
 * the host asks again on hoverStatusChanged(). A click comes either from the icon button or from a
 * press and release on the rest of the plate; both end in clicked().
 */
#include "ui/video/tool_bar/expand_button.h"

#include "ui/common/color_table.h"
#include "ui/common/theme/theme.h"
#include "ui/common/types/dpi.h"
#include "ui/controls/iconed_button.h"
#include "ui/helpers/dpi.h"
#include "ui/helpers/painting/rounded_rect.h"
#include "ui/helpers/painting/shadow_box.h"
#include "ui/helpers/widget_impl_base.h"

#include <QHBoxLayout>
#include <QMouseEvent>
#include <QPainter>

namespace ui::video::tool_bar {

class ExpandButton::Impl : public ui::WidgetImplBase
{
public:
    // Runs while the owner's d is still unset, so nothing called from here may go through d.
    explicit Impl(ExpandButton* owner) : owner(owner)
    {
        shadow.setBlurStrength(ui::helpers::considerDpiX(3));
        shadow.setColor(QColor(0, 0, 0, 50));
        // No margin on the right: the plate runs to the widget's edge, with shade on the other
        // three sides.
        QMargins margins = shadow.shadowMargins();
        margins.setRight(0);
        owner->setContentsMargins(margins);
        QMargins const shade = shadow.shadowMargins();
        // 5 more than the hovered width of 48, which leaves some plate to show when a slide
        // overshoots its target.
        owner->setFixedSize(shade.left() + int(48_dpx) + int(5_dpx), shade.top() + shade.bottom() + int(73_dpy));

        auto* const layout = new QHBoxLayout(owner);
        layout->setContentsMargins(0, 0, 0, 0);
        layout->setSpacing(0);
        button = new ui::controls::IconedButton(QStringLiteral("main_tools/expand_tools"), owner);
        button->setIconSize(QSize(int(16_dpx), int(17_dpy)));
        button->setFixedSize(int(32_dpx), int(73_dpy));
        button->setBackgroundColor(common::ColorTable(Qt::transparent));
        // The button covers the left 32 of the plate's 53; the other 21 are left to the tab's own
        // mouse handlers.
        layout->addWidget(button, 0, Qt::AlignLeft | Qt::AlignVCenter);
        layout->addStretch(1);
        connect(button, &ui::controls::IconedButton::clicked, owner, &ExpandButton::clicked);
        updateTheme();
    }

    void updateTheme() override
    {
        auto const theme = currentTheme();
        if (!theme)
            return;
        plate.setBorderWidth(1_dpx);
        plate.setCornerRadiuses(6_dpx, 0, 0, 6_dpx);
        plate.setBackgroundColor(theme->backgroundMiddle());
        plate.setBorderColor(theme->second().hover(0));
        owner->update();
    }

    ExpandButton* const owner;
    ui::controls::IconedButton* button = nullptr;
    ui::helpers::ShadowBox shadow;
    ui::helpers::RoundedRect plate;
    bool hovered = false;
    bool pressed = false;
};

ExpandButton::ExpandButton(QWidget* parent) : QWidget(parent), d(new Impl(this)) {}

ExpandButton::~ExpandButton()
{
    // The icon button is a child of this widget, so QWidget frees it afterwards, not Impl.
    delete d;
}

QSize ExpandButton::preferredButtonSize() const
{
    // With a left shade of 3 at a scale of 1 this is 35 wide at rest and 51 while hovered; the
    // height does not change.
    QMargins const shade = d->shadow.shadowMargins();
    return QSize(shade.left() + int(d->hovered ? 48_dpx : 32_dpx), shade.top() + shade.bottom() + int(73_dpy));
}

bool ExpandButton::isHovered() const
{
    return d->hovered;
}

void ExpandButton::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    // The shadow runs on past the right edge, where the tab meets the side of the view.
    d->shadow.drawShadow(&painter, rect().adjusted(0, 0, d->shadow.shadowMargins().right(), 0));
    // Painted after the shadow, to cover its inner part.
    d->plate.render(&painter, contentsRect());
}

void ExpandButton::enterEvent(QEvent* event)
{
    QWidget::enterEvent(event);
    if (d->hovered)
        return;
    // Set before the signal, as the host reads preferredButtonSize() in its handler and would
    // otherwise slide to the old width.
    d->hovered = true;
    emit hoverStatusChanged();
}

void ExpandButton::leaveEvent(QEvent* event)
{
    QWidget::leaveEvent(event);
    if (!d->hovered)
        return;
    d->hovered = false;
    emit hoverStatusChanged();
}

void ExpandButton::mousePressEvent(QMouseEvent* event)
{
    // The shade around the plate is not part of the tab: a press there goes on to the base class.
    if (event->button() != Qt::LeftButton || !contentsRect().contains(event->pos())) {
        QWidget::mousePressEvent(event);
        return;
    }
    d->pressed = true;
    event->accept();
}

void ExpandButton::mouseReleaseEvent(QMouseEvent* event)
{
    // Worked out before the flag is cleared below. Releasing off the plate gives no click, and
    // releasing another button leaves a left press standing.
    bool const click = d->pressed && event->button() == Qt::LeftButton && contentsRect().contains(event->pos());
    if (event->button() == Qt::LeftButton)
        d->pressed = false;
    if (!click) {
        QWidget::mouseReleaseEvent(event);
        return;
    }
    event->accept();
    // Last, since a handler may fold or hide the tab.
    emit clicked();
}

} // namespace ui::video::tool_bar

#include "moc_expand_button.cpp"

#include "ui/controls/tabs/tab_button.h"

#include "ui/common/color_table.h"
#include "ui/common/state.h"
#include "ui/common/svg_icon/svg_icon.h"
#include "ui/common/theme_access.h"
#include "ui/common/types/dpi.h"
#include "ui/controls/tooltip/tooltip.h"
#include "ui/platform/event/native_mouse_event_tracker.h"

#include <QBrush>
#include <QPainter>

namespace ui::controls::tabs {

using common::types::DPIX;
using common::types::DPIY;

namespace {

// How much of its colour the check mark of a disabled tab keeps, so that it fades with the icon.
double const disabledCheckOpacity = 0.4;

} // namespace

class TabButton::Impl : public QObject
{
public:
    Impl(TabButton* button, QString const* iconPath, Qt::Edge const& tooltipEdge)
        : button(button), icon(iconPath ? new common::SvgIcon(*iconPath) : nullptr),
          tooltip(new Tooltip(tooltipEdge, button))
    {
        if (icon) {
            connect(icon.get(), &common::SvgIcon::repaintNeeded, button, qOverload<>(&QWidget::update),
                    Qt::DirectConnection);
            // A one-state icon has no selected look of its own; it shows its pressed look instead.
            if (icon->availableStateCount() <= 1)
                iconStateIds[1] = iconStateIds[0];
        }
        connect(&tracker, &platform::event::NativeMouseEventTracker::mouseMoved, this, &Impl::onTrackedMouseMove,
                Qt::QueuedConnection);
    }

    // The tooltip shows exactly while the pointer is over the button; the tracker watches for the pointer leaving
    // meanwhile, because a popup over the button can swallow the leave event.
    void tooltipFollowUp()
    {
        if (button->isVisible() && button->testAttribute(Qt::WA_UnderMouse)) {
            bool const inside = button->isGeometricallyUnderMouse();
            tracker.setTracking(inside);
            tooltip->setVisible(inside);
        } else {
            tooltip->setVisible(false);
        }
    }

    void onTrackedMouseMove()
    {
        if (button->isGeometricallyUnderMouse())
            return;
        tracker.setTracking(false);
        tooltipFollowUp();
        button->setVisualState(common::VisualState::normal);
    }

    void updateIcon(common::State const& state)
    {
        if (!icon)
            return;
        // Whether the icon has a selected look is asked of the icon it has now: new state ids or a new icon path
        // may have come since it was built. A one-state icon draws its only state, in its pressed look while
        // selected, whatever ids the button was given.
        bool const singleState = icon->availableStateCount() <= 1;
        bool const oneState = singleState || iconStateIds[1] == iconStateIds[0];
        int const id = singleState ? 0 : iconStateIds[selected ? 1 : 0];
        common::VisualState visualState = state.visualState();
        // A disabled tab fades its icon whether or not it is selected: the pressed look would stay at full strength.
        if (selected && oneState && visualState != common::VisualState::disabled)
            visualState = common::VisualState::pressed;
        icon->transToState(common::State(id, visualState));
    }

    void setSelected(bool value)
    {
        if (selected == value)
            return;
        selected = value;
        button->activateState(buttonStateIds[selected ? 1 : 0]);
        updateIcon(button->currentState());
        button->selectStatusChanged(selected);
        button->update();
    }

    TabButton* button;
    std::unique_ptr<common::SvgIcon> icon;
    Tooltip* tooltip;
    int buttonStateIds[2] = {0, 1};
    int iconStateIds[2] = {0, 1};
    bool selected = false;
    bool checked = false;
    common::ColorTable backgroundColors{QColor(Qt::transparent)};
    platform::event::NativeMouseEventTracker tracker;
    QBrush checkBrush;
};

TabButton::TabButton(QString const& iconPath, Qt::Edge const& tooltipEdge, QWidget* parent)
    : BaseButton(parent), d(std::make_unique<Impl>(this, &iconPath, tooltipEdge))
{}

TabButton::TabButton(Qt::Edge const& tooltipEdge, QWidget* parent)
    : BaseButton(parent), d(std::make_unique<Impl>(this, nullptr, tooltipEdge))
{}

TabButton::~TabButton() = default;

void TabButton::select()
{
    d->setSelected(true);
}

void TabButton::deselect()
{
    d->setSelected(false);
}

bool TabButton::isSelected() const
{
    return d->selected;
}

void TabButton::setChecked(bool checked)
{
    if (d->checked == checked)
        return;
    d->checked = checked;
    update();
}

bool TabButton::isChecked() const
{
    return d->checked;
}

void TabButton::setStateIDs(int unselectedId, int selectedId)
{
    d->buttonStateIds[0] = d->iconStateIds[0] = unselectedId;
    d->buttonStateIds[1] = d->iconStateIds[1] = selectedId;
    activateState(d->buttonStateIds[d->selected ? 1 : 0]);
}

void TabButton::setOnToolTip(QString const& text)
{
    d->tooltip->setTooltip(text);
}

void TabButton::setIconPath(QString const& path)
{
    if (!d->icon)
        return;
    d->icon->setIcon(path);
    d->updateIcon(currentState());
    d->icon->finishAnimation();
    update();
}

void TabButton::setBackgroundColors(common::ColorTable const& colors)
{
    d->backgroundColors = colors;
    update();
}

common::ColorTable TabButton::backgroundColors() const
{
    return d->backgroundColors;
}

void TabButton::setCheckColor(QColor const& color)
{
    // The unset brush is black without a fill: black asked for then must still fill the check mark.
    if (color == d->checkBrush.color() && d->checkBrush.style() == Qt::SolidPattern)
        return;
    d->checkBrush = QBrush(color);
    update();
}

QBrush TabButton::checkMarkBrush() const
{
    return d->checkBrush;
}

int TabButton::checkMarkOffset() const
{
    return 4;
}

int TabButton::checkMarkRadius() const
{
    return 4;
}

void TabButton::drawCheckMark(QPainter& painter, QRect const& rect)
{
    int const rx = DPIX(checkMarkRadius());
    int const ry = DPIY(checkMarkRadius());
    int const cx = rect.right() - DPIX(checkMarkOffset() + checkMarkRadius());
    int const cy = rect.top() + DPIY(checkMarkOffset() + checkMarkRadius());
    // Without a colour of the owner's the mark takes the theme's accent: an unfilled mark would not show at all.
    QBrush brush = d->checkBrush;
    if (brush.style() == Qt::NoBrush) {
        std::shared_ptr<common::theme::Theme> const theme = common::currentTheme();
        brush = QBrush(theme ? theme->accent().normal(0) : QColor(QStringLiteral("#4094F7")));
    }
    painter.save();
    painter.setRenderHint(QPainter::Antialiasing, true);
    painter.setPen(Qt::NoPen);
    if (!isEnabled())
        painter.setOpacity(painter.opacity() * disabledCheckOpacity);
    painter.setBrush(brush);
    painter.drawEllipse(QRect(cx - rx, cy - ry, 2 * rx, 2 * ry));
    painter.restore();
}

void TabButton::selectStatusChanged(bool) {}

common::SvgIcon* TabButton::getIcon()
{
    return d->icon.get();
}

void TabButton::onStateChanged(common::State const& state)
{
    d->updateIcon(state);
    update();
}

void TabButton::enterEvent(QEvent* event)
{
    d->tooltipFollowUp();
    BaseButton::enterEvent(event);
}

void TabButton::leaveEvent(QEvent* event)
{
    d->tooltipFollowUp();
    BaseButton::leaveEvent(event);
}

void TabButton::showEvent(QShowEvent* event)
{
    d->tooltipFollowUp();
    BaseButton::showEvent(event);
}

void TabButton::hideEvent(QHideEvent* event)
{
    d->tooltipFollowUp();
    BaseButton::hideEvent(event);
}

void TabButton::paintEvent(QPaintEvent*)
{
    QRect const r(0, 0, width(), height());
    QPainter painter(this);
    painter.fillRect(r, d->backgroundColors.color(currentState()));
    if (d->icon) {
        QSize const size = d->icon->recomendedSize();
        int const left = width() / 2 - size.width() / 2;
        int const top = height() / 2 - size.height() / 2;
        d->icon->draw(&painter, QRect(left, top, size.width(), size.height()));
    }
    if (d->checked)
        drawCheckMark(painter, r);
}

} // namespace ui::controls::tabs

#include "ui/containers/drag_and_drop/favorite_icon.h"

#include "ui/common/state.h"
#include "ui/common/svg_icon/svg_icon.h"
#include "ui/containers/drag_and_drop/icons.h"

#include <QCoreApplication>
#include <QEvent>
#include <QPainter>

namespace ui::containers::drag_and_drop {

namespace {

int const favouriteStateId = 1;
int const ordinaryStateId = 0;

} // namespace

struct FavoriteIcon::Impl
{
    Impl() : star((registerDragAndDropIcons(), favoritesIconPath()), std::shared_ptr<ui::common::theme::Theme>()) {}

    ui::common::SvgIcon star;
    bool favourite = false;
    // The button base of this tree keeps only its pressed and hovered flags; the state id and the state last
    // shown are kept here, and the look follows the flags after each of the base's events.
    int stateId = ordinaryStateId;
    ui::common::State state;
};

FavoriteIcon::FavoriteIcon(QWidget* parent) : BaseButton(parent), d(std::make_unique<Impl>())
{
    connect(&d->star, &ui::common::SvgIcon::repaintNeeded, this, qOverload<>(&QWidget::update));
    resetToolTip();
}

FavoriteIcon::~FavoriteIcon() = default;

void FavoriteIcon::setFavourite(bool favourite)
{
    if (favourite == d->favourite)
        return;
    d->favourite = favourite;
    resetToolTip();
    activateState(favourite ? favouriteStateId : ordinaryStateId);
}

bool FavoriteIcon::favourite() const
{
    return d->favourite;
}

QSize FavoriteIcon::sizeHint() const
{
    return d->star.recomendedSize();
}

QSize FavoriteIcon::minimumSizeHint() const
{
    return d->star.recomendedSize();
}

void FavoriteIcon::onStateChanged(ui::common::State const& state)
{
    d->star.transToState(state);
}

void FavoriteIcon::paintEvent(QPaintEvent* event)
{
    BaseButton::paintEvent(event);
    QSize const size = d->star.recomendedSize();
    if (!size.isValid())
        return;
    int const x = (width() - 1) / 2 - (size.width() - 1) / 2;
    int const y = (height() - 1) / 2 - (size.height() - 1) / 2;
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    d->star.draw(&painter, QRect(QPoint(x, y), size));
}

void FavoriteIcon::changeEvent(QEvent* event)
{
    if (event->type() == QEvent::LanguageChange)
        resetToolTip();
    BaseButton::changeEvent(event);
    if (event->type() == QEvent::EnabledChange)
        followState();
}

void FavoriteIcon::mousePressEvent(QMouseEvent* event)
{
    BaseButton::mousePressEvent(event);
    followState();
}

void FavoriteIcon::mouseReleaseEvent(QMouseEvent* event)
{
    BaseButton::mouseReleaseEvent(event);
    followState();
}

void FavoriteIcon::enterEvent(QEvent* event)
{
    BaseButton::enterEvent(event);
    followState();
}

void FavoriteIcon::leaveEvent(QEvent* event)
{
    BaseButton::leaveEvent(event);
    followState();
}

void FavoriteIcon::activateState(int id)
{
    d->stateId = id;
    followState();
}

void FavoriteIcon::followState()
{
    ui::common::VisualState visual = ui::common::VisualState::normal;
    if (!isEnabled())
        visual = ui::common::VisualState::disabled;
    else if (isPressed())
        visual = ui::common::VisualState::pressed;
    else if (isHovered())
        visual = ui::common::VisualState::hover;
    ui::common::State const state(d->stateId, visual);
    if (state == d->state)
        return;
    d->state = state;
    onStateChanged(state);
}

void FavoriteIcon::resetToolTip()
{
    setToolTip(d->favourite ? QCoreApplication::translate("Mix", "Remove from favorites")
                            : QCoreApplication::translate("Mix", "Add to favorites"));
}

} // namespace ui::containers::drag_and_drop

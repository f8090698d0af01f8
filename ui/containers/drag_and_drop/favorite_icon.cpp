/*
 * Paints a star in the middle of a button and keeps the favourite flag beside the button's visual
 * state. A new flag value renews the tooltip and activates the matching state; states arriving in
 * onStateChanged() go on to the SVG icon, whose repaintNeeded signal schedules the painting.
 */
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
    // The comma operator registers the resources before the path reaches the icon, which could not
    // find its picture otherwise.
    Impl() : star((registerDragAndDropIcons(), favoritesIconPath()), std::shared_ptr<ui::common::theme::Theme>()) {}

    ui::common::SvgIcon star;
    bool favourite = false;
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
    // A star 8 wide in a button 11 wide starts at 10 / 2 - 7 / 2 = 5 - 3 = 2. A star larger than
    // the button gets a negative start and overhangs on both sides.
    int const x = (width() - 1) / 2 - (size.width() - 1) / 2;
    int const y = (height() - 1) / 2 - (size.height() - 1) / 2;
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    d->star.draw(&painter, QRect(QPoint(x, y), size));
}

void FavoriteIcon::changeEvent(QEvent* event)
{
    // The tooltip holds text already translated, so it has to be fetched again for the new
    // language.
    if (event->type() == QEvent::LanguageChange)
        resetToolTip();
    BaseButton::changeEvent(event);
}

void FavoriteIcon::resetToolTip()
{
    setToolTip(d->favourite ? QCoreApplication::translate("Mix", "Remove from favorites")
                            : QCoreApplication::translate("Mix", "Add to favorites"));
}

} // namespace ui::containers::drag_and_drop
